// Running other programs: a command line through /bin/sh -c (with optional
// output redirection) with the terminal handed over, a program run without
// the terminal (de-archivers, passive viewers: no terminal, no input, a
// private folder, a time limit), the interactive shell, quoting file names
// for the shell, and ending the program with exit handlers that restore the
// terminal.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace yorl::platform {

// A program run without the terminal (see run_detached).
struct DetachedJob {
  std::string command;  // run with /bin/sh -c
  // Working directory: a private folder the caller made for the job (see
  // private_dir.h), or "" for a fresh one that the runner makes and removes.
  std::string dir_host;
  // Standard output and standard error go to this host file (created or
  // truncated first); "" sends them to /dev/null.
  std::string stdout_host;
  // Time limit in milliseconds; 0 takes archive_timeout_ms().
  int timeout_ms = 0;
};

struct DetachedResult {
  int status = -1;         // exit status (128 + signal), -1 when not started
  bool timed_out = false;  // the time limit ran out and the program was killed
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs `command` with /bin/sh -c. When stdout_host is non-empty, standard
  // output (and standard error) go to that host file, truncated first. Returns
  // the exit status (128 + signal for a killed child), or -1 when the command
  // could not be started or the output file not created. The caller's SIGINT
  // and SIGQUIT are ignored while the child runs, as with system().
  virtual int run(const std::string& command, const std::string& stdout_host) = 0;
  // Runs a job without the terminal: standard input from /dev/null, in a
  // new session with no controlling terminal (nothing it does can read the
  // keyboard or paint the screen: /dev/tty cannot be opened), none of the
  // program's other open files, in the job's folder. When the time limit
  // runs out, the program and everything it started are killed; when it
  // ends, whatever it left running in its process group is killed too. The
  // default is the host's runner; tests replace it with the rest.
  virtual DetachedResult run_detached(const DetachedJob& job);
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
DetachedResult run_detached(const DetachedJob& job);

// The time limit of a program run without the terminal: YORL_ARCHIVE_TIMEOUT
// seconds (a positive number, fractions allowed), 30 when it is unset or not
// such a number. Read at every call.
int archive_timeout_ms();

// The host runner's run_detached, for runners that only replace other parts.
DetachedResult host_run_detached(const DetachedJob& job);

// Whether a program name (no '/': searched in PATH; with '/': that file) can
// be started: an executable regular file.
bool program_exists(std::string_view name);

// Quotes one word for /bin/sh so that no character of it (blanks, quotes,
// ';', '$', '&', backticks, newlines) can change the command: 'it'\''s'.
// NUL bytes, which no file name holds, are dropped.
std::string shell_quote(std::string_view word);

// Opens a pipe to a command's standard input (the printer). The command runs
// without the terminal (a session of its own, none of our other
// descriptors). Returns a write descriptor and the child's pid in *pid, or
// -1 when it cannot be started.
int open_pipe_to(const std::string& command, int* pid);
// Writes all n bytes to such a pipe; the bytes written, or -1 when the command
// has gone (no SIGPIPE reaches the program) or read nothing for the time
// limit (archive_timeout_ms).
long pipe_write(int fd, const void* buf, size_t n);
// Closes the pipe and waits for the child, the time limit at most (then it
// and what it started are killed); returns its exit status or -1.
int close_pipe(int fd, int pid);

// Exit handlers run in reverse order of registration by program_exit and on
// fatal signals (the console backend registers its terminal restore here).
// Each handler runs at most once: it is taken off the list before it is
// called, and a call made while the handlers are running (a fatal signal in
// the middle of them) returns at once.
void add_exit_handler(std::function<void()> fn);
void run_exit_handlers();
// Runs the exit handlers and ends the program with `code` (1 in place of 0
// when a write to standard output or standard error failed, std_streams.h).
[[noreturn]] void program_exit(int code);

// Absolute host path of the running program file.
std::string program_path();

// The processors this program may run on (its CPU affinity, which
// `taskset` or a cgroup may narrow below the machine's count); at least 1.
unsigned usable_cpus();

// The data folder of an installed program, "<program folder>/../share/yorl"
// (host path, "/" at the end), when that folder exists: the program then runs
// from an installed tree (cmake --install, the Debian package) and keeps
// YORL.HLP there. Empty for a program in a build tree or copied into a
// board's YORL folder. No compiled-in path is used, so an installed tree can
// be moved.
std::string installed_data_dir();

}  // namespace yorl::platform
