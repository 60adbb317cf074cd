// A private scratch directory on the host for unpacking outside input (the
// description files inside uploaded archives) and for the programs run
// without the terminal: created fresh and readable by the owner only, read
// back without following links, and removed with everything in it when it
// goes out of scope, or when the program ends some other way (the exit
// handlers, which also run on fatal signals, remove every one still there).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yorl::platform {

class PrivateDir {
 public:
  // Creates a new directory "yorl-XXXXXX" (mode 0700) under TMPDIR, or /tmp
  // when TMPDIR is unset or not an absolute path. ok() tells whether it
  // was made.
  PrivateDir();
  // Removes the directory and all it holds; links inside are removed, never
  // followed, and folders a program inside made unreadable are opened up
  // first.
  ~PrivateDir();
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;

  bool ok() const { return !host_.empty(); }
  // Absolute host path of the directory ("" when it could not be made).
  const std::string& host_path() const { return host_; }

  // Reads the file directly inside the directory whose name equals `name`
  // without regard to case (an exact-case name is preferred). Only a
  // regular file with a single link is read, opened without following a
  // symbolic link, so what an archive placed there can never make the
  // program read a file elsewhere. At most max_bytes are taken into *out.
  // Returns 0; -1 when there is no such file or it is not a plain file;
  // -2 when it is longer than max_bytes (nothing is taken).
  int read_file(std::string_view name, size_t max_bytes, std::string* out) const;

  // Empties the directory (for the next archive); 0, or -1 when something
  // in it could not be removed.
  int clear();

  // The directories that exist now (tests: none is left behind).
  static int live_count();

 private:
  std::string host_;
};

}  // namespace yorl::platform
