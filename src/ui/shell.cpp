// The sysop's shell (ALT-D anywhere): clears the screen in 0x0A with the
// banner at the top, hands the terminal to the command interpreter on that
// screen, and puts the program's screen, cursor and current directory back
// when the sysop leaves it.
#include "ui/shell.h"

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/heap.h"
#include "platform/process.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {

namespace {

constexpr long long kShellMemory = 16960;
const char kBanner[] = "Spawning a shell...Type 'exit' to Return";
const char kNoMemory[] = "Insufficient Memory,,There is not enough, memory to start a shell,";

}  // namespace

void dosshell() {
  first_output();
  long long free_mem = static_cast<long long>(platform::near_coreleft()) + platform::far_coreleft();
  if (free_mem < kShellMemory) {
    int32_t result = 0;
    message(0x74, 0x74, kNoMemory, &result, 1, 3000);
    return;
  }
  const int rows = ScreenHeight;
  void* screen = platform::far_malloc(static_cast<size_t>(rows) * 160 + 10);
  if (!screen) {
    int32_t result = 0;
    message(0x74, 0x74, kNoMemory, &result, 1, 3000);
    return;
  }
  platform::TextInfo ti{};
  platform::con_gettextinfo(&ti);
  platform::con_window(1, 1, 80, rows);
  M_gettext(1, 1, 80, static_cast<int16_t>(rows), screen);

  platform::con_textattr(0x0A);
  platform::con_clrscr();
  text(1, 1, kBanner);
  platform::con_gotoxy(1, 4);
  const char drive = platform::get_current_drive();
  const std::string dir = platform::get_current_dir();
  // cursor_set keeps the program's own shape for the way back.
  platform::con_setcursortype(platform::kCursorNormal);
  HideMouse();

  // The shell starts on this screen: the banner at the top, its prompt on
  // row 4, its text in 0x0A.
  platform::con_suspend_on_screen();
  int status = platform::run_shell();
  platform::con_resume();

  platform::con_window(ti.winleft, ti.wintop, ti.winright, ti.winbottom);
  setcur(cursor_set.insert, cursor_set.visible);
  platform::con_gotoxy(ti.curx, ti.cury);
  std::string back = std::string(1, drive) + ":" + dir;
  platform::set_current_dir(back);
  M_puttext(1, 1, 80, static_cast<int16_t>(rows), screen);
  ShowMouse();
  platform::far_free(screen);
  platform::con_textattr(ti.attribute);
  if (status == -1) {
    // Coming straight back without a word would look like a shell that ran.
    error("Shell,,,YORL could not start the command interpreter,named by COMSPEC or SHELL,", 2000);
    platform::con_textattr(ti.attribute);
  }
}

}  // namespace yorl
