// The text block editor (see editor.h): cursor movement, insert and
// overwrite, word wrap, line splits that push the screen down, line deletion
// and paragraph re-wrapping, all done on the screen cells themselves.
#include "ui/editor.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/fields.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace yorl {

namespace con = platform;

int16_t Edit_Insert = 0;

namespace {

// The state of the block being edited (valid during one editblock call).
int16_t ed_left = 1;   // block's left column (absolute)
int16_t ed_top = 1;    // block's top row (absolute)
int16_t ed_last = 0;   // last column offset: right - left
int16_t ed_lines = 1;  // number of lines
int16_t ed_col = 0;    // cursor column offset
int16_t ed_line = 0;   // cursor line offset

constexpr int16_t K_CTRL_Y = 25;
// The File Manager's name, size and date part of a line, blanked in the copy
// of the current row a split pushes down.
constexpr int kInfoLeft = 2, kInfoRight = 35;
constexpr uint8_t kHiddenAttr = 0x11;  // blue on blue
// The screen columns a split moves down.
constexpr int kMoveLeft = 2, kMoveRight = 78;

int width() { return ed_last + 1; }
int cur_row() { return ed_top + ed_line; }

// One row of cells from column left, count cells wide (absolute). Cells
// outside the screen read as blanks in attribute 0.
std::vector<con::Cell> read_cells(int left, int row, int count) {
  std::vector<con::Cell> cells(count > 0 ? count : 0, con::Cell{' ', 0});
  for (int i = 0; i < count; ++i) {
    if (left + i > con::kScreenCols) break;
    con::Cell c = con::con_readcell(left + i, row);
    if (c.ch == 0) c.ch = ' ';  // a zero cell would end the text early
    cells[i] = c;
  }
  return cells;
}

void write_cells(int left, int row, const std::vector<con::Cell>& cells) {
  if (cells.empty() || row < 1 || row > con::con_rows()) return;
  int n = std::min<int>(static_cast<int>(cells.size()), con::kScreenCols - left + 1);
  if (n < 1) return;
  M_puttext(static_cast<int16_t>(left), static_cast<int16_t>(row),
            static_cast<int16_t>(left + n - 1), static_cast<int16_t>(row), cells.data());
}

std::vector<con::Cell> read_line() { return read_cells(ed_left, cur_row(), width()); }
void write_line(const std::vector<con::Cell>& cells) { write_cells(ed_left, cur_row(), cells); }

// Writes the characters of text (padded with blanks to the block's width,
// cut to it) into block line `line` in attribute attr.
void put_block_line(int line, const std::string& s, uint8_t attr) {
  std::vector<con::Cell> cells(width(), con::Cell{' ', attr});
  for (int i = 0; i < width() && i < static_cast<int>(s.size()); ++i)
    cells[i].ch = static_cast<uint8_t>(s[i]);
  write_cells(ed_left, ed_top + line, cells);
}

std::string cells_text(const std::vector<con::Cell>& cells, int from, int to) {
  std::string s;
  for (int i = from; i < to && i < static_cast<int>(cells.size()); ++i)
    s += static_cast<char>(cells[i].ch);
  return s;
}

void set_block_attr(int left, int top, int w, int lines, uint8_t attr) {
  for (int r = 0; r < lines; ++r) {
    std::vector<con::Cell> cells = read_cells(left, top + r, w);
    for (con::Cell& c : cells) c.attr = attr;
    write_cells(left, top + r, cells);
  }
}

// The block may grow by one line while its line after the last stays above
// the File Manager's separator row.
bool can_grow() { return ed_top + ed_lines < ScreenHeight - 1; }

// Opens a screen row for the block: the screen from `row` down to row
// ScreenHeight - 2 moves down one row between columns 2 and 78 (what was on
// row ScreenHeight - 2 is lost; the separator row below stays). Rows `row`
// and `row` + 1 then hold the same; the one that becomes the block's new line
// (`fresh`) loses its name, size and date part. false when the buffer cannot
// be had (nothing changes).
bool push_screen_down(int row, int fresh, bool hide_info) {
  const int last = ScreenHeight - 2;
  const int rows = last - row;  // rows that move: row .. last - 1
  if (rows > 0) {
    void* buf = con::far_malloc(static_cast<size_t>(ScreenHeight - row) * 160);
    if (buf == nullptr) return false;
    M_gettext(kMoveLeft, static_cast<int16_t>(row), kMoveRight, static_cast<int16_t>(last - 1),
              buf);
    M_puttext(kMoveLeft, static_cast<int16_t>(row + 1), kMoveRight, static_cast<int16_t>(last),
              buf);
    con::far_free(buf);
  }
  std::vector<con::Cell> info = read_cells(kInfoLeft, fresh, kInfoRight - kInfoLeft + 1);
  for (con::Cell& c : info) {
    c.ch = ' ';
    if (hide_info) c.attr = kHiddenAttr;
  }
  write_cells(kInfoLeft, fresh, info);
  return true;
}

// Splits the current line before column offset p (0 .. width): the current
// row keeps what stands left of p, a new row below gets the rest at column 0.
// The cursor goes to the new line. false when the block cannot grow or the
// buffer is missing (nothing changes).
bool split_line(int p) {
  if (!can_grow()) return false;
  std::vector<con::Cell> line = read_line();
  if (!push_screen_down(cur_row(), cur_row() + 1, ed_line == 0)) return false;
  put_block_line(ed_line, cells_text(line, 0, p), kEditAttr);
  put_block_line(ed_line + 1, cells_text(line, p, width()), kEditAttr);
  ++ed_lines;
  ++ed_line;
  return true;
}

int last_nonblank(const std::vector<con::Cell>& cells) {
  for (int i = static_cast<int>(cells.size()) - 1; i >= 0; --i)
    if (cells[i].ch != ' ') return i;
  return -1;
}

// The re-wrapped lines of rows top .. bottom of a block (see reflow), and
// the attribute of its first cell.
std::vector<std::string> wrap_rows(int left, int top, int right, int bottom, uint8_t* attr) {
  const int w = right - left + 1;
  std::string joined;
  *attr = con::con_readcell(left, top).attr;
  for (int r = top; r <= bottom; ++r) {
    std::vector<con::Cell> cells = read_cells(left, r, w + 1);
    // The column right of the block separates the words of two rows; past
    // the screen's edge there is none, so a blank stands in for it.
    if (right + 1 > con::kScreenCols) cells[w].ch = ' ';
    joined += cells_text(cells, 0, w + 1);
  }
  std::vector<char> buf(joined.begin(), joined.end());
  buf.push_back('\0');
  strip_excess_blanks(buf.data());
  const std::string text(buf.data());

  std::vector<std::string> lines;
  const size_t n = text.size();
  size_t p = 0;
  while (p < n) {
    if (n - p <= static_cast<size_t>(w)) {
      lines.push_back(text.substr(p));
      break;
    }
    size_t b = p + w;
    while (b > p && text[b] != ' ') --b;
    if (b == p) {
      // A word longer than a line has no place to break: it is cut at the
      // line's width.
      lines.push_back(text.substr(p, w));
      p += w;
    } else {
      lines.push_back(text.substr(p, b - p));
      p = b + 1;
    }
  }
  return lines;
}

// Places the cursor (the window is the full screen while editing).
void place_cursor() { con::con_gotoxy(ed_left + ed_col, cur_row()); }

}  // namespace

void deletechar() {
  std::vector<con::Cell> line = read_line();
  if (line.empty()) return;
  const uint8_t last_attr = line.back().attr;
  line.erase(line.begin() + ed_col);
  line.push_back(con::Cell{' ', last_attr});
  write_line(line);
}

int16_t insertchar(char c) {
  std::vector<con::Cell> line = read_line();
  if (line.empty() || line.back().ch != ' ') return 0;
  const con::Cell at = line[ed_col];
  line.pop_back();
  line.insert(line.begin() + ed_col, con::Cell{static_cast<uint8_t>(c), at.attr});
  write_line(line);
  return 1;
}

int16_t replacechar(char c) {
  std::vector<con::Cell> cell = read_cells(ed_left + ed_col, cur_row(), 1);
  cell[0].ch = static_cast<uint8_t>(c);
  write_cells(ed_left + ed_col, cur_row(), cell);
  return 1;
}

void reflow(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  uint8_t attr = 0;
  const std::vector<std::string> lines = wrap_rows(left, top, right, bottom, &attr);
  const int w = right - left + 1;
  const int rows = std::max<int>(static_cast<int>(lines.size()), bottom - top + 1);
  for (int i = 0; i < rows; ++i) {
    const int row = top + i;
    if (row > con::con_rows()) break;
    std::vector<con::Cell> cells(w, con::Cell{' ', attr});
    if (i < static_cast<int>(lines.size()))
      for (int k = 0; k < w && k < static_cast<int>(lines[i].size()); ++k)
        cells[k].ch = static_cast<uint8_t>(lines[i][k]);
    write_cells(left, row, cells);
  }
}

int16_t editblock(int16_t left, int16_t top, int16_t right, int16_t* bottom, uint8_t colour) {
  pushhelp("textedit.hlp");
  con::TextInfo saved;
  con::con_gettextinfo(&saved);
  con::con_window(1, 1, con::kScreenCols, con::con_rows());

  ed_left = left;
  ed_top = top;
  ed_last = static_cast<int16_t>(right - left);
  ed_lines = static_cast<int16_t>(std::max(1, *bottom - top));
  ed_col = 0;
  ed_line = 0;
  set_block_attr(ed_left, ed_top, width(), ed_lines, kEditAttr);
  setcur(Edit_Insert, 1);

  // Keys the editor feeds itself (the movements after a character, a word
  // wrap, BACKSPACE at a line start). They are kept apart from the keystroke
  // buffer: there they would queue up behind keys typed ahead by a macro, and
  // those left over when editing ends would reach the caller's screen.
  std::deque<int16_t> pending;
  int16_t key = 0;
  for (;;) {
    place_cursor();
    if (pending.empty()) {
      key = getkey();
    } else {
      key = pending.front();
      pending.pop_front();
    }
    bool end = false;
    switch (key) {
      case K_BACKSPACE:
        if (ed_col > 0) {
          --ed_col;
          deletechar();
        } else {
          pending.insert(pending.end(), {K_UP, K_END});
        }
        break;
      case K_DEL:
        deletechar();
        break;
      case K_INS:
        Edit_Insert = !Edit_Insert;
        setcur(Edit_Insert, 1);
        break;
      case K_HOME:
        ed_col = 0;
        break;
      case K_END: {
        const int last = last_nonblank(read_line());
        if (last >= 0) ed_col = static_cast<int16_t>(std::min(last + 1, static_cast<int>(ed_last)));
        break;
      }
      case K_LEFT:
        if (ed_col > 0) {
          --ed_col;
        } else if (ed_line == 0) {
          key = K_F10;
          end = true;
        } else {
          pending.insert(pending.end(), {K_UP, K_END});
        }
        break;
      case K_RIGHT:
        if (ed_col < ed_last) {
          ++ed_col;
        } else {
          pending.insert(pending.end(), {K_DOWN, K_HOME});
        }
        break;
      case K_UP:
        if (ed_line > 0) {
          --ed_line;
        } else {
          end = true;
        }
        break;
      case K_DOWN:
        if (ed_line < ed_lines - 1) {
          ++ed_line;
        } else {
          end = true;
        }
        break;
      case K_ENTER:
        // A split that cannot be made leaves the cursor where it is, and the
        // rest of a word wrap is not carried out on the unsplit line.
        if (split_line(ed_col)) {
          ed_col = 0;
        } else {
          pending.clear();
        }
        break;
      case K_F3:
        ed_col = 0;
        pending.push_back(K_ENTER);
        break;
      case K_CTRL_Y:
      case K_CTRL_BACKSPACE: {
        for (int l = ed_line; l < ed_lines - 1; ++l) {
          std::vector<con::Cell> next = read_cells(ed_left, ed_top + l + 1, width());
          put_block_line(l, cells_text(next, 0, width()), kEditAttr);
        }
        put_block_line(ed_lines - 1, "", kEditAttr);
        pending.push_back(K_HOME);
        break;
      }
      case K_F9: {
        // The re-wrapped paragraph may need more rows than the block has
        // below the cursor: the block grows for them (as a split would), so
        // no text falls below it, where it would not be read back. When it
        // cannot grow that far, the paragraph stays as it is.
        uint8_t attr = 0;
        const int need = static_cast<int>(
            wrap_rows(ed_left, cur_row(), ed_left + ed_last, ed_top + ed_lines - 1, &attr).size());
        int extra = need - (ed_lines - ed_line);
        if (extra > 0 && ed_top + ed_lines + extra > ScreenHeight - 1) break;
        bool grown = true;
        while (extra-- > 0 && grown) {
          grown = push_screen_down(ed_top + ed_lines, ed_top + ed_lines, false);
          if (grown) {
            // The new row still shows the row below the block, which moved
            // down; the block part of it starts blank.
            put_block_line(ed_lines, "", kEditAttr);
            ++ed_lines;
          }
        }
        if (!grown) break;
        reflow(ed_left, static_cast<int16_t>(cur_row()), static_cast<int16_t>(ed_left + ed_last),
               static_cast<int16_t>(ed_top + ed_lines - 1));
        break;
      }
      case K_MOUSE:
        // Rows a split added belong to the block as well.
        if (MouseX >= ed_left && MouseX <= ed_left + ed_last && MouseY >= ed_top &&
            MouseY < ed_top + ed_lines) {
          ed_col = static_cast<int16_t>(MouseX - ed_left);
          ed_line = static_cast<int16_t>(MouseY - ed_top);
        }
        break;
      case K_TAB:
      case K_ESC:
      case K_F10:
        end = true;
        break;
      default:
        // Control codes would put line feeds or end-of-file marks into the
        // description text; extended keys do nothing here.
        if (key >= 32 && key < 256) {
          const char c = static_cast<char>(key);
          if ((Edit_Insert ? insertchar(c) : replacechar(c)) == 0) break;
          if (ed_col < ed_last) {
            pending.push_back(K_RIGHT);
          } else if (can_grow()) {
            // Word wrap: the line is split before its last word, the blank
            // that led it is dropped, and the cursor goes after the word.
            std::vector<con::Cell> line = read_line();
            int b = ed_col;
            while (b >= 0 && line[b].ch != ' ') --b;
            if (b >= 0) {
              ed_col = static_cast<int16_t>(b);
              pending.insert(pending.end(), {K_ENTER, K_DEL, K_END});
            } else if (split_line(width())) {
              // A line without a blank has no word to move: typing goes on
              // at the start of a new line below.
              ed_col = 0;
            }
          }
        }
        break;
    }
    if (end) break;
  }

  setcur(Edit_Insert, 0);
  *bottom = static_cast<int16_t>(ed_top + ed_lines);
  set_block_attr(ed_left, ed_top, width(), ed_lines, colour);
  pophelp();
  con::con_window(saved.winleft, saved.wintop, saved.winright, saved.winbottom);
  return key;
}

void editor_set_state(int16_t left, int16_t top, int16_t last, int16_t lines, int16_t column,
                      int16_t line) {
  ed_left = left;
  ed_top = top;
  ed_last = last;
  ed_lines = lines;
  ed_col = column;
  ed_line = line;
}

void reset_editor_state() {
  Edit_Insert = 0;
  editor_set_state(1, 1, 0, 1, 0, 0);
}

}  // namespace yorl
