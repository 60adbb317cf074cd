// The row highlighter (see hilite.h).
#include "ui/hilite.h"

#include "platform/console.h"
#include "ui/screen.h"

namespace yorl {

void hilite(int16_t x, int16_t y, int16_t count, uint8_t attribute) {
  platform::TextInfo ti;
  platform::con_gettextinfo(&ti);
  int left = ti.winleft + x - 1;
  const int row = ti.wintop + y - 1;
  int right = left + count - 1;
  if (count < 1 || row < 1 || row > ti.screenheight) return;
  // right comes from the unclipped left, so cells off the left edge are dropped, not shifted: left
  // -1 with count 5 recolours columns 1 to 3.
  if (left < 1) left = 1;
  if (right > platform::kScreenCols) right = platform::kScreenCols;
  if (left > right) return;
  uint8_t cells[2 * platform::kScreenCols];
  if (!M_gettext(left, row, right, row, cells)) return;
  // Each cell is a character byte followed by its attribute, so only odd offsets change.
  for (int i = 0; i <= right - left; ++i) cells[2 * i + 1] = attribute;
  M_puttext(left, row, right, row, cells);
}

}  // namespace yorl
