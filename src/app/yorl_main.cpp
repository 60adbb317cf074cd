// The start-up sequence of yorl around the Area Manager (see yorl_main.h).
#include "app/yorl_main.h"

#include "app/commands.h"
#include "areaman/area_manager.h"
#include "areaman/startup.h"
#include "board/session.h"
#include "db/desc_store.h"
#include "platform/console.h"
#include "screens/yorl_config.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace yorl {

namespace con = platform;

[[noreturn]] void yorl_main(int argc, char** argv) {
  Session& s = program_session();
  start_program(s);
  const int start_mode = con::console_is_open() ? con::con_getmode() : con::kModeColor80;
  EMS_init(s);
  setcolors();
  InitMouse(1);
  CheckForPrimer(s);
  for (int i = 1; i < argc; ++i) getarg(s, argv[i]);
  // Keys that getarg pushed wait from here until area_manager calls enablekeybuff, so the start-up
  // screens in between do not use them up.
  disablekeybuff();
  con::con_clrscr();

  readconfig(s);
  load_conferences(s);
  open_first_screen(s, start_mode);
  load_start_area_list(s);
  // area_manager keeps a pointer to this temporary, which lives until the call ends. It returns
  // once ESC has set the exit flag.
  area_manager(s, area_manager_commands(s));
  shutdown_program(s);
}

}  // namespace yorl
