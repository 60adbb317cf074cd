// The mouse layer over the console's mouse driver, and findkey, which reads
// the screen row under a click and turns a key name or an arrow glyph written
// there into that key's code, so every key-hint line and box arrow is
// clickable without code in the screens.
#include "ui/mouse.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {

namespace con = platform;

int16_t MouseX = 0, MouseY = 0, lastmousex = 0, lastmousey = 0, MouseArrows = 0, MouseEnableYN = 0;

namespace {

// The program never clears the usable flag; without a driver the console's
// wrappers do nothing.
int16_t mouse_usable = 1;
int16_t mouse_shown = 0;
// Limits as 0-based cell indices (the driver's pixel limits divided by 8).
int16_t x_min = 0, x_max = con::kScreenCols - 1, y_min = 0, y_max = 24;

MouseRec to_rec(const con::MouseRecord& r) {
  return {static_cast<int16_t>(r.buttons), static_cast<int16_t>(r.count),
          static_cast<int16_t>(r.col), static_cast<int16_t>(r.row)};
}

bool open() { return con::console_is_open(); }

void apply_limits() {
  if (open()) con::mouse_limits(x_min + 1, x_max + 1, y_min + 1, y_max + 1);
}

struct WordKey {
  const char* prefix;
  int16_t key;
};

// Key names a key-hint line may show, compared by the word's beginning.
const WordKey kWordKeys[] = {
    {"ESC", K_ESC}, {"PGUP", K_PGUP}, {"PGDN", K_PGDN},   {"SPACE", K_SPACE},
    {"END", K_END}, {"HOME", K_HOME}, {"ENTER", K_ENTER}, {"CTRL-F1", K_CTRL_F1},
};

struct GlyphKey {
  unsigned char glyph;
  int16_t key;
  bool repeats;  // raises MouseArrows: holding the button repeats the key
};

const GlyphKey kGlyphKeys[] = {
    {0x18, K_UP, true},    {0x19, K_DOWN, true},  {0x1A, K_RIGHT, false},
    {0x1B, K_LEFT, false}, {0x1E, K_PGUP, false}, {0x1F, K_PGDN, false},
};

}  // namespace

void reset_mouse_state() {
  MouseX = MouseY = lastmousex = lastmousey = MouseArrows = MouseEnableYN = 0;
  mouse_usable = 1;
  mouse_shown = 0;
  x_min = 0;
  x_max = con::kScreenCols - 1;
  y_min = 0;
  y_max = 24;
}

void ResetMouse() {
  if (open()) con::mouse_reset();
  // A driver reset hides its cursor.
  mouse_shown = 0;
}

int16_t InitMouse(int16_t show) {
  ResetMouse();
  if (show == 0 || !open() || !con::mouse_present()) return 0;
  TextMouse(0, col_mouse_and, col_mouse_xor);
  ShowMouse();
  return 1;
}

void ShowMouse() {
  if (mouse_usable && !mouse_shown) {
    if (open()) con::mouse_show();
    mouse_shown = 1;
  }
}

void HideMouse() {
  if (mouse_usable && mouse_shown) {
    if (open()) con::mouse_hide();
    mouse_shown = 0;
  }
}

void BlankMouse(int16_t show) {
  if (show == 0) {
    if (mouse_shown) {
      if (open()) con::mouse_hide();
      mouse_shown = 0;
    }
  } else if (!mouse_shown) {
    ShowMouse();
  }
}

MouseRec MousePosition() {
  if (!open()) return {0, 0, 0, 0};
  MouseRec r = to_rec(con::mouse_position());
  r.count = 0;  // the word the driver does not set
  return r;
}

int16_t MouseButton() { return MousePosition().buttons; }

void MoveMouseTo(int16_t col, int16_t row) {
  if (open()) con::mouse_move_to(col, row);
}

MouseRec MouseBPress(int16_t button) {
  if (!open()) return {0, 0, 0, 0};
  return to_rec(con::mouse_press_info(button));
}

MouseRec MouseBRelease(int16_t button) {
  if (!open()) return {0, 0, 0, 0};
  return to_rec(con::mouse_release_info(button));
}

void MouseXLimit(int16_t min, int16_t max) {
  x_min = min;
  x_max = max;
  apply_limits();
}

void MouseYLimit(int16_t min, int16_t max) {
  y_min = min;
  y_max = max;
  apply_limits();
}

void TextMouse(int16_t, uint16_t, uint16_t) {
  // The console draws its own mouse cursor (the terminal's pointer, or a
  // highlighted cell); the software cursor's masks have nothing to select.
}

int16_t findkey(int16_t column, int16_t row) {
  if (!open() || row < 1 || row > con::con_rows() || column < 1 || column > con::kScreenCols)
    return 0;
  std::string line(con::kScreenCols, ' ');
  for (int c = 1; c <= con::kScreenCols; ++c) {
    auto ch = static_cast<unsigned char>(con::con_readcell(c, row).ch);
    line[c - 1] = static_cast<char>(ch < 128 ? std::toupper(ch) : ch);
  }
  const size_t alt = line.find("ALT:");
  const int click = column - 1;
  const auto clicked = static_cast<unsigned char>(line[click]);

  // The word under the click: after the nearest blank at or left of it, up
  // to the next blank.
  int start = 0;
  for (int i = click; i >= 0; --i) {
    if (line[i] == ' ') {
      start = i + 1;
      break;
    }
  }
  int end = start;
  while (end < con::kScreenCols && line[end] != ' ') ++end;
  const std::string word = line.substr(start, end - start);

  int16_t key = 0;
  bool glyph = false;
  for (const GlyphKey& g : kGlyphKeys) {
    if (clicked == g.glyph) {
      key = g.key;
      if (g.repeats) ++MouseArrows;
      glyph = true;
      break;
    }
  }
  if (!glyph) {
    for (const WordKey& w : kWordKeys) {
      if (word.compare(0, std::strlen(w.prefix), w.prefix) == 0) {
        key = w.key;
        break;
      }
    }
    if (key == 0 && word.size() > 1 && word[0] == 'F' &&
        std::isdigit(static_cast<unsigned char>(word[1]))) {
      int n = 0;
      for (size_t i = 1;
           i < word.size() && i < 4 && std::isdigit(static_cast<unsigned char>(word[i])); ++i)
        n = n * 10 + (word[i] - '0');
      if (n > 0) {
        bool alt_left = alt != std::string::npos && static_cast<int>(alt) < start;
        key = static_cast<int16_t>(alt_left ? K_ALT_F1 - 1 + n : K_F1 - 1 + n);
      }
    }
  }
  if (MouseEnableYN == 1 && (clicked == 'Y' || clicked == 'N')) key = clicked;
  return key;
}

}  // namespace yorl
