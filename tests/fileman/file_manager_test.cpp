// The File Manager screen: opening an area, the marks and commands, the
// shorthand destinations and their warnings, comment lines, the listing
// status, the mouse, the functions menu and the questions on leaving (save
// or discard), each run through the headless console on a small area.
#include "fileman/file_manager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "db/area_db.h"
#include "fm_fixture.h"
#include "ui/keys.h"

namespace yorl::fmtest {
namespace {

// Area 0's database, sorted by name: a text line, then DISKMAP (three
// description lines), GONE (not on disk), LISTFIX (two lines), UNDEL30. The
// disk also holds NEW.TXT, which the load adds unlisted. Rows: 0 text,
// 1-3 DISKMAP, 4 GONE, 5-6 LISTFIX, 7 NEW, 8 UNDEL30, 9 the empty row.
class FileManagerTest : public FmTest {
 protected:
  void SetUp() override {
    FmTest::SetUp();
    area[0]->set_sort(kSortFilename, 0, kSortNone, 0);
    write_db(0, text_lines(0, "Welcome to the utilities") +
                    file_entry(1, "DISKMAP", "ZIP", 1739, dos_date(1995, 3, 14),
                               "DISKMAP v2.1 - Shows which files sit on\nwhich clusters of a "
                               "disk.\nFreeware.") +
                    file_entry(2, "LISTFIX", "ZIP", 404, dos_date(1996, 1, 20),
                               "LISTFIX 1.3 - repairs text files\nwith bare LF line ends.") +
                    file_entry(3, "UNDEL30", "ZIP", 599, dos_date(1994, 7, 1),
                               "UNDEL 3.0 - brings back deleted files") +
                    file_entry(4, "GONE", "ARJ", 5000, dos_date(1993, 2, 2), "Not on disk"));
    disk_file("DISKMAP.ZIP", 1739, dos_date(1995, 3, 14));
    disk_file("LISTFIX.ZIP", 404, dos_date(1996, 1, 20));
    disk_file("UNDEL30.ZIP", 599, dos_date(1994, 7, 1));
    disk_file("NEW.TXT", 77, dos_date(2026, 12, 19));
    db_before_ = read_db(0);
    record_on_f10();
  }
  // The labels of the database as saved.
  std::vector<std::string> saved_labels() {
    EXPECT_GE(readfilelist(s, 0, 0), 0);
    std::vector<std::string> out = test::labels(s);
    freefilelist(s);
    return out;
  }
  std::string db_before_;
};

// The key-hint line, made from the screen's key table: its first two bytes
// are the page and line arrows of the border.
TEST(FileManagerKeys, HintLine) {
  EXPECT_STREQ(FM_keys,
               "\xFF\x03"
               "ESC=AM ENTER F1 F2 F3 F4 F5 F6 F7 F8 F9 F10=Process ALT: F3 F8");
}

TEST_F(FileManagerTest, OpensTheAreaAndLeavesUnchangedWithoutWriting) {
  // The areas' lock file is made at the first load and holds no data.
  ASSERT_TRUE(board_.write("YORL/MAIN/AREAS.LCK", ""));
  const auto before = test::snapshot(board_);
  open("SNAP ESC");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(snap_matches(1, "start"));
  EXPECT_EQ(Number_Files, 0);
  EXPECT_EQ(Help, 0);
  EXPECT_EQ(exhausted_, 0);
  const auto after = test::snapshot(board_);
  EXPECT_TRUE(before == after) << test::changed_files(before, after).size() << " files changed";
  // The listed files: NEW.TXT, found only on disk, counts once it is listed.
  EXPECT_EQ(area[0]->num_files(), 4);
}

TEST_F(FileManagerTest, MarkThreeThenMove) {
  open("DOWN \"f\" \"f\" \"F\" SNAP F5 \"3\" ENTER SNAP F10 ESC \"n\"");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(snap_matches(1, "marked_three"));
  EXPECT_TRUE(snap_matches(2, "marked_moved"));
  ASSERT_EQ(seen_.size(), 1u);
  const std::vector<Seen> want = {
      {"Welcome to the utilities", 3, 0, 0, 0, 1},
      {"DISKMAP.ZIP", 0, 3, 0, 2, 1},
      {"GONE.ARJ", 0, 3, 0, 2, 1},
      {"LISTFIX.ZIP", 0, 3, 0, 2, 1},
      {"NEW.TXT", 0, 0, 0, 0, 0},
      {"UNDEL30.ZIP", 0, 0, 0, 0, 1},
  };
  EXPECT_EQ(seen_[0], want);
  // The commands were not processed: N leaves the unchanged listing unsaved.
  EXPECT_EQ(read_db(0), db_before_);
  EXPECT_EQ(exhausted_, 0);
}

struct ShorthandCase {
  const char* keys;  // typed on DISKMAP
  int command, conf, area;
  const char* warning;  // shown by a timed popup, or ""
  int cursor;           // entry under the cursor afterwards
};

TEST_F(FileManagerTest, ShorthandCommands) {
  const ShorthandCase cases[] = {
      {"\">\" \"2:4\" ENTER", 3, 2, 3, "", 2},
      {"\"m\" \"4\" ENTER", 3, 0, 3, "", 2},
      {"\"M\" \"4\" TAB", 3, 0, 3, "", 2},
      {"\"+\" \"1:2\" ENTER", 2, 1, 1, "", 2},
      {"\"5\" ENTER", 3, 0, 4, "", 2},
      {"\"x\" \"3\" ENTER", 2, 0, 2, "", 2},
      {"\"+\" \"2\" UP", 2, 0, 1, "", 0},
      {"\">\" \"0\" ENTER", 0, 0, 0, "The area number is out of range.", 1},
      {"\">\" ENTER", 0, 0, 0, "The area number is out of range.", 1},
      {"\">\" \"6\" ENTER", 0, 0, 0, "The area number is out of range.", 1},
      {"\">\" \"1\" ENTER", 0, 0, 0, "Cannot select current area", 1},
      {"\">\" \"1:1\" ENTER", 3, 1, 0, "", 2},
      {"\">\" \"3:2\" ENTER", 0, 0, 0, "The conference number is out of range.", 1},
      {"\">\" \"3\" ESC", 0, 0, 0, "", 1},
  };
  for (const ShorthandCase& c : cases) {
    seen_.clear();
    seen_cursor_.clear();
    reset_listing_nav();  // each case starts at the top of the area
    open(std::string("DOWN ") + c.keys + " F10 ESC \"n\"");
    EXPECT_EQ(run(), 0) << c.keys;
    ASSERT_EQ(seen_.size(), 1u) << c.keys;
    const Seen& d = seen_[0][1];
    EXPECT_EQ(d.label, "DISKMAP.ZIP");
    EXPECT_EQ(d.command, c.command) << c.keys;
    EXPECT_EQ(d.dest_conf, c.conf) << c.keys;
    EXPECT_EQ(d.dest_area, c.area) << c.keys;
    EXPECT_EQ(seen_cursor_[0], c.cursor) << c.keys;
    if (*c.warning) {
      EXPECT_TRUE(waited_on(c.warning)) << c.keys;
    } else {
      EXPECT_FALSE(waited_on("Warning")) << c.keys;
    }
    EXPECT_EQ(exhausted_, 0) << c.keys;
  }
}

TEST_F(FileManagerTest, ShorthandForMarkedFiles) {
  open("DOWN \"f\" \"f\" \"4\" SNAP ENTER SNAP F10 ESC \"n\"");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(snap_matches(1, "shorthand_marked_box"));
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0][1], (Seen{"DISKMAP.ZIP", 0, 3, 0, 3, 1}));
  EXPECT_EQ(seen_[0][2], (Seen{"GONE.ARJ", 0, 3, 0, 3, 1}));
  EXPECT_EQ(seen_[0][3].command, 0);
  // Marked mode ended with the command: SPACE now clears only one entry.
  EXPECT_FALSE(fm_state().marked);
}

TEST_F(FileManagerTest, ShorthandOnACommentLineEditsIt) {
  std::vector<std::pair<int, int>> edits;
  commands_.edit = [&](int16_t index, int16_t, int16_t, int16_t mode) -> int16_t {
    edits.push_back({index, mode});
    return static_cast<int16_t>(getkey());  // the key the shorthand pushed
  };
  open("\"q\" ESC \"n\"");
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0], (std::pair<int, int>{0, 2}));
}

TEST_F(FileManagerTest, DeleteRemovesCommentLinesAndMarksFiles) {
  open("DEL SNAP DEL F10 ESC \"n\" \"y\"");
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(seen_.size(), 1u);
  ASSERT_EQ(seen_[0].size(), 5u);
  EXPECT_EQ(seen_[0][0], (Seen{"DISKMAP.ZIP", 0, 1, 0, 0, 1}));
  EXPECT_EQ(seen_cursor_[0], 1);
  EXPECT_NE(snap_row(1, 6).find("DISKMAP"), std::string::npos) << snap_row(1, 6);
  // Saved after the question: the text line is gone, DISKMAP stays (its
  // delete command was never run).
  EXPECT_EQ(saved_labels(),
            (std::vector<std::string>{"DISKMAP.ZIP", "GONE.ARJ", "LISTFIX.ZIP", "UNDEL30.ZIP"}));
  EXPECT_EQ(area[0]->update_flag(), -1);
}

TEST_F(FileManagerTest, ListingAnUnlistedFileGivesItTheDefaultDescription) {
  Settings.Def_Desc = "No description yet";
  open("DOWN DOWN DOWN DOWN \"L\" SNAP ESC \"y\"");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(snap_matches(1, "listed_default_description"));
  EXPECT_EQ(area[0]->num_files(), 5);
  ASSERT_GE(readfilelist(s, 0, 0), 0);
  EXPECT_EQ(test::labels(s)[4], "NEW.TXT");
  EXPECT_EQ(test::text_of(s, 4), "No description yet");
}

TEST_F(FileManagerTest, UnlistingLowersTheCountAndDropsTheEntryOnSaving) {
  open("DOWN DOWN F3 ESC \"y\"");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(area[0]->num_files(), 3);
  EXPECT_EQ(saved_labels(), (std::vector<std::string>{"Welcome to the utilities", "DISKMAP.ZIP",
                                                      "LISTFIX.ZIP", "UNDEL30.ZIP"}));
}

TEST_F(FileManagerTest, SetListingStatusBelow) {
  // On NEW (unlisted): NEW and UNDEL30 below it become unlisted.
  open("DOWN DOWN DOWN DOWN ALT-F3 F10 ESC \"n\"");
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0][3].listed, 1);
  EXPECT_EQ(seen_[0][4].listed, 0);
  EXPECT_EQ(seen_[0][5].listed, 0);
  EXPECT_EQ(area[0]->num_files(), 3);
  EXPECT_EQ(read_db(0), db_before_);
}

TEST_F(FileManagerTest, RepeatSetAllAndClear) {
  open("DOWN \">\" \"3\" ENTER \"=\" \"-\" F10 SPACE F10 ESC \"n\"");
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(seen_.size(), 2u);
  const int want[] = {0, 3, 3, 3, 3, 3};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(seen_[0][i].command, want[i]) << i;
    if (want[i] != 0) {
      EXPECT_EQ(seen_[0][i].dest_area, 2) << i;
    }
  }
  // "=" moved the cursor to LISTFIX, "-" left it there; SPACE cleared it and
  // moved on.
  EXPECT_EQ(seen_cursor_[0], 3);
  EXPECT_EQ(seen_[1][3].command, 0);
  EXPECT_EQ(seen_[1][4].command, 3);
  EXPECT_EQ(seen_cursor_[1], 4);
}

TEST_F(FileManagerTest, InsertOnTheEmptyRowAppendsACommentLine) {
  open("END DOWN INS SNAP F10 ESC \"n\"");
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(seen_.size(), 1u);
  ASSERT_EQ(seen_[0].size(), 7u);
  EXPECT_EQ(seen_[0][6], (Seen{"", 3, 0, 0, 0, 1}));
  EXPECT_EQ(seen_cursor_[0], 6);
  // N discards the listing.
  EXPECT_EQ(read_db(0), db_before_);
}

TEST_F(FileManagerTest, InsertStopsAtThreeThousandEntries) {
  for (const int n : {2999, 3000}) {
    seen_.clear();
    std::string lines;
    for (int i = 0; i < n; ++i) lines += text_lines(static_cast<unsigned>(i), "Line");
    write_db(1, lines);
    open("INS F10 ESC \"n\"");
    EXPECT_EQ(run(1), 0) << n;
    ASSERT_EQ(seen_.size(), 1u) << n;
    EXPECT_EQ(seen_[0].size(), 3000u) << n;
  }
}

struct LeaveCase {
  const char* keys;
  bool saved;
  int f10;  // F10 pushed by the answer to the commands question
};

TEST_F(FileManagerTest, LeaveQuestions) {
  const LeaveCase cases[] = {
      // Changed: N discards, Y saves, ESC stays (then Y).
      {"INS ESC \"n\"", false, 0},
      {"INS ESC \"y\"", true, 0},
      {"INS ESC ESC ESC \"Y\"", true, 0},
      // Unprocessed commands: Y stays and runs them; N goes on leaving.
      {"DOWN \"*\" ESC \"y\" ESC \"n\"", false, 1},
      {"DOWN \"*\" INS ESC \"n\" \"y\"", true, 0},
  };
  for (const LeaveCase& c : cases) {
    seen_.clear();
    reset_listing_nav();
    write_db(0, db_before_);
    open(c.keys);
    EXPECT_EQ(run(), 0) << c.keys;
    EXPECT_EQ(read_db(0) != db_before_, c.saved) << c.keys;
    EXPECT_EQ(static_cast<int>(seen_.size()), c.f10) << c.keys;
    EXPECT_EQ(exhausted_, 0) << c.keys;
  }
}

TEST_F(FileManagerTest, ToolsAskToSaveOnlyWhenTheyChangedTheListing) {
  // F7, F8, ALT-F7 and F11 may change descriptions and listing status; a
  // run that changed nothing leaves ESC without the "Listing Modified"
  // question (a question would take the ESC and run the script out).
  struct Case {
    const char* what;
    const char* desc_file;  // the description file's text ("" none)
    const char* keys;
    bool asked;
  } cases[] = {
      {"F7 without a description file", "", "F7 ESC", false},
      {"F7 naming no file of the area", "OTHER.ZIP     Another file\r\n", "F7 ESC", false},
      {"F8 on an area without pictures", "", "F8 ESC", false},
      {"ALT-F7 finding no archive", "", "ALT-F7 ESC", false},
      {"F11 finding no archive", "", "F11 ESC", false},
      // NEW.TXT (unlisted, no description) gets one and is listed.
      {"F7 giving a description", "NEW.TXT       The new text\r\n", "F7 ESC \"n\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_listing_nav();
    write_db(0, db_before_);
    Settings.Desc_File = "C:\\DESCS.TXT";
    std::remove(board_.host("DESCS.TXT").c_str());
    if (*c.desc_file != 0) {
      ASSERT_TRUE(board_.write("DESCS.TXT", c.desc_file));
    }
    // A type no entry has: the import finds no archive to read.
    Settings.diz = DizTable();
    Settings.diz.set_entry(0, "ARC", "arc x");
    open(c.keys);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(exhausted_, 0);
    EXPECT_EQ(read_db(0), db_before_) << "nothing saved";
    EXPECT_EQ(fm_state().changed > 0, c.asked);
  }
}

TEST_F(FileManagerTest, FilesOf4GBAndMoreAreReportedAndKeepTheLargestSize) {
  // Sparse files: 1.5 GB fits the database's size field, 5 GB does not.
  // The info line shows both sizes right (no sign, no wrap) and apart from
  // the labels around them (a billion bytes and more without commas, which
  // would take 13 columns), the sysop is told about the larger one, and its
  // entry keeps 4,294,967,295.
  ASSERT_TRUE(board_.mkdirs("FILES/B"));
  const uint64_t big = 1500000000, huge = uint64_t{5} << 30;
  for (const auto& [name, size] : {std::pair{"DVD.ISO", big}, std::pair{"HUGE.ISO", huge}}) {
    ASSERT_TRUE(board_.write(std::string("FILES/B/") + name, ""));
    std::filesystem::resize_file(board_.host(std::string("FILES/B/") + name), size);
  }
  ASSERT_TRUE(board_.write("FILES/B/SMALL.TXT", "12345"));
  // A fixed date, so the screen below does not change with the day it runs.
  for (const char* name : {"DVD.ISO", "HUGE.ISO", "SMALL.TXT"}) {
    const struct timespec t[2] = {{981979200, 0}, {981979200, 0}};  // 2001-02-12 12:00 UTC
    ASSERT_EQ(::utimensat(AT_FDCWD, board_.host(std::string("FILES/B/") + name).c_str(), t, 0), 0);
  }
  area[1]->set_sort(kSortFilename, 0, kSortNone, 0);
  write_db(1, file_entry(0, "DVD", "ISO", 1, dos_date(2001, 3, 27), "DVD image") +
                  file_entry(1, "HUGE", "ISO", 1, dos_date(2001, 3, 27), "Huge image") +
                  file_entry(2, "SMALL", "TXT", 5, dos_date(2001, 3, 27), "Small"));
  open("SNAP DOWN SNAP DOWN SNAP UP SNAP INS ESC \"y\"");
  EXPECT_EQ(run(1), 0);
  EXPECT_EQ(exhausted_, 0);
  EXPECT_TRUE(waited_on("1 file in this area's folders is 4 GB or larger:"));
  EXPECT_TRUE(waited_on("HUGE.ISO"));
  struct Shown {
    int snap;
    const char* size;  // columns 6-28 of the info line
  } shown[] = {
      {1, "Size: 1500000000  Date:"},
      {2, "Size: 4294967295  Date:"},
      {3, "Size:         5   Date:"},
      // After the longer sizes no digit of theirs is left behind.
      {4, "Size: 4294967295  Date:"},
  };
  for (const Shown& w : shown) {
    const std::string row = snap_row(w.snap, ScreenHeight - 1);
    EXPECT_NE(row.find(w.size), std::string::npos) << w.snap << ": " << row;
  }
  // The whole screen with the 1.5 GB file under the cursor, attributes too.
  EXPECT_TRUE(snap_matches(1, "size_of_a_billion_bytes"));
  // The area's total stops at the field's end; the database keeps the
  // largest size for the 5 GB file.
  EXPECT_EQ(area[1]->total_bytes(), kTotalBytesFull);
  ASSERT_GE(readfilelist(s, 1, 0), 3);
  std::map<std::string, uint32_t> sizes;
  for (int i = 0; i < Number_Files; ++i) sizes[test::label(s, i)] = file[i]->size;
  EXPECT_EQ(sizes["DVD.ISO"], 1500000000u);
  EXPECT_EQ(sizes["HUGE.ISO"], 4294967295u);
  freefilelist(s);
}

TEST_F(FileManagerTest, SaveQuestionScreen) {
  open("INS ESC SNAP \"n\"");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(snap_matches(1, "leave_save_question"));
}

TEST_F(FileManagerTest, RenamedFileSavesWithoutAsking) {
  commands_.edit = [](int16_t index, int16_t, int16_t, int16_t) -> int16_t {
    std::snprintf(file[index]->name, sizeof file[index]->name, "RENAMED");
    return K_ENTER;
  };
  open("DOWN LEFT ESC");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(fm_state().changed, -1);
  const std::vector<std::string> saved = saved_labels();
  EXPECT_NE(std::find(saved.begin(), saved.end(), "RENAMED.ZIP"), saved.end());
  EXPECT_EQ(std::find(saved.begin(), saved.end(), "DISKMAP.ZIP"), saved.end());
  EXPECT_EQ(exhausted_, 0);
}

TEST_F(FileManagerTest, EditCallsTheEditorWithTheEntrysRows) {
  struct Call {
    int index, row, lines, mode;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  commands_.edit = [&](int16_t index, int16_t row, int16_t lines, int16_t mode) -> int16_t {
    calls.push_back({index, row, lines, mode});
    EXPECT_EQ(help_topic(Help) ? std::string(help_topic(Help)) : "", "editfile.hlp");
    return calls.size() == 1 ? K_DOWN : K_ESC;
  };
  // ENTER on DISKMAP ends with DOWN (the cursor moves on to GONE), RIGHT
  // there ends with ESC (nothing changes).
  open("DOWN ENTER RIGHT ESC \"n\"");
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (Call{1, 7, 3, 2}));
  EXPECT_EQ(calls[1], (Call{2, 10, 1, 2}));
  EXPECT_EQ(exhausted_, 0);
}

TEST_F(FileManagerTest, EditingWithTheDescriptionEditor) {
  open("DOWN ENTER \"Disk map\" F10 ESC \"y\"");
  EXPECT_EQ(run(), 0);
  ASSERT_GE(readfilelist(s, 0, 0), 0);
  EXPECT_EQ(test::text_of(s, 1),
            "Disk mapv2.1 - Shows which files sit on\nwhich clusters of a disk.\nFreeware.");
}

TEST_F(FileManagerTest, MouseClicks) {
  std::vector<int> modes;
  commands_.edit = [&](int16_t, int16_t, int16_t, int16_t mode) -> int16_t {
    modes.push_back(mode);
    return K_ESC;
  };
  // A click on LISTFIX's second row puts the bar on its first row; a second
  // click there edits the description, a double click left of it the name.
  open(
      "MOUSE-LEFT 40 12 F10 MOUSE-LEFT 40 12 MOUSE-LEFT 25 7 MOUSE-LEFT 25 7 F10 "
      "MOUSE-LEFT 4 10 SNAP UP ENTER F10 ESC \"n\"");
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(seen_cursor_.size(), 3u);
  EXPECT_EQ(seen_cursor_[0], 3);
  EXPECT_EQ(modes, (std::vector<int>{2, 1}));
  EXPECT_EQ(seen_cursor_[1], 1);
  // The command column's list: "Delete" pushes DEL for GONE.
  EXPECT_TRUE(snap_matches(1, "command_list"));
  EXPECT_EQ(seen_[2][2], (Seen{"GONE.ARJ", 0, 1, 0, 0, 1}));
}

TEST_F(FileManagerTest, FunctionsMenuPushesTheChosenKey) {
  open("CTRL-F1 SNAP UP UP UP UP UP ENTER F10 ESC \"n\"");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(snap_matches(1, "functions_menu"));
  // "INSERT Insert Comment Line": a text line before the first entry.
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].size(), 7u);
  EXPECT_EQ(seen_[0][0].type, 3);
}

TEST_F(FileManagerTest, SearchMovesTheCursor) {
  // ALT-S finds UNDEL30 (entry 5); ALT-N after it finds nothing more, and
  // the cursor stays.
  open("ALT-S \"undel\" ENTER F10 ALT-N F10 ESC");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(seen_cursor_, (std::vector<int>{5, 5}));
  EXPECT_TRUE(waited_on("No more matches"));
}

// ALT-F2 runs "Reset All File Attributes" over the loaded area.
TEST_F(FileManagerTest, AltF2ResetsAllFileAttributes) {
  open("ALT-F2 SNAP ESC ESC");
  EXPECT_EQ(run(), 0);
  EXPECT_NE(snap(1).find("Reset All File Attributes"), std::string::npos) << snap(1);
  EXPECT_EQ(exhausted_, 0);
}

TEST_F(FileManagerTest, DeclinedDatabaseReturnsMinusOne) {
  open("\"n\"");
  EXPECT_EQ(run(1), -1);
  EXPECT_EQ(Help, 0);
  EXPECT_FALSE(board_.exists("YORL/MAIN/DIR0001.ADB"));
}

TEST_F(FileManagerTest, ReenteringTheAreaKeepsTheView) {
  open("END F10 ESC");
  EXPECT_EQ(run(), 0);
  open("F10 ESC");
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(seen_cursor_.size(), 2u);
  EXPECT_EQ(seen_cursor_[1], seen_cursor_[0]);
  EXPECT_EQ(seen_cursor_[1], 5);
  // Another area starts at the top.
  write_db(2, file_entry(0, "PIC", "GIF", 10, dos_date(1995, 1, 1), "A picture"));
  open("F10 ESC");
  EXPECT_EQ(run(2), 0);
  EXPECT_EQ(seen_cursor_.back(), 0);
}

}  // namespace
}  // namespace yorl::fmtest
