// A program run on a pseudo-terminal of its own, for tests of what a sysop's
// terminal receives: the bytes it writes, keys typed at it, a resize, and its
// exit status.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace yorl::test {

class PtyProgram {
 public:
  // Starts `path` with `args` and exactly the environment `env` ("NAME=value"
  // strings), in `cwd` when it is not empty, on a terminal of cols x rows.
  PtyProgram(const std::string& path, const std::vector<std::string>& args,
             const std::vector<std::string>& env, const std::string& cwd, int cols, int rows);
  // Kills the program if it still runs.
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool ok() const { return pid_ > 0; }
  // Reads what the program writes until `text` has come (true) or
  // timeout_ms have passed.
  bool wait_for(const std::string& text, int timeout_ms = 5000);
  // Writes bytes as typed keys.
  void type(const std::string& bytes);
  // Gives the terminal a new size (the program gets SIGWINCH).
  void resize(int cols, int rows);
  // Waits for the program to end (reading its output meanwhile); its exit
  // status, 128 + signal, or -1 when it did not end within timeout_ms.
  int wait_exit(int timeout_ms = 10000);
  // Everything written so far.
  const std::string& out() const { return out_; }

 private:
  bool read_some(int wait_ms);
  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string out_;
};

}  // namespace yorl::test
