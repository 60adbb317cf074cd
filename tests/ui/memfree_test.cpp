// The free-memory indicator: its format and place in the frame on row 3, the
// true heap figures under a budget, the warning colour when memory runs low,
// the expanded-memory figure, its switch, and screens without a frame.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/heap.h"
#include "support/screen_test.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {
namespace {

namespace con = platform;
using test::cell_attr;
using test::screen_row;

class MemFree : public test::ScreenTest {
 protected:
  // Leaves `bytes` free under the budget.
  static void leave_free(long long bytes) { con::set_heap_budget(con::far_in_use() + bytes); }
  // The top border of the Area Manager's frame on row 3.
  static void frame() {
    const std::string top = "\xDA" + std::string(78, '\xC4') + "\xBF";
    con::con_direct_write(1, 3, top.data(), 80, 0x1E);
  }
};

// The row of a frame with the indicator in it, as UTF-8 text.
std::string framed(const std::string& indicator) {
  const int start = 78 - static_cast<int>(indicator.size());
  std::string row = "\u250C";
  for (int i = 2; i < start; ++i) row += "\u2500";
  return row + indicator + "\u2500\u2500\u2510";
}

int32_t ems_2048() { return 2048; }
int32_t ems_inactive() { return -1; }

TEST_F(MemFree, FormatPlaceAndColour) {
  struct Case {
    long long free_bytes;
    int32_t (*ems)();
    const char* want;
    bool low;
  } cases[] = {
      {200 * 1024, nullptr, "[ Memory:  Core: 63K  Farcore: 200K ]", false},
      {200 * 1024 + 1023, nullptr, "[ Memory:  Core: 63K  Farcore: 200K ]", false},
      {5000 * 1024, nullptr, "[ Memory:  Core: 63K  Farcore: 5000K ]", false},
      {40 * 1024, ems_2048, "[ Memory:  Core: 40K  Farcore:  40K  EMS: 2048K ]", false},
      {40 * 1024, ems_inactive, "[ Memory:  Core: 40K  Farcore:  40K ]", false},
      {6 * 1024, nullptr, "[ Memory:  Core:  6K  Farcore:   6K ]", false},
      {6 * 1024 - 1, nullptr, "[ Memory:  Core:  5K  Farcore:   5K ]", true},
      {3 * 1024, nullptr, "[ Memory:  Core:  3K  Farcore:   3K ]", true},
      {1, nullptr, "[ Memory:  Core:  0K  Farcore:   0K ]", true},
  };
  open("");
  no_memfree = 0;
  for (const Case& c : cases) {
    con::con_textattr(7);
    con::con_clrscr();
    frame();
    set_memfree_ems(c.ems);
    leave_free(c.free_bytes);
    memfree();
    const std::string want = c.want;
    const int start = 78 - static_cast<int>(want.size());
    EXPECT_EQ(screen_row(3), framed(want)) << want;
    EXPECT_EQ(cell_attr(start, 3), c.low ? col_errormsg : col_AMborder) << want;
    EXPECT_EQ(cell_attr(77, 3), c.low ? col_errormsg : col_AMborder) << want;
  }
  EXPECT_TRUE(test::screen_matches_golden("ui", "memfree_low"));
}

TEST_F(MemFree, KeepsAttributeAndCursor) {
  open("");
  no_memfree = 0;
  leave_free(100 * 1024);
  con::con_textattr(0x5A);
  con::con_gotoxy(7, 9);
  memfree();
  EXPECT_EQ(con::con_getattr(), 0x5A);
  EXPECT_EQ(con::con_wherex(), 7);
  EXPECT_EQ(con::con_wherey(), 9);
}

// A form or popup that narrowed the window does not move the indicator: it
// stays on row 3 of the screen, and the window comes back as it was.
TEST_F(MemFree, DrawnOnTheScreenWhateverTheWindow) {
  open("");
  no_memfree = 0;
  leave_free(100 * 1024);
  frame();
  con::con_window(7, 9, 73, 20);
  con::con_gotoxy(4, 2);
  memfree();
  EXPECT_EQ(screen_row(3), framed("[ Memory:  Core: 63K  Farcore: 100K ]"));
  EXPECT_EQ(screen_row(11).substr(0, 20), std::string(20, ' '));
  con::TextInfo ti;
  con::con_gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 7);
  EXPECT_EQ(ti.wintop, 9);
  EXPECT_EQ(ti.winright, 73);
  EXPECT_EQ(ti.winbottom, 20);
  EXPECT_EQ(con::con_wherex(), 4);
  EXPECT_EQ(con::con_wherey(), 2);
}

TEST_F(MemFree, SwitchedOffDrawsNothing) {
  open("");
  no_memfree = 1;
  memfree();
  EXPECT_EQ(screen_row(3), std::string(80, ' '));
}

// The blank first-run screen, a help window or a popup over row 3 get no
// indicator: it belongs in a frame's top border.
TEST_F(MemFree, ScreensWithoutAFrameGetNone) {
  open("");
  no_memfree = 0;
  leave_free(100 * 1024);
  memfree();
  EXPECT_EQ(screen_row(3), std::string(80, ' '));
  // A line on row 3 that ends in no corner is not a frame either.
  const std::string line(80, '\xC4');
  con::con_direct_write(1, 3, line.data(), 80, 0x1E);
  memfree();
  EXPECT_EQ(screen_row(3).find("Memory"), std::string::npos);
}

// Without a budget set the figure is the program's own: the default budget
// less what it uses, the same on every key until its memory changes.
TEST_F(MemFree, DefaultBudgetGivesAStableFigure) {
  open("");
  no_memfree = 0;
  con::set_heap_budget(0);
  frame();
  memfree();
  const std::string first = screen_row(3);
  memfree();
  EXPECT_EQ(screen_row(3), first);
  const long long left = con::default_heap_budget() - con::far_in_use();
  EXPECT_NE(first.find("Farcore: " + std::to_string(left / 1024) + "K ]"), std::string::npos)
      << first;
  void* block = con::far_malloc(4 << 20);
  memfree();
  EXPECT_NE(screen_row(3).find("Farcore: " + std::to_string((left - (4 << 20)) / 1024) + "K ]"),
            std::string::npos)
      << screen_row(3);
  con::far_free(block);
}

TEST_F(MemFree, GetkeyRefreshesIt) {
  open("\"a\"");
  no_memfree = 0;
  leave_free(100 * 1024);
  frame();
  EXPECT_EQ(getkey(), 'a');
  EXPECT_NE(screen_row(3).find("[ Memory:  Core: 63K  Farcore: 100K ]"), std::string::npos)
      << screen_row(3);
}

}  // namespace
}  // namespace yorl
