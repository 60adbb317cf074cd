// Tests of what the area database reports, seen through a recording
// reporter: a failing save is told once, with the file and its cause, and
// leaves the database as it was; the question of a missing database takes
// the sysop's answer; only an interactive run asks to try again.
#include <gtest/gtest.h>

#include "db/area_db.h"
#include "db/db_fixture.h"
#include "platform/dos_file.h"
#include "support/recording_reporter.h"

namespace yorl::test {
namespace {

using AreaDbReportTest = DbTest;

constexpr unsigned kD1 = dos_date(1994, 3, 15);
constexpr unsigned kD2 = dos_date(1995, 7, 1);

TEST_F(AreaDbReportTest, FailedSaveIsReportedOnceWithItsCauseAndKeepsTheDatabase) {
  const int ar = add_area("Files");
  const std::string old = file_entry(0, "OLD", "ZIP", 1, kD1, "old");
  struct Case {
    const char* fault;
    long writer_fails_after;
    long long disk_room;
    bool interactive;
  } cases[] = {
      {"the open fails", 0, -1, false},
      {"a block fails", 1, -1, false},
      {"the disk fills up at once", -1, 0, false},
      {"the disk fills up part-way", -1, 5000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    RecordingReporter rec;
    rec.is_interactive = c.interactive;
    s.set_report(&rec);
    ASSERT_TRUE(board_.write(db_rel(0), old));
    ASSERT_EQ(readfilelist(s, ar, 0), 1);
    for (int k = 0; k < 200; ++k) add_entry(s, 0, "N" + std::to_string(k), "ZIP", 5, kD2, "new");
    platform::safe_writer_fail_after(c.writer_fails_after);
    platform::disk_full_after(c.disk_room);
    const int saved = savefilelist(s, ar);
    platform::safe_writer_fail_after(-1);
    platform::disk_full_after(-1);
    s.set_report(nullptr);
    EXPECT_EQ(saved, -1);
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].kind, "popup");
    EXPECT_EQ(rec.events[0].tone, Tone::kError);
    // Only a person at the terminal is asked whether to try again (here
    // the answer is ESC: no).
    EXPECT_EQ(rec.events[0].wait, c.interactive ? Wait::kYesNo : Wait::kNone);
    EXPECT_EQ(rec.events[0].text,
              std::string("Save Error | Couldn't open output DIR file | "
                          "C:\\YORL\\MAIN\\DIR0000.ADB | The disk is full. | The changes to "
                          "this area were not saved.") +
                  (c.interactive ? " | Try again? (Y/N)" : ""));
    EXPECT_EQ(board_.read(db_rel(0)), old);
    EXPECT_EQ(list("YORL/MAIN").size(), 2u) << "no temporary file left";
  }
}

TEST_F(AreaDbReportTest, MissingDatabaseIsCreatedOnlyWhenTheAnswerIsYes) {
  struct Case {
    int16_t key;
    int want;
    bool created;
  } cases[] = {
      {'n', kReadDeclined, false}, {27, kReadDeclined, false}, {'Y', 0, true}, {'y', 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::filesystem::remove_all(board_.host("FILES"));
    const int ar = add_area("Files", "C:\\FILES\\NEW");
    RecordingReporter rec;
    rec.keys = {c.key};
    s.set_report(&rec);
    EXPECT_EQ(readfilelist(s, ar, 1), c.want);
    s.set_report(nullptr);
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].wait, Wait::kYesNo);
    EXPECT_EQ(rec.events[0].text, "Filemanager Startup | File List Not Found | Create One?");
    EXPECT_EQ(board_.exists("FILES/NEW"), c.created);
    if (c.want == 0) freefilelist(s);
  }
}

}  // namespace
}  // namespace yorl::test
