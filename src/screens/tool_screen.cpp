// Screen helpers of the tools' progress boxes.
#include "screens/tool_screen.h"

#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace yorl {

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
