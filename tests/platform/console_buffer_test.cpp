// The video buffer: modes, window, cursor, clearing, writing at the cursor
// without scrolling, direct writes, and cell rectangles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless_backend.h"

namespace yorl::platform {
namespace {

// Drives the con_ functions on a headless backend and checks the result cell by cell with
// con_readcell. SetUp opens a new console with an empty script before each test, which gives every
// test the same starting mode, window, cursor and attribute. Cursor moves, con_cputs and the
// clearing calls work inside the current window and count from its corner. Direct writes, cell
// reads and rectangles use absolute screen positions and take no notice of the window.
class ConsoleBuffer : public testing::Test {
 protected:
  void SetUp() override { console_open_with(headless_backend_from_script(std::string())); }

  // The characters of row `row`, columns from..to (absolute, 1-based).
  static std::string row_text(int row, int from = 1, int to = 80) {
    std::string s;
    // con_readcell takes the column first, while row_text takes the row first. Zero bytes stay in
    // the string, so they can be compared too.
    for (int c = from; c <= to; ++c) s += static_cast<char>(con_readcell(c, row).ch);
    return s;
  }
};

TEST_F(ConsoleBuffer, OpensInModeThreeWithABlankScreen) {
  EXPECT_EQ(con_getmode(), kModeColor80);
  EXPECT_EQ(con_rows(), 25);
  EXPECT_EQ(row_text(1), std::string(80, ' '));
  EXPECT_EQ(con_readcell(80, 25).attr, 7);
  TextInfo ti;
  con_gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 1);
  EXPECT_EQ(ti.winright, 80);
  EXPECT_EQ(ti.winbottom, 25);
  EXPECT_EQ(ti.screenheight, 25);
  EXPECT_EQ(ti.screenwidth, 80);
  EXPECT_EQ(ti.currmode, 3);
}

TEST_F(ConsoleBuffer, ModesAndTheirRows) {
  struct Case {
    int mode, rows;
  } cases[] = {{kModeColor43, 50}, {kModeMono, 25}, {kModeColor80, 25}};
  // The order of the cases matters: the last one leaves the console in kModeColor80, which the
  // check after the loop expects.
  for (const Case& c : cases) {
    // Attribute, cursor and one cell are changed before the switch, so the checks below prove that
    // setting a mode resets them, even when the mode is already current.
    con_textattr(0x1F);
    con_gotoxy(5, 5);
    con_cputs("x");
    con_setmode(c.mode);
    EXPECT_EQ(con_getmode(), c.mode);
    EXPECT_EQ(con_rows(), c.rows) << c.mode;
    EXPECT_EQ(con_wherex(), 1);
    EXPECT_EQ(con_readcell(5, 5).ch, ' ');
    EXPECT_EQ(con_readcell(5, 5).attr, 7);
    TextInfo ti;
    con_gettextinfo(&ti);
    EXPECT_EQ(ti.winbottom, c.rows);
  }
  con_setmode(12);  // not a text mode of ours: ignored
  EXPECT_EQ(con_getmode(), kModeColor80);
}

TEST_F(ConsoleBuffer, ModeSixtyFourOnAFortyThreeRowDisplay) {
  HeadlessOptions opt;
  // With this option kModeColor43 gives 43 rows instead of the 50 seen in the previous test.
  opt.rows_mode64 = 43;
  console_open_with(headless_backend({}, opt));
  con_setmode(kModeColor43);
  EXPECT_EQ(con_rows(), 43);
  EXPECT_EQ(con_readcell(1, 44).ch, 0);  // outside the screen
}

TEST_F(ConsoleBuffer, WindowClearAndGotoAreRelative) {
  // Ten columns by three rows. The cells checked after clearing lie at two inside corners and just
  // beyond the left, right and bottom edges.
  con_window(11, 6, 20, 8);
  con_textattr(0x4E);
  con_clrscr();
  EXPECT_EQ(con_readcell(11, 6).attr, 0x4E);
  EXPECT_EQ(con_readcell(20, 8).attr, 0x4E);
  EXPECT_EQ(con_readcell(10, 6).attr, 7);
  EXPECT_EQ(con_readcell(21, 8).attr, 7);
  EXPECT_EQ(con_readcell(11, 9).attr, 7);
  // Window position 3,2 is absolute column 11 + 3 - 1 = 13 and row 6 + 2 - 1 = 7, where "ab" is
  // read back. Writing it moves the cursor from column 3 to 5.
  con_gotoxy(3, 2);
  EXPECT_EQ(con_wherex(), 3);
  EXPECT_EQ(con_wherey(), 2);
  con_cputs("ab");
  EXPECT_EQ(row_text(7, 13, 14), "ab");
  con_gotoxy(11, 1);  // outside the window: ignored
  EXPECT_EQ(con_wherex(), 5);
  con_gotoxy(0, 1);
  EXPECT_EQ(con_wherex(), 5);
}

TEST_F(ConsoleBuffer, WindowThatDoesNotFitIsIgnored) {
  struct Case {
    int l, t, r, b;
  } cases[] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25},
               {1, 1, 80, 26}, {5, 1, 4, 25},  {1, 5, 80, 4}};
  for (const Case& c : cases) {
    // A known good window is set before every bad one, so edges still at 2 and 24 show that the
    // bad call changed nothing.
    con_window(2, 2, 79, 24);
    con_window(c.l, c.t, c.r, c.b);
    TextInfo ti;
    con_gettextinfo(&ti);
    EXPECT_EQ(ti.winleft, 2) << c.l << "," << c.t << "," << c.r << "," << c.b;
    EXPECT_EQ(ti.winbottom, 24);
  }
}

TEST_F(ConsoleBuffer, CputsWrapsAtTheWindowEdgeAndNeverScrolls) {
  con_window(5, 3, 8, 4);  // 4 x 2
  // Ten characters meet eight cells. The rows are read one column wider on each side to catch
  // anything written outside the window.
  con_cputs("abcdefghij");
  EXPECT_EQ(row_text(3, 4, 9), " abcd ");
  EXPECT_EQ(row_text(4, 4, 9), " efgh ");
  EXPECT_EQ(row_text(5, 4, 9), "      ");  // "ij" dropped, nothing scrolled
  EXPECT_EQ(row_text(2, 4, 9), "      ");
  EXPECT_EQ(con_wherey(), 2);
}

TEST_F(ConsoleBuffer, CputsControlCharacters) {
  con_gotoxy(1, 1);
  // The carriage return lets X replace a. The line feed goes down but keeps column 2, the bell
  // draws nothing, and the backspace lets Z replace Y. Code 1 is drawn as a glyph in column 3,
  // which leaves the cursor in column 4.
  con_cputs("abc\rX\n\aY\bZ\x01");
  EXPECT_EQ(row_text(1, 1, 4), "Xbc ");
  EXPECT_EQ(row_text(2, 1, 4), " Z\x01 ");
  EXPECT_EQ(con_wherex(), 4);
  EXPECT_EQ(con_wherey(), 2);
  // The line feed keeps column 4, so the next three bytes land in columns 4 to 6 of row 3. Their
  // length is passed because a zero byte would otherwise end the string.
  con_cputs("\n", 1);
  con_cputs(std::string("a\0b", 3).c_str(), 3);  // a zero byte is a glyph
  EXPECT_EQ(row_text(3, 4, 6), std::string("a\0b", 3));
}

TEST_F(ConsoleBuffer, ClreolClearsToTheWindowEdge) {
  con_direct_write(1, 2, std::string(80, 'x').c_str(), 80, 7);
  con_window(3, 1, 10, 5);
  con_textattr(0x17);
  // Window column 4 is absolute column 6. Columns 6 to 10 are cleared with the current attribute,
  // and the x cells on both sides keep theirs.
  con_gotoxy(4, 2);
  con_clreol();
  EXPECT_EQ(row_text(2, 1, 12), "xxxxx     xx");
  EXPECT_EQ(con_readcell(5, 2).attr, 7);
  EXPECT_EQ(con_readcell(6, 2).attr, 0x17);
  EXPECT_EQ(con_readcell(11, 2).attr, 7);
}

TEST_F(ConsoleBuffer, DirectWriteGoesPastTheWindowEdgeAndStopsAtTheScreenEnd) {
  con_window(1, 1, 10, 5);
  // The text covers columns 8 to 13 although the window ends at column 10.
  con_direct_write(8, 1, "abcdef", 6, 0x1E);
  EXPECT_EQ(row_text(1, 8, 13), "abcdef");
  EXPECT_EQ(con_readcell(13, 1).attr, 0x1E);
  con_direct_write(79, 1, "XYZ", 3, 7);  // continues on the next row
  EXPECT_EQ(row_text(1, 79, 80), "XY");
  EXPECT_EQ(row_text(2, 1, 1), "Z");
  con_direct_write(79, 25, "1234", 4, 7);  // end of the screen
  EXPECT_EQ(row_text(25, 79, 80), "12");
  EXPECT_EQ(con_wherex(), 1);            // the cursor did not move
  // Column -1 takes a, column 0 takes b, and only c reaches the screen, in column 1.
  con_direct_write(-1, 1, "abc", 3, 7);  // cells before the screen skipped
  EXPECT_EQ(row_text(1, 1, 1), "c");
}

TEST_F(ConsoleBuffer, GettextPuttextRoundTripAndBounds) {
  con_direct_write(10, 10, "hello", 5, 0x31);
  con_direct_write(10, 11, "world", 5, 0x42);
  // Each cell takes two bytes, the character and then its attribute, row after row. A row of five
  // cells is ten bytes, so the second row starts at index 10.
  std::vector<uint8_t> buf(2 * 5 * 2);
  ASSERT_EQ(con_gettext(10, 10, 14, 11, buf.data()), 1);
  EXPECT_EQ(buf[0], 'h');
  EXPECT_EQ(buf[1], 0x31);
  EXPECT_EQ(buf[10], 'w');
  EXPECT_EQ(buf[11], 0x42);
  ASSERT_EQ(con_puttext(70, 24, 74, 25, buf.data()), 1);
  EXPECT_EQ(row_text(24, 70, 74), "hello");
  EXPECT_EQ(row_text(25, 70, 74), "world");
  EXPECT_EQ(con_readcell(74, 25).attr, 0x42);

  struct Case {
    int l, t, r, b;
  } bad[] = {{0, 1, 5, 5},   {1, 0, 5, 5}, {76, 1, 81, 2},
             {1, 24, 5, 26}, {5, 5, 4, 5}, {5, 5, 5, 4}};
  // The fill value shows that a refused con_gettext stores nothing. The blank cell at 1,1 after
  // the loop shows that a refused con_puttext draws nothing.
  std::vector<uint8_t> probe(2 * 80 * 50, 0xAA);
  for (const Case& c : bad) {
    EXPECT_EQ(con_gettext(c.l, c.t, c.r, c.b, probe.data()), 0) << c.l << "," << c.t;
    EXPECT_EQ(probe[0], 0xAA);
    EXPECT_EQ(con_puttext(c.l, c.t, c.r, c.b, probe.data()), 0) << c.l << "," << c.t;
  }
  EXPECT_EQ(con_readcell(1, 1).ch, ' ');
  EXPECT_EQ(con_gettext(1, 1, 80, 25, probe.data()), 1);  // the whole screen
}

TEST_F(ConsoleBuffer, CursorShapeAndAttribute) {
  EXPECT_EQ(con_getcursortype(), kCursorNormal);
  con_setcursortype(kCursorSolid);
  EXPECT_EQ(con_getcursortype(), kCursorSolid);
  con_textattr(0x9C);
  EXPECT_EQ(con_getattr(), 0x9C);
}

TEST_F(ConsoleBuffer, DumpsAsUtf8AndHex) {
  // The zero byte is dumped as a blank, so the length has to be given here. Attributes are dumped
  // as two lower-case hex digits per cell, 160 characters for a row of 80.
  con_direct_write(1, 1, "\xDA\xC4\x01\x00z", 5, 0xAB);
  const auto text = con_dump_text();
  const auto attr = con_dump_attr();
  ASSERT_EQ(text.size(), 25u);
  EXPECT_EQ(text[0], "\u250C\u2500\u263A z" + std::string(75, ' '));
  std::string expected = "ababababab";
  for (int i = 0; i < 75; ++i) expected += "07";
  EXPECT_EQ(attr[0], expected);
  EXPECT_EQ(attr[1].size(), 160u);
}

}  // namespace
}  // namespace yorl::platform
