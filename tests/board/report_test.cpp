// Tests of the reporter's shared calls: the write-failure popup in its two
// forms and its question, and the reporter a program has before it sets one.
#include "board/report.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_file.h"
#include "support/popup_log.h"
#include "support/recording_reporter.h"

namespace yorl {
namespace {

using test::RecordingReporter;

// Checks the calls that reporters share, through a RecordingReporter that keeps each popup as an
// event and answers from a list of keys. The fixture records a full disk before each test and
// clears it afterwards, and the failure popups take their cause line from that record. The
// DefaultReporter tests do without the fixture and go through the global reporter, which
// set_reporter(nullptr) returns to its default.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::restore_file_failure({platform::kCauseDiskFull, 28}); }
  void TearDown() override { platform::clear_file_failure(); }
};

// With someone to answer, the popup stays until a key (kKey, 0 ms); otherwise it asks for none and
// carries a time of 2000 ms, so an unattended run goes on.
TEST_F(ReportTest, FileFailureWaitsForAKeyOnlyWhereSomeoneAnswers) {
  struct Case {
    bool interactive;
    Wait wait;
    int32_t ms;
  } cases[] = {{true, Wait::kKey, 0}, {false, Wait::kNone, 2000}};
  for (const Case& c : cases) {
    RecordingReporter rec;
    rec.is_interactive = c.interactive;
    rec.file_failure("Save Error", "Couldn't write", "C:\\YORL\\MAIN\\DIR0001.ADB",
                     "The old database was kept.");
    ASSERT_EQ(rec.events.size(), 1u) << "interactive " << c.interactive;
    EXPECT_EQ(rec.events[0].wait, c.wait) << "interactive " << c.interactive;
    EXPECT_EQ(rec.events[0].tone, Tone::kError);
    // The cause is the host's, taken when the popup is made.
    EXPECT_EQ(rec.events[0].text,
              "Save Error | Couldn't write | C:\\YORL\\MAIN\\DIR0001.ADB | The disk is full. | "
              "The old database was kept.");
  }
}

TEST_F(ReportTest, RetryIsYesOnlyForYAndNeverAskedWithoutSomeoneToAnswer) {
  struct Case {
    bool interactive;
    int16_t key;
    bool want;
    Wait wait;
  } cases[] = {
      {true, 'Y', true, Wait::kYesNo},  {true, 'y', true, Wait::kYesNo},
      {true, 'n', false, Wait::kYesNo}, {true, 27, false, Wait::kYesNo},
      {false, 'Y', false, Wait::kNone},
  };
  for (const Case& c : cases) {
    RecordingReporter rec;
    rec.is_interactive = c.interactive;
    // 'Y' is queued in the non-interactive case too; the result is still false, which shows that
    // the key is not consulted there.
    rec.keys = {c.key};
    EXPECT_EQ(rec.file_failure_retry("Save Error", "Couldn't open", "C:\\PCB\\DIR1", ""), c.want)
        << "interactive " << c.interactive << " key " << c.key;
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].wait, c.wait);
    const std::string question = c.interactive ? " | Try again? (Y/N)" : "";
    EXPECT_EQ(rec.events[0].text,
              "Save Error | Couldn't open | C:\\PCB\\DIR1 | The disk is full." + question);
  }
}

TEST(DefaultReporter, ShowsNothingAndLogsEachPopup) {
  const test::PopupLog log;
  // Puts the default in place whatever reporter was set before.
  set_reporter(nullptr);
  EXPECT_FALSE(reporter().interactive());
  reporter().error("READFLST ERROR,,,Cannot open file,", 2000);
  // A question gets no for an answer without waiting, but is still logged, without its "Select
  // Y/N" field.
  EXPECT_FALSE(reporter().ask("Question,Select Y/N,,Create one?,", Tone::kError));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"READFLST ERROR | Cannot open file",
                                                   "Question | Create one?"}));
}

TEST(DefaultReporter, SetReporterReplacesItUntilReset) {
  RecordingReporter rec;
  set_reporter(&rec);
  reporter().error("E,,,x,", 0);
  // The global holds a pointer to the local rec, so it is reset before rec goes out of scope. "F"
  // then goes to the default, and rec holds "E" alone.
  set_reporter(nullptr);
  reporter().error("F,,,y,", 0);
  ASSERT_EQ(rec.errors(), std::vector<std::string>{"E | x"});
}

}  // namespace
}  // namespace yorl
