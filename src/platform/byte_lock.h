// Locks on single bytes of a lock file, so several programs can tell each
// other which numbered things (the areas of a conference) they are working
// on: a shared lock on byte n says "in use, leave it as it is", an
// exclusive one "being rewritten". Advisory host locks (OFD locks) that die
// with the process that holds them, so a killed program never leaves one
// behind. The lock file itself holds no data.
#pragma once

#include <string>
#include <string_view>

namespace yorl::platform {

class ByteLockFile {
 public:
  ByteLockFile() = default;
  ~ByteLockFile();
  ByteLockFile(const ByteLockFile&) = delete;
  ByteLockFile& operator=(const ByteLockFile&) = delete;

  // Opens the lock file at a DOS path, created (empty) when missing. Returns
  // a FileResult (kFileOk, or kFileNotFound / kFileInvalidDrive /
  // kFileBadPath with the cause recorded).
  int open(std::string_view dos_path);
  bool is_open() const { return fd_ >= 0; }
  void close();

  // Takes a lock on byte n without waiting: kFileOk, kFileShared when
  // another holder's lock stands in the way (a shared lock only conflicts
  // with an exclusive one), kFileNotFound when the file is not open. A lock
  // this object already holds on n is changed to the kind asked for.
  int lock(long n, bool exclusive);
  // Gives back the lock on byte n (nothing when none is held).
  void unlock(long n);

 private:
  int fd_ = -1;
};

}  // namespace yorl::platform
