// Running other programs through the shell, the interactive shell, quoting
// for the shell, the printer pipe, and the one way out of the program that
// runs the exit handlers (terminal restore) first.
#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

extern char** environ;

namespace yorl::platform {

namespace {

// Exit status the way a shell reports it: 128 + signal for a killed child.
int wait_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The child starts with default signal handling and an empty mask, whatever
// the console backend installed for itself.
struct SpawnAttr {
  posix_spawnattr_t attr;
  SpawnAttr() {
    posix_spawnattr_init(&attr);
    sigset_t def, none;
    sigemptyset(&def);
    sigaddset(&def, SIGINT);
    sigaddset(&def, SIGQUIT);
    sigaddset(&def, SIGPIPE);
    sigaddset(&def, SIGTSTP);
    sigaddset(&def, SIGWINCH);
    sigaddset(&def, SIGTERM);
    sigaddset(&def, SIGHUP);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &def);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnAttr() { posix_spawnattr_destroy(&attr); }
};

// While a child runs in the foreground, Control-C and Control-\ belong to it
// (as with system()): the parent ignores them until the child has ended.
class IgnoreInteractiveSignals {
 public:
  IgnoreInteractiveSignals() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGINT, &ign, &old_int_);
    sigaction(SIGQUIT, &ign, &old_quit_);
  }
  ~IgnoreInteractiveSignals() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
  }

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
};

// Spawns argv with the given file actions and waits for it. -1 when it could
// not be started.
int spawn_and_wait(const char* path, char* const argv[], const posix_spawn_file_actions_t* fa,
                   bool search_path) {
  SpawnAttr sa;
  IgnoreInteractiveSignals ignore;
  pid_t pid = 0;
  int rc = search_path ? posix_spawnp(&pid, path, fa, &sa.attr, argv, environ)
                       : posix_spawn(&pid, path, fa, &sa.attr, argv, environ);
  if (rc != 0) return -1;
  return wait_status(pid);
}

class HostRunner : public ProcessRunner {
 public:
  int run(const std::string& command, const std::string& stdout_host) override {
    int fd = -1;
    if (!stdout_host.empty()) {
      fd = ::open(stdout_host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0) return -1;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (fd >= 0) {
      posix_spawn_file_actions_adddup2(&fa, fd, 1);
      posix_spawn_file_actions_adddup2(&fa, fd, 2);
    }
    std::string cmd = command;
    char sh[] = "sh";
    char dash_c[] = "-c";
    char* argv[] = {sh, dash_c, cmd.data(), nullptr};
    int rc = spawn_and_wait("/bin/sh", argv, &fa, false);
    posix_spawn_file_actions_destroy(&fa);
    if (fd >= 0) ::close(fd);
    return rc;
  }

  int shell() override {
    // COMSPEC first, as the programs always did; a value that cannot be
    // started (a DOS path such as C:\COMMAND.COM left in the environment)
    // falls through to the next candidate instead of failing outright.
    const char* candidates[] = {std::getenv("COMSPEC"), std::getenv("SHELL"), "/bin/sh"};
    for (const char* c : candidates) {
      if (c == nullptr || *c == '\0') continue;
      std::string prog = c;
      char* argv[] = {prog.data(), nullptr};
      int rc = spawn_and_wait(prog.c_str(), argv, nullptr, true);
      if (rc >= 0) return rc;
    }
    return -1;
  }
};

std::mutex g_runner_mu;
std::unique_ptr<ProcessRunner> g_runner;

std::mutex g_exit_mu;
std::vector<std::function<void()>> g_exit_handlers;
std::atomic<bool> g_exit_running{false};

}  // namespace

ProcessRunner& process_runner() {
  std::lock_guard<std::mutex> lock(g_runner_mu);
  if (!g_runner) g_runner = std::make_unique<HostRunner>();
  return *g_runner;
}

void set_process_runner(std::unique_ptr<ProcessRunner> runner) {
  std::lock_guard<std::mutex> lock(g_runner_mu);
  g_runner = std::move(runner);
}

int run_command(const std::string& command, const std::string& stdout_host) {
  return process_runner().run(command, stdout_host);
}

int run_shell() { return process_runner().shell(); }

std::string shell_quote(std::string_view word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else if (c != '\0') {  // a NUL would cut the command line short
      out += c;
    }
  }
  out += '\'';
  return out;
}

int open_pipe_to(const std::string& command, int* pid) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) < 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
  SpawnAttr sa;
  std::string cmd = command;
  char sh[] = "sh";
  char dash_c[] = "-c";
  char* argv[] = {sh, dash_c, cmd.data(), nullptr};
  pid_t child = 0;
  int rc = posix_spawn(&child, "/bin/sh", &fa, &sa.attr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return -1;
  }
  if (pid != nullptr) *pid = child;
  return fds[1];
}

long pipe_write(int fd, const void* buf, size_t n) {
  // A printer command that ends early must not kill the program with
  // SIGPIPE: block it around the write and drop one that this write raised.
  sigset_t pipe_set, old_mask, pending;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old_mask);
  sigpending(&pending);
  bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  const char* p = static_cast<const char*>(buf);
  size_t done = 0;
  bool failed = false;
  while (done < n) {
    ssize_t w = ::write(fd, p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    done += static_cast<size_t>(w);
  }
  if (failed && errno == EPIPE && !was_pending) {
    struct timespec zero {};
    sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  return failed ? -1 : static_cast<long>(done);
}

int close_pipe(int fd, int pid) {
  if (fd >= 0) ::close(fd);
  if (pid <= 0) return -1;
  return wait_status(pid);
}

void add_exit_handler(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(g_exit_mu);
  g_exit_handlers.push_back(std::move(fn));
}

void run_exit_handlers() {
  // A fatal signal that arrives while the handlers run (or a handler that
  // ends the program itself) must not start them over.
  if (g_exit_running.exchange(true)) return;
  // Each handler leaves the list before it runs, so none runs twice. No lock
  // is taken: this also runs from signal handlers, where waiting for a lock
  // the interrupted code holds would hang the program.
  while (!g_exit_handlers.empty()) {
    std::function<void()> fn = std::move(g_exit_handlers.back());
    g_exit_handlers.pop_back();
    if (fn) fn();
  }
  g_exit_running.store(false);
}

void program_exit(int code) {
  run_exit_handlers();
  std::exit(code);
}

std::string program_path() {
  std::string buf(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

std::string installed_data_dir() {
  const std::string exe = program_path();
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return std::string();
  const std::string dir = exe.substr(0, slash) + "/../share/yorl/";
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::string();
  return dir;
}

}  // namespace yorl::platform
