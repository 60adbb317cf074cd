// The duplicate file finder: the four match rules, the reference list and
// its limits, the numbering of entry headers, the new-file scan with
// LastScanDate, the report file's exact text, ESC during a scan, and the
// method list and progress box on screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/file_table.h"
#include "platform/heap.h"
#include "screens/dupfind_screen.h"
#include "tools/tools_fixture.h"
#include "ui/keys.h"

namespace yorl::tooltest {
namespace {

struct MatchCase {
  const char* r;
  const char* c;
  int want;
};

void check_table(const char* label, int (*fn)(const char*, const char*),
                 const std::vector<MatchCase>& cases) {
  for (const MatchCase& m : cases)
    EXPECT_EQ(fn(m.r, m.c), m.want)
        << label << "(reference " << m.r << ", candidate " << m.c << ")";
}

TEST(DuplMatch, ExactMatch) {
  check_table("exactmat", exactmat,
              {{"FOO.ZIP", "FOO.ZIP", 1},
               {"FOO.ZIP", "FOO.ZI", 1},
               {"FOO.ZIP", "FOO.", 1},
               {"FOO.ZIP", "FOO.ARC", 0},
               {"FOO.ZIP", "FOO.ZIPX", 0},
               {"FOO.", "FOO.ZIP", 0},
               {"FOO.ZIP", "foo.zip", 0},
               {"FOO.ZIP", "FOOD.ZIP", 0}});
}

TEST(DuplMatch, FilenameMatch) {
  check_table("namemat", namemat,
              {{"FOO.ZIP", "FOO.ARC", 1},
               {"FOO.ZIP", "FOO.", 1},
               {"FOO.ZIP", "FOOD.ZIP", 0},
               {"FOOD.ZIP", "FOO.ZIP", 0},
               {"FOO.ZIP", "FOB.ZIP", 0},
               {"FOO.ZIP", "foo.ZIP", 0},
               {".ZIP", ".ARC", 1}});
}

TEST(DuplMatch, FuzzyMatch) {
  check_table("fuzzymat", fuzzymat,
              {{"FOO.ZIP", "FOOD.ZIP", 1},
               {"FOOD.ZIP", "FOO.ZIP", 1},
               {"FOO.ZIP", "FO.ARC", 1},
               {"FOO.ZIP", "FOB.ZIP", 0},
               {"FOO.ZIP", "Foo.ZIP", 0},
               {".ZIP", "ANYTHING.TXT", 1},
               {"ANYTHING.TXT", ".", 1}});
}

TEST(DuplMatch, VersionMatch) {
  check_table("vermat", vermat,
              {{"GAME12.ZIP", "GAME13.ZIP", 1},
               {"GAME.ZIP", "GAME2.ZIP", 1},
               {"GAME12.ZIP", "GAMES.ZIP", 0},
               {"GAME.ZIP", "GAME.ARC", 1},
               {"GAME.ZIP", "GAMES.ZIP", 0},
               {"GAMF.ZIP", "GAME.ZIP", 0},
               {"GAME12.ZIP", "game12.zip", 0},
               // Leading digits must be equal; a "." right after them ends
               // the test with the characters before it.
               {"123.ZIP", "123.ARC", 1},
               {"123.ZIP", "1234.ZIP", 1},
               {"123.ZIP", "124.ZIP", 0},
               {"12A.ZIP", "12B.ZIP", 0},
               {"12A.ZIP", "12A5.ZIP", 1},
               // At R's first "/", "." or digit, any C byte up to "9" counts.
               {"V1.ZIP", "V-.ZIP", 1},
               {"V1.ZIP", "V:.ZIP", 0},
               // A reference without a dot ends like one.
               {"GAME", "GAME", 1},
               {"GAME", "GAMES", 0}});
}

class DuplTest : public ToolsTest {};

TEST_F(DuplTest, AddDuplNameKeepsNameAreaAndFile) {
  EXPECT_EQ(AddDuplName(s, "FOO.ZIP   ", 3, 7), 1);
  EXPECT_EQ(AddDuplName(s, "LONGNAME.EXTRA", 0, 0), 2);
  EXPECT_EQ(refs(), (std::vector<std::string>{"FOO.ZIP 3,7", "LONGNAME.EXT 0,0"}));
  EXPECT_EQ(ClearDuplName(s), 0);
  EXPECT_EQ(checkfile_count, 0);
  EXPECT_EQ(checkfile, nullptr);
}

TEST_F(DuplTest, FullListAddsNoMoreNames) {
  for (int k = 0; k < kDuplMaxNames; ++k) ASSERT_EQ(AddDuplName(s, "A.ZIP", 0, k), k + 1);
  EXPECT_EQ(AddDuplName(s, "B.ZIP", 1, 1), kDuplMaxNames);
  EXPECT_EQ(checkfile_count, kDuplMaxNames);
  EXPECT_STREQ(checkfile_entry(s, kDuplMaxNames - 1).name, "A.ZIP");
}

TEST_F(DuplTest, NoMemoryForTheListGivesMinusTwo) {
  platform::set_heap_budget(platform::far_in_use() + 1000);
  const int r = AddDuplName(s, "FOO.ZIP", 0, 0);
  platform::set_heap_budget(0);
  EXPECT_EQ(r, -2);
  EXPECT_EQ(checkfile_count, 0);
  EXPECT_EQ(checkfile, nullptr);
}

TEST_F(DuplTest, AddDuplAreaNumbersEntryHeadersOnly) {
  set_areas({make_area("One"), make_area("Two")});
  write_db(0, Db().percent("Header text")
                  .file("FIRST", "ZIP")
                  .text("a comment line")
                  .file("SECOND", "")
                  .file("THIRD", "TXT", 0, {"two", "lines"}));
  EXPECT_EQ(AddDuplArea(s, 0), 3);
  EXPECT_EQ(AddDuplArea(s, 1), 0);  // no database
  EXPECT_EQ(refs(), (std::vector<std::string>{"FIRST.ZIP 0,0", "SECOND. 0,1", "THIRD.TXT 0,2"}));
}

// The report of a Version Match run with every file of the conference as a
// reference: each pair from both sides, a file never against itself, file
// numbers counting entry headers only, an area without database skipped.
TEST_F(DuplTest, ReportFileExactText) {
  set_areas({make_area("Utilities"), make_area("Archive"), make_area("Empty")});
  write_db(0, Db().file("UNDEL30", "ZIP")
                  .percent("Comment")
                  .text("Text line")
                  .file("LISTFIX", "ZIP")
                  .file("UNDEL31", "ZIP"));
  write_db(1, Db().file("UNDEL30", "ZIP").file("OTHER", "TXT"));
  write_db(3, Db().file("UNDEL4", "ZIP"));
  for (int a = 0; a < Number_Areas; ++a) AddDuplArea(s, static_cast<int16_t>(a));
  ASSERT_EQ(checkfile_count, 6);

  EXPECT_EQ(duplicate(s, 2), 0);
  const std::string want = crlf(
      "@ \\title=\"Duplicate File Finder Results\"\n\n"
      "Search performed on 12/19/26 at 10:30:00 using the Version Match method.\n\n"
      "Format:  Filename [Area#,File#]\n"
      "MATCH #  MATCHED FILENAME             SOURCE FILENAME\n\n"
      "    1: UNDEL30  ZIP      [  1,  1]  ---  UNDEL31.ZIP  [  1,  3]\n"
      "    2: UNDEL30  ZIP      [  1,  1]  ---  UNDEL30.ZIP  [  2,  1]\n"
      "    3: UNDEL30  ZIP      [  1,  1]  ---  UNDEL4.ZIP   [  4,  1]\n"
      "    4: UNDEL31  ZIP      [  1,  3]  ---  UNDEL30.ZIP  [  1,  1]\n"
      "    5: UNDEL31  ZIP      [  1,  3]  ---  UNDEL30.ZIP  [  2,  1]\n"
      "    6: UNDEL31  ZIP      [  1,  3]  ---  UNDEL4.ZIP   [  4,  1]\n"
      "    7: UNDEL30  ZIP      [  2,  1]  ---  UNDEL30.ZIP  [  1,  1]\n"
      "    8: UNDEL30  ZIP      [  2,  1]  ---  UNDEL31.ZIP  [  1,  3]\n"
      "    9: UNDEL30  ZIP      [  2,  1]  ---  UNDEL4.ZIP   [  4,  1]\n"
      "   10: UNDEL4   ZIP      [  4,  1]  ---  UNDEL30.ZIP  [  1,  1]\n"
      "   11: UNDEL4   ZIP      [  4,  1]  ---  UNDEL31.ZIP  [  1,  3]\n"
      "   12: UNDEL4   ZIP      [  4,  1]  ---  UNDEL30.ZIP  [  2,  1]\n");
  EXPECT_EQ(report(), want);
  // The list is left as it was; the method is remembered.
  EXPECT_EQ(checkfile_count, 6);
  EXPECT_EQ(Settings.LastDuplMode, 2);
  EXPECT_EQ(AutoHelp, 1);
}

TEST_F(DuplTest, NoAlikeNamesGivesTheHeadOnly) {
  set_areas({make_area("One")});
  write_db(0, Db().file("ALPHA", "ZIP").file("BETA", "ZIP"));
  AddDuplArea(s, 0);
  // A method number outside 0-3 counts as Exact Match.
  EXPECT_EQ(duplicate(s, 9), 0);
  EXPECT_EQ(report(), crlf("@ \\title=\"Duplicate File Finder Results\"\n\n"
                           "Search performed on 12/19/26 at 10:30:00 using the Exact Match "
                           "method.\n\n"
                           "Format:  Filename [Area#,File#]\n"
                           "MATCH #  MATCHED FILENAME             SOURCE FILENAME\n\n"));
  EXPECT_EQ(Settings.LastDuplMode, 0);
}

TEST_F(DuplTest, AFileNeverMatchesItselfButItsNamesakeElsewhere) {
  set_areas({make_area("A1"), make_area("A2"), make_area("A3"), make_area("A4")});
  write_db(0, Db().file("SAME", "ZIP"));
  Db fourth;
  for (int k = 0; k < 7; ++k) fourth.file("F" + std::to_string(k), "TXT");
  fourth.file("SAME", "ZIP");
  write_db(3, fourth);
  AddDuplName(s, "SAME.ZIP", 3, 7);
  EXPECT_EQ(duplicate(s, 0), 0);
  const std::string r = report();
  EXPECT_NE(r.find("    1: SAME     ZIP      [  1,  1]  ---  SAME.ZIP     [  4,  8]\r\n"),
            std::string::npos)
      << r;
  EXPECT_EQ(r.find("    2:"), std::string::npos) << r;
}

TEST_F(DuplTest, ReportThatCannotBeCreatedScansNothing) {
  set_areas({make_area("One")});
  std::filesystem::create_directory(board_.host("YORL.TMP"));
  AddDuplName(s, "A.ZIP", 0, 0);
  EXPECT_EQ(duplicate(s, 0), -1);
  EXPECT_EQ(AutoHelp, 1);
}

// ESC between two areas stops the scan there; the report so far is shown.
TEST_F(DuplTest, EscapeStopsTheScanAndShowsWhatWasFound) {
  open("\"x\" ESC");
  set_areas({make_area("First Area"), make_area("Second Area"), make_area("Third Area")});
  write_db(0, Db().file("DUP", "ZIP"));
  write_db(1, Db().file("DUP", "ARC"));
  write_db(2, Db().file("DUP", "LZH"));
  AddDuplName(s, "DUP.ZIP", 9, 9);
  EXPECT_EQ(duplicate(s, 1), 0);
  const std::string r = report();
  EXPECT_NE(r.find("[  1,  1]"), std::string::npos) << r;
  EXPECT_EQ(r.find("[  2,  1]"), std::string::npos) << r;
}

// Keys held for the screen after the scan (WAIT) are not taken by it: the
// whole conference is read and the report shown. The progress box as the
// scan starts.
TEST_F(DuplTest, KeysForTheReportAreNotTakenByTheScan) {
  open("SNAP WAIT \"x\" SNAP ESC");
  set_areas({make_area("First Area"), make_area("Second Area")});
  write_db(0, Db().file("DUP", "ZIP"));
  write_db(1, Db().file("DUP", "ARC"));
  AddDuplName(s, "DUP.ZIP", 9, 9);
  EXPECT_EQ(duplicate(s, 1), 0);
  EXPECT_NE(report().find("[  2,  1]"), std::string::npos) << report();
  EXPECT_TRUE(test::snap_matches_golden(1, "tools", "duplicate_progress"));
  const auto snaps = test::script_snap(2);
  EXPECT_NE(snaps.find("Duplicate File Finder Results"), std::string::npos) << snaps;
}

TEST_F(DuplTest, SelectDuplTypeStartsOnTheMethodUsedLast) {
  open("SNAP DOWN ENTER");
  Settings.LastDuplMode = 1;
  EXPECT_EQ(SelectDuplType(s), 2);
  EXPECT_EQ(Settings.LastDuplMode, 1);
  EXPECT_TRUE(test::snap_matches_golden(1, "tools", "select_method"));
  for (const char* key : {"ESC", "F10"}) {
    open(key);
    EXPECT_EQ(SelectDuplType(s), -1) << key;
  }
}

// ---- The new-file scan --------------------------------------------------

TEST_F(DuplTest, NewFileScanTakesFilesFromLastScanDate) {
  set_areas({make_area("Recent", "", "", dos_date(2026, 12, 15)),
             make_area("Old", "", "", dos_date(2026, 12, 1)),
             make_area("Same day", "", "", dos_date(2026, 12, 10))});
  write_db(0, Db().file("OLD", "ZIP", dos_date(2026, 12, 9))
                  .file("EDGE", "ZIP", dos_date(2026, 12, 10))
                  .text("comment")
                  .file("NEW", "ZIP", dos_date(2026, 12, 18)));
  // Its newest date is older than the last scan: never opened.
  write_db(1, Db().file("NEWER", "ZIP", dos_date(2026, 12, 18)));
  write_db(2, Db().file("X", "ZIP", dos_date(2026, 12, 12)));
  // The upload areas are read whatever their newest date says.
  write_db(
      3, Db().file("OLDUP", "ZIP", dos_date(2000, 1, 1)).file("UP", "ZIP", dos_date(2026, 12, 17)));
  write_db(4, Db().file("PRIV", "ZIP", dos_date(2026, 12, 11)));
  LastScanDate = dos_date(2026, 12, 10);
  EXPECT_EQ(AddDuplNew(s), 5);
  EXPECT_EQ(refs(), (std::vector<std::string>{"EDGE.ZIP 0,1", "NEW.ZIP 0,2", "X.ZIP 2,0",
                                              "UP.ZIP 3,1", "PRIV.ZIP 4,0"}));
  EXPECT_EQ(LastScanDate, dos_date(2026, 12, 19));
}

// With no scan before, the files of the last two days are new.
TEST_F(DuplTest, FirstNewFileScanTakesTwoDaysBeforeToday) {
  struct Case {
    int y, m, d;                 // today
    int by, bm, bd, oy, om, od;  // the day before the first new day, that day
  };
  const Case cases[] = {
      {2026, 12, 19, 2026, 12, 16, 2026, 12, 17}, {2026, 3, 1, 2026, 2, 26, 2026, 2, 27},
      {2028, 3, 1, 2028, 2, 27, 2028, 2, 28},     {2026, 3, 2, 2026, 2, 27, 2026, 2, 28},
      {2026, 1, 1, 2025, 12, 29, 2025, 12, 30},
  };
  for (const Case& c : cases) {
    ClearDuplName(s);
    clear_tables();
    set_today(c.y, c.m, c.d);
    set_areas({});
    write_db(0, Db().file("BEFORE", "ZIP", dos_date(c.by, c.bm, c.bd))
                    .file("ON", "ZIP", dos_date(c.oy, c.om, c.od)));
    LastScanDate = 0;
    EXPECT_EQ(AddDuplNew(s), 1) << "today " << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(refs(), (std::vector<std::string>{"ON.ZIP 0,1"}))
        << "today " << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(LastScanDate, dos_date(c.y, c.m, c.d));
  }
}

TEST_F(DuplTest, EscapeStopsTheNewFileScan) {
  open("\"x\" ESC");
  set_areas({make_area("One", "", "", dos_date(2026, 12, 18)),
             make_area("Two", "", "", dos_date(2026, 12, 18))});
  write_db(0, Db().file("A", "ZIP", dos_date(2026, 12, 18)));
  write_db(1, Db().file("B", "ZIP", dos_date(2026, 12, 18)));
  LastScanDate = dos_date(2026, 12, 1);
  EXPECT_EQ(AddDuplNew(s), 1);
  EXPECT_EQ(refs(), (std::vector<std::string>{"A.ZIP 0,0"}));
  EXPECT_EQ(LastScanDate, dos_date(2026, 12, 19));
}

// ---- The commands ---------------------------------------------------------

// The method picked from keys pushed ahead (the command line's D option):
// the scan in between leaves them for the method list.
TEST_F(DuplTest, NewFileCommandTakesTheMethodFromTheKeystrokeBuffer) {
  open("");
  set_areas({make_area("One", "", "", dos_date(2026, 12, 18))});
  write_db(0, Db().file("GAME1", "ZIP", dos_date(2026, 12, 18)).file("GAME2", "ZIP"));
  LastScanDate = dos_date(2026, 12, 1);
  Settings.LastDuplMode = 1;
  pushkeybuffer(K_DOWN);
  pushkeybuffer(K_ENTER);
  enablekeybuff();
  new_file_scan_command(s);
  EXPECT_EQ(Settings.LastDuplMode, 2);
  EXPECT_NE(report().find("    1: GAME2    ZIP      [  1,  2]  ---  GAME1.ZIP    [  1,  1]"),
            std::string::npos)
      << report();
  EXPECT_EQ(checkfile_count, 0);
}

TEST_F(DuplTest, CancelledMethodListRunsNothingAndReleasesTheList) {
  open("ESC");
  set_areas({make_area("One")});
  write_db(0, Db().file("A", "ZIP"));
  dupl_finder_command(s);
  EXPECT_FALSE(board_.exists("YORL.TMP"));
  EXPECT_EQ(checkfile_count, 0);
}

TEST_F(DuplTest, FileCommandLeavesTheFileItselfOut) {
  open("DOWN ENTER");
  set_areas({make_area("One"), make_area("Two")});
  write_db(0, Db().file("OTHER", "TXT").file("FOO", "ZIP").file("FOO", "ARC"));
  write_db(1, Db().file("FOO", "LZH"));
  EXPECT_EQ(dupl_file_number(s, 0, "FOO.ZIP"), 1);
  EXPECT_EQ(dupl_file_number(s, 0, "NONE.ZIP"), -1);
  dupl_file_command(s, "FOO     .ZIP", 0);
  const std::string r = report();
  EXPECT_NE(r.find("    1: FOO      ARC      [  1,  3]  ---  FOO.ZIP      [  1,  2]"),
            std::string::npos)
      << r;
  EXPECT_NE(r.find("    2: FOO      LZH      [  2,  1]  ---  FOO.ZIP      [  1,  2]"),
            std::string::npos)
      << r;
  EXPECT_EQ(r.find("    3:"), std::string::npos) << r;
  EXPECT_EQ(checkfile_count, 0);
}

// F9 on an entry of the loaded table: its own header in the database on
// disk is left out, wherever the sort put the entry.
TEST_F(DuplTest, EntryCommandUsesTheLoadedEntry) {
  set_areas({make_area("One")});
  write_db(0, Db().file("ZED", "ZIP").file("ZED", "ARC").text("comment"));
  ASSERT_EQ(readfilelist(s, 0, 0), 3);
  int16_t zip = -1;
  for (int16_t i = 0; i < Number_Files; ++i)
    if (std::string(file[i]->name) == "ZED" && std::string(file[i]->ext) == "ZIP") zip = i;
  ASSERT_GE(zip, 0);
  open("DOWN ENTER");
  dupl_entry_command(s, zip);
  const std::string r = report();
  EXPECT_NE(r.find("    1: ZED      ARC      [  1,  2]  ---  ZED.ZIP      [  1,  1]"),
            std::string::npos)
      << r;
  EXPECT_EQ(r.find("    2:"), std::string::npos) << r;
}

}  // namespace
}  // namespace yorl::tooltest
