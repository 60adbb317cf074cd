// The free-memory indicator on row 3 of the main screens: the free near and
// far heap of the program's budget (and expanded memory when the description
// store uses it), red when memory runs low. It is drawn only into a frame's
// top border on row 3, never onto a screen without one.
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/heap.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {

int16_t no_memfree = 0;

namespace {

std::function<int32_t()> ems_free_kb;

// What the indicator shows now: its figures, and the cells it drew (so a
// screen drawn over since is noticed).
struct Shown {
  bool valid = false;
  unsigned near_kb = 0;
  long far_kb = 0;
  int32_t ems = 0;
  bool low = false;
  int x = 0;
  std::vector<platform::Cell> cells;
};
Shown g_shown;

bool still_shown(const Shown& s) {
  if (!s.valid || platform::con_rows() < 3) return false;
  const platform::Cell* row = platform::con_buffer() + 2 * platform::kScreenCols;
  for (size_t i = 0; i < s.cells.size(); ++i) {
    const platform::Cell& c = row[s.x - 1 + static_cast<int>(i)];
    if (c.ch != s.cells[i].ch || c.attr != s.cells[i].attr) return false;
  }
  return true;
}

}  // namespace

void set_memfree_ems(std::function<int32_t()> free_kb) { ems_free_kb = std::move(free_kb); }

void reset_memfree_state() {
  ems_free_kb = nullptr;
  g_shown = Shown();
}

namespace {
bool horizontal_line(uint8_t ch) { return ch == 0xC4 || ch == 0xCD; }
bool top_right_corner(uint8_t ch) { return ch == 0xBF || ch == 0xBB || ch == 0xB7 || ch == 0xB8; }

bool memfree_has_frame() {
  return horizontal_line(platform::con_readcell(78, 3).ch) &&
         top_right_corner(platform::con_readcell(80, 3).ch);
}
}  // namespace

void memfree() {
  if (no_memfree != 0 || !platform::console_is_open()) return;
  // The Area Manager's frame (and the File Manager's, which leaves it in
  // place) has its top border on row 3; the first-run question, the help
  // window or a cleared screen have none there.
  if (!memfree_has_frame()) return;
  // One reading of the heap gives both figures (near_coreleft is the far
  // figure capped at 64 KB).
  const long long far = platform::far_coreleft();
  const unsigned near = far > 0xFFFF ? 0xFFFFu : static_cast<unsigned>(far < 0 ? 0 : far);
  int32_t ems = ems_free_kb ? ems_free_kb() : -1;
  const bool low = near < 4 * 1024 || far < 6 * 1024;
  // Drawn again only when a figure changed or the screen no longer shows
  // it: the loads call this for every entry.
  const unsigned near_kb = near / 1024;
  const long far_kb = static_cast<long>(far / 1024);
  if (g_shown.valid && g_shown.near_kb == near_kb && g_shown.far_kb == far_kb &&
      g_shown.ems == ems && g_shown.low == low && still_shown(g_shown))
    return;
  char line[100];
  if (ems >= 0)
    std::snprintf(line, sizeof line, "[ Memory:  Core: %2uK  Farcore: %3liK  EMS: %4liK ]", near_kb,
                  far_kb, static_cast<long>(ems));
  else
    std::snprintf(line, sizeof line, "[ Memory:  Core: %2uK  Farcore: %3liK ]", near_kb, far_kb);
  // Row 3 of the screen, whatever window a form or popup has set meanwhile.
  platform::TextInfo ti;
  platform::con_gettextinfo(&ti);
  platform::con_window(1, 1, platform::kScreenCols, platform::con_rows());
  platform::con_textattr(low ? col_errormsg : col_AMborder);
  const int x = 78 - static_cast<int>(std::strlen(line));
  text(static_cast<int16_t>(x), 3, line);
  platform::con_window(ti.winleft, ti.wintop, ti.winright, ti.winbottom);
  platform::con_textattr(ti.attribute);
  platform::con_gotoxy(ti.curx, ti.cury);
  g_shown = Shown();
  const int len = static_cast<int>(std::strlen(line));
  if (platform::con_rows() >= 3 && x >= 1 && x + len - 1 <= platform::kScreenCols) {
    const platform::Cell* row = platform::con_buffer() + 2 * platform::kScreenCols;
    g_shown.cells.assign(row + x - 1, row + x - 1 + len);
    g_shown.valid = true;
    g_shown.near_kb = near_kb;
    g_shown.far_kb = far_kb;
    g_shown.ems = ems;
    g_shown.low = low;
    g_shown.x = x;
  }
}

}  // namespace yorl
