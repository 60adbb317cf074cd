// The field editor and the option field: editing keys on a width-8 field in
// both insert modes, the keys that end a field, mouse clicks, and the option
// list's wrap-around.
#include "ui/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "forms_test_util.h"
#include "platform/console.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {
namespace {

using formtest::attr_at;
using formtest::cells;
using formtest::put;

// The field covers columns 10 to 17 of row 5, so a script click at column 13 lands on position 3
// and one at column 18 is the first cell past it.
constexpr int kCol = 10, kRow = 5, kWidth = 8;
// Two different colours let the cases tell whether the field gets its own colour back once editing
// in the other has ended.
constexpr uint8_t kFieldAttr = 0x17, kEditAttr = 0x1E;

// One run of getdata. The expected result has its trailing blanks cut, while initial always fills
// all 8 cells so that nothing from elsewhere shows in the field.
struct FieldCase {
  const char* name;
  const char* initial;  // the 8 cells before editing
  int insert;           // insert mode at the start
  // Bare words are keys, quoted text is typed character by character, and MOUSE-LEFT takes an
  // absolute column and row.
  const char* script;
  int16_t key;  // key that ends editing
  const char* result;
  // A value here proves that the field ended without reading one key too many.
  int16_t next;  // the key getkey gives afterwards (0: not checked)
};

TEST(Getdata, EditingKeysOnAWidth8Field) {
  // Positions count from 0. In the case that types the last position, seven RIGHTs move from 0 to
  // 7, Z replaces h and the field returns ENTER by itself, which leaves Q unread.
  const FieldCase cases[] = {
      {"END goes after the text; 5 more fill it and return ENTER at once", "abc     ", 0,
       "END \"defgh\" \"X\"", K_ENTER, "abcdefgh", 'X'},
      {"END puts the cursor on position 3", "abc     ", 0, "END \"Z\" ESC", K_ESC, "abcZ", 0},
      {"END on a full field stays on the last position", "abcdefgh", 0, "END \"Z\" \"Q\"", K_ENTER,
       "abcdefgZ", 'Q'},
      {"END on a blank field goes to position 0", "        ", 0, "END \"Z\" TAB", K_TAB, "Z", 0},
      {"overwrite replaces", "abcdefgh", 0, "\"XY\" ESC", K_ESC, "XYcdefgh", 0},
      {"insert into a full field pushes the last character out", "abcdefgh", 1, "\"X\" ESC", K_ESC,
       "Xabcdefg", 0},
      {"insert in the middle", "abc     ", 1, "RIGHT \"X\" ESC", K_ESC, "aXbc", 0},
      {"INS switches insert mode on", "abc     ", 0, "INS \"X\" ESC", K_ESC, "Xabc", 0},
      {"typing the last position returns ENTER", "abcdefgh", 0,
       "RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT \"Z\" \"Q\"", K_ENTER, "abcdefgZ", 'Q'},
      {"RIGHT from the last position returns ENTER", "ab      ", 0,
       "END END RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT", K_ENTER, "ab", 0},
      {"CTRL-BACKSPACE empties the field", "abcdefgh", 0, "RIGHT CTRL-BACKSPACE ESC", K_ESC, "", 0},
      {"CTRL-BACKSPACE then typing starts at 0", "abcdefgh", 0, "END CTRL-BACKSPACE \"z\" ESC",
       K_ESC, "z", 0},
      {"CTRL-DEL empties the field", "abc     ", 0, "CTRL-DEL TAB", K_TAB, "", 0},
      {"BACKSPACE at position 0 changes nothing", "abc     ", 0, "BACKSPACE ESC", K_ESC, "abc", 0},
      {"BACKSPACE deletes left of the cursor", "abcd    ", 0, "RIGHT RIGHT BACKSPACE ESC", K_ESC,
       "acd", 0},
      {"LEFT at position 0 returns LEFT", "abc     ", 0, "LEFT \"X\"", K_LEFT, "abc", 'X'},
      {"LEFT moves back before it returns", "abc     ", 0, "RIGHT LEFT \"Z\" ESC", K_ESC, "Zbc", 0},
      {"LEFT after moving returns at position 0", "abc     ", 0, "RIGHT LEFT LEFT", K_LEFT, "abc",
       0},
      {"DEL closes the gap", "abcd    ", 0, "RIGHT DEL ESC", K_ESC, "acd", 0},
      {"DEL on the last position blanks it", "abcdefgh", 0, "END DEL ESC", K_ESC, "abcdefg", 0},
      {"HOME goes to position 0", "abc     ", 0, "RIGHT RIGHT HOME \"Z\" ESC", K_ESC, "Zbc", 0},
      {"trailing blanks go, leading ones stay", "  ab    ", 0, "ENTER", K_ENTER, "  ab", 0},
      {"UP ends", "abc     ", 0, "UP", K_UP, "abc", 0},
      {"DOWN ends", "abc     ", 0, "DOWN", K_DOWN, "abc", 0},
      {"an extended key ends", "abc     ", 0, "F10", K_F10, "abc", 0},
      {"a click on the field moves the cursor", "abcdef  ", 0, "MOUSE-LEFT 13 5 \"Z\" ESC", K_ESC,
       "abcZef", 0},
      {"a click off the field ends with 512", "abcdef  ", 0, "MOUSE-LEFT 13 7", K_MOUSE, "abcdef",
       0},
      {"a click past the field's width ends with 512", "abcdef  ", 0, "MOUSE-LEFT 18 5", K_MOUSE,
       "abcdef", 0},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Construct this before drawing: it resets the key state and sets the window to the full
    // screen, so the field's coordinates below equal absolute ones.
    formtest::Screen screen(c.script);
    put(kCol - 1, kRow, "<", 0x70);
    // getdata takes the starting text from the screen. The buffer passed to it is output only,
    // which is why the initial text is drawn here and never copied into result.
    put(kCol, kRow, c.initial, kFieldAttr);
    put(kCol + kWidth, kRow, ">", 0x70);
    Insert_Mode = static_cast<int16_t>(c.insert);
    // This colour differs from those of the field, the editor and the neighbouring cells, so the
    // check after the call shows that getdata put the current text colour back.
    platform::con_textattr(0x4F);
    char result[kWidth + 1];
    // The filler makes sure the field writes its own terminator. An emptied field must give an
    // empty string, not leftovers. The extra byte leaves room for the terminator after 8
    // characters.
    std::memset(result, '#', sizeof result);
    const int16_t key = getdata(kCol, kRow, kWidth, kEditAttr, result);
    EXPECT_EQ(c.key, key);
    EXPECT_STREQ(c.result, result);
    // The field shows the result padded with blanks, in its own colour; the
    // cells beside it are untouched.
    std::string shown = c.result;
    // A result of abcZ must appear as abcZ and four blanks, so characters deleted from the text
    // may not linger on the screen.
    shown.resize(kWidth, ' ');
    EXPECT_EQ(shown, cells(kCol, kRow, kWidth));
    for (int i = 0; i < kWidth; ++i) EXPECT_EQ(kFieldAttr, attr_at(kCol + i, kRow)) << i;
    EXPECT_EQ("<", cells(kCol - 1, kRow, 1));
    EXPECT_EQ(">", cells(kCol + kWidth, kRow, 1));
    EXPECT_EQ(0x4F, platform::con_getattr());
    // After LEFT at position 0 has ended the field, for example, the X behind it in the script
    // must still be waiting.
    if (c.next) {
      EXPECT_EQ(c.next, getkey());
    }
    // Insert_Mode is global and the INS case leaves it at 1. Without the reset, later tests that
    // expect overwriting would insert.
    Insert_Mode = 0;
  }
}

// Column 5, row 3 of a window starting at (21, 9) is absolute (25, 11), because both counts start
// at 1. The expected Qy also relies on overwrite mode: inserting would give Qxy.
TEST(Getdata, RelativeToTheWindowAndRestoresIt) {
  formtest::Screen screen("\"Q\" ENTER");
  // put takes absolute coordinates, unlike getdata, so the text goes where the window-relative
  // field will look for it.
  put(25, 11, "xy", 0x17);
  platform::con_window(21, 9, 60, 15);
  char result[5];
  EXPECT_EQ(K_ENTER, getdata(5, 3, 4, kEditAttr, result));
  EXPECT_STREQ("Qy", result);
  platform::TextInfo ti;
  platform::con_gettextinfo(&ti);
  EXPECT_EQ(21, ti.winleft);
  EXPECT_EQ(9, ti.wintop);
  EXPECT_EQ(60, ti.winright);
  EXPECT_EQ(15, ti.winbottom);
}

// Both getdata calls read from the one script: the first uses INS ESC, the second X ESC. The text
// survives between them on the screen.
TEST(Getdata, InsertModePersistsAndSetsTheCursor) {
  formtest::Screen screen("INS ESC \"X\" ESC");
  put(kCol, kRow, "abc     ", kFieldAttr);
  Insert_Mode = 0;
  char result[kWidth + 1];
  getdata(kCol, kRow, kWidth, kEditAttr, result);
  EXPECT_EQ(1, Insert_Mode);
  // The next field starts in insert mode.
  getdata(kCol, kRow, kWidth, kEditAttr, result);
  // Overwriting would have given Xbc, so the kept a shows that the mode carried over.
  EXPECT_STREQ("Xabc", result);
  // The cursor is hidden when a field ends; its shape follows the mode.
  EXPECT_EQ(0, cursor_set.visible);
  EXPECT_EQ(1, cursor_set.insert);
  Insert_Mode = 0;
}

// choice is the zero-based index passed in and final_choice the one expected back; options is a
// single comma-separated string.
struct OptCase {
  const char* name;
  const char* options;
  int16_t choice;
  const char* script;
  int16_t key;
  const char* result;
  int16_t final_choice;
};

TEST(Getopts, ChoicesWrapAround) {
  // Each plain key adds one to the index and wraps at the end: with No,Yes, SPACE takes 1 to 0.
  // Three SPACEs from 0 in the four-item list reach 3, Interactive.
  const OptCase cases[] = {
      {"the current choice is shown; ENTER keeps it", "No,Yes", 1, "ENTER", K_ENTER, "Yes", 1},
      {"SPACE wraps from the last to the first", "No,Yes", 1, "SPACE ENTER", K_ENTER, "No", 0},
      {"SPACE twice comes back", "No,Yes", 1, "SPACE SPACE TAB", K_TAB, "Yes", 1},
      {"three choices in turn", "(None),Passive,Passive/Dest,Interactive", 0,
       "SPACE SPACE SPACE ENTER", K_ENTER, "Interactive", 3},
      {"any plain key advances", "a,b,c", 0, "\"x\" ENTER", K_ENTER, "b", 1},
      {"ESC keeps the choice made", "No,Yes", 0, "SPACE ESC", K_ESC, "Yes", 1},
      {"a choice past the list starts at 0", "No,Yes", 5, "ENTER", K_ENTER, "No", 0},
      {"an extended key ends the field", "No,Yes", 0, "SPACE F10", K_F10, "Yes", 1},
      {"UP ends the field", "No,Yes", 0, "UP", K_UP, "No", 0},
      {"a click off the field ends with 512", "No,Yes", 0, "MOUSE-LEFT 40 20", K_MOUSE, "No", 0},
  };
  for (const OptCase& c : cases) {
    SCOPED_TRACE(c.name);
    formtest::Screen screen(c.script);
    // The field starts blank because getopts displays the text of the choice instead of reading
    // what is on the screen.
    put(kCol, kRow, "            ", kFieldAttr);
    char result[40] = "";
    // getopts changes the index through the pointer, so it works on a copy and the case stays
    // constant.
    int16_t choice = c.choice;
    EXPECT_EQ(c.key, getopts(kCol, kRow, 12, kEditAttr, result, c.options, &choice));
    EXPECT_STREQ(c.result, result);
    EXPECT_EQ(c.final_choice, choice);
    std::string shown = c.result;
    // Padding matters when a choice is shorter than the one before: Passive/Dest fills all 12
    // cells and Interactive only 11, so the last cell must be blanked.
    shown.resize(12, ' ');
    EXPECT_EQ(shown, cells(kCol, kRow, 12));
    EXPECT_EQ(kFieldAttr, attr_at(kCol, kRow));
  }
}

TEST(Getopts, AClickOnTheFieldOpensThePickList) {
  // Click the field, move down twice in the list, choose, then end the field.
  formtest::Screen screen("MOUSE-LEFT 12 12 DOWN DOWN ENTER ENTER");
  put(kCol, 12, "          ", kFieldAttr);
  // The row two above the field is sampled before the list opens, to be compared once the list has
  // closed.
  const std::string before = formtest::row(10);
  char result[40];
  int16_t choice = 0;
  // The first ENTER only closes the list with item 2; the second one ends the field and is the key
  // returned.
  EXPECT_EQ(K_ENTER, getopts(kCol, 12, 10, kEditAttr, result, "One,Two,Three", &choice));
  EXPECT_EQ(2, choice);
  EXPECT_STREQ("Three", result);
  // The list's box is gone again.
  EXPECT_EQ(before, formtest::row(10));
}

}  // namespace
}  // namespace yorl
