// Running other programs: a command line through /bin/sh -c (with optional
// output redirection), the interactive shell, quoting file names for the
// shell, and ending the program with exit handlers that restore the terminal.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace yorl::platform {

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs `command` with /bin/sh -c. When stdout_host is non-empty, standard
  // output (and standard error) go to that host file, truncated first. Returns
  // the exit status (128 + signal for a killed child), or -1 when the command
  // could not be started or the output file not created. The caller's SIGINT
  // and SIGQUIT are ignored while the child runs, as with system().
  virtual int run(const std::string& command, const std::string& stdout_host) = 0;
  // Runs the interactive shell: COMSPEC, else SHELL, else /bin/sh (a program
  // name, searched in PATH, run without arguments). A candidate that cannot
  // be started is passed over for the next. Returns its exit status or -1.
  virtual int shell() = 0;
};

ProcessRunner& process_runner();
// Replaces the runner (tests); nullptr restores the default.
void set_process_runner(std::unique_ptr<ProcessRunner> runner);

// Convenience wrappers over process_runner().
int run_command(const std::string& command, const std::string& stdout_host = "");
int run_shell();

// Quotes one word for /bin/sh so that no character of it (blanks, quotes,
// ';', '$', '&', backticks, newlines) can change the command: 'it'\''s'.
// NUL bytes, which no file name holds, are dropped.
std::string shell_quote(std::string_view word);

// Opens a pipe to a command's standard input (the printer). Returns a write
// descriptor and the child's pid in *pid, or -1 when it cannot be started.
int open_pipe_to(const std::string& command, int* pid);
// Writes all n bytes to such a pipe; the bytes written, or -1 when the command
// has gone (no SIGPIPE reaches the program).
long pipe_write(int fd, const void* buf, size_t n);
// Closes the pipe and waits for the child; returns its exit status or -1.
int close_pipe(int fd, int pid);

// Exit handlers run in reverse order of registration by program_exit and on
// fatal signals (the console backend registers its terminal restore here).
// Each handler runs at most once: it is taken off the list before it is
// called, and a call made while the handlers are running (a fatal signal in
// the middle of them) returns at once.
void add_exit_handler(std::function<void()> fn);
void run_exit_handlers();
// Runs the exit handlers and ends the program with `code`.
[[noreturn]] void program_exit(int code);

// Absolute host path of the running program file.
std::string program_path();

// The data folder of an installed program, "<program folder>/../share/yorl"
// (host path, "/" at the end), when that folder exists: the program then runs
// from an installed tree (cmake --install, the Debian package) and keeps
// YORL.HLP there. Empty for a program in a build tree or copied into a
// board's YORL folder. No compiled-in path is used, so an installed tree can
// be moved.
std::string installed_data_dir();

}  // namespace yorl::platform
