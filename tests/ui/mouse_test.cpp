// findkey: a click on a key name or an arrow glyph written on screen reads as
// that key; the yes/no letters while a question waits; the mouse wrappers.
#include "ui/mouse.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "support/screen_test.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {
namespace {

namespace con = platform;

class Mouse : public test::ScreenTest {};

TEST_F(Mouse, KeyNamesUnderTheClick) {
  struct Case {
    const char* row;  // written at column 1
    int col;          // clicked column
    int16_t key;
  } cases[] = {
      {"ESC=Cancel", 2, K_ESC},  // the letter S of ESC
      {"ESC=Cancel", 8, K_ESC},  // anywhere in the word
      {"   F10=Save", 5, K_F10},
      {"F1 F2", 3, K_F2},  // the blank between F1 and F2: the word right of it
      {"F1 F2", 1, K_F1},
      {"  F7=Edit", 3, K_F7},
      {"ALT: F7", 6, K_ALT_F7},
      {"F7 ALT:", 1, K_F7},  // "ALT:" right of the word does not count
      {"alt: f2", 7, K_ALT_F2},
      {"PgUp PgDn", 2, K_PGUP},
      {"PgUp PgDn", 8, K_PGDN},
      {"Home End", 1, K_HOME},
      {"Home End", 7, K_END},
      {"ENTER=Select", 3, K_ENTER},
      {"SPACE=Mark", 10, K_SPACE},
      {"CTRL-F1=Menu", 4, K_CTRL_F1},
      {"F", 1, 0},
      {"File", 2, 0},
      {"F0", 1, 0},
      {"FOO.ZIP    12345  Some description", 20, 0},
      {"A  B", 2, 0},  // a blank followed by a blank: no word
      {"", 40, 0},
  };
  open("");
  for (const Case& c : cases) {
    con::con_textattr(7);
    con::con_clrscr();
    text(1, 7, c.row);
    EXPECT_EQ(findkey(static_cast<int16_t>(c.col), 7), c.key)
        << "\"" << c.row << "\" clicked at " << c.col;
  }
}

TEST_F(Mouse, FunctionKeyRowWithAltSection) {
  const char* row = " ENTER ESC CTRL-F1=Menu  F1 F2 F3 F4 F5 F6 F7 F8 F9 F10  ALT: F2 F7 F9";
  struct Case {
    const char* word;  // clicked on its first letter, searched from `from`
    size_t from;
    int16_t key;
  } cases[] = {
      {"ENTER", 0, K_ENTER}, {"ESC", 0, K_ESC},    {"CTRL-F1", 0, K_CTRL_F1},
      {"F1 ", 20, K_F1},     {"F2 ", 20, K_F2},    {"F10", 0, K_F10},
      {"F2", 60, K_ALT_F2},  {"F7", 60, K_ALT_F7}, {"F9", 60, K_ALT_F9},
  };
  open("");
  text(1, 25, row);
  const std::string s = row;
  for (const Case& c : cases) {
    size_t at = s.find(c.word, c.from);
    ASSERT_NE(at, std::string::npos) << c.word;
    EXPECT_EQ(findkey(static_cast<int16_t>(at + 1), 25), c.key) << c.word << " from " << c.from;
  }
}

TEST_F(Mouse, ArrowGlyphs) {
  struct Case {
    char glyph;
    int16_t key;
    int16_t raises;  // MouseArrows goes up by this
  } cases[] = {
      {'\x18', K_UP, 1},   {'\x19', K_DOWN, 1}, {'\x1A', K_RIGHT, 0},
      {'\x1B', K_LEFT, 0}, {'\x1E', K_PGUP, 0}, {'\x1F', K_PGDN, 0},
  };
  open("");
  for (const Case& c : cases) {
    MouseArrows = 0;
    const char g[2] = {c.glyph, 0};
    // Glued to a word: the glyph under the click decides, not the word.
    text(10, 3, "ESC");
    text(13, 3, g);
    EXPECT_EQ(findkey(13, 3), c.key) << "glyph " << static_cast<int>(c.glyph);
    EXPECT_EQ(MouseArrows, c.raises) << "glyph " << static_cast<int>(c.glyph);
  }
  // The arrows of a real box.
  winbox(1, 5, 40, 15, "List", "\xFF\x03PGUP PGDN", 0x1F, 0x1E, 0x1B);
  MouseArrows = 0;
  EXPECT_EQ(findkey(40, 14), K_PGDN);
  EXPECT_EQ(findkey(40, 7), K_UP);
  EXPECT_EQ(findkey(40, 7), K_UP);
  EXPECT_EQ(MouseArrows, 2);
}

TEST_F(Mouse, YesNoLettersWhileAQuestionWaits) {
  struct Case {
    const char* row;
    int col;
    int16_t enabled;
    int16_t key;
  } cases[] = {
      {"Select (Y/N)", 9, 1, 'Y'}, {"Select (Y/N)", 11, 1, 'N'}, {"Select y/N", 8, 1, 'Y'},
      {"Select y/N", 10, 1, 'N'},  {"Select (Y/N)", 9, 0, 0},    {"Select (Y/N)", 2, 1, 0},
      {"ESC=No", 5, 1, 'N'},  // the letter itself counts, wherever it stands
  };
  open("");
  for (const Case& c : cases) {
    con::con_textattr(7);
    con::con_clrscr();
    text(1, 12, c.row);
    MouseEnableYN = c.enabled;
    EXPECT_EQ(findkey(static_cast<int16_t>(c.col), 12), c.key)
        << "\"" << c.row << "\" at " << c.col << " YN " << c.enabled;
  }
  MouseEnableYN = 0;
}

TEST_F(Mouse, OutsideTheScreenIsNoKey) {
  open("");
  text(1, 1, "ESC");
  EXPECT_EQ(findkey(0, 1), 0);
  EXPECT_EQ(findkey(81, 1), 0);
  EXPECT_EQ(findkey(1, 0), 0);
  EXPECT_EQ(findkey(1, 26), 0);
}

TEST_F(Mouse, WrappersFollowTheDriver) {
  open("");
  EXPECT_EQ(InitMouse(0), 0);
  EXPECT_EQ(InitMouse(1), 1);
  EXPECT_TRUE(con::mouse_shown());
  BlankMouse(0);
  EXPECT_FALSE(con::mouse_shown());
  BlankMouse(1);
  EXPECT_TRUE(con::mouse_shown());
  HideMouse();
  EXPECT_FALSE(con::mouse_shown());
  // Every text write hides the cursor and shows it again.
  text(1, 1, "x");
  EXPECT_TRUE(con::mouse_shown());

  MouseYLimit(0, 9);
  MoveMouseTo(5, 20);
  EXPECT_EQ(MousePosition().row, 10);
  EXPECT_EQ(MousePosition().col, 5);
  MouseXLimit(9, 19);
  EXPECT_EQ(MousePosition().col, 10);

  con::mouse_inject(1, 12, 4);
  MouseRec pos = MousePosition();
  EXPECT_EQ(pos.buttons, 1);
  EXPECT_EQ(MouseBPress(0).count, 1);
  EXPECT_EQ(MouseBPress(0).count, 0);
  con::mouse_inject(0, 12, 4);
  EXPECT_EQ(MouseButton(), 0);
  MouseRec rel = MouseBRelease(0);
  EXPECT_EQ(rel.count, 1);
  EXPECT_EQ(rel.col, 12);
  EXPECT_EQ(rel.row, 4);
}

}  // namespace
}  // namespace yorl

namespace yorl {
namespace {

// A key typed right after a click must not overtake it: the click is read
// first, then the key.
TEST_F(Mouse, AKeyTypedAfterAClickComesSecond) {
  open("MOUSE-LEFT 2 7 ENTER MOUSE-LEFT 40 12 \"x\"");
  text(1, 7, "ESC=Cancel");
  EXPECT_EQ(getkey(), K_ESC);
  EXPECT_EQ(getkey(), K_ENTER);
  EXPECT_EQ(getkey(), K_MOUSE);
  EXPECT_EQ(MouseX, 40);
  EXPECT_EQ(MouseY, 12);
  EXPECT_EQ(getkey(), 'x');
}

}  // namespace
}  // namespace yorl
