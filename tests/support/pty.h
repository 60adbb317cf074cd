// A pseudo-terminal for tests of the terminal backend in the test process:
// its slave is the terminal the backend draws on and reads keys from, its
// master is the test's end, which reads what the terminal was sent, types
// keys and changes the size.
#pragma once

#include <string>

namespace yorl::test {

class Pty {
 public:
  // A terminal of cols x rows; ok() says whether it could be had.
  Pty(int cols, int rows);
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return ok_; }
  int slave() const { return slave_; }
  // Everything the terminal was sent, once it has stopped coming (200 ms
  // without a byte).
  std::string drain();
  // Writes bytes as typed keys; false when they could not all be written.
  bool type(const std::string& bytes);
  // Gives the terminal a new size (the caller raises SIGWINCH when its
  // backend is to hear of it); false on failure.
  bool resize(int cols, int rows);

 private:
  int master_ = -1, slave_ = -1;
  bool ok_ = false;
};

// Sets the size of the terminal whose master or slave is fd; false on
// failure. PtyProgram and Pty set sizes with it.
bool set_pty_size(int fd, int cols, int rows);

}  // namespace yorl::test
