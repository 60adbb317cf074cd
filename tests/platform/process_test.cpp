// Tests of running commands through the shell, quoting names for it, the
// printer pipe and the exit handlers.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace yorl::platform {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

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
  EXPECT_EQ(slurp(out), "one\ntwo\n");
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
    EXPECT_EQ(slurp(out), name) << "quoted as " << shell_quote(name);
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
  EXPECT_EQ(slurp(mark), script + "\n");

  // A DOS-style COMSPEC cannot be started here; SHELL is taken instead.
  setenv("COMSPEC", "C:\\COMMAND.COM", 1);
  setenv("SHELL", script.c_str(), 1);
  unlink(mark.c_str());
  EXPECT_EQ(run_shell(), 7);
  EXPECT_EQ(slurp(mark), script + "\n");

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

TEST_F(ProcessTest, PipeFeedsTheCommandsInput) {
  std::string out = dir_ + "/PRN.OUT";
  int pid = 0;
  int fd = open_pipe_to("cat > " + shell_quote(out), &pid);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pipe_write(fd, "page one\f", 9), 9);
  EXPECT_EQ(close_pipe(fd, pid), 0);
  EXPECT_EQ(slurp(out), "page one\f");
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
