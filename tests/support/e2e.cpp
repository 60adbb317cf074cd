// End-to-end test support: temporary boards and headless runs of the programs.
#include "e2e.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/files.h"

#ifndef YORL_BIN_DIR
// Fallback for a build that defines no directory; program_file and tool_file both build their
// paths on it.
#define YORL_BIN_DIR "."
#endif

namespace yorl::test {

namespace fs = std::filesystem;

TempBoard::TempBoard() {
  // mkdtemp writes the chosen name over the six X's, so the template has to be a writable array
  // and not a string literal.
  char tmpl[] = "/tmp/yorl-board-XXXXXX";
  // Without its own folder a test would write into (and remove) another.
  if (mkdtemp(tmpl) == nullptr) {
    throw std::runtime_error(std::string("TempBoard: cannot make a folder ") + tmpl + ": " +
                             std::strerror(errno));
  }
  root_ = tmpl;
}

TempBoard::~TempBoard() {
  std::error_code ec;
  // The error_code overload reports a failed removal through ec instead of an exception, which
  // must not leave a destructor.
  fs::remove_all(root_, ec);
}

std::string TempBoard::host(const std::string& rel) const { return root_ + "/" + rel; }

bool TempBoard::mkdirs(const std::string& rel) const {
  std::error_code ec;
  fs::create_directories(host(rel), ec);
  // The result comes from ec because create_directories also returns false when the folder is
  // already there, which counts as success here.
  return !ec;
}

bool TempBoard::write(const std::string& rel, const std::string& bytes) const {
  fs::path p(host(rel));
  std::error_code ec;
  // An error here is not tested: without the parent folder the open below fails and returns false.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

std::string TempBoard::read(const std::string& rel) const { return read_file(host(rel)); }

bool TempBoard::exists(const std::string& rel) const { return fs::exists(host(rel)); }

bool TempBoard::set_dos_date(const std::string& rel, unsigned date) const {
  struct tm tm {};
  // A packed date holds the years since 1980 from bit 9 up, the month in bits 5 to 8 and the day
  // in bits 0 to 4, while struct tm counts years from 1900 and months from 0. For example, 23955
  // (19 December 2026) gives 46 + 80 = 126, 12 - 1 = 11 and 19.
  tm.tm_year = static_cast<int>((date >> 9) + 80);
  tm.tm_mon = static_cast<int>(((date >> 5) & 15) - 1);
  tm.tm_mday = static_cast<int>(date & 31);
  // At noon a shift of an hour for daylight saving cannot move the time into a neighbouring day;
  // the -1 below lets mktime work out whether that shift applies.
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  struct utimbuf ut;
  ut.actime = ut.modtime = std::mktime(&tm);
  return ::utime(host(rel).c_str(), &ut) == 0;
}

std::string program_file(const std::string& program) {
  return std::string(YORL_BIN_DIR) + "/" + program;
}

namespace {

// Reads both pipes until the child closes them or the deadline passes.
void drain(int out_fd, int err_fd, std::string* out, std::string* err,
           std::chrono::steady_clock::time_point deadline, pid_t pid) {
  // Both pipes are watched together: a child that fills one pipe while the parent waits on the
  // other would block, and neither side would go on.
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  int open_count = 2;
  char buf[4096];
  while (open_count > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      // The output read so far is kept, and the caller still has to reap the child; a run ended
      // here gets status 128 + 9 = 137.
      kill(pid, SIGKILL);
      break;
    }
    // The timeout is the time left, so a silent child cannot hold the loop past the deadline. A
    // result of 0 goes back to the top, where the time is worked out again.
    int r = poll(fds, 2, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A closed write end may show up as POLLHUP without POLLIN, so that also leads to a read,
      // which then returns 0 for the end.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        // poll skips negative descriptors, so this retires the pipe. The array holds copies; the
        // caller still closes the real descriptors.
        fds[i].fd = -1;
        --open_count;
      } else {
        (i == 0 ? out : err)->append(buf, static_cast<size_t>(n));
      }
    }
  }
}

}  // namespace

RunResult run_program(const TempBoard& board, const std::string& program, const RunOptions& opt) {
  return run_file(board, program_file(program), opt);
}

std::string tool_file(const std::string& tool) {
  return std::string(YORL_BIN_DIR) + "/../tools/" + tool;
}

std::string latin1_locale_path(std::string* why) {
  // The static initialiser runs localedef at most once per process. A failure is remembered too:
  // later calls return the empty string and set *why again without another try.
  static const std::string dir = [] {
    char tmpl[] = "/tmp/yorl-locale-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return std::string();
    const std::string d = tmpl;
    const std::string cmd =
        "localedef -i en_US -f ISO-8859-1 '" + d + "/en_US.ISO-8859-1' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      std::filesystem::remove_all(d);
      return std::string();
    }
    // The C library finds no other locale once LOCPATH is set: the
    // programs' C.UTF-8 (their transliteration uses it) comes along.
    std::error_code ec;
    std::filesystem::copy("/usr/lib/locale/C.utf8", d + "/C.utf8",
                          std::filesystem::copy_options::recursive, ec);
    // Removed when the test program ends.
    static const std::string kept = d;
    // atexit takes a plain function pointer, so the lambda may capture nothing and reaches the
    // path through a static. That static is built before the handler is registered, so it is
    // destroyed only after the handler has run.
    std::atexit([] { std::filesystem::remove_all(kept); });
    return d;
  }();
  if (dir.empty())
    *why =
        "localedef could not make en_US.ISO-8859-1 (the Debian package locales, which "
        "scripts/deps.sh test installs, provides it)";
  return dir;
}

RunResult make_demo(const TempBoard& board, const std::vector<std::string>& args) {
  RunOptions opt;
  opt.args = args;
  // The board's root goes last, after the caller's arguments.
  opt.args.push_back(board.root());
  return run_file(board, tool_file("mkdemo"), opt);
}

std::map<std::string, FileState> snapshot(const TempBoard& board) {
  std::map<std::string, FileState> out;
  std::error_code ec;
  const fs::path root(board.root());
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path rel = it->path().lexically_relative(root);
    // The test looks at the first component of the relative path, not at the file's own name:
    // ".keys" is left out, but "PCB/.keys" would be kept.
    if (rel.begin() != rel.end() && rel.begin()->string().rfind('.', 0) == 0) {
      // Files below such a folder would fail the same test, so not entering it only saves the
      // walk.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    struct stat st {};
    FileState f;
    f.bytes = read_file(it->path().string());
    // A lock file (AREAS.LCK, MOVES.LCK) holds no data: a program makes it
    // empty the first time it takes a lock, and a run that changes nothing
    // may leave it.
    if (f.bytes.empty() && it->path().extension() == ".LCK") continue;
    if (::stat(it->path().c_str(), &st) == 0) {
      // Nanoseconds let a file rewritten with the same bytes still differ between snapshots.
      f.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    out[rel.generic_string()] = std::move(f);
  }
  return out;
}

std::vector<std::string> changed_files(const std::map<std::string, FileState>& before,
                                       const std::map<std::string, FileState>& after) {
  // The first pass finds removed and changed files, the second the added ones, so the additions
  // come last; within each pass the map keeps the paths sorted.
  std::vector<std::string> out;
  for (const auto& [path, state] : before) {
    auto it = after.find(path);
    if (it == after.end()) {
      out.push_back(path + " (removed)");
    } else if (!(it->second == state)) {
      out.push_back(path + " (changed)");
    }
  }
  for (const auto& [path, state] : after) {
    if (!before.count(path)) out.push_back(path + " (added)");
  }
  return out;
}

namespace {

// The environment of a run: a clean one with the headless console, the
// board as drive C:, the pinned clock, then the options' variables.
std::map<std::string, std::string> program_env(const TempBoard& board, const RunOptions& opt,
                                               const std::string& keys_file,
                                               const std::string& dump_file) {
  // Nothing of the test process's own environment is passed on, so a variable a program needs,
  // such as LANG or LOCPATH, has to come through opt.env.
  std::map<std::string, std::string> env = {
      {"PATH", "/usr/bin:/bin"},
      {"HOME", board.root()},
      {"TERM", "xterm-256color"},
      {"YORL_CONSOLE", "headless"},
      {"YORL_KEYS", keys_file},
      {"YORL_SCREEN_DUMP", dump_file},
      {"YORL_DRIVES", "C=" + board.root()},
      {"YORL_CLOCK", "2026-12-19 10:30:00"},
  };
  // Assignment replaces a default of the same name, so a test can set another clock or drive map.
  for (const auto& [k, v] : opt.env) env[k] = v;
  return env;
}

}  // namespace

RunResult run_file(const TempBoard& board, const std::string& path, const RunOptions& opt) {
  RunResult res;
  // The names are fixed, so two runs at once on one board would overwrite each other's files;
  // Started puts a tag into its names for that case.
  std::string keys_file = board.host(".keys");
  std::string dump_file = board.host(".dump");
  {
    // The inner block closes the stream, so the whole script is on disk before the child starts.
    std::ofstream k(keys_file, std::ios::binary | std::ios::trunc);
    k << opt.keys;
  }
  // Without this, a run that writes no dump would hand back the one of the run before.
  std::remove(dump_file.c_str());

  const std::map<std::string, std::string> env = program_env(board, opt, keys_file, dump_file);
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // envp and argv hold pointers into these strings, so the string vectors must stay alive and
  // unchanged until the child has been started.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_strings = {path};
  for (const auto& a : opt.args) argv_strings.push_back(a);
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return res;
  std::string cwd = opt.cwd.empty() ? board.root() : opt.cwd;
  // Every string and array is built before the fork, so the child makes only system calls before
  // execve. That matters when the test process has other threads, whose locks the child would
  // inherit in whatever state they were.
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    int devnull = open("/dev/null", O_RDONLY);
    // With standard input on /dev/null a program that reads it gets the end at once instead of
    // waiting on the terminal.
    if (devnull >= 0) dup2(devnull, 0);
    close(out_pipe[0]);
    close(err_pipe[0]);
    // _exit skips the atexit handlers inherited from the test process, one of which may remove the
    // locale folder still in use, and does not flush copied stdio buffers. 126 marks a failed
    // chdir, 127 a failed execve.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The parent's write ends must be closed, or drain would see no end of the output and run on to
  // its deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(opt.timeout_seconds);
  // Reading comes before waitpid, since a child blocked on a full pipe would not exit.
  drain(out_pipe[0], err_pipe[0], &res.out, &res.err, deadline, pid);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  res.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  res.dump = read_file(dump_file);
  return res;
}

pid_t spawn_file(const std::string& path, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, const std::string& out_host,
                 const std::string& cwd, bool append) {
  std::vector<std::string> argv_s = {path};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_s) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (const auto& [k, v] : env) env_s.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_s) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // File actions run in the order added: standard output is opened first and then duplicated to
  // standard error, so both share one file offset and do not overwrite each other. The change of
  // folder comes after, so a relative out_host is taken from the test's own directory.
  posix_spawn_file_actions_addopen(&fa, 1, out_host.c_str(),
                                   O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  pid_t pid = -1;
  // posix_spawn returns an error number and leaves pid unspecified on failure, hence the explicit
  // -1.
  if (posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

Started::Started(const TempBoard& board, const std::string& program, const RunOptions& opt,
                 const std::string& tag)
    : keys_(board.host("." + tag + ".keys")),
      dump_(board.host("." + tag + ".dump")),
      out_(board.host("." + tag + ".out")),
      err_(board.host("." + tag + ".err")),
      deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(opt.timeout_seconds)) {
  {
    // From here the setup follows run_file, but output goes to files instead of pipes, so nobody
    // has to read while the program runs and it cannot block on a full pipe.
    std::ofstream k(keys_, std::ios::binary | std::ios::trunc);
    k << opt.keys;
  }
  std::remove(dump_.c_str());
  const std::map<std::string, std::string> env = program_env(board, opt, keys_, dump_);
  std::vector<std::string> env_s;
  for (const auto& [k, v] : env) env_s.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string path = program_file(program);
  std::vector<std::string> argv_s = {path};
  argv_s.insert(argv_s.end(), opt.args.begin(), opt.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string cwd = opt.cwd.empty() ? board.root() : opt.cwd;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  // With -1, finish returns an untouched RunResult (status -1) and the destructor does nothing.
  if (posix_spawn(&pid_, path.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&fa);
}

Started::~Started() {
  // The guard matters: kill with pid -1 would signal every process the user may signal. Waiting
  // after the kill reaps the child, so it has stopped writing to the board once the destructor
  // returns.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int st = 0;
    while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
  }
}

RunResult Started::finish() {
  RunResult res;
  if (pid_ <= 0) return res;
  int st = 0;
  for (;;) {
    // waitpid has no timeout, so finish asks without blocking every 5 ms and compares the clock
    // with the deadline set in the constructor.
    const pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) break;
    if (r < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() > deadline_) {
      ::kill(pid_, SIGKILL);
      while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The process is reaped and its id may be used again, so it is forgotten: the destructor will
  // not signal it, and a second finish returns a default result.
  pid_ = -1;
  res.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  res.out = read_file(out_);
  res.err = read_file(err_);
  res.dump = read_file(dump_);
  return res;
}

bool wait_for_file(const TempBoard& board, const std::string& rel, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // This tests existence only; the file may still be empty or partly written when the wait ends.
  while (!board.exists(rel)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::vector<std::vector<std::string>> dump_frames(const std::string& dump) {
  std::vector<std::vector<std::string>> frames;
  std::istringstream in(dump);
  std::string line;
  bool in_text = false;
  while (std::getline(in, line)) {
    // Rows are gathered from a snap line up to the next attr line, and what stands outside is
    // dropped. The lines "=== snap", "ab", "=== attr", "07", "=== snap", "cd" give two frames,
    // {"ab"} and {"cd"}. Blank rows are kept, so a row's index is its place on the screen dump.
    if (line.rfind("=== snap", 0) == 0) {
      frames.emplace_back();
      in_text = true;
    } else if (line.rfind("=== attr", 0) == 0) {
      in_text = false;
    } else if (in_text && !frames.empty()) {
      frames.back().push_back(line);
    }
  }
  return frames;
}

std::string frame_text(const std::vector<std::string>& frame) {
  std::string out;
  // A search text that spans two rows has to contain the newline added here.
  for (const std::string& row : frame) out += row + "\n";
  return out;
}

}  // namespace yorl::test
