// Forms and pick lists (see forms.h).
#include "ui/forms.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/dates.h"
#include "platform/console.h"
#include "ui/fields.h"
#include "ui/hilite.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace yorl {

// Draws forms and lists and turns keys and clicks into a chosen element, item or key. A form first
// draws all its elements, then hands the current one to the text or option editor, or waits on it
// itself if it is an action; the key that comes back selects the next element or ends the form. An
// option field's popup wraps the plain vertical list in a box and puts the screen back afterwards.
// The functions menu uses the same list but passes its choice on as a pushed keystroke.
int16_t Set_Date_Time = 0;

namespace {

constexpr int16_t kAltTab = 421;

// A null source becomes an empty string, and the last byte is set to zero because strncpy leaves a
// full buffer unterminated. A 40-byte label thus keeps at most 39 characters.
void copy_field(char* dst, size_t size, const char* src) {
  if (!src) src = "";
  std::strncpy(dst, src, size - 1);
  dst[size - 1] = '\0';
}

int16_t len16(const char* s) { return static_cast<int16_t>(std::strlen(s)); }

// Draws an element's value right after its label; an empty value shows as one
// blank. pad_to makes the drawing at least that wide, so a shorter new value
// leaves none of the old text behind.
void draw_value(const panel& e, uint8_t colour, int pad_to) {
  std::string v = e.value[0] ? e.value : " ";
  if (static_cast<int>(v.size()) < pad_to) v.resize(pad_to, ' ');
  platform::con_textattr(colour);
  text(e.x + len16(e.label), e.y, v.c_str());
}

// True for action fields as well as text and option fields: it marks the elements the cursor can
// stop on.
bool editable(const panel& e) { return e.type >= 0; }

}  // namespace

int16_t setpop(panel* element, int16_t x, int16_t y, int16_t type, int16_t width, const char* label,
               const char* value, const char* options, int16_t choice) {
  element->x = x;
  element->y = y;
  element->type = type;
  element->width = width;
  copy_field(element->label, sizeof element->label, label);
  copy_field(element->value, sizeof element->value, value);
  copy_field(element->options, sizeof element->options, options);
  element->choice = choice;
  return 0;
}

// Edits go straight into the element records as each field ends, so they are already stored when
// ESC is returned. Only the window is put back on exit, not the text colour.
int16_t inputpop(panel* elements, int16_t count, int16_t left, int16_t top, int16_t right,
                 int16_t bottom, int16_t start, uint8_t labelcolour, uint8_t valuecolour,
                 uint8_t hilitecolour) {
  platform::TextInfo saved;
  platform::con_gettextinfo(&saved);
  platform::con_window(left, top, right, bottom);

  bool any_editable = false;
  for (int i = 0; i < count; ++i) {
    const panel& e = elements[i];
    if (editable(e)) {
      any_editable = true;
      platform::con_textattr(labelcolour);
      text(e.x, e.y, e.label);
      // This drawing is also the input of getdata, which reads the field's text back from the
      // screen.
      draw_value(e, valuecolour, 0);
    } else if (e.type == kPanelHeading) {
      platform::con_textattr(labelcolour);
      // Centres the label: 10 characters in a 40-column window start at column (40 - 10) / 2 = 15.
      text(static_cast<int16_t>((right - left + 1 - len16(e.label)) / 2), e.y, e.label);
    } else if (e.type == kPanelPlain) {
      platform::con_textattr(labelcolour);
      text(e.x, e.y, e.label);
    }
  }

  auto restore = [&] {
    platform::con_window(saved.winleft, saved.wintop, saved.winright, saved.winbottom);
  };

  int current = (start < 0 || start >= count) ? 0 : start;
  int16_t key = 0;
  for (;;) {
    panel& e = elements[current];
    const int16_t col = static_cast<int16_t>(e.x + len16(e.label));
    if (e.type == kPanelAction) {
      // The previous flag value is kept and put back after the wait, so a caller that had already
      // set it finds it unchanged.
      const int16_t was = no_memfree;
      no_memfree = 1;
      hilite(col, e.y, e.width, hilitecolour);
      key = getkey();
      hilite(col, e.y, e.width, valuecolour);
      no_memfree = was;
      // The highlight is removed before this test, so the action looks normal again when its index
      // is returned.
      if ((key >= 32 && key <= 122) || key == K_RIGHT || key == K_ENTER) {
        restore();
        return static_cast<int16_t>(current);
      }
    } else if (e.type == kPanelText) {
      key = getdata(col, e.y, e.width, hilitecolour, e.value);
    } else if (e.type > 0) {
      // The value receives the item's text and choice its index, so both stay in step for the
      // caller.
      key = getopts(col, e.y, e.width, hilitecolour, e.value, e.options, &e.choice);
    } else {
      // A form without a single field would otherwise step for ever without
      // reading a key.
      key = any_editable ? 0 : getkey();
    }

    switch (key) {
      case 0:
      case K_TAB:
      case K_ENTER:
      case K_RIGHT:
      case K_DOWN:
        // Without this test the search below would never end in a form of labels only.
        if (!any_editable) break;
        do {
          current = current + 1 >= count ? 0 : current + 1;
        } while (!editable(elements[current]));
        break;
      case K_SHIFT_TAB:
      case K_UP:
      case K_LEFT:
      case K_CTRL_TAB:
      case kAltTab:
        if (!any_editable) break;
        do {
          current = current - 1 < 0 ? count - 1 : current - 1;
        } while (!editable(elements[current]));
        break;
      case K_ESC:
      case K_F10:
        restore();
        return key;
      case K_F9:
        // Index 0 means no date element, so the first element cannot be the date field.
        if (Set_Date_Time > 0 && Set_Date_Time < count) {
          panel& d = elements[Set_Date_Time];
          char date[16];
          decode_date(date, datecode());
          copy_field(d.value, sizeof d.value, date);
          // The new date must reach the screen as well as the record, since getdata would
          // otherwise read the old text back. Padding to the field width clears a longer old
          // value.
          draw_value(d, valuecolour, d.width);
        }
        break;
      case K_MOUSE:
        // A click that ended a field arrives here with MouseX and MouseY still in absolute screen
        // coordinates. If it hits no element, current stays and the same field is entered again.
        if (MouseX >= left && MouseX <= right && MouseY >= top && MouseY <= bottom) {
          for (int i = 0; i < count; ++i) {
            const panel& c = elements[i];
            if (!editable(c)) continue;
            const int lo = left + c.x + 1;
            const int hi = left + c.x + 1 + len16(c.label) + c.width;
            if (lo < MouseX && MouseX < hi && MouseY == top + c.y - 1) current = i;
          }
        }
        break;
      default:
        break;
    }
  }
}

int16_t poplist(int16_t x, int16_t y, const char* const* items, int16_t count, int16_t current,
                uint8_t normalcolour, uint8_t hilitecolour) {
  if (count < 1) return -1;
  platform::TextInfo ti;
  platform::con_gettextinfo(&ti);
  // Items are drawn relative to the window, but mouse positions are absolute, so the list's origin
  // is needed in both forms.
  const int ax = ti.winleft + x - 1;
  const int ay = ti.wintop + y - 1;

  int16_t w = 0;
  platform::con_textattr(normalcolour);
  for (int i = 0; i < count; ++i) {
    text(x, static_cast<int16_t>(y + i), items[i]);
    if (len16(items[i]) > w) w = len16(items[i]);
  }
  int cur = (current < 0 || current >= count) ? 0 : current;
  int shown = cur;
  hilite(x, static_cast<int16_t>(y + cur), w, hilitecolour);

  for (;;) {
    const int16_t key = getkey();
    if (key == K_ENTER) return static_cast<int16_t>(cur);
    if (key == K_ESC || key == K_F10) return -1;
    if (key == K_UP) {
      cur = cur == 0 ? count - 1 : cur - 1;
    } else if (key == K_DOWN) {
      cur = cur == count - 1 ? 0 : cur + 1;
    } else if (key == K_MOUSE) {
      const int mx = MouseX, my = MouseY;
      // One row above and one column to the right are neutral. With ax = 10, ay = 4, w = 5 and 3
      // items, columns 10 to 14 on rows 4 to 6 choose, column 15 or row 3 does nothing, and row 7
      // cancels.
      if (mx < ax || mx > ax + w || my < ay - 1 || my >= ay + count) {
        pushkeybuffer(K_ESC);
      } else if (my >= ay && mx < ax + w) {
        cur = my - ay;
        // Pushing ENTER instead of returning lets the highlight move to the clicked item before
        // the choice is taken.
        pushkeybuffer(K_ENTER);
      }
    }
    if (cur != shown) {
      hilite(x, static_cast<int16_t>(y + shown), w, normalcolour);
      hilite(x, static_cast<int16_t>(y + cur), w, hilitecolour);
      shown = cur;
    }
  }
}

int16_t picklist(int16_t x, int16_t y, const char* const* items, int16_t last, int16_t current,
                 int16_t width) {
  int16_t w = width < 22 ? 22 : width;
  // The box covers columns x .. x + w, one more than w, so w must stay below the screen width.
  if (w > platform::kScreenCols - 1) w = platform::kScreenCols - 1;
  if (x > 68) x = 68;
  // The box must stay on the screen: a wide field near the right edge moves
  // it left, a field near the top row keeps it on row 1.
  if (x + w > platform::kScreenCols) x = static_cast<int16_t>(platform::kScreenCols - w);
  if (x < 1) x = 1;
  // The box spans rows top .. top + last + 2, so its bottom border must stay
  // on the screen's last row.
  const int rows = platform::con_rows();
  // Puts the middle item on the field's row: with last = 4 and y = 12, top is 9, the items take
  // rows 10 to 14 and item 2 lands on row 12.
  int16_t top = static_cast<int16_t>(y - last / 2 - 1);
  // On a 25-row screen with last = 4, top is held to 19, which puts the bottom border on row 25.
  if (top + last > rows - 2) top = static_cast<int16_t>(rows - 2 - last);
  if (top < 1) top = 1;
  const int16_t bottom = static_cast<int16_t>(last + top + 2);

  platform::TextInfo saved;
  platform::con_gettextinfo(&saved);
  // With the full screen as window, poplist's relative coordinates equal the absolute ones used
  // for the box.
  platform::con_window(1, 1, platform::kScreenCols, platform::con_rows());

  // Two bytes per cell, for w + 1 columns and every row including both borders.
  std::vector<uint8_t> under(2 * (w + 1) * (bottom - top + 1));
  const int got = M_gettext(x, top, x + w, bottom, under.data());
  winbox(x, top, static_cast<int16_t>(x + w), bottom, "Select Item", "", col_pickback, col_pickback,
         col_picklabel);
  const int16_t r =
      poplist(static_cast<int16_t>(x + w / 2 - width / 2), static_cast<int16_t>(top + 1), items,
              static_cast<int16_t>(last + 1), current, col_pickback, col_pickhilite);
  // The saved cells are written back only if reading them succeeded.
  if (got) M_puttext(x, top, x + w, bottom, under.data());

  platform::con_window(saved.winleft, saved.wintop, saved.winright, saved.winbottom);
  platform::con_textattr(saved.attribute);
  // A cancelled list reports the old index, so the caller needs no separate test for -1.
  return r == -1 ? current : r;
}

void keymenu(const char* title, const MenuKey* items, int16_t count) {
  // At least one slot is allocated even for an empty menu; poplist then returns -1 before reading
  // it.
  std::vector<const char*> texts(static_cast<size_t>(count > 0 ? count : 1));
  for (int i = 0; i < count; ++i) texts[static_cast<size_t>(i)] = items[i].text;
  int16_t choice;
  {
    // The inner block ends the life of keep before the chosen key is pushed.
    SavedRect keep(20, 5, 60, 20);
    winbox(20, 5, 60, 20, title, "ENTER=Select  ESC=Cancel", col_initborder, col_initborder,
           col_initlabel);
    choice = poplist(22, 6, texts.data(), count, 0, col_initborder, col_inithilite);
  }
  if (choice >= 0 && choice < count) pushkeybuffer(items[choice].key);
}

}  // namespace yorl
