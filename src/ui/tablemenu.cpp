// The table editor menu (see tablemenu.h).
#include "ui/tablemenu.h"

#include <vector>

#include "platform/console.h"
#include "ui/hilite.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace yorl {

// Runs a modal form made of two optional single fields above a table of rows, all addressed by one
// item number. The loop repaints the highlight, takes a key, and either moves the current item or
// calls the caller's edit routines through the settings. A key that ends an edit can come back
// through pending and is then handled like a fresh one. The box area is saved before drawing and
// put back on exit.
char setmenustring[80] = "";

namespace {

bool letter_or_digit(int16_t key) {
  return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}

}  // namespace

int16_t setmenu(set_menu_settings* s) {
  const int w = s->right - s->left + 1;
  const int h = s->bottom - s->top + 1;
  // Two bytes per cell, character and attribute: a box from column 6 to 75 and row 6 to 22 needs 2
  // * 70 * 17 = 2380 bytes.
  std::vector<uint8_t> under(w > 0 && h > 0 ? 2 * w * h : 0);
  const int got = M_gettext(s->left, s->top, s->right, s->bottom, under.data());
  winbox(s->left, s->top, s->right, s->bottom, s->title, s->keys, s->boxcolour, s->boxcolour,
         s->labelcolour);
  platform::con_textattr(s->labelcolour);
  if (s->display) s->display(0);

  // Items 0 and 1 are the single fields, 2 .. rows + 1 the table rows.
  const int last = s->rows + 1;
  const int cols = s->cols < 1 ? 1 : (s->cols > 5 ? 5 : s->cols);
  // The bar starts one column before the first table column: columns at 9, 13 and 28 with a last
  // width of 44 give 28 + 44 - 9 + 1 = 64.
  const int16_t row_width =
      static_cast<int16_t>(s->colx[cols - 1] + s->colwidth[cols - 1] - s->colx[0] + 1);
  const int16_t row_left = static_cast<int16_t>(s->left + 2);
  auto exists = [&](int item) { return item >= 2 || s->fieldx[item] != -1; };
  auto paint = [&](int item, uint8_t colour) {
    if (item < 2) {
      hilite(s->fieldx[item], s->fieldy[item], s->fieldwidth[item], colour);
    } else {
      hilite(row_left, static_cast<int16_t>(s->firstrow + item - 2), row_width, colour);
    }
  };
  auto in_field = [&](int f, int col) {
    return col >= s->fieldx[f] && col < s->fieldx[f] + s->fieldwidth[f];
  };
  auto run_row = [&](int item) -> int16_t {
    if (item < 2) {
      const int16_t r = s->fieldedit[item] ? s->fieldedit[item]() : 0;
      return r == K_MOUSE ? r : -1;
    }
    // Only K_MOUSE ends the row early, so the main loop can act on the click; after other keys the
    // next column is edited.
    for (int c = 0; c < cols; ++c) {
      if (!s->coledit[c]) continue;
      if (s->coledit[c](static_cast<int16_t>(item - 2)) == K_MOUSE) return K_MOUSE;
    }
    return -1;
  };

  int current = exists(0) ? 0 : 2;
  int shown = -1;
  int lastclick = -1;
  int16_t pending = -1;
  int16_t key = 0;
  for (;;) {
    if (shown >= 0) paint(shown, s->boxcolour);
    paint(current, s->hilitecolour);
    shown = current;
    if (pending > 0) {  // 0 is no key: a skipped column returns it
      key = pending;
      pending = -1;
    } else {
      key = getkey();
    }

    if (key == K_ESC || key == K_F10) break;
    if (key == K_UP) {
      // Steps over absent fields and wraps: with no fields and 10 rows, going up from item 2
      // passes 1 and 0 and lands on 11.
      do {
        current = current == 0 ? last : current - 1;
      } while (!exists(current));
      continue;
    }
    if (key == K_DOWN) {
      do {
        current = current == last ? 0 : current + 1;
      } while (!exists(current));
      continue;
    }
    if (key == K_MOUSE) {
      const int mx = MouseX, my = MouseY;
      if (my >= s->firstrow && my < s->firstrow + s->rows && mx >= s->left && mx <= s->right) {
        const int item = 2 + my - s->firstrow;
        // The item must also still be current, because arrow keys move current without clearing
        // lastclick.
        if (item == lastclick && item == current && mx >= row_left && mx < row_left + row_width) {
          for (int c = 0; c < cols; ++c) {
            if (s->colx[c] <= mx && mx <= s->colx[c] + s->colwidth[c]) {
              if (s->coledit[c]) pending = s->coledit[c](static_cast<int16_t>(item - 2));
              break;
            }
          }
        } else {
          current = item;
          lastclick = item;
        }
        continue;
      }
      int field = -1;
      for (int f = 0; f < 2; ++f) {
        if (!exists(f) || s->fieldy[f] != my) continue;
        // When both fields share the row, the one under the mouse wins; otherwise the first is
        // selected.
        if (field < 0 || in_field(f, mx)) field = f;
      }
      if (field >= 0) {
        if (field == lastclick && field == current && in_field(field, mx)) {
          if (s->fieldedit[field]) pending = s->fieldedit[field]();
        } else {
          current = field;
          lastclick = field;
        }
      }
      continue;
    }
    // The typed letter or digit goes back into the keystroke buffer, so the
    // field editor receives it as the first character typed.
    if (letter_or_digit(key)) pushkeybuffer(key);
    pending = run_row(current);
  }

  if (got) M_puttext(s->left, s->top, s->right, s->bottom, under.data());
  return key == K_F10 ? 1 : 0;
}

}  // namespace yorl
