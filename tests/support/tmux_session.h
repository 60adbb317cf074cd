// A private tmux server for tests that run a program on the terminal backend:
// start a command in a pane of a given size, send keys, read the pane back.
#pragma once

#include <string>

namespace yorl::test {

// Runs a shell command and returns its standard output.
std::string run_capture(const std::string& cmd);

class TmuxSession {
 public:
  // False when tmux is not installed (the caller skips its test).
  static bool available();
  explicit TmuxSession(const std::string& name);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts `command` in a new cols x rows pane with TERM=term; the pane stays
  // for 30 seconds after the command ends so its last screen can be read.
  bool start(const std::string& command, const std::string& term = "tmux-256color", int cols = 80,
             int rows = 25);
  // The pane's text (with escapes: its colours as SGR sequences).
  std::string capture(bool escapes = false);
  // Waits up to five seconds for text to appear in the pane.
  bool wait_for(const std::string& text);
  // tmux send-keys arguments, e.g. "F10" or "-l 'abc'".
  void keys(const std::string& k);
  // Makes the pane cols x rows (the program gets SIGWINCH).
  void resize(int cols, int rows);

 private:
  std::string socket_, tmux_;
};

}  // namespace yorl::test
