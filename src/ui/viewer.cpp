// The file viewer and the viewer table screen (see viewer.h).
#include "ui/viewer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/heap.h"
#include "platform/process.h"
#include "ui/chooser.h"
#include "ui/fields.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/tablemenu.h"

namespace yorl {

viewerlist viewers[kViewers] = {};

namespace {

constexpr const char* kTempFile = "YORL.TMP";
constexpr const char* kModeOptions = "(None),Passive,Passive/Dest,Interactive";
constexpr char kModeNames[4][20] = {"", "Passive", "Passive/Dest", "Interactive"};

// The file name of a DOS path: after the last '\', '/' or drive colon.
const char* base_name(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  }
  return base;
}

// The command with the quoted host path in place of its first "{}", or
// appended after a blank when it has none. Only the quoted word ever stands
// for the name, so no character of it can change the command.
std::string build_command(const char* templ, const std::string& host) {
  std::string cmd = templ;
  const std::string quoted = platform::shell_quote(host);
  const size_t at = cmd.find("{}");
  if (at == std::string::npos) {
    cmd += ' ';
    cmd += quoted;
  } else {
    cmd.replace(at, 2, quoted);
  }
  return cmd;
}

void browse_text(const char* file) { browse(file, platform::con_rows(), 0x70, 0x70); }

int16_t run_passive(int16_t mode, const std::string& cmd) {
  const int rows = platform::con_rows();
  void* screen = nullptr;
  if (mode == kViewPassiveDest) {
    memfree();
    screen = platform::far_malloc(static_cast<size_t>(rows) * 160 + 10);
    if (!screen) {
      error("View,,,Not enough memory,", 3000);
      return mode;
    }
    M_gettext(1, 1, 80, static_cast<int16_t>(rows), screen);
  }
  std::string out_host;
  if (platform::dos_to_host(kTempFile, &out_host) == platform::kPathOk && !out_host.empty()) {
    // The viewer runs without the terminal (no input, no controlling
    // terminal, a folder of its own, a time limit), so a program that would
    // paint the screen or ask a question can do neither: all it says lands
    // in YORL.TMP.
    platform::DetachedJob job;
    job.command = cmd;
    job.stdout_host = out_host;
    platform::run_detached(job);
  }
  if (screen) {
    M_puttext(1, 1, 80, static_cast<int16_t>(rows), screen);
    platform::far_free(screen);
  }
  browse_text(kTempFile);
  platform::dos_unlink(kTempFile);
  return mode;
}

int16_t run_interactive(const std::string& cmd) {
  platform::TextInfo ti;
  platform::con_gettextinfo(&ti);
  const int mode_before = platform::con_getmode();
  memfree();
  const int rows = platform::con_rows();
  void* screen = platform::far_malloc(static_cast<size_t>(rows) * 160);
  if (!screen) {
    error("View,,,Not enough memory,", 3000);
    return kViewInteractive;
  }
  M_gettext(1, 1, 80, static_cast<int16_t>(rows), screen);

  platform::con_window(1, 1, platform::kScreenCols, rows);
  platform::con_textattr(col_exit);
  platform::con_clrscr();
  platform::con_gotoxy(1, 1);
  platform::con_textattr(col_AMexit);
  char banner[100];
  std::snprintf(banner, sizeof banner, "Viewing File                   YORL -- Version %10s\r\n\n",
                Version ? Version : "");
  platform::con_cputs(banner);
  setcur(0, 1);
  HideMouse();
  platform::con_delay(200);

  platform::con_suspend();
  platform::run_command(cmd);
  platform::con_resume();

  // The viewer may have switched the video mode.
  if (platform::con_getmode() != mode_before) platform::con_setmode(mode_before);
  ShowMouse();
  MouseYLimit(0, static_cast<int16_t>(platform::con_rows() - 1));
  setcur(0, 0);
  M_puttext(1, 1, 80, static_cast<int16_t>(rows), screen);
  platform::con_window(ti.winleft, ti.wintop, ti.winright, ti.winbottom);
  platform::con_textattr(ti.attribute);
  platform::far_free(screen);
  return kViewInteractive;
}

// Writes a column routine's hint, or the menu's prompt, on the prompt line.
void prompt_line(const char* s) {
  platform::con_textattr(col_initlabel);
  text(9, 20, s);
}

}  // namespace

void viewers_to_bytes(uint8_t* out) {
  uint8_t image[kViewers * kViewerEntryBytes] = {};
  for (int i = 0; i < kViewers; ++i) {
    uint8_t* e = image + i * kViewerEntryBytes;
    std::memcpy(e, viewers[i].extension, sizeof viewers[i].extension);
    const uint16_t mode = static_cast<uint16_t>(viewers[i].mode);
    e[4] = static_cast<uint8_t>(mode & 0xFF);
    e[5] = static_cast<uint8_t>(mode >> 8);
    std::memcpy(e + 6, viewers[i].command, sizeof viewers[i].command);
  }
  std::memcpy(out, image, kViewerTableBytes);
}

void viewers_from_bytes(const uint8_t* in) {
  uint8_t image[kViewers * kViewerEntryBytes] = {};
  std::memcpy(image, in, kViewerTableBytes);
  for (int i = 0; i < kViewers; ++i) {
    const uint8_t* e = image + i * kViewerEntryBytes;
    viewerlist& v = viewers[i];
    std::memcpy(v.extension, e, sizeof v.extension);
    v.extension[sizeof v.extension - 1] = '\0';
    v.mode = static_cast<int16_t>(e[4] | (e[5] << 8));
    std::memcpy(v.command, e + 6, sizeof v.command);
    v.command[sizeof v.command - 1] = '\0';
  }
}

int16_t findviewer(const char* file) {
  const char* dot = std::strrchr(base_name(file), '.');
  if (!dot) return -1;
  const char* ext = dot + 1;
  int16_t found = -1;
  for (int16_t i = 0; i < kViewers; ++i) {
    // An entry not in use has an empty extension and matches nothing; a
    // later match replaces an earlier one.
    if (viewers[i].extension[0] && std::strncmp(ext, viewers[i].extension, 3) == 0) found = i;
  }
  return found;
}

int16_t view(const char* file) {
  const int16_t entry = findviewer(file);
  const int16_t mode = entry < 0 ? int16_t{kViewNone} : viewers[entry].mode;
  const char* templ = entry < 0 ? "" : viewers[entry].command;
  std::string host;
  if (mode < kViewPassive || mode > kViewInteractive ||
      platform::dos_to_host(file, &host) != platform::kPathOk) {
    browse_text(file);
    return kViewNone;
  }
  const std::string command_text(templ, std::find(templ, templ + sizeof viewers[0].command, '\0'));
  const std::string cmd = build_command(command_text.c_str(), host);
  if (mode == kViewInteractive) return run_interactive(cmd);
  return run_passive(mode, cmd);
}

int16_t setviewdisplay(int16_t) {
  text(9, 8, "Ext      Mode      Viewer (Path/parameters)");
  text(9, 20, setmenustring);
  platform::con_textattr(col_initborder);
  for (int i = 0; i < kViewers; ++i) {
    const int16_t row = static_cast<int16_t>(9 + i);
    const viewerlist& v = viewers[i];
    text(9, row, v.extension);
    text(14, row, v.mode >= 0 && v.mode <= 3 ? kModeNames[v.mode] : "");
    // Only the 44 columns the command field edits fit in the box.
    textn(28, row, v.command, 44, 0);
  }
  return 0;
}

int16_t setviewext(int16_t row) {
  prompt_line("            Enter extension for files that use viewer            ");
  char buf[8];
  const int16_t y = static_cast<int16_t>(9 + row);
  const int16_t key = getdata(9, y, 3, col_inittext, buf);
  viewerlist& v = viewers[row];
  std::snprintf(v.extension, sizeof v.extension, "%s", uppercase(buf));
  // Show the stored (upper-case) text in the colour the field was left in.
  char shown[4];
  std::snprintf(shown, sizeof shown, "%-3s", v.extension);
  platform::TextInfo ti;
  platform::con_gettextinfo(&ti);
  platform::con_textattr(platform::con_readcell(ti.winleft + 8, ti.wintop + y - 1).attr);
  text(9, y, shown);
  prompt_line(setmenustring);
  return key;
}

int16_t setviewmode(int16_t row) {
  prompt_line("   Press [spacebar] to toggle viewer mode--F1 for help on modes  ");
  char scratch[40];
  const int16_t key = getopts(14, static_cast<int16_t>(9 + row), 12, col_inittext, scratch,
                              kModeOptions, &viewers[row].mode);
  prompt_line(setmenustring);
  return key;
}

int16_t setviewcomm(int16_t row) {
  prompt_line("  Enter command line (place {} where YORL should place filename) ");
  char buf[64];
  const int16_t key = getdata(28, static_cast<int16_t>(9 + row), 44, col_inittext, buf);
  buf[44] = '\0';
  std::memcpy(viewers[row].command, buf, std::strlen(buf) + 1);
  prompt_line(setmenustring);
  return key;
}

int16_t setviewers() {
  std::snprintf(setmenustring, sizeof setmenustring, "%s",
                "                      Select record to edit                      ");
  set_menu_settings s{};
  std::snprintf(s.title, sizeof s.title, "%s", "Viewer Configuration");
  std::snprintf(s.keys, sizeof s.keys, "%s", "F1=Help  F10=Save  ESC=CANCEL");
  s.left = 6;
  s.top = 6;
  s.right = 75;
  s.bottom = 22;
  s.firstrow = 9;
  s.boxcolour = col_initborder;
  s.labelcolour = col_initlabel;
  s.hilitecolour = col_inithilite;
  s.fieldx[0] = s.fieldx[1] = -1;
  s.rows = 10;
  s.cols = 3;
  s.colx[0] = 9;
  s.colx[1] = 13;
  s.colx[2] = 28;
  s.colwidth[0] = 4;
  s.colwidth[1] = 15;
  s.colwidth[2] = 44;
  s.display = setviewdisplay;
  s.coledit[0] = setviewext;
  s.coledit[1] = setviewmode;
  s.coledit[2] = setviewcomm;

  // The column routines edit the table in place; ESC ("CANCEL") puts back
  // the table as it was.
  viewerlist before[kViewers];
  std::memcpy(before, viewers, sizeof before);
  pushhelp("setview.hlp");
  if (setmenu(&s) == 0) std::memcpy(viewers, before, sizeof before);
  pophelp();
  return 0;
}

}  // namespace yorl
