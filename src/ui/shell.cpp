// The sysop's shell (ALT-D anywhere): hands the terminal to the command
// interpreter and puts the program's screen, cursor and current directory
// back when the sysop leaves it.
#include "ui/shell.h"

#include <cstdint>
#include <cstdio>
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
const char kBanner[] = "Spawning to DOS...Type 'EXIT' to Return";

}  // namespace

void dosshell() {
  first_output();
  long long free_mem = static_cast<long long>(platform::near_coreleft()) + platform::far_coreleft();
  if (free_mem < kShellMemory) {
    int32_t result = 0;
    message(0x74, 0x74, "Insufficient Memory,,There is not enough, memory to shell to DOS,",
            &result, 1, 3000);
    return;
  }
  const int rows = ScreenHeight;
  void* screen = platform::far_malloc(static_cast<size_t>(rows) * 160 + 10);
  if (!screen) {
    int32_t result = 0;
    message(0x74, 0x74, "Insufficient Memory,,There is not enough, memory to shell to DOS,",
            &result, 1, 3000);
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

  platform::con_suspend();
  // The terminal now shows what it showed before the program started, so the
  // banner is written there too: it is what the sysop sees above the prompt.
  platform::ConsoleBackend* backend = platform::console_backend();
  if (backend && !backend->is_headless()) {
    std::fputs(kBanner, stdout);
    std::fputs("\n\n\n", stdout);
    std::fflush(stdout);
  }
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
    error("DOS Shell,,,YORL could not start the command interpreter,named by COMSPEC or SHELL,",
          2000);
    platform::con_textattr(ti.attribute);
  }
}

}  // namespace yorl
