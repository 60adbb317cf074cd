// The text block editor on a File Manager-like screen: cursor movement,
// insert and overwrite, word wrap, line splits that push the screen down,
// line deletion, paragraph re-wrapping, the keys that end editing, and the
// golden screens of a split and a word wrap.
#include "ui/editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/heap.h"
#include "support/screen_test.h"
#include "ui/fields.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {
namespace {

constexpr int kLeft = 34, kRight = 78, kWidth = 45;
constexpr uint8_t kText = 0x17, kBack = 0x1F;

void put(int col, int row, const std::string& s, uint8_t attr) {
  platform::con_direct_write(col, row, s.data(), static_cast<int>(s.size()), attr);
}

std::string cells(int col, int row, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(platform::con_readcell(col + i, row).ch);
  return s;
}

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A File Manager listing row from column 2: command, status, name,
// extension, description.
std::string fm_row(const std::string& name, const std::string& ext, const std::string& desc) {
  std::string s = " " + std::string(8, ' ') + "   LD    " + name +
                  std::string(8 - name.size(), ' ') + " " + ext + std::string(3 - ext.size(), ' ') +
                  "  " + desc;
  return s;
}

// The File Manager's screen around the edited entry: the entry README.TXT on
// rows top .. top + lines - 1 with the given description lines, the entry
// NEXT.ZIP on the row after it, empty listing rows ("-" at column 2) down to
// row 23, the separator on row 24 and a key line on row 25.
void draw_listing(int top, const std::vector<std::string>& lines) {
  for (int r = 1; r <= 25; ++r) put(1, r, std::string(80, ' '), kBack);
  put(3, 5, "Command   Stat   File Name     Description", kBack);
  for (int r = 6; r <= 23; ++r) put(2, r, "-", kBack);
  put(2, top, fm_row("README", "TXT", ""), kText);
  for (size_t i = 0; i < lines.size(); ++i) {
    put(2, top + static_cast<int>(i), " ", kText);
    put(kLeft, top + static_cast<int>(i), lines[i], kText);
  }
  const int next = top + static_cast<int>(lines.size());
  if (next <= 23) put(2, next, fm_row("NEXT", "ZIP", "next file"), kText);
  put(1, 24, "\xC3" + std::string(78, '\xC4'), kBack);
  put(1, 25, "ESC=AM ENTER F1 F2", kBack);
}

std::vector<std::string> block_lines(int top, int bottom) {
  std::vector<std::string> out;
  for (int r = top; r < bottom; ++r) out.push_back(trimmed(cells(kLeft, r, kWidth)));
  return out;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += "[" + l + "]";
  return s;
}

const std::string k40 = "0123456789012345678901234567890123456789";  // 40 characters
const std::string k45 = k40 + "ABCDE";

class EditBlock : public test::ScreenTest {
 protected:
  void SetUp() override {
    test::ScreenTest::SetUp();
    reset_editor_state();
    // The help stack as start-up leaves it: only the general topic.
    while (Help > 0) pophelp();
    if (Help < 0) pushhelp("yorlhelp.hlp");
  }
  // Opens the console with the script, draws the listing with the entry at
  // row top and runs the editor on the entry's description.
  int16_t run(const std::string& script, const std::vector<std::string>& lines, int top = 8) {
    open(script);
    draw_listing(top, lines);
    top_ = top;
    bottom_ = static_cast<int16_t>(top + lines.size());
    return editblock(kLeft, static_cast<int16_t>(top), kRight, &bottom_, kText);
  }
  std::vector<std::string> result() const { return block_lines(top_, bottom_); }
  int top_ = 0;
  int16_t bottom_ = 0;
};

struct BlockCase {
  const char* name;
  std::vector<std::string> initial;
  int insert;  // the editor's insert flag at the start
  const char* script;
  int16_t key;  // the key that ended editing
  std::vector<std::string> lines;
};

TEST_F(EditBlock, EditingKeys) {
  const BlockCase cases[] = {
      {"overwrite replaces", {"abcdef"}, 0, "\"XY\" F10", K_F10, {"XYcdef"}},
      {"insert shifts the rest right", {"abcdef"}, 1, "RIGHT \"XY\" F10", K_F10, {"aXYbcdef"}},
      {"INS switches insert on", {"abc"}, 0, "INS \"X\" F10", K_F10, {"Xabc"}},
      {"insert into a full line is refused", {k45}, 1, "\"X\" \"Y\" F10", K_F10, {k45}},
      {"DEL closes the gap", {"abcdef"}, 0, "RIGHT DEL F10", K_F10, {"acdef"}},
      {"BACKSPACE deletes left of the cursor",
       {"abcdef"},
       0,
       "RIGHT RIGHT BACKSPACE F10",
       K_F10,
       {"acdef"}},
      {"BACKSPACE at a line start goes to the end of the line above, no join",
       {"abc", "def"},
       0,
       "DOWN BACKSPACE \"X\" F10",
       K_F10,
       {"abcX", "def"}},
      {"HOME goes to column 0", {"abc"}, 0, "END HOME \"Z\" F10", K_F10, {"Zbc"}},
      {"END goes after the text", {"abc   x"}, 0, "END \"Z\" F10", K_F10, {"abc   xZ"}},
      {"END on a blank line stays",
       {"abc", ""},
       0,
       "RIGHT RIGHT DOWN END \"Z\" F10",
       K_F10,
       {"abc", "  Z"}},
      {"END on a full line stays on the last column",
       {k45},
       0,
       "END DEL F10",
       K_F10,
       {k40 + "ABCD"}},
      {"LEFT at a line start goes to the end of the line above",
       {"ab", "cd"},
       0,
       "DOWN LEFT \"Z\" F10",
       K_F10,
       {"abZ", "cd"}},
      {"RIGHT at the last column goes to the start of the next line",
       {k45, "cd"},
       0,
       "END RIGHT \"Z\" F10",
       K_F10,
       {k45, "Zd"}},
      {"typing moves the cursor on", {""}, 0, "\"hello\" F10", K_F10, {"hello"}},
      {"UP and DOWN keep the column",
       {"abcd", "efgh"},
       0,
       "RIGHT RIGHT DOWN \"X\" UP \"Y\" F10",
       K_F10,
       {"abcY", "efXh"}},
      {"control codes are not typed", {"abc"}, 0, "CTRL-J CTRL-Z CTRL-A \"X\" F10", K_F10, {"Xbc"}},
      {"an extended key is ignored", {"abc"}, 0, "F5 PGDN \"X\" F10", K_F10, {"Xbc"}},
      {"CTRL-Y on the only line blanks it",
       {"only line"},
       0,
       "RIGHT CTRL-Y \"Z\" F10",
       K_F10,
       {"Z"}},
      {"CTRL-Y moves the lines below up; the count stays",
       {"one", "two", "three"},
       0,
       "DOWN CTRL-Y \"Z\" F10",
       K_F10,
       {"one", "Zhree", ""}},
      {"CTRL-BACKSPACE deletes the line too",
       {"one", "two"},
       0,
       "CTRL-BACKSPACE F10",
       K_F10,
       {"two", ""}},
      {"ENTER splits at the cursor",
       {"abcdef"},
       0,
       "RIGHT RIGHT ENTER \"Z\" F10",
       K_F10,
       {"ab", "Zdef"}},
      {"ENTER at the line start opens a line above", {"abc"}, 0, "ENTER F10", K_F10, {"", "abc"}},
      {"F3 opens an empty line above the text",
       {"abc", "def"},
       0,
       "DOWN RIGHT F3 \"Z\" UP \"Y\" F10",
       K_F10,
       {"abc", " Y", "Zef"}},
      {"F9 re-wraps from the cursor line",
       {"one  two", "three", ""},
       0,
       "F9 F10",
       K_F10,
       {"one two three", "", ""}},
      {"F9 leaves the lines above the cursor alone",
       {"keep  this", "a", "b"},
       0,
       "DOWN F9 F10",
       K_F10,
       {"keep  this", "a b", ""}},
      {"LEFT at the top-left corner ends as F10", {"abc"}, 0, "LEFT", K_F10, {"abc"}},
      {"UP on the first line ends", {"abc", "def"}, 0, "UP", K_UP, {"abc", "def"}},
      {"DOWN on the last line ends", {"abc", "def"}, 0, "DOWN DOWN", K_DOWN, {"abc", "def"}},
      {"TAB ends", {"abc"}, 0, "\"X\" TAB", K_TAB, {"Xbc"}},
      {"ESC ends (the caller throws the text away)", {"abc"}, 0, "\"X\" ESC", K_ESC, {"Xbc"}},
      {"a click in the block moves the cursor",
       {"abcdef", "ghijkl"},
       0,
       "MOUSE-LEFT 37 9 \"Z\" F10",
       K_F10,
       {"abcdef", "ghiZkl"}},
      {"a click outside the block is ignored",
       {"abcdef"},
       0,
       "MOUSE-LEFT 20 8 \"Z\" F10",
       K_F10,
       {"Zbcdef"}},
      {"a click on a row a split added",
       {"abc"},
       0,
       "ENTER MOUSE-LEFT 35 9 \"Z\" F10",
       K_F10,
       {"", "aZc"}},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset_editor_state();
    Edit_Insert = static_cast<int16_t>(c.insert);
    EXPECT_EQ(c.key, run(c.script, c.initial));
    EXPECT_EQ(joined(c.lines), joined(result()));
    EXPECT_EQ(8 + static_cast<int>(c.lines.size()), bottom_);
  }
}

TEST_F(EditBlock, WordWrap) {
  const std::string w39 = k40.substr(0, 39);
  const BlockCase cases[] = {
      {"the 45th character moves the last word (from column 40) down",
       {w39 + " wxyz"},
       0,
       "END \"Q\" \"!\" F10",
       K_F10,
       {w39, "wxyzQ!"}},
      {"the same in insert mode",
       {w39 + " wxyz"},
       1,
       "END \"Q\" \"!\" F10",
       K_F10,
       {w39, "wxyzQ!"}},
      {"a blank typed into the last column opens an empty line",
       {k40 + "ABCD"},
       0,
       "END \" \" \"Z\" F10",
       K_F10,
       {k40 + "ABCD", "Z"}},
      {"the wrapped word goes between the line and the next one",
       {w39 + " wxyz", "next"},
       0,
       "END \"Q\" DOWN HOME \"Z\" F10",
       K_F10,
       {w39, "wxyzQ", "Zext"}},
      {"a line without a blank breaks at its end",
       {k40 + "ABCD"},
       0,
       "END \"E\" \"Z\" F10",
       K_F10,
       {k45, "Z"}},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset_editor_state();
    Edit_Insert = static_cast<int16_t>(c.insert);
    EXPECT_EQ(c.key, run(c.script, c.initial));
    EXPECT_EQ(joined(c.lines), joined(result()));
  }
}

TEST_F(EditBlock, SplitPushesTheScreenDown) {
  EXPECT_EQ(K_F10, run("RIGHT RIGHT RIGHT ENTER F10", {"abc def", "second"}));
  EXPECT_EQ(11, bottom_);
  EXPECT_EQ("[abc][ def][second]", joined(result()));
  // The next entry is now one row lower, the separator stays on row 24.
  EXPECT_EQ("NEXT     ZIP", cells(20, 11, 12));
  EXPECT_EQ("-", cells(2, 12, 1));
  EXPECT_EQ('\xC3', static_cast<char>(platform::con_readcell(1, 24).ch));
  EXPECT_EQ('\xC4', static_cast<char>(platform::con_readcell(2, 24).ch));
  // The copy of the entry's first row lost its name part, hidden in blue on
  // blue; the block is back in the entry's attribute.
  EXPECT_EQ(std::string(32, ' '), cells(2, 9, 32));
  EXPECT_EQ(0x11, test::cell_attr(2, 9));
  EXPECT_EQ(0x11, test::cell_attr(33, 9));
  EXPECT_EQ(kText, test::cell_attr(34, 9));
  EXPECT_EQ(kText, test::cell_attr(78, 10));
  EXPECT_TRUE(test::screen_matches_golden("ui", "editblock_split"));
}

TEST_F(EditBlock, SplitOfALaterLineKeepsTheColours) {
  EXPECT_EQ(K_F10, run("DOWN RIGHT ENTER F10", {"first", "second"}));
  EXPECT_EQ("[first][s][econd]", joined(result()));
  EXPECT_EQ(kBack, test::cell_attr(3, 10));
  EXPECT_EQ(' ', static_cast<char>(platform::con_readcell(33, 10).ch));
}

TEST_F(EditBlock, TheBlockGrowsToTheLastListingRowOnly) {
  // The entry starts on row 21: the block may reach row 23, the last listing
  // row, so of three splits the third is ignored.
  EXPECT_EQ(K_F10, run("ENTER ENTER ENTER \"Z\" F10", {"abc"}, 21));
  EXPECT_EQ(24, bottom_);
  EXPECT_EQ("[][][Zbc]", joined(result()));
  EXPECT_EQ('\xC3', static_cast<char>(platform::con_readcell(1, 24).ch));

  // Typing into the last column of a block that cannot grow stays there.
  EXPECT_EQ(K_F10, run("END \"Q\" \"R\" F10", {k40 + " wxy", "b", "c"}, 21));
  EXPECT_EQ("[" + k40 + " wxyR][b][c]", joined(result()));
}

TEST_F(EditBlock, SplitWithoutMemoryIsIgnored) {
  open("RIGHT ENTER DOWN F10");
  draw_listing(8, {"abc", "def"});
  bottom_ = 10;
  top_ = 8;
  platform::set_heap_budget(platform::far_in_use() + 16);
  const int16_t key = editblock(kLeft, 8, kRight, &bottom_, kText);
  platform::set_heap_budget(0);
  EXPECT_EQ(K_F10, key);
  EXPECT_EQ(10, bottom_);
  EXPECT_EQ("[abc][def]", joined(result()));
}

TEST_F(EditBlock, WordWrapWithoutMemoryKeepsTheLine) {
  open("END \"Q\" \"R\" F10");
  draw_listing(8, {k40.substr(0, 39) + " wxyz"});
  bottom_ = 9;
  top_ = 8;
  platform::set_heap_budget(platform::far_in_use() + 16);
  const int16_t key = editblock(kLeft, 8, kRight, &bottom_, kText);
  platform::set_heap_budget(0);
  EXPECT_EQ(K_F10, key);
  // The split failed, so the rest of the wrap is not done: the cursor stays
  // on the blank, which the next character replaces.
  EXPECT_EQ("[" + k40.substr(0, 39) + "RwxyzQ]", joined(result()));
  EXPECT_EQ(9, bottom_);
}

TEST_F(EditBlock, KeysTheEditorFeedsItselfStayInside) {
  // RIGHT on the last column of the last line ends with DOWN; the HOME that
  // would follow is not left for the caller. BACKSPACE on the first line
  // ends with UP without leaving END behind.
  const struct {
    const char* script;
    int16_t key;
  } cases[] = {{"END RIGHT \"N\"", K_DOWN}, {"BACKSPACE \"N\"", K_UP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(c.key, run(c.script, {k45}));
    EXPECT_EQ(0, keybuff_waiting());
    EXPECT_EQ('N', getkey());
  }
}

TEST_F(EditBlock, TypedAheadMacroKeysKeepTheirOrder) {
  // Keys waiting in the keystroke buffer (a macro) are typed in order; the
  // editor's own cursor moves do not queue up behind them.
  open("");
  draw_listing(8, {""});
  for (int16_t k : {int16_t{'a'}, int16_t{'b'}, int16_t{'c'}, int16_t{K_F10}}) pushkeybuffer(k);
  bottom_ = 9;
  top_ = 8;
  EXPECT_EQ(K_F10, editblock(kLeft, 8, kRight, &bottom_, kText));
  EXPECT_EQ("[abc]", joined(result()));
}

TEST_F(EditBlock, InsertFlagPersistsAndIsTheEditorsOwn) {
  EXPECT_EQ(K_F10, run("INS F10", {"abc"}));
  EXPECT_EQ(1, Edit_Insert);
  EXPECT_EQ(0, Insert_Mode);
  EXPECT_EQ(K_F10, run("\"X\" F10", {"abc"}));
  EXPECT_EQ("[Xabc]", joined(result()));
}

TEST_F(EditBlock, ColoursCursorAndHelpTopic) {
  open("SNAP F10");
  draw_listing(8, {"abc", "def"});
  const int16_t help_before = Help;
  bottom_ = 10;
  top_ = 8;
  EXPECT_EQ(K_F10, editblock(kLeft, 8, kRight, &bottom_, 0x1F));
  EXPECT_EQ(help_before, Help);
  const std::string snap = test::script_snap(1);
  // While editing: the block in yellow on magenta, the cursor on its first
  // cell; the rest of the rows as they were.
  EXPECT_NE(std::string::npos, snap.find("cursor 34,8 on")) << snap;
  EXPECT_TRUE(test::snap_matches_golden(1, "ui", "editblock_colours"));
  // Afterwards: every cell of the block in the colour given, the cursor off.
  for (int r = 8; r <= 9; ++r)
    for (int c = kLeft; c <= kRight; ++c) ASSERT_EQ(0x1F, test::cell_attr(c, r)) << c << "," << r;
  EXPECT_EQ(kText, test::cell_attr(33, 8));
  EXPECT_EQ(platform::kCursorNone, platform::con_getcursortype());
}

TEST_F(EditBlock, WordWrapGolden) {
  open("END \"Q\" \"!\" SNAP F10");
  draw_listing(8, {k40.substr(0, 39) + " wxyz", "second line"});
  bottom_ = 10;
  top_ = 8;
  EXPECT_EQ(K_F10, editblock(kLeft, 8, kRight, &bottom_, kText));
  EXPECT_TRUE(test::snap_matches_golden(1, "ui", "editblock_wordwrap"));
}

// ---- The cursor operations on their own -----------------------------------

TEST_F(EditBlock, CursorOperations) {
  open("");
  draw_listing(8, {"abcdef"});
  put(kLeft + 2, 8, "c", 0x4E);  // a cell of its own colour moves with its character
  editor_set_state(kLeft, 8, kWidth - 1, 1, 2, 0);
  deletechar();
  EXPECT_EQ("abdef", trimmed(cells(kLeft, 8, kWidth)));
  EXPECT_EQ(kText, test::cell_attr(kLeft + 2, 8));
  EXPECT_EQ(' ', static_cast<char>(platform::con_readcell(kRight, 8).ch));

  put(kLeft + 2, 8, "d", 0x4E);
  EXPECT_EQ(1, insertchar('X'));
  EXPECT_EQ("abXdef", trimmed(cells(kLeft, 8, kWidth)));
  EXPECT_EQ(0x4E, test::cell_attr(kLeft + 3, 8));  // the shifted cell keeps its colour

  EXPECT_EQ(1, replacechar('Y'));
  EXPECT_EQ("abYdef", trimmed(cells(kLeft, 8, kWidth)));

  put(kLeft, 8, k45, kText);
  EXPECT_EQ(0, insertchar('Z'));
  EXPECT_EQ(k45, cells(kLeft, 8, kWidth));
}

// ---- reflow ----------------------------------------------------------------

struct ReflowCase {
  const char* name;
  std::vector<std::string> rows;  // the rows top .. bottom
  std::vector<std::string> want;  // the rows afterwards (trailing blanks removed)
};

TEST_F(EditBlock, Reflow) {
  const std::string w44 = std::string(44, 'w');
  const ReflowCase cases[] = {
      {"two blanks, one word, nothing", {"one  two", "three", ""}, {"one two three", "", ""}},
      {"rows join with the blank right of the block",
       {k40 + "ABCDE", "fgh"},
       {k40 + "ABCDE", "fgh"}},
      {"lines break at the last blank within 45 characters",
       {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii", "jjjj kkkk"},
       {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii", "jjjj kkkk"}},
      {"short lines are filled up",
       {"aaaa", "bbbb", "cccc", "dddd"},
       {"aaaa bbbb cccc dddd", "", "", ""}},
      {"a word that does not fit moves to the next line", {"aaaa", w44}, {"aaaa", w44}},
      {"a period keeps two blanks after it", {"End.   Next  word"}, {"End.  Next word"}},
      {"a leading run of blanks becomes one", {"   indented"}, {" indented"}},
      {"all blank stays blank", {"", ""}, {"", ""}},
  };
  for (const ReflowCase& c : cases) {
    SCOPED_TRACE(c.name);
    open("");
    draw_listing(8, c.rows);
    reflow(kLeft, 8, kRight, static_cast<int16_t>(8 + c.rows.size() - 1));
    EXPECT_EQ(joined(c.want), joined(block_lines(8, 8 + static_cast<int>(c.want.size()))));
  }
}

TEST_F(EditBlock, ReflowKeepsTheFirstCellsColour) {
  open("");
  draw_listing(8, {"one", "two"});
  put(kLeft, 8, "o", 0x5E);
  reflow(kLeft, 8, kRight, 9);
  for (int r = 8; r <= 9; ++r)
    for (int c = kLeft; c <= kRight; ++c) ASSERT_EQ(0x5E, test::cell_attr(c, r)) << c << "," << r;
  EXPECT_EQ(kBack, test::cell_attr(kRight + 1, 8));
}

// On the File Manager screen the column right of the block is blank, so a
// re-wrapped paragraph never needs more rows than it had. A character in that
// column joins the rows' words into one longer than a line, which is cut at
// the width and needs a row more.
TEST_F(EditBlock, AWordLongerThanALineIsCutAndWritesBelow) {
  open("");
  draw_listing(8, {k45});
  put(kRight + 1, 8, "X", kBack);
  reflow(kLeft, 8, kRight, 8);
  EXPECT_EQ(k45, cells(kLeft, 8, kWidth));
  EXPECT_EQ("X", trimmed(cells(kLeft, 9, kWidth)));
}

TEST_F(EditBlock, F9GrowsTheBlockForTheRewrappedLines) {
  open("F9 F10");
  draw_listing(8, {k45});
  put(kRight + 1, 8, "X", kBack);
  top_ = 8;
  bottom_ = 9;
  EXPECT_EQ(K_F10, editblock(kLeft, 8, kRight, &bottom_, kText));
  EXPECT_EQ(10, bottom_);
  EXPECT_EQ("[" + k45 + "][X]", joined(result()));
  // The next entry was pushed down, not written over.
  EXPECT_EQ("NEXT     ZIP", cells(20, 10, 12));
}

TEST_F(EditBlock, F9ThatCannotGrowLeavesTheText) {
  open("DOWN DOWN F9 F10");
  draw_listing(21, {"x  y", "z  z", k45});
  put(kRight + 1, 23, "X", kBack);
  top_ = 21;
  bottom_ = 24;
  EXPECT_EQ(K_F10, editblock(kLeft, 21, kRight, &bottom_, kText));
  EXPECT_EQ("[x  y][z  z][" + k45 + "]", joined(result()));
}

}  // namespace
}  // namespace yorl
