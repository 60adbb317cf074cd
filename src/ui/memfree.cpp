// The free-memory indicator on row 3 of the main screens: the free near and
// far heap of the program's budget (and expanded memory when the description
// store uses it), red when memory runs low. It is drawn only into a frame's
// top border on row 3, never onto a screen without one.
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/heap.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {

int16_t no_memfree = 0;

namespace {
int32_t (*ems_free_kb)() = nullptr;
}  // namespace

void set_memfree_ems(int32_t (*free_kb)()) { ems_free_kb = free_kb; }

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
  unsigned near = platform::near_coreleft();
  long long far = platform::far_coreleft();
  int32_t ems = ems_free_kb != nullptr ? ems_free_kb() : -1;
  char line[100];
  if (ems >= 0)
    std::snprintf(line, sizeof line, "[ Memory:  Core: %2uK  Farcore: %3liK  EMS: %4liK ]",
                  near / 1024, static_cast<long>(far / 1024), static_cast<long>(ems));
  else
    std::snprintf(line, sizeof line, "[ Memory:  Core: %2uK  Farcore: %3liK ]", near / 1024,
                  static_cast<long>(far / 1024));
  // Row 3 of the screen, whatever window a form or popup has set meanwhile.
  platform::TextInfo ti;
  platform::con_gettextinfo(&ti);
  platform::con_window(1, 1, platform::kScreenCols, platform::con_rows());
  platform::con_textattr(near < 4 * 1024 || far < 6 * 1024 ? col_errormsg : col_AMborder);
  text(static_cast<int16_t>(78 - std::strlen(line)), 3, line);
  platform::con_window(ti.winleft, ti.wintop, ti.winright, ti.winbottom);
  platform::con_textattr(ti.attribute);
  platform::con_gotoxy(ti.curx, ti.cury);
}

}  // namespace yorl
