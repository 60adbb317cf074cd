// The chooser (see chooser.h).
#include "ui/chooser.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/heap.h"
#include "ui/help.h"
#include "ui/hilite.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {

namespace {

// Layout, absolute screen positions.
constexpr int kListLeft = 14;
constexpr int kListTop = 9;
// The two list columns start at screen columns 14 and 42; an item fills 24 cells, which leaves
// four blank between them.
constexpr int kColumnStep = 28;
constexpr int kRows = 10;
constexpr int kItemWidth = 24;
constexpr int kSearchCol = 28;
constexpr int kSearchRow = 7;
// The search text stays within its field on screen.
constexpr size_t kSearchMax = 12;

// The digits of the number the search text starts with, without leading
// zeros; empty when that number is 0 (no digits, or only zeros).
std::string number_digits(const std::string& search) {
  size_t i = 0;
  while (i < search.size() && std::isdigit(static_cast<unsigned char>(search[i]))) ++i;
  std::string d = search.substr(0, i);
  size_t z = 0;
  while (z < d.size() && d[z] == '0') ++z;
  // For "007A" this gives "7", and for "0" an empty string, so matches then compares names only.
  return d.substr(z);
}

// The item's number as shown, without leading blanks.
std::string shown_number(const char* item) {
  std::string s;
  int i = 0;
  while (i < 3 && item[i] == ' ') ++i;
  for (; i < 3 && item[i] && item[i] != ' '; ++i) s += item[i];
  return s;
}

// An item passes on either test: its number begins with the typed digits ("12" finds 12 and 120),
// or its name begins with the whole search text. An empty search compares zero characters, so it
// passes every item.
bool matches(const char* item, const std::string& digits, const std::string& search) {
  if (!digits.empty() && shown_number(item).starts_with(digits)) return true;
  // The name follows the three number columns and a blank; the length test keeps the pointer
  // inside a shorter item.
  const char* name = std::strlen(item) >= 4 ? item + 4 : "";
  return std::strncmp(uppercase(name), search.c_str(), search.size()) == 0;
}

}  // namespace

char* uppercase(const char* text) {
  static char buf[256];
  size_t i = 0;
  // A null text gives an empty string, and the bound keeps the last byte for the terminator.
  for (; text && text[i] && i < sizeof buf - 1; ++i) {
    buf[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  }
  buf[i] = '\0';
  return buf;
}

int16_t choose(const char* title, const chooseritem* items, int16_t count, int16_t current) {
  memfree();
  pushhelp("chooarea.hlp");
  void* under = platform::far_malloc(4000);
  if (!under) {
    error("Memory Allocation Error,,Couldn't allocate space for list,", 4000);
    // Undoes the pushhelp above, since this return skips the normal exit.
    pophelp();
    return -1;
  }
  platform::TextInfo saved;
  platform::con_gettextinfo(&saved);
  platform::con_window(1, 1, platform::kScreenCols, platform::con_rows());
  // Two bytes per cell, character and attribute, make 80 x 25 cells fill the 4000 bytes exactly.
  M_gettext(1, 1, 80, 25, under);

  winbox(12, 5, 68, 20, title, "\xFF\x06Select a number, letter, or Movement key", col_CAback,
         col_CAborder, col_CAtext);
  setcur(0, 1);
  platform::con_textattr(col_CAback);
  text(20, 7, "Search:");

  std::string search;
  std::string digits;
  int top = 0, column = 0, row = 0;
  if (current > 0) {
    row = current % kRows;
    column = current / kRows;
    // Past the second column the list is scrolled so that the item stands in the right one: item
    // 37 gives row 7 and top 20, with items 30 to 39 on the right.
    if (column > 1) {
      top = current - row - kRows;
      column = 1;
    }
  }
  // Last used row of each column, -1 when it is empty; redraw sets it and clamp_cursor relies on
  // it.
  int lastrow[2] = {-1, -1};
  int full = 0;
  int drawn_top = top;

  auto redraw = [&] {
    // The window is narrowed so that con_clrscr wipes the list alone, then widened again for
    // absolute positions.
    platform::con_window(kListLeft, kListTop, 67, kListTop + kRows - 1);
    platform::con_textattr(col_CAtext);
    platform::con_clrscr();
    platform::con_window(1, 1, platform::kScreenCols, platform::con_rows());
    lastrow[0] = lastrow[1] = -1;
    int c = 0, r = 0;
    // Counts matches into rows and columns from item top on; 14 matches leave lastrow at 9 and 3
    // and full at 1.
    for (int i = top; i < count && c < 2; ++i) {
      if (!matches(items[i], digits, search)) continue;
      textn(static_cast<int16_t>(kListLeft + kColumnStep * c), static_cast<int16_t>(kListTop + r),
            items[i], kItemWidth, 0);
      lastrow[c] = r;
      if (++r == kRows) {
        r = 0;
        ++c;
      }
    }
    full = c;
    drawn_top = top;
  };
  // Keeps the cursor on a shown item where the list has one.
  auto clamp_cursor = [&] {
    if (column > full) column = full;
    if (column > 1) column = 1;
    if (column == 1 && lastrow[1] < 0) column = 0;
    // Moving below the last item wraps to the first row, and moving above the first wraps to the
    // last.
    if (row > lastrow[column]) row = 0;
    if (row < 0) row = lastrow[column] > 0 ? lastrow[column] : 0;
  };

  redraw();
  int16_t result = -1;
  int hcol = -1, hrow = -1;
  for (;;) {
    platform::con_gotoxy(kSearchCol + static_cast<int>(search.size()), kSearchRow);
    // Takes the bar off the old position; hcol is -1 after a redraw, when no old bar is left to
    // remove.
    if (hcol >= 0 && (hcol != column || hrow != row)) {
      hilite(static_cast<int16_t>(kListLeft + kColumnStep * hcol),
             static_cast<int16_t>(kListTop + hrow), kItemWidth, col_CAtext);
    }
    hilite(static_cast<int16_t>(kListLeft + kColumnStep * column),
           static_cast<int16_t>(kListTop + row), kItemWidth, col_CAhilite);
    hcol = column;
    hrow = row;

    const int16_t key = getkey_scroll();
    bool search_changed = false;
    bool done = false;
    switch (key) {
      case K_ENTER: {
        char num[4];
        // The number is read back from the screen cells under the cursor, so the result is right
        // in a filtered list too, where row and column give no item index.
        for (int k = 0; k < 3; ++k) {
          const uint8_t ch =
              platform::con_readcell(kListLeft + kColumnStep * column + k, kListTop + row).ch;
          num[k] = static_cast<char>(ch);
        }
        num[3] = '\0';
        result = static_cast<int16_t>(std::atoi(num));
        done = true;
        break;
      }
      case K_HOME:
        top = 0;
        break;
      case K_END:
        // Overshoots on purpose; the limit after the switch pulls it back to the last page.
        top = 500;
        break;
      case K_PGUP:
        top -= 20;
        break;
      case K_PGDN:
        top += 20;
        break;
      case K_UP:
        --row;
        break;
      case K_DOWN:
        ++row;
        break;
      case K_LEFT:
        --column;
        break;
      case K_RIGHT:
        ++column;
        break;
      case K_MOUSE:
        if (MouseY >= kListTop && MouseY < kListTop + kRows && MouseX >= kListLeft &&
            MouseX <= 66) {
          if (MouseX == lastmousex && MouseY == lastmousey) {
            // The choice then runs through the K_ENTER case, with the cursor where it already
            // stands.
            pushkeybuffer(K_ENTER);
          } else {
            column = MouseX >= 40 ? 1 : 0;
            row = MouseY - kListTop;
          }
        }
        break;
      case K_BACKSPACE:
        if (!search.empty()) search.pop_back();
        search_changed = true;
        break;
      case K_ESC:
        result = -1;
        done = true;
        break;
      default:
        if (key < 256 && search.size() < kSearchMax) {
          search += static_cast<char>(std::toupper(key));
        }
        search_changed = true;
        break;
    }
    if (done) break;

    if (search_changed) {
      digits = number_digits(search);
      row = column = top = 0;
      platform::con_textattr(col_CAtext);
      // Blanks out the field first, or a shortened search would leave its old last letter.
      text(kSearchCol, kSearchRow, "            ");
      text(kSearchCol, kSearchRow, search.c_str());
      redraw();
      hcol = -1;
    }

    // Stepping right scrolls by one column of ten, and only when both columns are full.
    if (column > 1 && full == 2) {
      top += 10;
      column = 1;
    }
    if (column < 0) {
      top -= 10;
      column = 0;
    }
    clamp_cursor();
    // Keeps the last page in view on a multiple of ten: with 45 items a top of 500 becomes 30,
    // showing 30 to 44. Short lists can come out negative, which the next line corrects.
    if (top > count - 19) top = ((count - 11) / 10) * 10;
    if (top < 0) top = 0;
    if (top != drawn_top) {
      redraw();
      hcol = -1;
      // The redraw changed lastrow and full, so the cursor is checked again against the new page.
      clamp_cursor();
    }
  }

  // Put back while the window is still the full screen; the caller's window and attribute follow
  // last.
  M_puttext(1, 1, 80, 25, under);
  platform::far_free(under);
  pophelp();
  setcur(0, 0);
  platform::con_window(saved.winleft, saved.wintop, saved.winright, saved.winbottom);
  platform::con_textattr(saved.attribute);
  return result;
}

}  // namespace yorl
