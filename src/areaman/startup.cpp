// The steps of the start-up, the command line, the first-run check and the
// end of the program.
#include "areaman/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "areaman/area_list.h"
#include "areaman/area_manager.h"
#include "board/session.h"
#include "config/conferences.h"
#include "core/conf_paths.h"
#include "core/fileutil.h"
#include "core/text.h"
#include "db/move_journal.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host_log.h"
#include "platform/process.h"
#include "screens/popup_reporter.h"
#include "screens/yorl_config.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/write_failure.h"

namespace yorl {

namespace con = platform;

namespace {

// The session whose PCBoard conferences are in memory (nullptr before), so
// that an early end (the first-run question, a fatal message) never writes
// CONFINFO.DAT from an empty table.
Session* conferences_of = nullptr;
// A line for standard error once the screen is gone ("" none): the cause
// of an end that a popup told, for the sysop who missed it, the shell's
// history and a script.
std::string exit_note;

}  // namespace

void reset_startup_state() {
  conferences_of = nullptr;
  exit_note.clear();
}

namespace {

bool headless() {
  const con::ConsoleBackend* be = con::console_backend();
  return be != nullptr && be->is_headless();
}

// The common end: the screen put back, the banner, the exit code.
[[noreturn]] void end_program(int code, bool write_conferences) {
  if (write_conferences && conferences_of != nullptr) {
    freeconf(*conferences_of);
    conferences_of = nullptr;
  }
  char banner[64];
  std::snprintf(banner, sizeof banner, "YORL -- Version %-10s\r\n\n", Version);
  if (con::console_is_open()) {
    HideMouse();
    if (con::con_getmode() != OrgVideoMode) con::con_setmode(OrgVideoMode);
    con::con_window(1, 1, con::kScreenCols, con::con_rows());
    con::con_textattr(col_exit);
    con::con_clrscr();
    con::con_gotoxy(1, 1);
    con::con_textattr(col_AMexit);
    con::con_cputs(banner);
    setcur(0, 1);
    con::con_refresh();
    // A scripted run records the last screen, as when its keys run out.
    if (headless()) con::console_backend()->write_final_dump();
    // A terminal gets its own screen back when the console closes; the
    // banner is printed there so it stays in view.
    if (!headless()) {
      con::console_close();
      con::print_after_console(banner);
    }
  }
  if (!exit_note.empty()) con::print_error_line("yorl: " + exit_note);
  con::program_exit(code);
}

// Switches the video mode at once, as the command-line options do (a 43/50-
// line mode only when the terminal has the rows; the setting is kept).
void set_video_mode(int16_t mode) {
  LastVideoMode = mode;
  if (!con::console_is_open()) return;
  apply_video_mode(mode);
  ScreenHeight = static_cast<int16_t>(con::con_rows());
}

// The 43/50-line mode did not fit the terminal: say why the screen has 25
// lines and how to get more.
void tell_video_mode_refused() {
  if (VideoModeRefused != con::kModeColor43) return;
  VideoModeRefused = 0;
  int32_t result = 0;
  message(col_errormsg, col_errormsg,
          "Screen Size,Press a key,,The 80 x 43 (50) line mode needs a terminal,of at least 43 "
          "rows; this one has fewer.,YORL runs in 25 lines and keeps the setting.,,Make the "
          "terminal taller for 43 or 50 lines,and start YORL again; /2 sets 25 lines.,",
          &result, 1, 0);
}

void set_database_root(Session& s) {
  std::string dir, err;
  if (con::yorl_dir(&dir, &err) != 0) {
    con::console_close();
    std::fprintf(stderr, "yorl: %s\n", err.c_str());
    con::program_exit(kExitSetupMissing);
  }
  while (!dir.empty() && dir.back() == '\\') dir.pop_back();
  std::snprintf(s.YORL_Dir, sizeof s.YORL_Dir, "%s", dir.c_str());
}

}  // namespace

void getarg(Session& s, const char* arg) {
  if (*arg == '/' || *arg == '\\') ++arg;
  const char option = *arg >= 'a' && *arg <= 'z' ? static_cast<char>(*arg - 'a' + 'A') : *arg;
  if (equals_no_case(arg, "mono")) {
    set_video_mode(con::kModeMono);
    return;
  }
  switch (option) {
    case '2':
      set_video_mode(con::kModeColor80);
      break;
    case '4':
    case '5':
      set_video_mode(con::kModeColor43);
      break;
    case 'V': {
      const char* colon = std::strchr(arg, ':');
      if (colon != nullptr) DirectVideoWrites = equals_no_case(colon + 1, "BIOS") ? 0 : 1;
      break;
    }
    case 'C':
      pushkeybuffer(K_F7);
      break;
    case 'D': {
      pushkeybuffer(K_ALT_F9);
      const char n = arg[1];
      if (n >= '1' && n <= '5')
        for (int i = 0; i < n - '1'; ++i) pushkeybuffer(K_DOWN);
      pushkeybuffer(K_ENTER);
      break;
    }
    case 'F': {
      const char* colon = std::strchr(arg, ':');
      if (colon != nullptr) loadkeys(colon + 1);
      break;
    }
    case 'I':
      s.Exclude_DLPATH = 1;
      break;
    case 'X':
      pushkeybuffer(K_ESC);
      break;
    default:
      break;
  }
}

std::string primer_command() {
  // On this host the set-up program is "primer" beside the program file
  // (its name in the build) or "yorl-primer" (its installed name) when there
  // is one; otherwise the command interpreter looks for PRIMER.EXE as it
  // always has.
  std::string self = con::program_path();
  size_t slash = self.rfind('/');
  if (slash != std::string::npos) {
    for (const char* name : {"primer", "yorl-primer"}) {
      std::string beside = self.substr(0, slash + 1) + name;
      con::DosFile probe;
      if (probe.open_host(beside, con::kOpenRead, false) == con::kFileOk)
        return con::shell_quote(beside);
    }
  }
  return "PRIMER.EXE";
}

int16_t CheckForPrimer(Session& s) {
  char probe[128];
  std::snprintf(probe, sizeof probe, "%s\\MAIN\\DIR0000.ADB", s.YORL_Dir);
  // A primer run stopped while it put its database in place (the mark of
  // its staging folder, primer/install.h) leaves a database that may be
  // half there: primer finishes it.
  const bool unfinished = fexist(primer_ready_mark(s.YORL_Dir).c_str()) != 0;
  if (!unfinished && chkpath(probe) == 1) return 1;
  refresh_screen(s);
  int32_t result = 0;
  // primer's report scrolls past on the terminal; it is kept beside the
  // database, and the question says where.
  const std::string log = no_commas(std::string(s.YORL_Dir) + "\\PRIMER.LOG");
  char question[600];
  if (unfinished)
    std::snprintf(question, sizeof question,
                  "YORL Initialization...,Select y/n,,yorl-primer stopped before its new "
                  "database was in place.,Run it again to finish it.,Its report is kept in %s.,,Do "
                  "you wish to run yorl-primer? (Y/n),[F1 for help  ESCAPE aborts YORL],,",
                  log.c_str());
  else
    std::snprintf(question, sizeof question,
                  "YORL Initialization...,Select y/n,,YORL did not find its database files.,,You "
                  "should run the yorl-primer program,before running YORL for the first time,if "
                  "you wish to keep your current BBS setup.,Its report is kept in %s.,,Do you "
                  "wish to run yorl-primer? (Y/n),[F1 for help  ESCAPE aborts YORL],,",
                  log.c_str());
  // F1 shows the help (getkey opens it) and asks again.
  pushhelp("primer.hlp");
  int16_t key = K_F1;
  while (key == K_F1) key = message(col_errormsg, col_errormsg, question, &result, 2, 0);
  pophelp();
  if (key == 'N' || key == 'n') return 1;
  if (key != 'Y' && key != 'y') quit();
  con::con_window(1, 1, con::kScreenCols, con::con_rows());
  con::con_clrscr();
  con::con_cputs("Running PRIMER....\r\n\n");
  con::con_refresh();
  const bool terminal = !headless();
  const std::string command = primer_command();
  con::con_suspend();
  if (terminal) {
    std::fputs("Running PRIMER....\n\n", stdout);
    std::fflush(stdout);
  }
  const int status = con::run_command(command);
  // The shell's "not found" (127) and "cannot run" (126).
  const bool not_started = status < 0 || status == 126 || status == 127;
  if (terminal && !not_started) {
    // primer's report stays on the terminal until the sysop has read it.
    con::run_command("printf '\\n\\nPress ENTER to return to YORL\\n'; read -r answer");
  }
  con::con_resume();
  if (not_started) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "PRIMER Not Started,,,YORL could not start the set-up program:,%s,,Build or "
                  "install primer beside yorl,or run it by hand (see the README).,",
                  no_commas(command).c_str());
    error(text, 5000);
    return 1;
  }
  if (!terminal) {
    con::con_cputs("\r\n\nPress a key to return to YORL\r\n");
    getkey();
  }
  return 1;
}

[[noreturn]] void quit() { end_program(1, true); }

[[noreturn]] void shutdown_program(Session& s) {
  int32_t result = 0;
  message(col_AMstartborder, col_AMstartlabel, "YORL Shutdown,,,Writing Area List File,", &result,
          0, 0);
  saveconfig(s);
  // With no conference loaded there is no list to write (savearealist
  // writes nothing then either).
  if (s.Conference >= 0) savearealist(s);
  pophelp();
  pophelp();
  InitMouse(0);
  quit();
}

void start_program(Session& s) {
  LastVideoMode = -1;
  set_database_root(s);
  set_quit_handler([] { quit(); });
  // ESC or Control-C on the notice that stands in for a screen the terminal
  // is too small for: the program ends as after a Control-Break.
  con::set_console_leave_handler([] { end_without_saving(); });
  set_refresh_screen_hook([&s] { refresh_screen(s); });
  use_popup_reporter(s);
}

void load_conferences(Session& s) {
  // PCBoard's conference data missing or unreadable is a set-up the program
  // cannot work without: its message is on screen, nothing may be written
  // from the empty table, and the status says it failed. Memory that ran out
  // for the records ends it as every other lack of memory does.
  const int16_t confs = readconf(s);
  // Whatever would still wait for a key is answered with ESC.
  if (confs == kConfNoPcbDat) pushkeybuffer(K_ESC);
  if (confs == kConfNoMemory) end_program(1, false);
  if (confs < 0) {
    exit_note = last_conference_failure();
    end_program(kExitSetupMissing, false);
  }
  conferences_of = &s;
  if (s.Number_Confs < 1) {
    error("Error,,,PCBoard's conference file (CNAMES),holds no conference.,", 4000);
    end_program(1, false);
  }
  // A conference that PCBoard no longer has falls back to the main board.
  if (s.Conference < 0 || s.Conference >= s.Number_Confs) s.Conference = 0;
}

void open_first_screen(Session& s, int start_mode) {
  text(1, 1, " ");
  // The mode found at start is the one to go back to, even when a
  // command-line option switched it before the first output.
  OrgVideoMode = static_cast<int16_t>(start_mode);
  MouseYLimit(0, static_cast<int16_t>(ScreenHeight - 1));
  setcur(0, 0);
  pushhelp("yorlhelp.hlp");

  refresh_screen(s);
  tell_video_mode_refused();
  int32_t result = 0;
  message(col_AMstartborder, col_AMstartlabel, "YORL Startup,,,Reading Area List File,", &result, 0,
          0);
}

void load_start_area_list(Session& s) {
  int32_t result = 0;
  // Moves, copies and deletes that a killed yorl left half done are
  // finished or undone before any area is worked on.
  journal_replay(s, [&result](const std::string& told) {
    const bool ask = interactive_run();
    std::string text = "YORL Startup,";
    text += ask ? "Press any key" : "";
    text += ",,";
    // The popup's lines: the text cut at blanks into pieces of 50.
    for (size_t at = 0; at < told.size();) {
      size_t end = std::min(told.size(), at + 50);
      if (end < told.size()) {
        const size_t blank = told.rfind(' ', end);
        if (blank != std::string::npos && blank > at) end = blank;
      }
      text += no_commas(told.substr(at, end - at)) + ",";
      at = end;
      while (at < told.size() && told[at] == ' ') ++at;
    }
    message(col_AMstartborder, col_AMstartlabel, text.c_str(), &result, ask ? 1 : 0,
            ask ? 0 : 2000);
  });
  const int16_t loaded = readarealist(s);
  if (loaded == kAreaListDeclined) {
    message(col_errormsg, col_errormsg,
            "Error,,,Area List File not found.,Please check the file structure,and try again.,,",
            &result, 0, 2000);
    quit();
  }
  if (loaded == kAreaListNoMemory) {
    message(col_errormsg, col_errormsg,
            "YORL Fatal Error,Press a Key to Continue,,Not enough memory to read Area List "
            "file!,,Remove any TSR's and retry YORL,",
            &result, 1, 0);
    quit();
  }
  // A list that could not be read or is too long was refused (after its
  // message); ending here keeps it from being saved over.
  if (loaded < 0) {
    s.Conference = -1;
    quit();
  }
}

}  // namespace yorl
