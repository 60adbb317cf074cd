// Tests of running commands through the shell, with the terminal and
// without it (no input, no controlling terminal, a private folder removed
// afterwards, a time limit that kills the program and all it started),
// quoting names for it, the printer pipe and the exit handlers.
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/private_dir.h"
#include "support/files.h"

namespace yorl::platform {
namespace {

using test::read_file;

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/yorl_process_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf " + shell_quote(dir_);
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  std::string dir_;
};

TEST_F(ProcessTest, RunReturnsExitStatus) {
  EXPECT_EQ(run_command("true"), 0);
  EXPECT_EQ(run_command("exit 3"), 3);
  EXPECT_EQ(run_command("kill -TERM $$"), 128 + 15);
  EXPECT_EQ(run_command("/nonexistent/program 2>/dev/null"), 127);
}

TEST_F(ProcessTest, RunRedirectsOutputAndErrorTruncatingFirst) {
  std::string out = dir_ + "/OUT.TMP";
  {
    std::ofstream f(out);
    f << "old contents that are longer than the new ones\n";
  }
  EXPECT_EQ(run_command("echo one; echo two >&2", out), 0);
  EXPECT_EQ(read_file(out), "one\ntwo\n");
  // An output file that cannot be created means the command is not run.
  EXPECT_EQ(run_command("touch " + shell_quote(dir_ + "/RAN"), dir_ + "/no/such/dir/OUT"), -1);
  EXPECT_NE(access((dir_ + "/RAN").c_str(), F_OK), 0);
}

TEST_F(ProcessTest, ShellQuoteRoundTripsNastyNames) {
  const std::string cases[] = {
      "",           "plain.txt", "two words",
      "it's",       "''",        "\"double\"",
      "a;rm -rf /", "$HOME",     "$(id)",
      "`id`",       "a&b|c>d<e", "back\\slash\\",
      "new\nline",  "tab\there", "*.*",
      "?",          "-n",        "~user",
      "!event",     "{a,b}",     "\x80\xff cp437",
  };
  for (const std::string& name : cases) {
    std::string out = dir_ + "/QUOTE.OUT";
    ASSERT_EQ(run_command("printf %s " + shell_quote(name), out), 0) << name;
    EXPECT_EQ(read_file(out), name) << "quoted as " << shell_quote(name);
  }
  EXPECT_EQ(shell_quote("it's"), "'it'\\''s'");
  EXPECT_EQ(shell_quote(std::string_view("a\0b", 3)), "'ab'");
}

TEST_F(ProcessTest, ShellUsesComspecThenShellThenBinSh) {
  std::string script = dir_ + "/myshell";
  std::string mark = dir_ + "/MARK";
  {
    std::ofstream f(script);
    f << "#!/bin/sh\necho \"$0\" > " << shell_quote(mark) << "\nexit 7\n";
  }
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);

  const char* old_comspec = getenv("COMSPEC");
  const char* old_shell = getenv("SHELL");
  std::string saved_comspec = old_comspec ? old_comspec : "";
  std::string saved_shell = old_shell ? old_shell : "";

  setenv("COMSPEC", script.c_str(), 1);
  setenv("SHELL", "/bin/false", 1);
  EXPECT_EQ(run_shell(), 7);
  EXPECT_EQ(read_file(mark), script + "\n");

  // A DOS-style COMSPEC cannot be started here; SHELL is taken instead.
  setenv("COMSPEC", "C:\\COMMAND.COM", 1);
  setenv("SHELL", script.c_str(), 1);
  unlink(mark.c_str());
  EXPECT_EQ(run_shell(), 7);
  EXPECT_EQ(read_file(mark), script + "\n");

  unsetenv("COMSPEC");
  setenv("SHELL", "/bin/false", 1);
  EXPECT_EQ(run_shell(), 1);

  if (old_comspec) setenv("COMSPEC", saved_comspec.c_str(), 1);
  if (old_shell)
    setenv("SHELL", saved_shell.c_str(), 1);
  else
    unsetenv("SHELL");
}

class FakeRunner : public ProcessRunner {
 public:
  int run(const std::string& command, const std::string& out) override {
    last = command + "|" + out;
    return 42;
  }
  int shell() override { return 43; }
  std::string last;
};

TEST_F(ProcessTest, RunnerCanBeReplaced) {
  auto fake = std::make_unique<FakeRunner>();
  FakeRunner* f = fake.get();
  set_process_runner(std::move(fake));
  EXPECT_EQ(run_command("VPIC X.GIF", "/tmp/o"), 42);
  EXPECT_EQ(f->last, "VPIC X.GIF|/tmp/o");
  EXPECT_EQ(run_shell(), 43);
  set_process_runner(nullptr);
  EXPECT_EQ(run_command("exit 5"), 5);
}

// ---- Programs run without the terminal ----------------------------------

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

// The process has ended: gone, or a zombie that is not ours to reap.
bool ended(long pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  std::istringstream rest(stat.substr(stat.rfind(')') + 1));
  char state = 0;
  long ppid = 0;
  rest >> state >> ppid;
  return state == 'Z' && ppid != getpid();
}

// The child reads its session and terminal from /proc/$$/stat (the fields
// after the command name: state, ppid, pgrp, session, tty_nr).
TEST_F(ProcessTest, DetachedHasNoTerminalNoInputAndAFolderOfItsOwn) {
  ScopedEnv tmp("TMPDIR", dir_.c_str());
  // A descriptor the program holds open without close-on-exec (as a
  // terminal may be) must not reach the child.
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  const std::string out = dir_ + "/OUT.TXT";
  DetachedJob job;
  job.command =
      "read -r line; echo \"read=$?\"; "
      "(: < /dev/tty) 2>/dev/null && echo tty-opened; "
      "set -- $(sed 's/.*) //' /proc/$$/stat); echo \"sid=$4 tty=$5\"; echo \"pid=$$\"; "
      "[ -e /proc/$$/fd/" +
      std::to_string(leaked) +
      " ] && echo leaked; "
      "pwd; ls -A; echo made > HERE.TXT; mkdir -p a/b; touch a/b/f; chmod 000 a/b a; "
      "echo to-stderr >&2";
  job.stdout_host = out;
  const DetachedResult r = host_run_detached(job);
  ::close(leaked);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.timed_out);
  std::istringstream lines(read_file(out));
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l);
  ASSERT_EQ(got.size(), 5u) << read_file(out);
  EXPECT_EQ(got[0], "read=1");  // end of input at once: /dev/null
  // A session of its own (the shell leads it) and no controlling terminal.
  const std::string pid = got[2].substr(4);
  EXPECT_EQ(got[1], "sid=" + pid + " tty=0");
  // A fresh, empty folder under TMPDIR, gone afterwards with all in it.
  EXPECT_EQ(got[3].rfind(dir_ + "/yorl-", 0), 0u) << got[3];
  EXPECT_EQ(got[4], "to-stderr");
  struct stat st;
  EXPECT_NE(::stat(got[3].c_str(), &st), 0) << got[3] << " is left";
  EXPECT_EQ(PrivateDir::live_count(), 0);
}

TEST_F(ProcessTest, DetachedIsKilledAtTheTimeLimitWithAllItStarted) {
  ScopedEnv tmp("TMPDIR", dir_.c_str());
  ScopedEnv limit("YORL_ARCHIVE_TIMEOUT", "0.4");
  const std::string pids = dir_ + "/PIDS";
  DetachedJob job;
  // A child in the job's group, one that left it for a session of its own,
  // and the shell itself, all sleeping for good.
  job.command = "sleep 1000 & echo $! >> " + shell_quote(pids) + "; setsid sh -c 'echo $$ >> " +
                shell_quote(pids) + "; exec sleep 1000' & sleep 1000";
  const auto start = std::chrono::steady_clock::now();
  const DetachedResult r = host_run_detached(job);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.status, 128 + SIGKILL);
  EXPECT_GE(took, std::chrono::milliseconds(350));
  EXPECT_LT(took, std::chrono::seconds(5));
  std::istringstream in(read_file(pids));
  int n = 0;
  for (long pid; in >> pid; ++n)
    EXPECT_TRUE(ended(pid)) << read_file("/proc/" + std::to_string(pid) + "/stat");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(PrivateDir::live_count(), 0);
}

TEST_F(ProcessTest, DetachedLeavesNothingRunningWhenItEnds) {
  ScopedEnv tmp("TMPDIR", dir_.c_str());
  const std::string pids = dir_ + "/PIDS";
  DetachedJob job;
  job.command = "sleep 1000 & echo $! > " + shell_quote(pids) + "; exit 3";
  job.timeout_ms = 5000;
  const auto start = std::chrono::steady_clock::now();
  const DetachedResult r = host_run_detached(job);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(r.status, 3);
  EXPECT_FALSE(r.timed_out);
  long pid = 0;
  std::istringstream(read_file(pids)) >> pid;
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(ended(pid)) << pid;
}

TEST_F(ProcessTest, DetachedRunsInTheCallersFolderAndReportsWhatFailed) {
  DetachedJob job;
  job.command = "pwd > WHERE";
  job.dir_host = dir_;
  EXPECT_EQ(host_run_detached(job).status, 0);
  EXPECT_EQ(read_file(dir_ + "/WHERE"), dir_ + "\n");
  // An output file that cannot be made: nothing is run.
  job.command = "touch RAN";
  job.stdout_host = dir_ + "/no/such/OUT";
  EXPECT_EQ(host_run_detached(job).status, -1);
  EXPECT_NE(access((dir_ + "/RAN").c_str(), F_OK), 0);
}

TEST(ArchiveTimeout, FromTheEnvironment) {
  const struct {
    const char* value;
    int ms;
  } cases[] = {
      {nullptr, 30000}, {"", 30000},   {"5", 5000},    {"0.25", 250},
      {" 2", 2000},     {"2 ", 2000},  {"0", 30000},   {"-3", 30000},
      {"ten", 30000},   {"3s", 30000}, {"nan", 30000}, {"1e9", 86400000},
  };
  for (const auto& c : cases) {
    ScopedEnv e("YORL_ARCHIVE_TIMEOUT", c.value);
    EXPECT_EQ(archive_timeout_ms(), c.ms) << (c.value ? c.value : "(unset)");
  }
}

TEST(ProgramExists, InPathOrByItsPath) {
  EXPECT_TRUE(program_exists("sh"));
  EXPECT_TRUE(program_exists("/bin/sh"));
  EXPECT_FALSE(program_exists("no-such-program-anywhere"));
  EXPECT_FALSE(program_exists("/etc/passwd"));  // not executable
  EXPECT_FALSE(program_exists("/etc"));
  EXPECT_FALSE(program_exists(""));
}

TEST_F(ProcessTest, PipeFeedsTheCommandsInput) {
  std::string out = dir_ + "/PRN.OUT";
  int pid = 0;
  int fd = open_pipe_to("cat > " + shell_quote(out), &pid);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pipe_write(fd, "page one\f", 9), 9);
  EXPECT_EQ(close_pipe(fd, pid), 0);
  EXPECT_EQ(read_file(out), "page one\f");
}

TEST_F(ProcessTest, PipeToAnEndedCommandFailsWithoutKillingUs) {
  int pid = 0;
  int fd = open_pipe_to("exit 4", &pid);
  ASSERT_GE(fd, 0);
  std::string block(1 << 16, 'x');
  long rc = 0;
  // The child may not have ended yet when the first write goes out; keep
  // writing until the pipe reports it.
  for (int i = 0; i < 1000 && rc >= 0; ++i) rc = pipe_write(fd, block.data(), block.size());
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(close_pipe(fd, pid), 4);
}

TEST_F(ProcessTest, PipeToACommandThatNeverReadsNorEndsIsGivenUp) {
  ScopedEnv limit("YORL_ARCHIVE_TIMEOUT", "0.3");
  int pid = 0;
  const int fd = open_pipe_to("sleep 1000", &pid);
  ASSERT_GE(fd, 0);
  const auto start = std::chrono::steady_clock::now();
  std::string block(1 << 16, 'x');
  long rc = 0;
  for (int i = 0; i < 100 && rc >= 0; ++i) rc = pipe_write(fd, block.data(), block.size());
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(close_pipe(fd, pid), 128 + SIGKILL);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(ended(pid));
}

TEST(ExitHandlers, RunInReverseOrderOnceEach) {
  std::string log;
  add_exit_handler([&] { log += "a"; });
  add_exit_handler([&] {
    log += "b";
    run_exit_handlers();  // re-entry, as from a fatal signal: ignored
  });
  add_exit_handler([&] { log += "c"; });
  run_exit_handlers();
  EXPECT_EQ(log, "cba");
  run_exit_handlers();
  EXPECT_EQ(log, "cba");
  add_exit_handler([&] { log += "d"; });
  run_exit_handlers();
  EXPECT_EQ(log, "cbad");
}

TEST(ExitHandlers, ProgramExitRunsThemAndEndsWithTheCode) {
  EXPECT_EXIT(
      {
        add_exit_handler([] { fputs("first\n", stderr); });
        add_exit_handler([] { fputs("second\n", stderr); });
        program_exit(3);
      },
      ::testing::ExitedWithCode(3), "second\nfirst\n");
}

TEST(ProgramPath, NamesThisTestProgram) {
  std::string path = program_path();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  EXPECT_NE(path.find("process_test"), std::string::npos) << path;
  EXPECT_EQ(access(path.c_str(), X_OK), 0);
}

}  // namespace
}  // namespace yorl::platform
