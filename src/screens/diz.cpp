// The DIZ/SDI Configuration screen.
#include "screens/diz.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/session.h"
#include "config/conf_config.h"
#include "core/yorl_cfg.h"
#include "platform/console.h"
#include "ui/fields.h"
#include "ui/help.h"
#include "ui/screen.h"
#include "ui/tablemenu.h"

namespace yorl {
namespace {

namespace con = platform;

// The session whose settings the running form edits (the table's routines
// reach it here); the program's while the form does not run.
Session* form = nullptr;
Session& form_session() { return form != nullptr ? *form : program_session(); }

constexpr int16_t kPathX = 16, kPathY = 7, kPathWidth = 50;
constexpr int16_t kExtX = 9, kCommandX = 18, kFirstRow = 10;
constexpr int16_t kPromptX = 9, kPromptY = 21;
// The command column is 45 cells on the screen; the record holds 44
// characters and the terminator, so the field takes 44 and nothing typed
// is lost.
constexpr int16_t kCommandCells = 45;

const char kSelectPrompt[] = "                      Select record to edit                      ";

void prompt(const char* s) {
  con::con_textattr(col_initlabel);
  text(kPromptX, kPromptY, s);
}

// s blank-padded (or cut) to n cells.
std::string cells(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

int16_t row_y(int16_t row) { return static_cast<int16_t>(kFirstRow + row); }

// The rows of the table: as many as YORL.CFG keeps, so nothing typed here
// is gone after a restart (the file has no room for more without moving
// the fields stored after the table).
constexpr int16_t kRows = kDizStoredEntries;

}  // namespace

int16_t setdizdisplay(int16_t) {
  Session& s = form_session();
  text(9, kPathY, "Path:");
  text(9, 9, "Ext      De-archiver (with flags)");
  text(kPromptX, kPromptY, setmenustring);
  con::con_textattr(col_initborder);
  text(kPathX, kPathY,
       cells(std::string(s.DizPath, strnlen(s.DizPath, kPathWidth)), kPathWidth).c_str());
  for (int16_t r = 0; r < kRows; ++r) {
    text(kExtX, row_y(r), cells(s.Settings.diz.extension(r), kDizExtWidth).c_str());
    text(kCommandX, row_y(r), cells(s.Settings.diz.command(r), kCommandCells).c_str());
  }
  return 0;
}

int16_t setdizpath() {
  Session& s = form_session();
  prompt("                    Enter path to DIZ files                      ");
  char buf[kPathWidth + 2] = "";
  const int16_t key = getdata(kPathX, kPathY, kPathWidth, col_inithilite, buf);
  std::memset(s.DizPath, 0, sizeof s.DizPath);
  std::memcpy(s.DizPath, buf, strnlen(buf, kPathWidth));
  prompt(setmenustring);
  return key;
}

int16_t setdizext(int16_t row) {
  Session& s = form_session();
  if (row < 0 || row >= kRows) return 0;
  prompt("                    Enter archive extention                      ");
  char buf[kDizExtWidth + 2] = "";
  const int16_t key = getdata(kExtX, row_y(row), kDizExtWidth, col_inittext, buf);
  std::string ext(buf, strnlen(buf, kDizExtWidth));
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  s.Settings.diz.set_entry(row, ext, s.Settings.diz.command(row));
  con::con_textattr(col_inittext);
  text(kExtX, row_y(row), cells(ext, kDizExtWidth).c_str());
  prompt(setmenustring);
  return key;
}

int16_t setdizcomm(int16_t row) {
  Session& s = form_session();
  if (row < 0 || row >= kRows) return 0;
  prompt("       Enter command line for de-archiver (include flags)        ");
  char buf[kDizCommandWidth + 2] = "";
  const int16_t key = getdata(kCommandX, row_y(row), kDizCommandWidth, col_inittext, buf);
  s.Settings.diz.set_entry(row, s.Settings.diz.extension(row), std::string(buf, strnlen(buf, 44)));
  prompt(setmenustring);
  return key;
}

int16_t setdiz(Session& s) {
  form = &s;
  std::snprintf(setmenustring, sizeof setmenustring, "%s", kSelectPrompt);
  set_menu_settings menu{};
  std::snprintf(menu.title, sizeof menu.title, "%s", "DIZ/SDI Configuration");
  std::snprintf(menu.keys, sizeof menu.keys, "%s", "F1=Help  F10=Save  ESC=CANCEL");
  menu.top = 5;
  menu.left = 6;
  menu.bottom = 23;
  menu.right = 75;
  menu.firstrow = kFirstRow;
  menu.boxcolour = col_initborder;
  menu.labelcolour = col_initlabel;
  menu.hilitecolour = col_inithilite;
  menu.fieldx[0] = kPathX;
  menu.fieldy[0] = kPathY;
  menu.fieldwidth[0] = kPathWidth;
  menu.fieldedit[0] = setdizpath;
  menu.fieldx[1] = -1;
  menu.rows = kRows;
  menu.cols = 2;
  menu.colx[0] = kExtX;
  menu.colwidth[0] = kDizExtWidth;
  menu.colx[1] = kCommandX;
  menu.colwidth[1] = kCommandCells;
  menu.coledit[0] = setdizext;
  menu.coledit[1] = setdizcomm;
  menu.display = setdizdisplay;
  pushhelp("setdiz.hlp");
  // F10 and ESC alike: every routine edits the settings in place.
  setmenu(&menu);
  pophelp();
  form = nullptr;
  return 0;
}

}  // namespace yorl
