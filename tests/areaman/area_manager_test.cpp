// The Area Manager: the cursor and scrolling rules (lists of V - 1, V and
// more than V areas, PGUP, PGDN, END), the screen, mouse clicks (two on
// one spot open the area, one below the last area is not taken), the
// commands handed to other modules, the menus, the edit command, and the
// conference switch with its recovery rules.
#include "areaman/area_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areaman_fixture.h"
#include "config/conf_config.h"
#include "core/areainfo.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl::amtest {
namespace {

// ---- the cursor rules -------------------------------------------------------

constexpr int16_t kRows = 19;  // V on a 25-row screen

struct Pos {
  int16_t top, cur;
  bool operator==(const Pos&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Pos& p) {
  return os << "(top " << p.top << ", cur " << p.cur << ")";
}

// Applies the keys from a position; counts the redraws.
Pos run_keys(int16_t count, Pos from, const std::vector<int16_t>& keys, int* redraws = nullptr) {
  for (int16_t k : keys) {
    bool r = am_cursor_key(k, &from.top, &from.cur, count, kRows);
    if (r && redraws) ++*redraws;
  }
  return from;
}

std::vector<int16_t> times(int16_t key, int n) { return std::vector<int16_t>(n, key); }

TEST(CursorRules, DownWithoutScrolling) {
  for (int16_t n : {int16_t(kRows - 1), kRows}) {
    int redraws = 0;
    EXPECT_EQ(run_keys(n, {0, 0}, times(K_DOWN, n - 1), &redraws), (Pos{0, int16_t(n - 1)}))
        << n << " areas";
    EXPECT_EQ(redraws, 0) << n << " areas";
    // At the last area DOWN does nothing.
    EXPECT_EQ(run_keys(n, {0, int16_t(n - 1)}, {K_DOWN}), (Pos{0, int16_t(n - 1)})) << n;
  }
}

TEST(CursorRules, ScrollingKeepsTheCursorOffTheEdges) {
  const int16_t n = 30;  // top runs from 0 to n - V = 11
  Pos p{0, 0};
  for (int i = 1; i <= 29; ++i) {
    int redraws = 0;
    p = run_keys(n, p, {K_DOWN}, &redraws);
    Pos want = i <= 16   ? Pos{0, int16_t(i)}
               : i <= 27 ? Pos{int16_t(i - 16), 16}
                         : Pos{11, int16_t(i - 11)};
    EXPECT_EQ(p, want) << "after " << i << " DOWN";
    EXPECT_EQ(redraws, i > 16 && i <= 27 ? 1 : 0) << "after " << i << " DOWN";
  }
  EXPECT_EQ(run_keys(n, p, {K_DOWN}), (Pos{11, 18}));
  for (int i = 1; i <= 29; ++i) {
    p = run_keys(n, p, {K_UP});
    Pos want = i <= 16   ? Pos{11, int16_t(18 - i)}
               : i <= 27 ? Pos{int16_t(27 - i), 2}
                         : Pos{0, int16_t(29 - i)};
    EXPECT_EQ(p, want) << "after " << i << " UP";
  }
  EXPECT_EQ(run_keys(n, p, {K_UP}), (Pos{0, 0}));
}

TEST(CursorRules, PageKeysHomeAndEnd) {
  struct Case {
    const char* what;
    int16_t count;
    Pos from;
    int16_t key;
    Pos want;
  } cases[] = {
      {"END on a short list", 10, {0, 3}, K_END, {0, 9}},
      {"PGDN on a short list", 10, {0, 3}, K_PGDN, {0, 9}},
      {"PGDN on a list of V", kRows, {0, 0}, K_PGDN, {0, 18}},
      {"END on a long list", 30, {0, 0}, K_END, {11, 18}},
      {"PGDN from the top of a long list", 30, {0, 0}, K_PGDN, {11, 2}},
      {"PGDN near the end", 30, {11, 2}, K_PGDN, {11, 18}},
      {"PGDN in the middle of a long list", 100, {10, 8}, K_PGDN, {28, 8}},
      {"PGDN keeps the cursor off the bottom rows", 100, {10, 18}, K_PGDN, {28, 16}},
      {"PGUP in the middle of a long list", 100, {30, 10}, K_PGUP, {12, 10}},
      {"PGUP keeps the cursor off the top rows", 100, {30, 0}, K_PGUP, {12, 2}},
      {"PGUP past the top", 30, {11, 18}, K_PGUP, {0, 0}},
      {"PGUP on a short list", 10, {0, 9}, K_PGUP, {0, 0}},
      {"HOME", 100, {30, 10}, K_HOME, {0, 0}},
      {"an empty list keeps the first row", 0, {0, 0}, K_END, {0, 0}},
      {"DOWN on an empty list", 0, {0, 0}, K_DOWN, {0, 0}},
      {"PGDN on an empty list", 0, {0, 0}, K_PGDN, {0, 0}},
      {"another key changes nothing", 30, {5, 5}, K_F2, {5, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_keys(c.count, c.from, {c.key}), c.want) << c.what;
  }
}

// The key-hint line, made from the screen's key table.
TEST(AreaManagerKeys, HintLine) {
  EXPECT_STREQ(AM_keys, " ENTER ESC CTRL-F1=Menu  F1 F2 F3 F4 F5 F6 F7 F8 F9 F10  ALT: F2 F7 F9");
}

// ---- the screen and the loop ----------------------------------------------

class AreaManager : public BoardTest {
 protected:
  // Loads conference 0 with `regular` areas, then runs the Area Manager
  // with the script; ESC at its end leaves the loop.
  void run(int regular, const std::string& script) {
    write_list(0, numbered_list(regular));
    open("");
    load(0);
    open(script + " ESC");
    run_area_manager();
    pophelp();
  }
  int16_t highlighted() const { return am_state().top + am_state().cur; }
  // Columns from-to of a row of the n-th SNAP (its text is UTF-8: one cell
  // may take several bytes).
  std::string snap_cells(int n, int row, int from, int to) const {
    const std::string s = snap(n);
    size_t at = s.find('\n') + 1;
    for (int r = 1; r < row; ++r) at = s.find('\n', at) + 1;
    const std::string line = s.substr(at, s.find('\n', at) - at);
    std::string out;
    int col = 1;
    for (size_t i = 0; i < line.size(); ++col) {
      size_t len = 1;
      const auto b = static_cast<unsigned char>(line[i]);
      if (b >= 0xF0)
        len = 4;
      else if (b >= 0xE0)
        len = 3;
      else if (b >= 0xC0)
        len = 2;
      if (col >= from && col <= to) out += line.substr(i, len);
      i += len;
    }
    return out;
  }
  // The attribute of a cell in the n-th SNAP.
  int snap_attr(int n, int col, int row) const {
    const std::string s = snap(n);
    size_t at = s.find("=== attr");
    if (at == std::string::npos) return -1;
    at = s.find('\n', at) + 1;
    for (int r = 1; r < row; ++r) at = s.find('\n', at) + 1;
    return std::stoi(s.substr(at + static_cast<size_t>(col - 1) * 2, 2), nullptr, 16);
  }
};

TEST_F(AreaManager, Screens) {
  run(28, "SNAP PGDN DOWN SNAP");
  EXPECT_TRUE(snap_matches(1, "start"));
  EXPECT_TRUE(snap_matches(2, "scrolled"));
}

TEST_F(AreaManager, HighlightFollowsTheCursor) {
  run(5, "DOWN DOWN");
  EXPECT_EQ(highlighted(), 2);
  EXPECT_EQ(test::cell_attr(3, 7), col_AMhilite);
  EXPECT_EQ(test::cell_attr(78, 7), col_AMhilite);
  EXPECT_EQ(test::cell_attr(79, 7), col_AMback);
  EXPECT_EQ(test::cell_attr(3, 5), col_AMtext);
  // The status row shows area 3.
  EXPECT_NE(test::screen_row(24).find("AFile  Path: C:\\FILES\\A"), std::string::npos);
}

// The wheel scrolls the list one row per notch, as UP and DOWN do.
TEST_F(AreaManager, WheelMovesOneRowPerNotch) {
  run(30, "WHEEL-DOWN WHEEL-DOWN WHEEL-DOWN WHEEL-UP");
  EXPECT_EQ(highlighted(), 2);
}

TEST_F(AreaManager, StatusValues) {
  std::vector<arealist> list = numbered_list(2);
  list[1].set_sort(kSortDate, kSortDescending, kSortNone, 0);
  list[1].set_num_files(321);
  list[1].set_total_bytes(12345678);
  list[1].set_text(AreaField::kPath1, "C:\\A\\VERY\\LONG\\DOWNLOAD\\PATH");
  write_list(0, list);
  open("");
  load(0);
  open("DOWN ESC");
  run_area_manager();
  pophelp();
  EXPECT_EQ(test::screen_row(24),
            "├─ Sort: DDate  Path: C:\\A\\VERY\\LONG\\DOWNL  Files:  321  Bytes:  12,345,678    │");
}

TEST_F(AreaManager, StatusRowBytesAfterHugeAreas) {
  // Each area's total replaces the one before whole: a 13-character total
  // leaves no digit behind for a shorter one, totals past 2 GB stay
  // positive, and a full field is marked.
  struct Case {
    uint32_t bytes;
    const char* shown;  // columns 58-78 of the status row
  } cases[] = {
      {1000000000u, "Bytes: 1,000,000,000 "}, {7, "Bytes:           7   "},
      {4000000000u, "Bytes: 4,000,000,000 "}, {3, "Bytes:           3   "},
      {3065924666u, "Bytes: 3,065,924,666 "}, {kTotalBytesFull, "Bytes: 4,294,967,295+"},
      {12345678, "Bytes:  12,345,678   "},    {999999999, "Bytes: 999,999,999   "},
      {2147483648u, "Bytes: 2,147,483,648 "},
  };
  std::vector<arealist> list = numbered_list(9);
  std::string script;
  for (size_t k = 0; k < std::size(cases); ++k) {
    list[k].set_total_bytes(cases[k].bytes);
    script += "SNAP DOWN ";
  }
  write_list(0, list);
  open("");
  load(0);
  open(script + "ESC");
  run_area_manager();
  pophelp();
  for (size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(snap_cells(static_cast<int>(k) + 1, 24, 58, 78), cases[k].shown) << "area " << k + 1;
    // After a shorter total the label's column after it and the box's fill
    // are as the frame drew them.
    if (cases[k].shown[18] == ' ') {
      EXPECT_EQ(snap_attr(static_cast<int>(k) + 1, 76, 24), col_AMborder) << "area " << k + 1;
      EXPECT_EQ(snap_attr(static_cast<int>(k) + 1, 78, 24), col_AMback) << "area " << k + 1;
    }
  }
}

TEST_F(AreaManager, ConferenceWideDizImportAsksFirst) {
  // ALT-F3 and F11 import descriptions into every area of the conference:
  // only after Y (F11's bytes come from Shift-F1 on some terminals).
  // (The import looks for ESC between areas: the ESC after a Y is its.)
  struct Case {
    const char* keys;
    bool imported;
  } cases[] = {
      {"F11 SNAP \"y\" ESC", true}, {"F11 SNAP \"Y\" ESC", true}, {"ALT-F3 SNAP \"y\" ESC", true},
      {"F11 SNAP \"n\"", false},    {"F11 SNAP ESC", false},      {"ALT-F3 SNAP \"n\"", false},
  };
  for (const Case& c : cases) {
    waits_.clear();
    run(3, c.keys);
    EXPECT_NE(snap(1).find("Import descriptions for every area of Main Board? (Y/N)"),
              std::string::npos)
        << c.keys << "\n"
        << snap(1);
    EXPECT_EQ(waited_on("Descriptions added"), c.imported) << c.keys;
    EXPECT_EQ(exhausted_, 0) << c.keys;
    release_area_list(s);
  }
}

TEST_F(AreaManager, TwoClicksOnOneSpotOpenTheArea) {
  // The File Manager leaves the area to be re-sorted, as saving it does:
  // the re-sort pass after it sorts the area and marks it for a DIR file.
  commands_.file_manager = [this](int16_t p) {
    opened_.push_back(p);
    area[p]->set_update_flag(kAreaNeedsSort);
  };
  run(10, "MOUSE-LEFT 10 8 MOUSE-LEFT 10 8");
  EXPECT_EQ(opened_, std::vector<int16_t>{3});
  EXPECT_EQ(highlighted(), 3);
  EXPECT_EQ(area[3]->update_flag(), kAreaNeedsDirFile);
}

TEST_F(AreaManager, ClicksMoveTheCursor) {
  // Two clicks on one row but in other columns only move the cursor.
  run(10, "MOUSE-LEFT 10 8 MOUSE-LEFT 11 8 MOUSE-LEFT 40 6");
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(highlighted(), 1);
}

TEST_F(AreaManager, ClickBelowTheLastAreaIsNotTaken) {
  // 5 areas fill rows 5-9; row 12 is below them.
  run(3, "MOUSE-LEFT 10 6 MOUSE-LEFT 10 12 MOUSE-LEFT 10 12 MOUSE-LEFT 10 6");
  EXPECT_EQ(opened_, std::vector<int16_t>{1});
  EXPECT_EQ(am_state().last_click_y, 6);
}

TEST_F(AreaManager, ClickOutsideTheListRowsIsRemembered) {
  run(10, "MOUSE-LEFT 10 4 MOUSE-LEFT 10 4 MOUSE-LEFT 2 8");
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(highlighted(), 0);
  EXPECT_EQ(am_state().last_click_x, 2);
}

// ENTER hands the highlighted area to the File Manager; the other
// commands are tried key by key in the real program (the screen keys run).
TEST_F(AreaManager, EnterOpensTheFileManagerOnTheHighlightedArea) {
  run(10, "DOWN ENTER END ENTER");
  EXPECT_EQ(opened_, (std::vector<int16_t>{1, 11}));
  EXPECT_STREQ(help_topic(Help), "areaman.hlp");
}

TEST_F(AreaManager, FunctionsMenuPushesTheChosenKey) {
  // Item 14 (ENTER), then the middle button opens the menu and ESC cancels
  // it.
  run(10, "CTRL-F1 SNAP UP ENTER MOUSE-MIDDLE 40 12 ESC");
  EXPECT_TRUE(snap_matches(1, "functions_menu"));
  EXPECT_EQ(opened_, std::vector<int16_t>{0});
}

TEST_F(AreaManager, FunctionsMenuExit) {
  // The menu's ESC item leaves the Area Manager.
  write_list(0, numbered_list(3));
  open("");
  load(0);
  open("CTRL-F1 UP UP ENTER");
  run_area_manager();
  pophelp();
  EXPECT_TRUE(am_state().exit);
  EXPECT_EQ(exhausted_, 0);
}

TEST_F(AreaManager, ConfigurationMenuRemembersTheLastChoice) {
  // "Set DIR format" and "DIZ Configuration" open their screens (SNAP 2 and
  // 4), each left with ESC.
  run(5, "F10 SNAP DOWN DOWN DOWN DOWN ENTER SNAP ESC SNAP DOWN ENTER SNAP ESC ESC F10 SNAP ESC");
  EXPECT_TRUE(snap_matches(1, "config_menu"));
  EXPECT_NE(snap(2).find("DIR Format"), std::string::npos) << snap(2);
  EXPECT_NE(snap(4).find("DIZ"), std::string::npos) << snap(4);
  // The highlight comes back on the item chosen last (item 4 at row 16,
  // then item 5 at row 17), also after the menu was closed.
  EXPECT_EQ(snap_attr(3, 23, 16), col_inithilite);
  EXPECT_EQ(snap_attr(5, 23, 17), col_inithilite);
  EXPECT_EQ(snap_attr(5, 23, 16), col_initborder);
}

TEST_F(AreaManager, EditCommand) {
  Conf[0]->lists_changed = 0;
  run(5, "DOWN F2 SNAP #127 \"Renamed\" F10");
  EXPECT_EQ(area[1]->name(), "Renamed");
  EXPECT_EQ(Conf[0]->lists_changed, 1);
  // The editor left the area to be re-sorted; the re-sort pass after it
  // did so and marked it for a DIR file.
  EXPECT_EQ(area[1]->update_flag(), kAreaNeedsDirFile);
  EXPECT_NE(snap(1).find("Edit Area # 2"), std::string::npos);
  EXPECT_NE(test::screen_row(6).find("Renamed"), std::string::npos);
  EXPECT_STREQ(help_topic(Help), "areaman.hlp");
}

TEST_F(AreaManager, DeclinedDirectoryCreationReopensTheForm) {
  // The path check fails: the form comes back with the paths stored before.
  run(5, "F2 DOWN DOWN DOWN DOWN DOWN DOWN #127 \"C:\\\\NEW\" F10 \"n\" SNAP ESC");
  EXPECT_NE(snap(1).find("Edit Area # 1"), std::string::npos);
  EXPECT_NE(snap(1).find("1) C:\\FILES\\A "), std::string::npos);
  EXPECT_EQ(area[0]->path(1), "C:\\FILES\\A");
  EXPECT_FALSE(board_.exists("NEW"));
}

TEST_F(AreaManager, CancelledEditAfterARefusedSaveLeavesTheListsAsTheyWere) {
  // Path 1 cleared, F10 (refused: no path), a new name in the form that
  // comes back, ESC: the area and PCBoard's lists are as before the edit.
  run(5, "F2 #127 \"Renamed\" DOWN DOWN DOWN DOWN DOWN DOWN #127 F10 #127 \"Again\" ESC");
  EXPECT_TRUE(waited_on("You must specify at least one valid path."));
  EXPECT_EQ(area[0]->name(), "Area 1");
  EXPECT_EQ(area[0]->path(1), "C:\\FILES\\A");
  const std::vector<arealist> want = numbered_list(5);
  savearealist(s);
  const std::string list = board_.read(list_rel(0));
  ASSERT_EQ(list.size(), 7u * kAreaRecordSize);
  EXPECT_TRUE(list.compare(0, kAreaRecordSize,
                           std::string(want[0].bytes.begin(), want[0].bytes.end())) == 0);
  EXPECT_EQ(board_.read("PCB/DIR.LST").substr(30, 30), "C:\\FILES\\A\\" + std::string(19, ' '));
  EXPECT_EQ(board_.read("PCB/DLPATH.LST").substr(0, 13), "C:\\FILES\\A\\\r\n");
}

// ---- the conference switch --------------------------------------------------

class ConferenceSwitch : public AreaManager {};

TEST_F(ConferenceSwitch, CancelLeavesTheConference) {
  run(5, "F8 SNAP ESC");
  EXPECT_TRUE(snap_matches(1, "conference_chooser"));
  EXPECT_EQ(Conference, 0);
  EXPECT_EQ(Number_Areas, 7);
  EXPECT_EQ(PrevConference, -1);
}

TEST_F(ConferenceSwitch, ToAConferenceWithAList) {
  std::vector<arealist> second = numbered_list(2);
  second[0].set_text(AreaField::kName, "Second's first");
  write_list(2, second);
  // Leaving conference 0 writes its PCBoard files (DIR.LST: its list was
  // edited).
  Conf[0]->lists_changed = 1;
  run(5, "DOWN DOWN F8 \"2\" ENTER");
  EXPECT_TRUE(board_.exists("PCB/DIR.LST"));
  EXPECT_EQ(Conference, 2);
  EXPECT_EQ(Number_Areas, 4);
  EXPECT_EQ(PrevConference, -1);
  EXPECT_EQ(highlighted(), 0);
  EXPECT_NE(test::screen_row(5).find("Second's first"), std::string::npos);
  // Conference 0's list was written when it was left.
  EXPECT_EQ(board_.read(list_rel(0)).size(), 7u * kAreaRecordSize);
}

TEST_F(ConferenceSwitch, AConferenceWithoutItsSettingsFileTakesNoFileNamesOfTheOneBefore) {
  // Conference 1 names its listing file; the Main Board has no
  // AREAINFO.DAT. F7 there asks for a name instead of writing conference
  // 1's listing with the Main Board's files.
  write_list(0, numbered_list(2));
  write_list(1, numbered_list(3));
  AreaInfo info;
  info.ConfListingName = "C:\\PCB\\ALL1.TXT";
  info.ConfHeaderName = "C:\\PCB\\HDR1.TXT";
  const auto image = encode_areainfo(info, "", "");
  ASSERT_TRUE(board_.write("YORL/CONF0001/AREAINFO.DAT", std::string(image.begin(), image.end())));
  ASSERT_TRUE(board_.write("PCB/ALL1.TXT", "conference 1's listing"));
  open("");
  load(1);
  open("F8 \"0\" ENTER F7 ESC");
  run_area_manager();
  pophelp();
  EXPECT_EQ(Conference, 0);
  EXPECT_TRUE(waited_on("The filename for the Listing File")) << "no question";
  EXPECT_EQ(board_.read("PCB/ALL1.TXT"), "conference 1's listing");
  EXPECT_STREQ(ConfListingName, "");
}

TEST_F(ConferenceSwitch, DeclinedCreationReopensTheChooserAndEscReturns) {
  run(5, "F8 \"1\" ENTER \"n\" SNAP ESC");
  // The chooser came back at once; ESC there returned to conference 0.
  EXPECT_NE(snap(1).find("Select New Conference"), std::string::npos);
  EXPECT_EQ(Conference, 0);
  EXPECT_EQ(PrevConference, -1);
  EXPECT_EQ(Number_Areas, 7);
  EXPECT_FALSE(board_.exists(list_rel(1)));
  EXPECT_NE(test::screen_row(5).find("Area 1"), std::string::npos);
}

TEST_F(ConferenceSwitch, DeclinedCreationThenAnotherConference) {
  write_list(2, numbered_list(1));
  run(5, "F8 \"1\" ENTER \"n\" \"2\" ENTER");
  EXPECT_EQ(Conference, 2);
  EXPECT_EQ(PrevConference, -1);
  EXPECT_EQ(Number_Areas, 3);
  EXPECT_FALSE(board_.exists(list_rel(1)));
}

TEST_F(ConferenceSwitch, NoConferenceLoaded) {
  // While no conference is loaded (a declined switch) the list rows are
  // blank and the commands on an area do nothing.
  open("ENTER F2 DOWN END MOUSE-LEFT 10 5 MOUSE-LEFT 10 5 SNAP ESC");
  Conference = -1;
  run_area_manager();
  pophelp();
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(highlighted(), 0);
  EXPECT_EQ(exhausted_, 0);
  EXPECT_EQ(test::screen_row(5), "│" + std::string(78, ' ') + "│");
}

TEST_F(ConferenceSwitch, RefusedListReopensTheChooser) {
  std::vector<arealist> big = numbered_list(499);
  big.resize(499);
  write_list(1, big);
  const std::string before = board_.read(list_rel(1));
  run(5, "F8 \"1\" ENTER SNAP ESC");
  EXPECT_TRUE(waited_on("more areas than YORL can load"));
  EXPECT_NE(snap(1).find("Select New Conference"), std::string::npos);
  EXPECT_EQ(Conference, 0);
  EXPECT_TRUE(board_.read(list_rel(1)) == before);
}

}  // namespace
}  // namespace yorl::amtest
