// A pseudo-terminal for tests of the terminal backend (pty.h).
#include "support/pty.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace yorl::test {

// Drives a terminal backend from inside the test process: output drawn on the slave is collected
// from the master, and typed bytes go the other way.
bool set_pty_size(int fd, int cols, int rows) {
  struct winsize ws;
  std::memset(&ws, 0, sizeof ws);
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  return ioctl(fd, TIOCSWINSZ, &ws) == 0;
}

Pty::Pty(int cols, int rows) {
  // The size is set only once openpty has succeeded; if sizing fails, the destructor still closes
  // both ends.
  ok_ = openpty(&master_, &slave_, nullptr, nullptr, nullptr) == 0 &&
        set_pty_size(slave_, cols, rows);
}

Pty::~Pty() {
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

std::string Pty::drain() {
  std::string out;
  char buf[8192];
  for (;;) {
    struct pollfd p {
      master_, POLLIN, 0
    };
    // The 200 ms start afresh after each chunk, so steady output keeps the loop reading.
    if (poll(&p, 1, 200) <= 0) break;
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

bool Pty::type(const std::string& bytes) {
  return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool Pty::resize(int cols, int rows) { return set_pty_size(slave_, cols, rows); }

}  // namespace yorl::test
