// A small program on the console device for the terminal tests: it draws box
// glyphs, the control-code glyphs and colours, then shows the code of every
// key, each click and each Control-Break until 'q' is typed.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"

using namespace yorl::platform;

namespace {
void show(int row, const std::string& s, uint8_t attr) {
  std::string line = s;
  line.resize(40, ' ');
  con_direct_write(1, row, line.c_str(), static_cast<int>(line.size()), attr);
}
}  // namespace

int main(int argc, char** argv) {
  std::string err;
  if (console_open(&err) != 0) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "mono") == 0) con_setmode(kModeMono);
  con_direct_write(1, 1, "\xDA\xC4\xC4\xBF \xC9\xCD\xBB \xB0\xB1\xB2\xDB", 13, 0x1E);
  std::string controls;
  for (int c = 0; c < 32; ++c) controls += static_cast<char>(c);
  controls += '\x7F';
  con_direct_write(1, 2, controls.data(), static_cast<int>(controls.size()), 0x4F);
  con_direct_write(1, 3, "ready", 5, 0x07);
  mouse_reset();
  con_setcursortype(kCursorNone);
  for (;;) {
    if (con_break_pending()) {
      con_clear_break();
      show(6, "break", 0x0E);
    }
    const MouseRecord m = mouse_position();
    (void)m;
    const MouseRecord press = mouse_press_info(0);
    if (press.count > 0)
      show(7, "click " + std::to_string(press.col) + "," + std::to_string(press.row), 0x0B);
    if (con_kbhit()) {
      const int k = con_getch();
      if (k == 'q') break;
      show(5, "key " + std::to_string(k), 0x0A);
      continue;
    }
    con_idle(100);
  }
  console_close();
  std::printf("demo ended\n");
  return 0;
}
