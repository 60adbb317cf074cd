// YORL.CFG at start-up and at the end in a program with a screen: the
// first-run form, another version's layout refused, the settings kept in
// step with the toolkit's viewer table and video state (the file itself:
// config/settings_file.h).
#include "screens/yorl_config.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "board/report.h"
#include "board/session.h"
#include "config/settings_file.h"
#include "core/fileutil.h"
#include "core/yorl_cfg.h"
#include "db/sortfile.h"
#include "platform/console.h"
#include "platform/process.h"
#include "screens/init_form.h"
#include "ui/help.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/viewer.h"

namespace yorl {

namespace {

constexpr char kNewVerName[] = "newver.txt";
constexpr int kOldLayoutExit = 2;

std::function<void()> refresh_hook;

void refresh() {
  if (refresh_hook) refresh_hook();
}

// Settings -> the toolkit's copies, after a load or the first set-up.
void settings_to_toolkit(const Session& s) {
  viewers_from_bytes(s.Settings.viewers.bytes.data());
  LastVideoMode = s.Settings.LastVideoMode;
  DirectVideoWrites = s.Settings.DirectVideoWrites;
}

// The toolkit's copies -> Settings, before a save.
void toolkit_to_settings(Session& s) {
  viewers_to_bytes(s.Settings.viewers.bytes.data());
  s.Settings.LastVideoMode = LastVideoMode;
  s.Settings.DirectVideoWrites = DirectVideoWrites;
  // While no conference is loaded (-1) the file keeps the last real one.
  if (s.Conference >= 0) s.Settings.Conference = s.Conference;
}

[[noreturn]] void refuse_other_layout() {
  namespace con = platform;
  const bool console = con::console_is_open();
  if (console) {
    con::con_textattr(7);
    if (ScreenHeight < 25) ScreenHeight = 25;
  }
  if (console && fexist(kNewVerName)) {
    browse(kNewVerName, static_cast<int16_t>(ScreenHeight - 1), col_HELPtext, col_HELPback);
  } else if (console) {
    con::con_window(1, 1, con::kScreenCols, con::con_rows());
    con::con_clrscr();
    for (const char* line : kOldConfigLines) {
      for (const char* p = line; *p; ++p) {
        if (*p == '\n')
          con::con_cputs("\r\n");
        else
          con::con_cputs(p, 1);
      }
    }
    con::con_refresh();
  }
  // A terminal gets its own screen back when the program ends, which would
  // take the lines with it: they go to standard output as well.
  const bool headless = console && con::console_backend() && con::console_backend()->is_headless();
  // A scripted run records the last screen, as it does at every other end.
  if (headless) con::console_backend()->write_final_dump();
  if (!headless) {
    if (console) con::console_close();
    for (const char* line : kOldConfigLines) std::fputs(line, stdout);
    std::fflush(stdout);
  }
  con::program_exit(kOldLayoutExit);
}

void first_run(Session& s) {
  refresh();
  init_yorl(s, 1);
  refresh();
  platform::con_window(1, 4, 80, 12);
  int32_t result = 0;
  message(col_AMstartborder, col_AMstartlabel,
          "Initializing...,Please Wait,,Thank you for using YORL! ,,Sorting all file areas,"
          "with default sort options,,",
          &result, 0, 0);
  platform::con_window(1, 1, 80, 25);
  for (int i = 0; i < s.Number_Areas; ++i) {
    if (s.area[i] != nullptr) s.area[i]->set_update_flag(kAreaNeedsSort);
  }
  resort(s, 16);
  refresh();
}

}  // namespace

void set_refresh_screen_hook(std::function<void()> fn) { refresh_hook = std::move(fn); }

int16_t readconfig(Session& s) {
  // A command-line choice of the video state wins over the file's.
  switch (read_settings_file(s, LastVideoMode, DirectVideoWrites)) {
    case SettingsRead::kMissing:
      first_run(s);
      return 0;
    case SettingsRead::kOtherLayout:
      refuse_other_layout();
    case SettingsRead::kRead:
      break;
    case SettingsRead::kUnreadable:
    case SettingsRead::kNoMemory:
      return 0;
  }
  settings_to_toolkit(s);
  s.Conference = s.Settings.Conference;
  return 0;
}

void use_default_config(Session& s) {
  s.Settings = YorlConfig{};
  s.Settings.LastVideoMode = LastVideoMode;
  s.Settings.DirectVideoWrites = DirectVideoWrites;
  settings_to_toolkit(s);
  s.Conference = s.Settings.Conference;
}

int16_t saveconfig(Session& s) {
  toolkit_to_settings(s);
  return write_settings_file(s);
}

}  // namespace yorl
