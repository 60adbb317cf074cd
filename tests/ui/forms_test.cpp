// Forms and pick lists: inputpop's navigation and its wrap-around, F10, ESC,
// action fields, F9's date and mouse hits; poplist's keys and clicks;
// picklist's placement on the screen.
#include "ui/forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "forms_test_util.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/fixed_clock.h"
#include "ui/fields.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {
namespace {

using formtest::cells;

using test::FixedClock;

// The form's window and colours.
constexpr int16_t kLeft = 11, kTop = 6, kRight = 70, kBottom = 18;
constexpr uint8_t kLabel = 0x3F, kValue = 0x31, kHilite = 0x1E;

// Positions are relative to the form's window, and an element's place in the vector is the index
// that inputpop starts from and returns. Input stops at 1, 2, 3, 5 and 6. The heading, the plain
// text and the last element are passed over, so moving down from 6 wraps to 1. Adding or
// reordering elements shifts the indices used throughout the tests below.
std::vector<panel> sample_form() {
  std::vector<panel> f(8);
  setpop(&f[0], 1, 1, kPanelHeading, 0, "Test Form", "", "", 0);
  setpop(&f[1], 3, 3, kPanelText, 10, "Name: ", "alpha", "", 0);
  // The value follows its label: window column 3 is absolute column 13, and six label characters
  // put the value at columns 19 to 28 of absolute row 9. The mouse cases below depend on this.
  setpop(&f[2], 3, 4, kPanelText, 10, "Path: ", "beta", "", 0);
  // The options string makes this a choice field, whose choice and value have to change together.
  setpop(&f[3], 3, 5, 1, 5, "Flag: ", "No", "No,Yes", 0);
  setpop(&f[4], 3, 7, kPanelPlain, 0, "Note: plain text", "", "", 0);
  setpop(&f[5], 3, 8, kPanelAction, 12, "", "[ Run Tool ]", "", 0);
  setpop(&f[6], 3, 9, kPanelText, 10, "Date: ", "", "", 0);
  // The cursor passes this element in both directions, and its value must come through each run
  // unchanged.
  setpop(&f[7], 3, 10, -5, 10, "Hidden: ", "never", "", 0);
  return f;
}

// The frame lies one cell outside the form's window on each side, so its border takes none of the
// window's cells.
void draw_box() {
  winbox(kLeft - 1, kTop - 1, kRight + 1, kBottom + 1, "Form", "F10=Save  ESC=Cancel", 0x3E, 0x3E,
         0x3F);
}

// start and result are not the same kind of number: start is an element index, while result is
// either the key that ended the form or the index of the action element chosen.
struct FormCase {
  const char* name;
  int16_t start;
  const char* script;
  int16_t result;
  const char* name_value;  // element 1
  const char* path_value;  // element 2
  int16_t flag_choice;     // element 3
  const char* date_value;  // element 6
};

TEST(Inputpop, NavigationAndResults) {
  // A typed letter shows where the cursor was, since it replaces the first character of the
  // current field: Z in beta gives Zeta. TAB ENTER SPACE from element 1 passes 2, reaches 3 and
  // turns its choice from 0 to 1. The clicks at columns 20 and 30 both select element 2 with the
  // cursor at position 0.
  const FormCase cases[] = {
      {"F10 saves", 1, "F10", K_F10, "alpha", "beta", 0, ""},
      {"ESC cancels", 1, "ESC", K_ESC, "alpha", "beta", 0, ""},
      {"a heading at the start passes to the first field", 0, "\"X\" F10", K_F10, "Xlpha", "beta",
       0, ""},
      {"a start past the elements begins at 0", 99, "\"X\" F10", K_F10, "Xlpha", "beta", 0, ""},
      {"UP from the first field goes to the last", 1, "UP \"Z\" F10", K_F10, "alpha", "beta", 0,
       "Z"},
      {"DOWN from the last field goes to the first", 6, "DOWN \"Z\" F10", K_F10, "Zlpha", "beta", 0,
       ""},
      {"TAB and ENTER move on", 1, "TAB ENTER SPACE F10", K_F10, "alpha", "beta", 1, ""},
      {"SHIFT-TAB moves back", 2, "SHIFT-TAB \"Z\" F10", K_F10, "Zlpha", "beta", 0, ""},
      {"LEFT at position 0 moves back", 2, "LEFT \"Z\" F10", K_F10, "Zlpha", "beta", 0, ""},
      {"CTRL-TAB moves back", 2, "CTRL-TAB \"Z\" F10", K_F10, "Zlpha", "beta", 0, ""},
      {"UP from the option field", 3, "UP \"Z\" F10", K_F10, "alpha", "Zeta", 0, ""},
      {"DOWN from the option field skips the plain text to the action", 3, "DOWN ENTER", 5, "alpha",
       "beta", 0, ""},
      {"an action field returns its index on ENTER", 5, "ENTER", 5, "alpha", "beta", 0, ""},
      {"an action field returns its index on a printable key", 5, "\"x\"", 5, "alpha", "beta", 0,
       ""},
      {"an action field returns its index on RIGHT", 5, "RIGHT", 5, "alpha", "beta", 0, ""},
      {"TAB passes an action field", 5, "TAB \"Q\" F10", K_F10, "alpha", "beta", 0, "Q"},
      {"UP passes an action field backwards", 5, "UP SPACE F10", K_F10, "alpha", "beta", 1, ""},
      {"F10 on an action field saves", 5, "F10", K_F10, "alpha", "beta", 0, ""},
      {"an option's choice is kept on ESC", 3, "SPACE ESC", K_ESC, "alpha", "beta", 1, ""},
      {"a click on a field's value selects it", 1, "MOUSE-LEFT 20 9 \"Z\" F10", K_F10, "alpha",
       "Zeta", 0, ""},
      {"a click on the last cell that counts", 1, "MOUSE-LEFT 30 9 \"Z\" F10", K_F10, "alpha",
       "Zeta", 0, ""},
      {"a click on the first two label cells selects nothing", 1, "MOUSE-LEFT 15 9 \"Z\" F10",
       K_F10, "Zlpha", "beta", 0, ""},
      {"a click outside the window selects nothing", 1, "MOUSE-LEFT 75 9 \"Z\" F10", K_F10, "Zlpha",
       "beta", 0, ""},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    formtest::Screen screen(c.script);
    draw_box();
    // inputpop writes the edits into the elements, so each case needs a new form.
    auto f = sample_form();
    // Set_Date_Time is a global holding the index of the element that F9 fills; 0 means none.
    Set_Date_Time = 0;
    const int16_t r = inputpop(f.data(), static_cast<int16_t>(f.size()), kLeft, kTop, kRight,
                               kBottom, c.start, kLabel, kValue, kHilite);
    EXPECT_EQ(c.result, r);
    EXPECT_STREQ(c.name_value, f[1].value);
    EXPECT_STREQ(c.path_value, f[2].value);
    EXPECT_EQ(c.flag_choice, f[3].choice);
    // The choice and the text of the option field must agree, on ESC as well as on F10.
    EXPECT_STREQ(c.flag_choice ? "Yes" : "No", f[3].value);
    EXPECT_STREQ(c.date_value, f[6].value);
    EXPECT_STREQ("never", f[7].value);
    // inputpop is given a smaller window, but the caller must find the full screen as its window
    // afterwards.
    platform::TextInfo ti;
    platform::con_gettextinfo(&ti);
    EXPECT_EQ(1, ti.winleft);
    EXPECT_EQ(25, ti.winbottom);
  }
}

// The fixed clock makes today's date a constant. The three blocks press F9 on the date element, on
// another element, and with no date element set.
TEST(Inputpop, F9WritesTodaysDateIntoTheDateField) {
  platform::set_clock(std::make_unique<FixedClock>());
  {
    // On the date field itself: its old, longer text must not show through.
    formtest::Screen screen("F9 ENTER F10");
    auto f = sample_form();
    // Ten X's fill the whole width but the date has only eight characters, so a partial overwrite
    // would leave 12/19/26XX.
    std::snprintf(f[6].value, sizeof f[6].value, "%s", "XXXXXXXXXX");
    Set_Date_Time = 6;
    // ENTER leaves element 6 and wraps to element 1, and F10 ends the form there. The date must
    // therefore survive leaving its field.
    EXPECT_EQ(K_F10,
              inputpop(f.data(), 8, kLeft, kTop, kRight, kBottom, 6, kLabel, kValue, kHilite));
    EXPECT_STREQ("12/19/26", f[6].value);
  }
  {
    // From another field: the date field is redrawn, the current one stays.
    formtest::Screen screen("F9 \"Z\" F10");
    auto f = sample_form();
    Set_Date_Time = 6;
    EXPECT_EQ(K_F10,
              inputpop(f.data(), 8, kLeft, kTop, kRight, kBottom, 1, kLabel, kValue, kHilite));
    EXPECT_STREQ("12/19/26", f[6].value);
    // Z replaced the first letter of alpha, so F9 moved neither the current field nor the cursor
    // within it.
    EXPECT_STREQ("Zlpha", f[1].value);
    // The date element at window position (3, 9) with its six-character label has its value at
    // absolute column 19, row 14. The two trailing blanks show that the full width was redrawn.
    EXPECT_EQ("12/19/26  ", cells(kLeft + 2 + 6, kTop + 8, 10));
  }
  {
    formtest::Screen screen("F9 F10");
    auto f = sample_form();
    Set_Date_Time = 0;
    // With the index at 0, F9 must change nothing and the form must go on to read F10.
    inputpop(f.data(), 8, kLeft, kTop, kRight, kBottom, 1, kLabel, kValue, kHilite);
    EXPECT_STREQ("", f[6].value);
  }
  // The date index and the clock are both global, so neither setting may reach the tests that
  // follow.
  Set_Date_Time = 0;
  platform::set_clock(nullptr);
}

// SNAP records the screen while inputpop is still waiting for keys in element 1, which shows the
// editing colour that is gone once the form returns.
TEST(Inputpop, GoldenFormWithTheFirstFieldBeingEdited) {
  formtest::Screen screen("SNAP ESC");
  draw_box();
  auto f = sample_form();
  inputpop(f.data(), 8, kLeft, kTop, kRight, kBottom, 1, kLabel, kValue, kHilite);
  const auto snaps = screen.snaps();
  // This has to stop the test, since the next line reads the first snap.
  ASSERT_EQ(1u, snaps.size());
  formtest::expect_golden(snaps[0], "inputpop");
}

// A label of 60 characters is cut to 39 and still terminated, so longer labels lose their end
// instead of running into the next member.
TEST(Setpop, CopiesAndCutsItsStrings) {
  panel p;
  const std::string longlabel(60, 'L');
  setpop(&p, 2, 3, 1, 5, longlabel.c_str(), "v", "No,Yes", 1);
  EXPECT_EQ(39u, std::strlen(p.label));
  EXPECT_STREQ("v", p.value);
  EXPECT_STREQ("No,Yes", p.options);
  EXPECT_EQ(1, p.choice);
  EXPECT_EQ(2, p.x);
  EXPECT_EQ(3, p.y);
  EXPECT_EQ(5, p.width);
}

// The longest item has 10 characters and sets the width of the highlight and of the clickable area
// for all four.
const char* const kItems[] = {"First item", "Second", "Third one", "Fourth"};

// result is the zero-based index of the chosen item, or -1 when the list was cancelled.
struct PopCase {
  const char* name;
  int16_t current;
  const char* script;
  int16_t result;
};

TEST(Poplist, KeysAndClicks) {
  // Items at (30, 10)..(30, 13); w = 10.
  const PopCase cases[] = {
      {"ENTER takes the current item", 1, "ENTER", 1},
      {"UP from the first wraps to the last", 0, "UP ENTER", 3},
      {"DOWN from the last wraps to the first", 3, "DOWN ENTER", 0},
      {"DOWN moves", 0, "DOWN DOWN ENTER", 2},
      {"ESC cancels", 2, "DOWN ESC", -1},
      {"F10 cancels", 2, "F10", -1},
      {"other keys do nothing", 0, "\"x\" LEFT DOWN ENTER", 1},
      {"a click on an item chooses it", 0, "MOUSE-LEFT 33 12", 2},
      {"a click on the last column of an item", 0, "MOUSE-LEFT 39 13", 3},
      {"a click outside cancels", 0, "MOUSE-LEFT 60 20", -1},
      {"a click left of the list cancels", 0, "MOUSE-LEFT 29 11", -1},
      {"a click below the list cancels", 0, "MOUSE-LEFT 31 14", -1},
      {"a click on the row above does nothing", 1, "MOUSE-LEFT 31 9 ENTER", 1},
      {"a click just right of the items does nothing", 1, "MOUSE-LEFT 40 11 ENTER", 1},
  };
  for (const PopCase& c : cases) {
    SCOPED_TRACE(c.name);
    formtest::Screen screen(c.script);
    // The 4 is a number of items, whereas picklist below takes the index of the last item.
    EXPECT_EQ(c.result, poplist(30, 10, kItems, 4, c.current, 0x3E, 0x1E));
  }
}

TEST(Poplist, HighlightFollowsTheCursor) {
  formtest::Screen screen("DOWN SNAP ESC");
  poplist(30, 10, kItems, 4, 0, 0x3E, 0x1E);
  const auto snaps = screen.snaps();
  ASSERT_EQ(1u, snaps.size());
  // Row 11 is highlighted over the longest item's 10 cells (columns 30-39),
  // row 10 no longer is. Two hex digits a cell: column c at 2 * (c - 1).
  std::string ten_hilite;
  for (int i = 0; i < 10; ++i) ten_hilite += "1e";
  // Snap rows count from 0, so index 10 is screen row 11. The item there, Second, has only 6
  // characters, yet all 10 cells must be highlighted.
  EXPECT_EQ(ten_hilite, snaps[0].attr[10].substr(58, 20));
  // Column 40 is the first cell past the items, where the highlight must have ended.
  EXPECT_NE("1e", snaps[0].attr[10].substr(78, 2));
  EXPECT_EQ("3e", snaps[0].attr[9].substr(58, 2));
}

// x, y and width describe the field that the list belongs to; the last four members are the box
// edges expected on the screen, borders included.
struct PickCase {
  const char* name;
  int16_t x, y, last, width;
  int left, top, right, bottom;
};

TEST(Picklist, PlacementOnTheScreen) {
  // Five items and two borders need 7 rows, so a field on row 10 gets rows 7 to 13. On row 24 the
  // box is pushed up to 19 to 25, and on row 2 down to 1 to 7. Its 23 columns would run off the
  // screen from column 75, so it shifts left to 58 to 80.
  const PickCase cases[] = {
      {"centred on the field's row", 30, 10, 4, 10, 30, 7, 52, 13},
      {"5 items at row 20 stay below row 20", 30, 20, 4, 10, 30, 17, 52, 23},
      {"near the bottom the box ends on the last row", 30, 24, 4, 10, 30, 19, 52, 25},
      {"near the top the box starts on row 1", 30, 2, 4, 10, 30, 1, 52, 7},
      {"a field far right moves the box left", 75, 10, 1, 10, 58, 9, 80, 12},
      {"a wide field widens the box", 5, 10, 1, 30, 5, 9, 35, 12},
  };
  const char* const items[] = {"No", "Yes", "Maybe", "Later", "Never"};
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    formtest::Screen screen("SNAP ESC");
    // Dots in every cell make a gap visible if the box is not fully removed; on a blank screen,
    // blanks left behind would go unnoticed.
    for (int r = 1; r <= 25; ++r) formtest::put(1, r, std::string(80, '.'), 0x07);
    const auto before = platform::con_dump_text();
    // ESC gives back the index passed in as current, here 2, even where the list ends at index 1.
    // This differs from poplist, which returns -1.
    EXPECT_EQ(2, picklist(c.x, c.y, items, c.last, 2, c.width));
    EXPECT_EQ(before, platform::con_dump_text()) << "the screen under the box is restored";
    const auto snaps = screen.snaps();
    ASSERT_EQ(1u, snaps.size());
    const std::string& top = snaps[0].text[c.top - 1];
    const std::string& bottom = snaps[0].text[c.bottom - 1];
    // Row text is UTF-8: count glyphs, not bytes.
    auto glyph_at = [](const std::string& row, int col) {
      std::u32string u;
      size_t i = 0;
      while (i < row.size()) {
        char32_t cp;
        int n = platform::decode_utf8(std::string_view(row).substr(i), &cp);
        // Stopping at an undecodable byte keeps the loop from standing still, as i would not
        // advance.
        if (n <= 0) break;
        u.push_back(cp);
        i += static_cast<size_t>(n);
      }
      // A column past the decoded text gives a question mark, which matches no corner, so the
      // check fails without an out-of-range read.
      return col - 1 < static_cast<int>(u.size()) ? u[col - 1] : U'?';
    };
    // The four corners pin down all four edges, so a box of the wrong size fails as well as one in
    // the wrong place.
    EXPECT_EQ(U'\u250C', glyph_at(top, c.left));
    EXPECT_EQ(U'\u2510', glyph_at(top, c.right));
    EXPECT_EQ(U'\u2514', glyph_at(bottom, c.left));
    EXPECT_EQ(U'\u2518', glyph_at(bottom, c.right));
    EXPECT_NE(std::string::npos, top.find("Select Item"));
  }
}

// The list opens on item 1 and DOWN moves to 2 before the snap, so the golden screen has
// Passive/Dest highlighted and ENTER returns 2. The 3 passed is the last index of the four items.
TEST(Picklist, GoldenListWithTheCurrentItem) {
  formtest::Screen screen("DOWN SNAP ENTER");
  const char* const items[] = {"(None)", "Passive", "Passive/Dest", "Interactive"};
  EXPECT_EQ(2, picklist(14, 12, items, 3, 1, 12));
  const auto snaps = screen.snaps();
  ASSERT_EQ(1u, snaps.size());
  formtest::expect_golden(snaps[0], "picklist");
}

}  // namespace
}  // namespace yorl
