// Tests of the command-line programs' reporter: what reaches standard error
// and standard output, what counts as a failure of the run, and the end of
// a run at a message that would wait for a key.
#include "board/cli_reporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host_log.h"
#include "support/e2e.h"
#include "support/popup_log.h"

namespace yorl {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// What a stop would end: the test records it instead of exiting.
struct Stopped {};

// Each test hands a CliReporter popups, failures or file writes and compares the captured standard
// error or standard output, and the count of failures, with what the run should leave. The stop
// callback throws Stopped, so the point where a program would end comes back to the test as an
// exception. A capture has to begin before the call it watches and is read after it. The program
// name, the drive map and the recorded file failure live outside the reporter, so they are set for
// a test and put back after it.
class CliReporterTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::set_program_name("yorl-files"); }
  void TearDown() override { platform::set_program_name("yorl"); }
};

// The printed text is the popup's comma-separated text with its empty fields dropped and the rest
// joined by " | ": "Save Error,,,Couldn't write,C:\X," gives "Save Error | Couldn't write | C:\X".
// Tone alone does not decide what counts: the warning has kError too, yet it is printed with
// "warning: " and leaves the count at 0.
TEST_F(CliReporterTest, ErrorsAndWarningsOnStandardErrorOnlyErrorsCount) {
  struct Case {
    const char* what;
    Popup popup;
    const char* stderr_text;
    int failures;
  } cases[] = {
      {"the standard error popup",
       {"READFLST ERROR,,,Cannot open file,", Tone::kError, Wait::kNone, 2000, true},
       "yorl-files: READFLST ERROR | Cannot open file\n",
       1},
      {"an error popup shown for a while",
       {"Save Error,,,Couldn't write,C:\\X,", Tone::kError, Wait::kNone, 2000, false},
       "yorl-files: Save Error | Couldn't write | C:\\X\n",
       1},
      {"a warning",
       {"Warning,,,YORL has created a 0 length DIR file,", Tone::kError, Wait::kNone, 3000, true},
       "yorl-files: warning: Warning | YORL has created a 0 length DIR file\n",
       0},
      {"a status notice",
       {"YORL Shutdown,,,Updating PCBoard's DIR files,", Tone::kStatus, Wait::kNone, 0, false},
       "",
       0},
      {"a warning-coloured notice",
       {"Directory,,,Something,", Tone::kWarning, Wait::kNone, 0, false},
       "",
       0},
  };
  for (const Case& c : cases) {
    // A fresh log and reporter for each case, so that the one log line and the failure count
    // belong to this popup alone.
    const test::PopupLog log;
    // The options are, in order, whether written files are printed, whether a stop names the last
    // message, and what a stop calls. None of these popups waits, so a call here would fail the
    // test by its exception.
    CliReporter rep({false, false, [] { throw Stopped{}; }});
    CaptureStderr();
    EXPECT_EQ(rep.popup(c.popup), 0) << c.what;
    EXPECT_EQ(GetCapturedStderr(), c.stderr_text) << c.what;
    EXPECT_EQ(rep.failures(), c.failures) << c.what;
    // Every message is in the popup log, as a popup's would be.
    EXPECT_EQ(log.lines().size(), 1u) << c.what;
  }
}

// The second field, such as "Select Y/N", is left out of the printed text. The error is printed
// before the stop line, while the status notice prints nothing of its own, so with name_last set
// the stop line carries it in brackets.
TEST_F(CliReporterTest, AMessageThatWaitsEndsTheRunAfterSayingSo) {
  struct Case {
    const char* what;
    bool name_last;
    Popup popup;
    std::string stderr_text;
  } cases[] = {
      {"a question of an error",
       false,
       {"Filemanager Startup,Select Y/N,,File List Not Found,Create One?,", Tone::kError,
        Wait::kYesNo, 0, false},
       "yorl-files: Filemanager Startup | File List Not Found | Create One?\n"
       "yorl-files: the run stopped where it would wait for a key\n"},
      {"a press-a-key notice, the last message named",
       true,
       {"EMS Error,Press a key to continue,,No EMS,", Tone::kStatus, Wait::kKey, 2000, false},
       "yorl-files: the run stopped where it would wait for a key (last message: EMS Error | No "
       "EMS)\n"},
  };
  for (const Case& c : cases) {
    int stops = 0;
    CliReporter rep({false, c.name_last, [&stops] {
                       // Counted before the throw, as nothing after the throw would run.
                       ++stops;
                       throw Stopped{};
                     }});
    CaptureStderr();
    EXPECT_THROW(rep.popup(c.popup), Stopped) << c.what;
    EXPECT_EQ(GetCapturedStderr(), c.stderr_text) << c.what;
    EXPECT_EQ(stops, 1) << c.what;
    // A lower bound, because the stop has to fail the run even after a status notice, which adds
    // nothing to the count by itself.
    EXPECT_GE(rep.failures(), 1) << c.what;
  }
}

TEST_F(CliReporterTest, NobodyIsAskedAndAFailedWriteIsNotRetried) {
  CliReporter rep({false, false, [] { throw Stopped{}; }});
  EXPECT_FALSE(rep.interactive());
  EXPECT_TRUE(rep.unattended());
  // Puts a recorded failure in place without a real full disk; both calls below take "The disk is
  // full." from it.
  platform::restore_file_failure({platform::kCauseDiskFull, 28});
  CaptureStderr();
  // The answer is no without a question, but the message is still printed and counted. The empty
  // last argument adds no field, where "Kept." in the next call follows the cause.
  EXPECT_FALSE(rep.file_failure_retry("Save Error", "Couldn't open", "C:\\PCB\\DIR1", ""));
  rep.file_failure("Save Error", "Couldn't write", "C:\\PCB\\DIR2", "Kept.");
  EXPECT_EQ(GetCapturedStderr(),
            "yorl-files: Save Error | Couldn't open | C:\\PCB\\DIR1 | The disk is full.\n"
            "yorl-files: Save Error | Couldn't write | C:\\PCB\\DIR2 | The disk is full. | "
            "Kept.\n");
  EXPECT_EQ(rep.failures(), 2);
  platform::clear_file_failure();
}

TEST_F(CliReporterTest, AFileLeftAloneCountsWithTheSafetyNetsOwnLine) {
  const test::PopupLog log;
  CliReporter rep({false, false, [] { throw Stopped{}; }});
  CaptureStderr();
  // Two texts go two ways: the first is logged with its empty fields dropped, the second is
  // printed just as given. It already starts with the program name, so no prefix is added.
  rep.left_alone("PCBoard File Left Alone,,,C:\\PCB\\DIR1,was changed outside YORL,,",
                 "yorl-files: C:\\PCB\\DIR1 was changed outside YORL");
  EXPECT_EQ(GetCapturedStderr(), "yorl-files: C:\\PCB\\DIR1 was changed outside YORL\n");
  EXPECT_EQ(rep.failures(), 1);
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "PCBoard File Left Alone | C:\\PCB\\DIR1 | was changed outside YORL"});
}

TEST_F(CliReporterTest, EachFileWrittenIsPrintedOnceAndAFailedOneCounts) {
  test::TempBoard board;
  // Drive C: becomes the temporary board's directory, so C:\A.TXT is expected on standard output
  // under its host path.
  platform::set_drive_map({platform::Mount{'C', board.root()}});
  struct Case {
    bool print_writes;
    std::string stdout_text;
  } cases[] = {{true, board.host("A.TXT") + "\n" + board.host("B.TXT") + "\n"}, {false, ""}};
  for (const Case& c : cases) {
    CliReporter rep({c.print_writes, false, [] { throw Stopped{}; }});
    CaptureStdout();
    // A.TXT is committed twice: three commits give two lines, in the order of first writing.
    for (const char* name : {"C:\\A.TXT", "C:\\B.TXT", "C:\\A.TXT"}) {
      platform::SafeWriter w;
      ASSERT_EQ(w.open(name, false), platform::kFileOk);
      ASSERT_EQ(w.commit(), 0);
    }
    EXPECT_EQ(GetCapturedStdout(), c.stdout_text) << "print_writes " << c.print_writes;
    // The count is still 0 here, so the 1 expected below comes from the failed commit alone.
    EXPECT_EQ(rep.failures(), 0);
    // A replacement that fails is a failure of the run, named on stderr.
    platform::safe_writer_fail_after(0);
    CaptureStderr();
    {
      platform::SafeWriter w;
      ASSERT_EQ(w.open("C:\\C.TXT", false), platform::kFileOk);
      w.file().write("x", 1);
      EXPECT_NE(w.commit(), 0);
    }
    // The forced failure outlasts the writer it hit; left on, it would also fail the commits of
    // the next case.
    platform::safe_writer_fail_after(-1);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(rep.failures(), 1) << err;
    EXPECT_NE(err.find("yorl-files: could not write " + board.host("C.TXT")), std::string::npos)
        << err;
  }
  platform::set_drive_map({});
}

TEST_F(CliReporterTest, TheWatchEndsWithTheReporter) {
  test::TempBoard board;
  platform::set_drive_map({platform::Mount{'C', board.root()}});
  {
    // Printing is switched on, so a watch that outlived this block would show the later commit of
    // A.TXT on standard output.
    CliReporter rep({true, false, [] { throw Stopped{}; }});
  }
  CaptureStdout();
  platform::SafeWriter w;
  ASSERT_EQ(w.open("C:\\A.TXT", false), platform::kFileOk);
  ASSERT_EQ(w.commit(), 0);
  EXPECT_EQ(GetCapturedStdout(), "");
  platform::set_drive_map({});
}

}  // namespace
}  // namespace yorl
