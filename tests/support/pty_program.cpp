// A program on a pseudo-terminal of its own (forkpty), read and typed at by a
// test.
#include "support/pty_program.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "support/pty.h"

namespace yorl::test {

// Runs a program on its own terminal and follows it from the parent through the master descriptor.
// Whatever is read gathers in out_, which wait_for searches from the start, so text that came
// earlier also matches. The exit status is kept in status_, where a negative value means the child
// has not been reaped yet.
PtyProgram::PtyProgram(const std::string& path, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& cwd, int cols,
                       int rows) {
  struct winsize ws;
  std::memset(&ws, 0, sizeof ws);
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  // Everything the child needs is made before the fork.
  std::vector<std::string> argv_strings = {path};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  // These pointers lead into argv_strings, which must not change or go away before execve.
  for (std::string& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = env;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ == 0) {
    // Status 126 tells a failed chdir from 127, a failed execve; _exit leaves the parent's exit
    // handlers and stdio buffers alone.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
}

PtyProgram::~PtyProgram() {
  // Once wait_exit has reaped the child its pid may be reused, so only an unreaped one is killed.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtyProgram::read_some(int wait_ms) {
  struct pollfd p {
    master_, POLLIN, 0
  };
  if (poll(&p, 1, wait_ms) <= 0) return false;
  char buf[8192];
  const ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  out_.append(buf, static_cast<size_t>(n));
  return true;
}

bool PtyProgram::wait_for(const std::string& text, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (out_.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
    read_some(50);
  }
  return out_.find(text) != std::string::npos;
}

void PtyProgram::type(const std::string& bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

void PtyProgram::resize(int cols, int rows) { set_pty_size(master_, cols, rows); }

int PtyProgram::wait_exit(int timeout_ms) {
  if (status_ >= 0) return status_;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    int st = 0;
    const pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      // The child may have written just before it ended, so what is still buffered is taken first.
      while (read_some(0)) {
      }
      // A program ended by SIGKILL (9) gives 137.
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return status_;
    }
    read_some(50);
  }
  return -1;
}

}  // namespace yorl::test
