// In-place field editing (see fields.h).
#include "ui/fields.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/fields.h"
#include "platform/console.h"
#include "ui/forms.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace yorl {

// Lets the user edit one field where it stands on the screen. The free-text editor loads a buffer
// from the screen cells, changes it key by key and redraws it after each key; the option editor
// steps through items split from a comma-separated string. Both return the key that ended editing,
// so a form can decide where to go next, and both finish by redrawing the field in the colour
// found on its first cell.
int16_t Insert_Mode = 0;

namespace {

// Draws n characters of s at absolute (col, row) in attr. The caller's window
// starts at column 1, row 1 while this is used.
void put_field(int col, int row, const char* s, int n, uint8_t attr) {
  platform::con_textattr(attr);
  textn(col, row, s, n, 0);
}

}  // namespace

// The starting text comes from the screen, not from result, so the caller must have drawn it
// first. Whenever a key is read, the cursor offset p lies in 0 .. w - 1, which keeps the memmove
// lengths below from going negative.
int16_t getdata(int16_t x, int16_t y, int16_t width, uint8_t colour, char* result) {
  platform::TextInfo saved;
  platform::con_gettextinfo(&saved);
  const uint8_t entry_attr = saved.attribute;
  const int ax = saved.winleft + x - 1;
  const int ay = saved.wintop + y - 1;
  // Only the field's own cells are touched, so a field reaching past the
  // right edge of the screen is cut there.
  int w = width;
  if (w > platform::kScreenCols - ax + 1) w = platform::kScreenCols - ax + 1;
  // With no visible cell to edit, result becomes empty and ENTER is returned without waiting for a
  // key.
  if (w < 1 || ax < 1 || ay < 1 || ay > platform::con_rows()) {
    if (result) result[0] = '\0';
    return K_ENTER;
  }

  // The window now starts at (1, 1), so the absolute ax and ay can be passed to window-relative
  // calls.
  platform::con_window(1, 1, platform::kScreenCols, platform::con_rows() - 1);

  uint8_t cells[2 * platform::kScreenCols];
  char buf[platform::kScreenCols + 1];
  M_gettext(ax, ay, ax + w - 1, ay, cells);
  // Cells alternate character and attribute. The colour must be taken here, before put_field
  // repaints the field.
  const uint8_t field_attr = cells[1];
  for (int i = 0; i < w; ++i) {
    // A cell holding code 0 would end the text early; it reads as a blank.
    buf[i] = cells[2 * i] ? static_cast<char>(cells[2 * i]) : ' ';
  }
  buf[w] = '\0';
  put_field(ax, ay, buf, w, colour);
  setcur(Insert_Mode, 1);

  int p = 0;
  int16_t key = 0;
  bool done = false;
  while (!done) {
    platform::con_gotoxy(ax + p, ay);
    key = getkey();
    switch (key) {
      case K_BACKSPACE:
        if (p > 0) {
          --p;
          std::memmove(buf + p, buf + p + 1, w - p - 1);
          buf[w - 1] = ' ';
        }
        break;
      case K_CTRL_BACKSPACE:
      case K_CTRL_DEL:
        std::memset(buf, ' ', w);
        p = 0;
        break;
      case K_HOME:
        p = 0;
        break;
      case K_LEFT:
        if (p > 0) {
          --p;
        } else {
          done = true;
        }
        break;
      case K_RIGHT:
        ++p;
        break;
      case K_END: {
        int last = w;
        while (last > 0 && buf[last - 1] == ' ') --last;
        // The cursor goes just after the last non-blank: "ab" in 5 cells gives 2. A full field
        // gives w - 1, because offset w would end editing.
        p = last >= w ? w - 1 : last;
        break;
      }
      case K_INS:
        Insert_Mode = !Insert_Mode;
        setcur(Insert_Mode, 1);
        break;
      case K_DEL:
        std::memmove(buf + p, buf + p + 1, w - p - 1);
        buf[w - 1] = ' ';
        break;
      case K_MOUSE:
        if (MouseY == ay && MouseX >= ax && MouseX < ax + w) {
          p = MouseX - ax;
        } else {
          done = true;
        }
        break;
      case K_TAB:
      case K_ENTER:
      case K_ESC:
      case K_UP:
      case K_DOWN:
        done = true;
        break;
      default:
        if (key < 256) {
          // The last character drops out: typing X at offset 1 of "abcd" gives "aXbc".
          if (Insert_Mode) std::memmove(buf + p + 1, buf + p, w - p - 1);
          buf[p] = static_cast<char>(key);
          ++p;
        } else {
          done = true;
        }
        break;
    }
    put_field(ax, ay, buf, w, colour);
    // Typing or moving right past the last cell counts as ENTER; the redraw above has already
    // shown the final character.
    if (!done && p >= w) {
      key = K_ENTER;
      done = true;
    }
  }

  std::memcpy(result, buf, w);
  result[w] = '\0';
  strip_blanks(result, 1);
  // The field is rebuilt from the stripped result, so the screen shows the text the caller
  // receives.
  std::memset(buf, ' ', w);
  std::memcpy(buf, result, std::strlen(result));
  put_field(ax, ay, buf, w, field_attr);
  setcur(Insert_Mode, 0);
  platform::con_window(saved.winleft, saved.wintop, saved.winright, saved.winbottom);
  platform::con_textattr(entry_attr);
  return key;
}

int16_t getopts(int16_t x, int16_t y, int16_t width, uint8_t colour, char* result,
                const char* options, int16_t* choice) {
  std::vector<std::string> items;
  {
    const char* s = options ? options : "";
    for (;;) {
      const char* comma = std::strchr(s, ',');
      if (!comma) {
        // The tail after the last comma is an item too, so even null or empty options give one
        // empty item and last is at least 0.
        items.emplace_back(s);
        break;
      }
      items.emplace_back(s, comma - s);
      s = comma + 1;
    }
  }
  const int last = static_cast<int>(items.size()) - 1;
  int current = *choice;
  if (current > last || current < 0) current = 0;

  platform::TextInfo ti;
  platform::con_gettextinfo(&ti);
  const uint8_t entry_attr = ti.attribute;
  const int ax = ti.winleft + x - 1;
  const int ay = ti.wintop + y - 1;
  const uint8_t field_attr = platform::con_readcell(ax, ay).attr;

  std::vector<const char*> ptrs;
  // These pointers refer into items, which must not change while the pick list can use them.
  for (const auto& it : items) ptrs.push_back(it.c_str());

  const std::string blanks(width > 0 ? width : 0, ' ');
  auto draw = [&](uint8_t attr) {
    platform::con_textattr(attr);
    // Blanking the full width first removes the rest of a longer previous item.
    text(x, y, blanks.c_str());
    text(x, y, items[current].c_str());
  };

  int16_t key = 0;
  for (;;) {
    draw(colour);
    key = getkey();
    if (key == K_TAB || key == K_ENTER || key == K_ESC) break;
    if (key == K_MOUSE) {
      if (MouseY == ay && MouseX >= ax && MouseX < ax + width) {
        // The pick list takes absolute coordinates and returns current if cancelled, so its result
        // can be stored directly.
        current = picklist(ax, ay, ptrs.data(), last, current, width);
        continue;
      }
      break;
    }
    if (key >= 256) break;
    current = current >= last ? 0 : current + 1;
  }

  std::strcpy(result, items[current].c_str());
  *choice = static_cast<int16_t>(current);
  draw(field_attr);
  platform::con_textattr(entry_attr);
  return key;
}

}  // namespace yorl
