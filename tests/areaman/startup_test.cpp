// Start-up pieces run in the test process: the command-line options and
// the first-run check's question (its answers N and Y; the others end the
// program and are covered by the runs of the real program).
#include "areaman/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "areaman_fixture.h"
#include "platform/process.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl::amtest {
namespace {

std::vector<int16_t> drain_keys() {
  std::vector<int16_t> keys;
  enablekeybuff();
  for (int16_t k; (k = popkeybuffer()) != -1;) keys.push_back(k);
  return keys;
}

class CommandLine : public BoardTest {
 protected:
};

TEST_F(CommandLine, KeysPushed) {
  struct Case {
    std::vector<const char*> args;
    std::vector<int16_t> keys;
  } cases[] = {
      {{"/C", "/X"}, {K_F7, K_ESC}},
      {{"c", "x"}, {K_F7, K_ESC}},
      {{"\\x"}, {K_ESC}},
      {{"/D1"}, {K_ALT_F9, K_ENTER}},
      {{"/D2"}, {K_ALT_F9, K_DOWN, K_ENTER}},
      {{"d4"}, {K_ALT_F9, K_DOWN, K_DOWN, K_DOWN, K_ENTER}},
      {{"/D5"}, {K_ALT_F9, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER}},  // Same Contents
      {{"/D6"}, {K_ALT_F9, K_ENTER}},
      {{"/D"}, {K_ALT_F9, K_ENTER}},
      {{"/Q", "/", "", "/Z9"}, {}},
      {{"/F:MISSING"}, {}},
  };
  for (const Case& c : cases) {
    open("");
    for (const char* a : c.args) getarg(s, a);
    EXPECT_EQ(drain_keys(), c.keys) << c.args.front();
  }
}

TEST_F(CommandLine, MacroFile) {
  // 16-bit little-endian key codes; ".KEY" is added to a name without '.'.
  ASSERT_TRUE(board_.write("MACRO.KEY", std::string("\x42\x01\x0d\x00\x1b\x00", 6)));
  open("");
  getarg(s, "/F:C:\\MACRO");
  EXPECT_EQ(drain_keys(), (std::vector<int16_t>{K_F8, K_ENTER, K_ESC}));
  open("");
  getarg(s, "/F:C:\\NOSUCH");
  EXPECT_TRUE(waited_on("Macro file not found"));
  EXPECT_TRUE(drain_keys().empty());
}

TEST_F(CommandLine, VideoAndSwitches) {
  open("");
  getarg(s, "/4");
  EXPECT_EQ(LastVideoMode, platform::kModeColor43);
  EXPECT_EQ(platform::con_getmode(), platform::kModeColor43);
  EXPECT_EQ(ScreenHeight, platform::con_rows());
  getarg(s, "/2");
  EXPECT_EQ(LastVideoMode, platform::kModeColor80);
  EXPECT_EQ(ScreenHeight, 25);
  getarg(s, "/5");
  EXPECT_EQ(LastVideoMode, platform::kModeColor43);
  getarg(s, "/MoNo");
  EXPECT_EQ(LastVideoMode, platform::kModeMono);
  EXPECT_EQ(platform::con_getmode(), platform::kModeMono);
  // Only the whole word selects monochrome.
  getarg(s, "/2");
  getarg(s, "/monochrome");
  EXPECT_EQ(LastVideoMode, platform::kModeColor80);

  getarg(s, "/V:bios");
  EXPECT_EQ(DirectVideoWrites, 0);
  getarg(s, "/v:direct");
  EXPECT_EQ(DirectVideoWrites, 1);
  getarg(s, "/V:BIOS");
  EXPECT_EQ(DirectVideoWrites, 0);
  getarg(s, "/V");  // no text after a ':' leaves the setting alone
  EXPECT_EQ(DirectVideoWrites, 0);

  EXPECT_EQ(Exclude_DLPATH, 0);
  getarg(s, "/i");
  EXPECT_EQ(Exclude_DLPATH, 1);
}

class RecordingRunner : public platform::ProcessRunner {
 public:
  explicit RecordingRunner(std::vector<std::string>* log, int status = 0)
      : log_(log), status_(status) {}
  int run(const std::string& command, const std::string&) override {
    log_->push_back(command);
    return status_;
  }
  int shell() override { return 0; }

 private:
  std::vector<std::string>* log_;
  int status_;
};

class Primer : public BoardTest {
 protected:
};

TEST_F(Primer, DatabasePresentAsksNothing) {
  open("SNAP");
  EXPECT_EQ(CheckForPrimer(s), 1);
  EXPECT_EQ(exhausted_, 0);
}

TEST_F(Primer, QuestionAnsweredNo) {
  std::vector<std::string> ran;
  platform::set_process_runner(std::make_unique<RecordingRunner>(&ran));
  std::filesystem::remove_all(board_.host("YORL/MAIN"));
  open("SNAP \"n\"");
  EXPECT_EQ(CheckForPrimer(s), 1);
  EXPECT_TRUE(snap_matches(1, "primer_question"));
  EXPECT_TRUE(ran.empty());
}

TEST_F(Primer, QuestionAnsweredYes) {
  std::vector<std::string> ran;
  platform::set_process_runner(std::make_unique<RecordingRunner>(&ran));
  std::filesystem::remove_all(board_.host("YORL/MAIN"));
  open("\"Y\" SNAP ENTER");
  EXPECT_EQ(CheckForPrimer(s), 1);
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], primer_command());
  EXPECT_NE(snap(1).find("Running PRIMER...."), std::string::npos);
  EXPECT_NE(snap(1).find("Press a key to return to YORL"), std::string::npos);
  EXPECT_EQ(exhausted_, 0);
}

// A set-up program the shell cannot find: a popup names what was tried.
TEST_F(Primer, ProgramThatCannotStartIsNamed) {
  std::vector<std::string> ran;
  platform::set_process_runner(std::make_unique<RecordingRunner>(&ran, 127));
  std::filesystem::remove_all(board_.host("YORL/MAIN"));
  // The timed popup passes unseen in a scripted run: the popup log has it.
  const std::string log = board_.host("popups.log");
  ::setenv("YORL_POPUP_LOG", log.c_str(), 1);
  open("\"Y\" SNAP");
  EXPECT_EQ(CheckForPrimer(s), 1);
  ::unsetenv("YORL_POPUP_LOG");
  ASSERT_EQ(ran.size(), 1u);
  const std::string shown = board_.read("popups.log");
  EXPECT_NE(shown.find("PRIMER Not Started"), std::string::npos) << shown;
  EXPECT_NE(shown.find("YORL could not start the set-up program:"), std::string::npos) << shown;
  EXPECT_NE(shown.find(primer_command()), std::string::npos) << shown;
}

TEST_F(Primer, CommandName) {
  // No "primer" stands beside the test program.
  EXPECT_EQ(primer_command(), "PRIMER.EXE");
}

}  // namespace
}  // namespace yorl::amtest
