// Screen helpers of the tools' progress boxes.
#include "tools/tool_screen.h"

#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace yorl {

ToolRect::ToolRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
    : x1_(x1),
      y1_(y1),
      x2_(x2),
      y2_(y2),
      cells_(static_cast<size_t>((x2 - x1 + 1) * (y2 - y1 + 1) * 2)) {
  saved_ = M_gettext(x1_, y1_, x2_, y2_, cells_.data()) != 0;
}

ToolRect::~ToolRect() { restore(); }

void ToolRect::restore() {
  if (saved_) M_puttext(x1_, y1_, x2_, y2_, cells_.data());
  saved_ = false;
}

void tool_show_centred(int16_t row, const std::string& s, int16_t blank_col, int16_t blanks,
                       size_t max_len) {
  text(blank_col, row, std::string(static_cast<size_t>(blanks), ' ').c_str());
  const std::string shown = s.substr(0, max_len);
  text(static_cast<int16_t>(40 - static_cast<int>(shown.size()) / 2), row, shown.c_str());
}

int tool_escape_pressed(bool mouse) {
  if (keyboard_key_waiting() == 0 && !(mouse && MouseButton() != 0)) return 0;
  // getkey serves the keystroke buffer first; keys pushed ahead (the
  // command line's method choice) belong to the screen after the scan, so
  // the keyboard's key is read with playback held.
  const int16_t playback = keybuffstatus();
  disablekeybuff();
  const int16_t key = getkey();
  if (playback != 0) enablekeybuff();
  return key == K_ESC ? 1 : 0;
}

}  // namespace yorl
