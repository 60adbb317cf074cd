// The File Manager's listing rows: the cursor rules over entries of
// different heights (multi-line descriptions), page moves, the empty row
// after the last entry, the drawing of the rows and of the information line.
#include "fileman/listing_nav.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fm_fixture.h"
#include "ui/keys.h"

namespace yorl::fmtest {
namespace {

// The characters of columns x1 .. x2 of a row.
std::string cells(int x1, int x2, int row) {
  std::string out;
  for (int x = x1; x <= x2; ++x) out += static_cast<char>(test::cell_char(x, row));
  return out;
}

class ListingNavTest : public FmTest {
 protected:
  // Entries of the given heights: file entries with that many description
  // lines (comment lines for height 0, which take one row).
  void make_table(const std::vector<int>& heights) {
    for (size_t k = 0; k < heights.size(); ++k) {
      std::string desc = "Line 1 of " + std::to_string(k);
      for (int l = 2; l <= heights[k]; ++l) desc += "\nLine " + std::to_string(l);
      char name[9];
      std::snprintf(name, sizeof name, "FILE%02d", static_cast<int>(k));
      if (heights[k] == 0)
        test::add_entry(s, kEntryText, "", "", 0, 0, "Comment " + std::to_string(k));
      else
        test::add_entry(s, kEntryFile, name, "ZIP", 1000, dos_date(1995, 3, 14), desc);
    }
    Current_Area = 0;
    Areanumber = 0;
    FileCountLines();
  }
  // Puts the view at (top, cursor) and draws it, as the key loop does.
  void view(int top, int cursor) {
    File_top_rec = static_cast<int16_t>(top);
    File_cursor_line = static_cast<int16_t>(cursor);
    File_last_cursor = static_cast<int16_t>(cursor);
    listdirbbs();
  }
};

enum Op { kInc, kDec, kSet, kAdd, kPageDown, kPageUp };

struct NavCase {
  const char* what;
  std::vector<int> heights;
  int top, cursor;
  Op op;
  int arg;
  int want_top, want_cursor, want_result;
};

TEST_F(ListingNavTest, CursorRules) {
  open("");
  const std::vector<int> ten(10, 3);
  const NavCase cases[] = {
      {"down within the screen", ten, 0, 0, kInc, 0, 0, 3, 2},
      {"down onto the last whole entry", ten, 0, 12, kInc, 0, 0, 15, 2},
      {"down below the screen scrolls", ten, 0, 15, kInc, 0, 2, 12, 1},
      {"end", ten, 0, 0, kSet, 9, 5, 12, 1},
      {"down on the last entry: the empty row", ten, 5, 12, kInc, 0, 5, 15, 1},
      {"down on the empty row does nothing", ten, 5, 15, kInc, 0, 5, 15, 0},
      {"up on the empty row: the last entry", ten, 5, 15, kDec, 0, 5, 12, 1},
      {"up on entry 0 does nothing", ten, 0, 0, kDec, 0, 0, 0, 0},
      {"home", ten, 5, 12, kSet, 0, 0, 0, 1},
      {"page down", ten, 0, 0, kPageDown, 0, 6, 0, 1},
      {"page down keeps the row", ten, 0, 3, kPageDown, 0, 6, 3, 1},
      {"page down past the end", ten, 6, 3, kPageDown, 0, 5, 15, 1},
      {"page up", ten, 6, 3, kPageUp, 0, 0, 3, 1},
      {"page up reaching the top", ten, 2, 6, kPageUp, 0, 0, 0, 1},
      {"mixed: onto the 5-line entry", {0, 1, 5, 1, 2}, 0, 1, kInc, 0, 0, 2, 2},
      {"mixed: past the 5-line entry", {0, 1, 5, 1, 2}, 0, 2, kInc, 0, 0, 7, 2},
      {"mixed: up from the 5-line entry", {0, 1, 5, 1, 2}, 0, 7, kDec, 0, 0, 2, 2},
      {"empty table: down", {}, 0, 0, kInc, 0, 0, 0, 0},
      {"empty table: up", {}, 0, 0, kDec, 0, 0, 0, 0},
      // Entries taller than the screen stay reachable with the cursor on
      // their first row.
      {"tall: onto the entry below a tall one", {1, 30, 1}, 0, 1, kInc, 0, 2, 0, 1},
      {"tall: up onto the tall one", {1, 30, 1}, 2, 0, kDec, 0, 1, 0, 1},
      {"tall: end on a tall last entry", {1, 1, 30}, 0, 0, kSet, 2, 2, 0, 1},
      {"tall: after a tall first entry", {40, 1, 1}, 0, 0, kInc, 0, 1, 0, 1},
  };
  for (const NavCase& c : cases) {
    freefilelist(s);
    make_table(c.heights);
    view(c.top, c.cursor);
    int r = -1;
    switch (c.op) {
      case kInc:
        r = filerecinc();
        break;
      case kDec:
        r = filerecdec();
        break;
      case kSet:
        r = filelineset(static_cast<int16_t>(c.arg));
        break;
      case kAdd:
        r = filelineadd(static_cast<int16_t>(c.arg));
        break;
      case kPageDown:
        r = filelineadd(file_list_rows());
        break;
      case kPageUp:
        r = filelineadd(static_cast<int16_t>(-file_list_rows()));
        break;
    }
    EXPECT_EQ(File_top_rec, c.want_top) << c.what;
    EXPECT_EQ(File_cursor_line, c.want_cursor) << c.what;
    EXPECT_EQ(r, c.want_result) << c.what;
    EXPECT_EQ(File_last_cursor, c.cursor) << c.what;
    // After a redraw the cursor is on the first row of an entry (or on an
    // empty row).
    listdirbbs();
    const int e = file_cursor_entry();
    if (e >= 0 && File_cursor_line > 0) {
      EXPECT_NE(FileRecordList[File_cursor_line - 1], e) << c.what;
    }
  }
}

TEST_F(ListingNavTest, FiftyRowScreenPages) {
  open("", platform::kModeColor43);
  ASSERT_EQ(ScreenHeight, 50);
  make_table(std::vector<int>(40, 2));
  view(0, 0);
  // 43 rows: page down moves the top by a page of rows.
  EXPECT_EQ(filelineadd(file_list_rows()), 1);
  EXPECT_EQ(File_top_rec, 22);
  EXPECT_EQ(filelineset(39), 1);
  // The last entries fill rows up to H - 8 = 42; one row stays for the empty
  // row.
  EXPECT_EQ(File_top_rec, 19);
  EXPECT_EQ(File_cursor_line, 40);
}

TEST_F(ListingNavTest, CountLines) {
  open("");
  test::add_entry(s, kEntryFile, "A", "ZIP", 1, 0, "one\ntwo\n\nfour");
  test::add_entry(s, kEntryText, "", "", 0, 0, "text\nwith a line feed");
  test::add_entry(s, kEntryFile, "B", "ZIP", 1, 0, "");
  FileCountLines();
  EXPECT_EQ(FileLineRec[0], 3);
  EXPECT_EQ(FileLineRec[1], 0);
  EXPECT_EQ(FileLineRec[2], 0);
}

TEST_F(ListingNavTest, ResetKeepsTheViewOfTheSameArea) {
  File_top_rec = 7;
  File_cursor_line = 4;
  File_last_cursor = 3;
  FileResetCtrl(2);
  EXPECT_EQ(File_top_rec, 0);
  EXPECT_EQ(File_lastarea, 2);
  File_top_rec = 7;
  File_cursor_line = 4;
  FileResetCtrl(2);
  EXPECT_EQ(File_top_rec, 7);
  EXPECT_EQ(File_cursor_line, 4);
  FileResetCtrl(3);
  EXPECT_EQ(File_top_rec, 0);
  EXPECT_EQ(File_cursor_line, 0);
  EXPECT_EQ(File_last_cursor, 0);
}

// Every kind of row: comment lines, listed files on disk, a listed file
// missing from disk, an unlisted file found on disk, a file of size 0, the
// command column of each command, a multi-line description, the empty rows.
TEST_F(ListingNavTest, DrawsEveryKindOfRow) {
  open("");
  Areanumber = 0;
  test::add_entry(s, kEntryPercent, "", "", 0, 0, "%C:\\PCB\\GEN\\UTILHEAD");
  test::add_entry(s, kEntryText, "", "", 0, 0, "All files were checked with a virus scanner.");
  int i = test::add_entry(s, kEntryFile, "DISKMAP", "ZIP", 123456, dos_date(1995, 3, 14),
                          "DISKMAP v2.1 - Shows which files sit on\nwhich clusters of a disk.\n"
                          "Freeware.");
  file[i]->ondisk = 1;
  file[i]->command = kCmdCopy;
  file[i]->dest_conf = 1;
  file[i]->dest_area = 4;
  i = test::add_entry(s, kEntryFile, "GONE", "ARJ", 5000, dos_date(1994, 1, 2), "Not on disk");
  file[i]->command = kCmdDelete;
  i = test::add_entry(s, kEntryFile, "NEW", "TXT", 77, dos_date(2026, 12, 19), "");
  file[i]->listed = 0;
  file[i]->ondisk = 1;
  file[i]->command = kCmdMarked;
  i = test::add_entry(s, kEntryFile, "EMPTY", "", 0, dos_date(2001, 6, 30), "Zero bytes");
  file[i]->ondisk = 1;
  file[i]->command = kCmdMove;
  file[i]->dest_conf = 0;
  file[i]->dest_area = 1;
  Current_Area = 0;
  area[0]->set_num_files(4);
  FileCountLines();
  fm_draw_frame(0);
  File_top_rec = 0;
  File_last_cursor = 0;
  File_cursor_line = 2;
  listdirbbs();
  rehilite();
  EXPECT_TRUE(test::screen_matches_golden("fileman", "rows_every_kind"));
  // The information line of each file row: size (ending at column 20),
  // date (from column 30) and download path (from column 46).
  struct Info {
    int row;
    const char *size, *date, *path;
  };
  const std::string path = std::string("C:\\FILES\\A") + std::string(20, ' ');
  const std::string none(30, ' ');
  const Info infos[] = {
      {2, "  123,456", "03/14/95 ", path.c_str()}, {5, "    --   ", "01/02/94 ", none.c_str()},
      {6, "       77", "12/19/26 ", path.c_str()}, {7, "        0", "06/30/01 ", path.c_str()},
      {0, "         ", "         ", none.c_str()},
  };
  for (const Info& in : infos) {
    File_last_cursor = File_cursor_line;
    File_cursor_line = static_cast<int16_t>(in.row);
    rehilite();
    EXPECT_EQ(cells(12, 20, 24), in.size) << "row " << in.row;
    EXPECT_EQ(cells(30, 38, 24), in.date) << "row " << in.row;
    EXPECT_EQ(cells(46, 75, 24), in.path) << "row " << in.row;
  }
  EXPECT_EQ(cells(24, 28, 24), "Date:");
  // The size of a listed file of 0 bytes on disk shows in its own colour.
  File_cursor_line = 7;
  rehilite();
  EXPECT_EQ(test::cell_attr(20, 24), col_FMsize0);
}

TEST_F(ListingNavTest, CountInTheTitleFollowsTheArea) {
  open("");
  make_table({1, 1});
  area[0]->set_num_files(2);
  fm_draw_frame(0);
  view(0, 0);
  rehilite();
  EXPECT_NE(test::screen_row(4).find("(  2 Files)"), std::string::npos) << test::screen_row(4);
  area[0]->set_num_files(123);
  rehilite();
  EXPECT_NE(test::screen_row(4).find("(123 Files)"), std::string::npos) << test::screen_row(4);
  EXPECT_EQ(cells(numfilepos, static_cast<int16_t>(numfilepos + 2), 4), "123");
}

}  // namespace
}  // namespace yorl::fmtest
