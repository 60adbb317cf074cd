// Running other programs through the shell, with the terminal or without
// it (detached, under a time limit), the interactive shell, quoting for the
// shell, the printer pipe, and the one way out of the program that runs the
// exit handlers (terminal restore) first.
#include "platform/process.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/private_dir.h"
#include "platform/std_streams.h"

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
  // The child starts a session of its own: it has no controlling terminal,
  // and the terminal's signals (Control-C) never reach it.
  void new_session() {
    short flags = 0;
    posix_spawnattr_getflags(&attr, &flags);
    posix_spawnattr_setflags(&attr, static_cast<short>(flags | POSIX_SPAWN_SETSID));
  }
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

// ---- Programs run without the terminal ---------------------------------------

// Parent of every process, from /proc (pid -> ppid).
std::map<pid_t, pid_t> process_parents() {
  std::map<pid_t, pid_t> out;
  DIR* d = ::opendir("/proc");
  if (d == nullptr) return out;
  while (const dirent* e = ::readdir(d)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    char path[64], buf[512];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) continue;
    buf[n] = '\0';
    // "pid (name) state ppid ...": the name may hold blanks and parentheses,
    // so the fields are counted from the last ')'.
    const char* close_paren = std::strrchr(buf, ')');
    if (close_paren == nullptr) continue;
    char state = 0;
    long ppid = 0;
    if (std::sscanf(close_paren + 1, " %c %ld", &state, &ppid) == 2)
      out[static_cast<pid_t>(pid)] = static_cast<pid_t>(ppid);
  }
  ::closedir(d);
  return out;
}

// Every process below `roots` (not the roots themselves).
std::set<pid_t> descendants(const std::map<pid_t, pid_t>& parents, const std::set<pid_t>& roots) {
  std::set<pid_t> out;
  bool grew = true;
  while (grew) {
    grew = false;
    for (const auto& [pid, ppid] : parents) {
      if (out.count(pid) != 0 || roots.count(pid) != 0) continue;
      if (roots.count(ppid) != 0 || out.count(ppid) != 0) {
        out.insert(pid);
        grew = true;
      }
    }
  }
  return out;
}

// While a detached job runs the program is a child subreaper: what the job
// leaves behind when a process in the middle ends becomes our child instead
// of init's, so none of it can slip away from the kill. Restored afterwards.
class Subreaper {
 public:
  Subreaper() {
    int old = 0;
    if (::prctl(PR_GET_CHILD_SUBREAPER, &old) == 0) was_ = old != 0;
    if (!was_) ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  ~Subreaper() {
    if (!was_) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  }

 private:
  bool was_ = false;
};

// Parent and state of one process from /proc; false when it is gone.
bool process_state(pid_t pid, pid_t* ppid, char* state) {
  char path[64], buf[512];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", static_cast<long>(pid));
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return false;
  buf[n] = '\0';
  const char* close_paren = std::strrchr(buf, ')');
  long pp = 0;
  if (close_paren == nullptr || std::sscanf(close_paren + 1, " %c %ld", state, &pp) != 2)
    return false;
  *ppid = static_cast<pid_t>(pp);
  return true;
}

// Waits (two seconds at most) until the killed processes are gone: those
// that are, or become, our children (as subreaper) are reaped, so no zombie
// of the job is left behind; one whose parent is neither us nor one of the
// killed (the job included) is that parent's to reap.
// The job itself is the caller's to reap.
void reap(const std::set<pid_t>& killed, pid_t job) {
  const pid_t self = ::getpid();
  std::set<pid_t> pending = killed;
  pending.erase(job);
  const long long deadline = monotonic_ms() + 2000;
  while (!pending.empty()) {
    for (auto it = pending.begin(); it != pending.end();) {
      pid_t ppid = 0;
      char state = 0;
      const bool done = ::waitpid(*it, nullptr, WNOHANG) == *it ||
                        !process_state(*it, &ppid, &state) ||
                        (ppid != self && killed.count(ppid) == 0);
      it = done ? pending.erase(it) : std::next(it);
    }
    if (pending.empty() || monotonic_ms() >= deadline) break;
    sleep_ms(2);
  }
}

// Kills the job's process group and every process the job started that is
// still about (anything below the job, and what was handed to us as
// subreaper: children of ours that were not there before the job). The
// group is stopped first, so nothing in it can start another process
// between the look at /proc and the kill.
void kill_job(pid_t job, const std::set<pid_t>& children_before) {
  ::kill(-job, SIGSTOP);
  const std::map<pid_t, pid_t> parents = process_parents();
  std::set<pid_t> roots = {job};
  const pid_t self = ::getpid();
  for (const auto& [pid, ppid] : parents)
    if (ppid == self && pid != job && children_before.count(pid) == 0) roots.insert(pid);
  std::set<pid_t> targets = descendants(parents, roots);
  targets.insert(roots.begin(), roots.end());
  ::kill(-job, SIGKILL);
  for (pid_t p : targets) ::kill(p, SIGKILL);
  reap(targets, job);
}

// Children of this process now.
std::set<pid_t> own_children() {
  std::set<pid_t> out;
  const pid_t self = ::getpid();
  for (const auto& [pid, ppid] : process_parents())
    if (ppid == self) out.insert(pid);
  return out;
}

// Waits until the child has ended (it is left a zombie, so its pid and
// process group id stay reserved) or the deadline has passed. True when it
// ended.
bool wait_until(pid_t pid, long long deadline) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      if (pidfd >= 0) ::close(pidfd);
      return true;
    }
    const long long left = deadline - monotonic_ms();
    if (left <= 0) break;
    if (pidfd >= 0) {
      struct pollfd pfd = {pidfd, POLLIN, 0};
      ::poll(&pfd, 1, static_cast<int>(left < 1000 ? left : 1000));
    } else {
      // No pidfd (an old kernel): look again every few milliseconds.
      sleep_ms(5);
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return false;
}

DetachedResult detached_in(const DetachedJob& job, const std::string& dir) {
  DetachedResult result;
  int out_fd = -1;
  if (!job.stdout_host.empty()) {
    out_fd = ::open(job.stdout_host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out_fd < 0) return result;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
    posix_spawn_file_actions_adddup2(&fa, out_fd, 2);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
  }
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  // Nothing the program holds open beyond the three (the terminal among
  // them) reaches the child.
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  SpawnAttr sa;
  sa.new_session();
  std::string cmd = job.command;
  char sh[] = "sh";
  char dash_c[] = "-c";
  char* argv[] = {sh, dash_c, cmd.data(), nullptr};

  Subreaper subreaper;
  const std::set<pid_t> before = own_children();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/bin/sh", &fa, &sa.attr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  if (out_fd >= 0) ::close(out_fd);
  if (rc != 0) return result;
  const int limit = job.timeout_ms > 0 ? job.timeout_ms : archive_timeout_ms();
  const bool ended = wait_until(pid, monotonic_ms() + limit);
  // Whatever is still about, after the time limit or left behind by a
  // program that ended, goes now.
  kill_job(pid, before);
  result.status = wait_status(pid);
  result.timed_out = !ended;
  return result;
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

DetachedResult ProcessRunner::run_detached(const DetachedJob& job) {
  return host_run_detached(job);
}

DetachedResult run_detached(const DetachedJob& job) { return process_runner().run_detached(job); }

DetachedResult host_run_detached(const DetachedJob& job) {
  if (!job.dir_host.empty()) return detached_in(job, job.dir_host);
  PrivateDir dir;
  if (!dir.ok()) return DetachedResult{};
  return detached_in(job, dir.host_path());
}

int archive_timeout_ms() {
  constexpr int kDefaultMs = 30 * 1000;
  const char* v = std::getenv("YORL_ARCHIVE_TIMEOUT");
  if (v == nullptr || *v == '\0') return kDefaultMs;
  char* end = nullptr;
  const double seconds = std::strtod(v, &end);
  while (end != nullptr && *end == ' ') ++end;
  if (end == v || (end != nullptr && *end != '\0') || !(seconds > 0)) return kDefaultMs;
  // A day at most: the limit is there to end a program that hangs.
  const double ms = seconds * 1000.0;
  return ms >= 86400000.0 ? 86400000 : (ms < 1.0 ? 1 : static_cast<int>(ms));
}

bool program_exists(std::string_view name) {
  if (name.empty()) return false;
  auto executable = [](const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string_view::npos) return executable(std::string(name));
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t colon = dirs.find(':', start);
    std::string dir =
        dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (dir.empty()) dir = ".";
    if (executable(dir + "/" + std::string(name))) return true;
    if (colon == std::string::npos) return false;
    start = colon + 1;
  }
}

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
  // The printer command does not get the terminal either: a session of its
  // own, none of our other descriptors.
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  SpawnAttr sa;
  sa.new_session();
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
  // Writes wait for the command to read at most the time limit (pipe_write).
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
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
      if (errno == EAGAIN) {
        // A command that reads nothing for the whole time limit counts as
        // gone, so the program never waits on it for good.
        struct pollfd pfd = {fd, POLLOUT, 0};
        int r;
        while ((r = ::poll(&pfd, 1, archive_timeout_ms())) < 0 && errno == EINTR) {
        }
        if (r > 0) continue;
        errno = ETIMEDOUT;
      }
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
  // The command has its input to the end; it gets the time limit to finish,
  // then it and what it started are killed.
  wait_until(pid, monotonic_ms() + archive_timeout_ms());
  kill_job(pid, own_children());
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
  std::exit(standard_streams_status(code));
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

unsigned usable_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  const unsigned hw = std::thread::hardware_concurrency();
  return hw > 0 ? hw : 1;
}

}  // namespace yorl::platform
