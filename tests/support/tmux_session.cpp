// A private tmux server for terminal-backend tests.
#include "support/tmux_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace yorl::test {

// A failed popen gives the same empty string as a command that printed nothing, and the exit
// status is dropped.
std::string run_capture(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

bool TmuxSession::available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& name) {
  // The process id keeps test programs running at the same time on separate servers; within one
  // process the name must differ.
  socket_ = ::testing::TempDir() + "/yorl_" + name + "_tmux_" + std::to_string(getpid());
  // -u: the panes hold UTF-8 whatever the locale of the test run.
  tmux_ = "tmux -u -S " + socket_ + " -f /dev/null ";
}

TmuxSession::~TmuxSession() {
  run_capture(tmux_ + "kill-server 2>/dev/null");
  std::remove(socket_.c_str());
}

// The command goes inside single quotes, so a single quote in it would end the quoting early. True
// means tmux made the detached session, not that the command succeeded.
bool TmuxSession::start(const std::string& command, const std::string& term, int cols, int rows) {
  const std::string cmd = tmux_ + "new-session -d -x " + std::to_string(cols) + " -y " +
                          std::to_string(rows) + " -e TERM=" + term +
                          // The programs in the pane write UTF-8: a terminal as most sysops have.
                          " -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 '" + command + "; sleep 30'";
  return std::system(cmd.c_str()) == 0;
}

std::string TmuxSession::capture(bool escapes) {
  return run_capture(tmux_ + "capture-pane -p " + (escapes ? "-e " : "") + "2>/dev/null");
}

bool TmuxSession::wait_for(const std::string& text) {
  // 100 tries with 50 ms pauses make the five seconds, plus the time spent capturing. Text split
  // over two rows isn't found.
  for (int i = 0; i < 100; ++i) {
    if (capture().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The shell parses k, so the caller quotes blanks and special characters.
void TmuxSession::keys(const std::string& k) { run_capture(tmux_ + "send-keys " + k); }

void TmuxSession::resize(int cols, int rows) {
  run_capture(tmux_ + "resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

}  // namespace yorl::test
