// Drawing on the text screen: both output paths of textn and their edge
// rules, framed boxes with key hints and arrows, the cursor shape, the colour
// table with its monochrome set, the first-output video mode, and saving and
// restoring screen rectangles.
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/screen_test.h"

namespace yorl {
namespace {

namespace con = platform;
using test::cell_attr;
using test::cell_char;
using test::screen_row;

class Screen : public test::ScreenTest {};

// Eighty single-byte spaces, so a whole row can be compared at once and a write in a column the
// test did not think of still shows.
std::string blank_row() { return std::string(80, ' '); }

// The characters of columns [from, from + n) of a row, as CP437 bytes.
std::string cols(int row, int from, int n) {
  std::string s;
  // cell_char takes the column first while cols takes the row first. The cast keeps the raw byte,
  // so line glyphs can be compared with literals such as "\xC4".
  for (int c = from; c < from + n; ++c) s += static_cast<char>(cell_char(c, row));
  return s;
}

TEST_F(Screen, EmptyStringWritesNothing) {
  open("");
  // DirectVideoWrites selects the output path: 1 writes the cells directly, 0 goes through the
  // console. The edge rules tested here must be the same for both.
  for (int direct : {1, 0}) {
    DirectVideoWrites = static_cast<int16_t>(direct);
    // The colour differs from the 0x07 of untouched cells, so a stray blank, which the text
    // comparison would miss, is caught by the attribute check at column 10.
    con::con_textattr(0x1F);
    text(10, 5, "");
    textn(10, 6, "ABC", 0, 0);
    textn(10, 7, "ABC", 3, 3);
    textn(10, 8, "ABC", 3, 7);  // offset past the end: nothing, and nothing read beyond it
    for (int r = 5; r <= 8; ++r) {
      EXPECT_EQ(screen_row(r), blank_row()) << "direct " << direct << " row " << r;
      EXPECT_EQ(cell_attr(10, r), 0x07) << "direct " << direct << " row " << r;
    }
  }
}

TEST_F(Screen, CountAndOffsetPickTheCharacters) {
  struct Case {
    const char* str;
    int16_t count, offset;
    // Offset skips characters and count limits what follows: count 3 at offset 2 of "ABCDEF" gives
    // "CDE", while count 10 at offset 2 is cut at the end of the string and gives "CDEF".
    const char* want;  // what lands at column 10
  } cases[] = {
      {"ABCDEF", 3, 2, "CDE"}, {"ABCDEF", 10, 2, "CDEF"},  {"ABCDEF", 1, 0, "A"},
      {"ABCDEF", 6, 5, "F"},   {"ABCDEF", 6, 0, "ABCDEF"},
  };
  open("");
  for (int direct : {1, 0}) {
    for (const Case& c : cases) {
      // The attribute must be back at 7 before the clear, because cleared cells take the current
      // colour. With 0x4E left over from the previous case, the check of the cell after the text
      // would fail.
      con::con_textattr(7);
      con::con_clrscr();
      DirectVideoWrites = static_cast<int16_t>(direct);
      con::con_textattr(0x4E);
      textn(10, 3, c.str, c.count, c.offset);
      std::string want = blank_row();
      // Column 10 is index 9 in the row string.
      want.replace(9, std::strlen(c.want), c.want);
      EXPECT_EQ(screen_row(3), want) << "direct " << direct << " \"" << c.str << "\" count "
                                     << c.count << " offset " << c.offset;
      EXPECT_EQ(cell_attr(10, 3), 0x4E);
      // The first cell after the text keeps its old colour, so nothing is painted beyond the
      // count. For "CDE" that is column 13.
      EXPECT_EQ(cell_attr(10 + static_cast<int>(std::strlen(c.want)), 3), 0x07);
    }
  }
}

TEST_F(Screen, DirectPathRunsPastTheWindowAndLeavesTheCursor) {
  open("");
  DirectVideoWrites = 1;
  con::con_window(11, 5, 20, 10);
  // The cursor is parked away from the place where the text goes, so the two checks at the end of
  // this block can tell that the direct path did not move it.
  con::con_gotoxy(2, 2);
  con::con_textattr(0x1E);
  text(5, 2, "0123456789ABCDE");  // window-relative: absolute column 15, row 6
  // Fifteen characters from column 15 reach column 29, nine columns past the window's right edge
  // at 20: this path uses the window for its origin but not for clipping or wrapping.
  EXPECT_EQ(cols(6, 15, 15), "0123456789ABCDE");
  EXPECT_EQ(cell_attr(29, 6), 0x1E);
  EXPECT_EQ(screen_row(7), blank_row());
  EXPECT_EQ(con::con_wherex(), 2);
  EXPECT_EQ(con::con_wherey(), 2);

  // Past column 80 the cells follow in the buffer: the next row's start.
  con::con_window(1, 1, 80, 25);
  text(78, 12, "WXYZ");
  EXPECT_EQ(cols(12, 78, 3), "WXY");
  EXPECT_EQ(cols(13, 1, 1), "Z");
  // Beyond the screen's last cell nothing is written.
  text(79, 25, "123");
  // "1" and "2" take columns 79 and 80 of the last row; "3" has no cell left to go to.
  EXPECT_EQ(cols(25, 79, 2), "12");
}

TEST_F(Screen, ConsolePathWrapsInsideTheWindowAndMovesTheCursor) {
  open("");
  DirectVideoWrites = 0;
  con::con_window(11, 5, 20, 10);
  con::con_textattr(0x1E);
  // The window is ten columns wide, so columns 5 to 10 take "012345". "6789" starts at column 1 of
  // window row 3, which leaves the cursor at column 5 of that row.
  text(5, 2, "0123456789");  // six fit on the row, the rest goes on below
  EXPECT_EQ(cols(6, 15, 6), "012345");
  EXPECT_EQ(cols(6, 21, 1), " ");
  EXPECT_EQ(cols(7, 11, 4), "6789");
  EXPECT_EQ(con::con_wherex(), 5);
  EXPECT_EQ(con::con_wherey(), 3);
  // A position outside the window writes nothing.
  text(11, 1, "X");
  // The window is 10 columns by 6 rows, so column 11 and row 7 are each one step outside. Absolute
  // rows 5 and 11 are where the two characters would have landed.
  text(1, 7, "X");
  EXPECT_EQ(screen_row(5), blank_row());
  EXPECT_EQ(screen_row(11), blank_row());
}

TEST_F(Screen, ConsolePathWritesAtMostNinetyCharacters) {
  open("");
  DirectVideoWrites = 0;
  std::string s;
  for (int i = 0; i < 100; ++i) s += static_cast<char>('A' + i % 26);
  text(1, 1, s.c_str());
  EXPECT_EQ(screen_row(1), s.substr(0, 80));
  // Row 1 takes 80 characters and row 2 the remaining ten. The blank expected in column 11 is
  // where the 91st character would have gone.
  EXPECT_EQ(cols(2, 1, 11), s.substr(80, 10) + " ");
}

TEST_F(Screen, BoxWithoutKeyHintHasAnUnbrokenBottomBorder) {
  open("");
  winbox(5, 3, 30, 8, "Title", "", 0x1F, 0x1E, 0x1B);
  EXPECT_TRUE(test::screen_matches_golden("ui", "winbox_plain"));
  // Columns 5 to 30 make 26 cells: two corners and 24 line glyphs.
  EXPECT_EQ(cols(8, 5, 26), "\xC0" + std::string(24, '\xC4') + "\xD9");
  EXPECT_EQ(con::con_getattr(), 0x1B);  // left in the title colour
}

TEST_F(Screen, BoxKeyHintArgumentForms) {
  struct Case {
    // Leading bytes are joined to the text as separate strings because a hex escape takes in every
    // hex digit after it: "\x80ESC" would be read as \x80E followed by "SC".
    std::string keys;
    bool hint;  // a key-hint line in the bottom row
  } cases[] = {
      {"", false},
      {"ESC=Cancel", true},
      {std::string("\x7F") + "X", true},
      {std::string("\x80") + "ESC", false},
      {std::string("\xFF\x01") + "ESC=Cancel", true},
  };
  open("");
  for (const Case& c : cases) {
    con::con_textattr(7);
    con::con_clrscr();
    winbox(1, 1, 40, 5, "T", c.keys.c_str(), 0x1F, 0x1E, 0x1B);
    // The title brackets are in row 1, so "[ " in row 5 can come from the key hint alone.
    bool found = screen_row(5).find("[ ") != std::string::npos;
    EXPECT_EQ(found, c.hint) << "keys " << c.keys << ": " << screen_row(5);
  }
}

TEST_F(Screen, KeyHintIsCentred) {
  struct Case {
    int16_t x1, x2;
    int len;
    // The values follow x1 + width / 2 - len / 2, each half rounded down. Box 1-80 with length 10
    // gives 1 + 40 - 5 = 36, and length 11 gives the same; box 10-20 is 11 wide, so length 4 gives
    // 10 + 5 - 2 = 13.
    int pos;  // column where the key-hint text starts
  } cases[] = {
      {1, 80, 10, 36},  {1, 80, 11, 36}, {1, 80, 1, 41},  {1, 80, 2, 40},
      {28, 51, 10, 35}, {10, 21, 4, 14}, {10, 20, 4, 13},
  };
  open("");
  for (const Case& c : cases) {
    con::con_textattr(7);
    con::con_clrscr();
    // With an empty title, 'K' appears nowhere but in the hint, so the first one found marks where
    // the text starts.
    std::string keys(c.len, 'K');
    winbox(c.x1, 2, c.x2, 6, "", keys.c_str(), 0x1F, 0x1E, 0x1B);
    // Box glyphs are three UTF-8 bytes: find the text through the cells.
    int first = 0;
    for (int col = 1; col <= 80; ++col) {
      if (cell_char(col, 6) == 'K') {
        first = col;
        break;
      }
    }
    EXPECT_EQ(first, c.pos) << "box " << c.x1 << "-" << c.x2 << " length " << c.len;
    EXPECT_EQ(cell_char(c.pos - 2, 6), '[');
    EXPECT_EQ(cell_char(c.pos - 1, 6), ' ');
    EXPECT_EQ(cell_char(c.pos + c.len, 6), ' ');
    EXPECT_EQ(cell_char(c.pos + c.len + 1, 6), ']');
    EXPECT_EQ(cell_attr(c.pos, 6), 0x1B) << "key text in the title colour";
    EXPECT_EQ(cell_attr(c.pos - 2, 6), 0x1E) << "brackets in the border colour";
  }
}

TEST_F(Screen, BoxArrows) {
  open("");
  // After the 0xFF byte comes a byte of arrow bits, then the hint text. The value 3 sets bits 0
  // and 1, which draw the triangles and the line arrows on the right border.
  winbox(10, 3, 50, 12, "List", "\xFF\x03PGUP PGDN", 0x1F, 0x1E, 0x1B);
  EXPECT_TRUE(test::screen_matches_golden("ui", "winbox_arrows"));
  struct Cell {
    int col, row;
    // The box interior spans rows 4 to 11. The triangles (0x1E, 0x1F) take its two ends, the line
    // arrows (0x18, 0x19) sit next to them, and rows 6 and 9 must still show the plain border
    // glyph 0xB3.
    uint8_t ch;
  } cells[] = {
      {50, 4, 0x1E}, {50, 5, 0x18}, {50, 11, 0x1F}, {50, 10, 0x19}, {50, 6, 0xB3}, {50, 9, 0xB3},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(cell_char(c.col, c.row), c.ch) << c.col << "," << c.row;
    EXPECT_EQ(cell_attr(c.col, c.row), c.ch == 0xB3 ? 0x1E : 0x1B) << c.col << "," << c.row;
  }

  // Line arrows alone take the first place; bit 2 adds the left/right arrows.
  con::con_textattr(7);
  con::con_clrscr();
  // The value 6 sets bits 1 and 2 without bit 0. The literal is split after \x06 because the E of
  // "ENTER" is a hex digit and would be taken into the escape.
  winbox(10, 3, 50, 12, "List",
         "\xFF\x06"
         "ENTER",
         0x1F, 0x1E, 0x1B);
  EXPECT_EQ(cell_char(50, 4), 0x18);
  EXPECT_EQ(cell_char(50, 11), 0x19);
  EXPECT_EQ(cell_char(50, 5), 0xB3);
  EXPECT_EQ(cell_char(13, 12), ' ');
  // Each side arrow has a blank on both sides. The left group covers columns 13-15, starting three
  // cells in from the corner at 10; the right one covers 47-49, directly against the corner at 50.
  EXPECT_EQ(cell_char(14, 12), 0x1B);
  EXPECT_EQ(cell_char(15, 12), ' ');
  EXPECT_EQ(cell_char(47, 12), ' ');
  EXPECT_EQ(cell_char(48, 12), 0x1A);
  EXPECT_EQ(cell_char(49, 12), ' ');
  EXPECT_EQ(cell_attr(48, 12), 0x1B);
}

TEST_F(Screen, BoxTitleRow) {
  open("");
  winbox(1, 1, 80, 25, "Area Manager", "ESC=Exit  F1=Help", 0x1F, 0x1E, 0x1B);
  EXPECT_TRUE(test::screen_matches_golden("ui", "winbox_full"));
  EXPECT_EQ(cell_char(1, 1), 0xDA);
  EXPECT_EQ(cell_char(2, 1), '[');
  EXPECT_EQ(cell_char(3, 1), ' ');
  // The title starts three columns in from the corner, after the bracket and a blank. Twelve
  // characters fill columns 4 to 15, which puts the closing bracket at 17 and the border line
  // again at 18.
  EXPECT_EQ(cols(1, 4, 12), "Area Manager");
  EXPECT_EQ(cell_char(16, 1), ' ');
  EXPECT_EQ(cell_char(17, 1), ']');
  EXPECT_EQ(cell_char(18, 1), 0xC4);
  EXPECT_EQ(cell_attr(4, 1), 0x1B);
  EXPECT_EQ(cell_attr(17, 1), 0x1E);
  EXPECT_EQ(cell_attr(40, 12), 0x1F);
  // The caller's window is back and the box cleared only itself.
  con::TextInfo ti;
  con::con_gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 1);
  EXPECT_EQ(ti.winbottom, 25);
}

TEST_F(Screen, BoxInsideANarrowWindowUsesItsCoordinates) {
  open("");
  con::con_window(21, 6, 60, 20);
  winbox(2, 2, 12, 5, "W", "", 0x2F, 0x2E, 0x2F);
  con::con_window(1, 1, 80, 25);
  // Window-relative column 2 and row 2 become 21 + 2 - 1 = 22 and 6 + 2 - 1 = 7; the far corner
  // 12, 5 becomes 32, 10 in the same way.
  EXPECT_EQ(cell_char(22, 7), 0xDA);
  EXPECT_EQ(cell_char(32, 10), 0xD9);
  EXPECT_EQ(cell_attr(21, 7), 0x07);
  EXPECT_EQ(cell_attr(25, 8), 0x2F);
}

TEST_F(Screen, WritekeysRedrawsTheBottomRow) {
  open("");
  // This hint is 41 characters long and starts at column 21, much wider than the next one, so
  // leftovers on either side would show if writekeys did not redraw the border line too.
  winbox(1, 1, 80, 25, "T", "A long key hint that fills the bottom row", 0x1F, 0x1E, 0x1B);
  writekeys(1, 80, 25, "MOVE", 0x1E, 0x1B);
  EXPECT_TRUE(test::screen_matches_golden("ui", "writekeys_redraw"));
  // "MOVE" starts at 1 + 40 - 2 = 39, so with its brackets and blanks it covers columns 37 to 44,
  // and the border runs unbroken up to 36 and from 45.
  EXPECT_EQ(cols(25, 37, 8), "[ MOVE ]");
  EXPECT_EQ(cols(25, 10, 27), std::string(27, '\xC4'));
  EXPECT_EQ(cols(25, 45, 35), std::string(35, '\xC4'));
  EXPECT_EQ(cell_char(20, 25), 0xC4);
  EXPECT_EQ(con::con_getattr(), 0x1B);
}

TEST_F(Screen, Cursor) {
  struct Case {
    int16_t insert, visible;
    con::CursorShape shape;
  } cases[] = {
      {0, 1, con::kCursorNormal},
      {1, 1, con::kCursorSolid},
      {0, 0, con::kCursorNone},
      {1, 0, con::kCursorNone},
  };
  open("");
  for (const Case& c : cases) {
    setcur(c.insert, c.visible);
    EXPECT_EQ(con::con_getcursortype(), c.shape) << c.insert << "," << c.visible;
    // cursor_set keeps both arguments as given: a hidden cursor has shape kCursorNone in either
    // mode, yet the insert flag is not lost.
    EXPECT_EQ(cursor_set.insert, c.insert);
    EXPECT_EQ(cursor_set.visible, c.visible);
  }
}

struct Colour {
  const char* name;
  // A pointer to the global rather than a copy, so each comparison reads the colour as it is after
  // setcolors has run.
  uint8_t* colour;
  uint8_t normal, mono;
};

const Colour kColourTable[] = {
    {"title1", &col_title1, 0x0C, 0x0F},
    {"title2", &col_title2, 0x0A, 0x0F},
    {"errormsg", &col_errormsg, 0x4F, 0x70},
    {"clear", &col_clear, 0x07, 0x07},
    {"exit", &col_exit, 0x0A, 0x07},
    {"FFback", &col_FFback, 0x3F, 0x07},
    {"FFborder", &col_FFborder, 0x31, 0x0F},
    {"FFlabel", &col_FFlabel, 0x3E, 0x0F},
    {"pickback", &col_pickback, 0x71, 0x70},
    {"picklabel", &col_picklabel, 0x70, 0x70},
    {"pickhilite", &col_pickhilite, 0x1E, 0x0F},
    {"initlabel", &col_initlabel, 0x3F, 0x0F},
    {"initborder", &col_initborder, 0x3E, 0x0F},
    {"inittext", &col_inittext, 0x31, 0x07},
    {"inithilite", &col_inithilite, 0x1E, 0x70},
    {"makeborder", &col_makeborder, 0x2E, 0x0F},
    {"makeback", &col_makeback, 0x2F, 0x0F},
    {"makelabel", &col_makelabel, 0x2F, 0x0F},
    {"makehilite", &col_makehilite, 0x31, 0x70},
    {"setres", &col_setres, 0x1E, 0x70},
    {"AMback", &col_AMback, 0x1F, 0x0F},
    {"AMborder", &col_AMborder, 0x1E, 0x0F},
    {"AMtext", &col_AMtext, 0x17, 0x07},
    {"AMlabel", &col_AMlabel, 0x1B, 0x0F},
    {"AMhilite", &col_AMhilite, 0x71, 0x70},
    {"AMstartborder", &col_AMstartborder, 0x3E, 0x70},
    {"AMstartlabel", &col_AMstartlabel, 0x3F, 0x70},
    {"AMdelete", &col_AMdelete, 0x74, 0x70},
    {"AMauxinfo", &col_AMauxinfo, 0x1D, 0x0F},
    {"AMexit", &col_AMexit, 0x1E, 0x70},
    {"FMnotLD", &col_FMnotLD, 0x1F, 0x0F},
    {"FMnotLDhilite", &col_FMnotLDhilite, 0x71, 0x70},
    {"FMsize0", &col_FMsize0, 0x1C, 0x0F},
    {"FMsize0hilite", &col_FMsize0hilite, 0x74, 0x70},
    {"EDback", &col_EDback, 0x5F, 0x07},
    {"EDborder", &col_EDborder, 0x5E, 0x0F},
    {"EDlabel", &col_EDlabel, 0x5B, 0x0F},
    {"EDtext", &col_EDtext, 0x5F, 0x07},
    {"EDhilite", &col_EDhilite, 0x71, 0x70},
    {"HELPback", &col_HELPback, 0x3E, 0x0F},
    {"HELPtext", &col_HELPtext, 0x3F, 0x07},
    {"CAborder", &col_CAborder, 0x2E, 0x70},
    {"CAback", &col_CAback, 0x2E, 0x70},
    {"CAtext", &col_CAtext, 0x2F, 0x70},
    {"CAhilite", &col_CAhilite, 0x3F, 0x0F},
    {"yelred", &col_yelred, 0x4E, 0x7F},
};

TEST_F(Screen, ColourModeKeepsTheDefaultSet) {
  open("");
  setcolors();
  EXPECT_EQ(mono_monitor, 0);
  EXPECT_EQ(col_mouse_and, 0x77FF);
  EXPECT_EQ(col_mouse_xor, 0x6F00);
  for (const Colour& c : kColourTable) EXPECT_EQ(*c.colour, c.normal) << "col_" << c.name;

  // The command line's "mono" switches the mode after the colours are set.
  LastVideoMode = con::kModeMono;
  // Changing the mode does not reload the colours: without another setcolors call the normal set
  // stays in force even on the monochrome mode.
  con::con_setmode(con::kModeMono);
  for (const Colour& c : kColourTable) EXPECT_EQ(*c.colour, c.normal) << "col_" << c.name;
}

TEST_F(Screen, MonochromeDisplayLoadsTheMonochromeSet) {
  // The display must already be in monochrome mode when setcolors runs, since the set is chosen
  // from the mode at that moment.
  open("", con::kModeMono);
  setcolors();
  EXPECT_EQ(mono_monitor, 1);
  EXPECT_EQ(col_mouse_and, 0x7FFF);
  EXPECT_EQ(col_mouse_xor, 0x7F00);
  for (const Colour& c : kColourTable) EXPECT_EQ(*c.colour, c.mono) << "col_" << c.name;
}

TEST_F(Screen, FirstOutputAppliesTheVideoMode) {
  struct Case {
    int start_mode;
    // -1 means not chosen: the mode then becomes the one the screen started in, and direct writes
    // become 1. Explicit values win, as with mode 64, which gives 50 rows, or mode 3 on a
    // monochrome start.
    int16_t last, direct;
    int16_t want_last, want_direct, want_height;
  } cases[] = {
      {con::kModeColor80, -1, -1, 3, 1, 25},
      {con::kModeColor80, 64, 0, 64, 0, 50},
      {con::kModeMono, -1, 1, 7, 1, 25},
      {con::kModeMono, 3, -1, 3, 1, 25},
  };
  for (const Case& c : cases) {
    test::open_headless("", c.start_mode);
    test::reset_toolkit();
    // Both settings go in after reset_toolkit and before the first text call, because that call is
    // the one that applies them.
    LastVideoMode = c.last;
    DirectVideoWrites = c.direct;
    text(1, 1, "x");
    EXPECT_EQ(OrgVideoMode, c.start_mode) << "start " << c.start_mode << " last " << c.last;
    EXPECT_EQ(LastVideoMode, c.want_last) << "start " << c.start_mode << " last " << c.last;
    EXPECT_EQ(con::con_getmode(), c.want_last);
    EXPECT_EQ(DirectVideoWrites, c.want_direct);
    EXPECT_EQ(ScreenHeight, c.want_height);
    EXPECT_EQ(cell_char(1, 1), 'x');
    // Later output looks at nothing again.
    LastVideoMode = 3;
    // The cases that ended in mode 64 or 7 are the ones that would reveal a second mode switch
    // here; the others are already in mode 3.
    text(2, 1, "y");
    EXPECT_EQ(con::con_getmode(), c.want_last);
  }
}

TEST_F(Screen, SaveAndRestoreRectangles) {
  open("");
  winbox(5, 5, 20, 10, "Box", "", 0x1F, 0x1E, 0x1B);
  // 16 columns by 6 rows, two bytes a cell: the character first, then its attribute. The caller
  // must provide the full 192 bytes.
  std::vector<uint8_t> buf(16 * 6 * 2, 0xAA);
  ASSERT_NE(M_gettext(5, 5, 20, 10, buf.data()), 0);
  EXPECT_EQ(buf[0], 0xDA);
  EXPECT_EQ(buf[1], 0x1E);
  const auto text_before = con::con_dump_text();
  const auto attr_before = con::con_dump_attr();
  con::con_textattr(7);
  con::con_clrscr();
  ASSERT_NE(M_puttext(5, 5, 20, 10, buf.data()), 0);
  // The whole screen is compared, not just the box, so a restore that wrote outside its rectangle
  // would fail as well.
  EXPECT_EQ(con::con_dump_text(), text_before);
  EXPECT_EQ(con::con_dump_attr(), attr_before);

  // Outside the screen: 0 and nothing touched.
  std::vector<uint8_t> other(16 * 6 * 2, 0xAA);
  // The rectangle is again 16 by 6, but column 85 lies off the screen. The call refuses it as a
  // whole instead of cutting it to fit, so the buffer keeps its 0xAA fill.
  EXPECT_EQ(M_gettext(70, 20, 85, 25, other.data()), 0);
  EXPECT_EQ(other, std::vector<uint8_t>(16 * 6 * 2, 0xAA));
  EXPECT_EQ(M_puttext(5, 22, 20, 27, buf.data()), 0);
  // Rows 22 to 25 of the refused rectangle are on the screen, yet even its first row stays blank:
  // there is no partial restore.
  EXPECT_EQ(screen_row(22), blank_row());
}

}  // namespace
}  // namespace yorl
