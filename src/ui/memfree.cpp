// The free-memory indicator on row 3 of the main screens: the true free near
// and far heap (and expanded memory when the description store uses it),
// red when memory runs low.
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

void memfree() {
  if (no_memfree != 0 || !platform::console_is_open()) return;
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
