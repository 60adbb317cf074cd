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
  text(9, kPathY, "Path:");
  text(9, 9, "Ext      De-archiver (with flags)");
  text(kPromptX, kPromptY, setmenustring);
  con::con_textattr(col_initborder);
  text(kPathX, kPathY,
       cells(std::string(DizPath, strnlen(DizPath, kPathWidth)), kPathWidth).c_str());
  for (int16_t r = 0; r < kRows; ++r) {
    text(kExtX, row_y(r), cells(Settings.diz.extension(r), kDizExtWidth).c_str());
    text(kCommandX, row_y(r), cells(Settings.diz.command(r), kCommandCells).c_str());
  }
  return 0;
}

int16_t setdizpath() {
  prompt("                    Enter path to DIZ files                      ");
  char buf[kPathWidth + 2] = "";
  const int16_t key = getdata(kPathX, kPathY, kPathWidth, col_inithilite, buf);
  std::memset(DizPath, 0, sizeof DizPath);
  std::memcpy(DizPath, buf, strnlen(buf, kPathWidth));
  prompt(setmenustring);
  return key;
}

int16_t setdizext(int16_t row) {
  if (row < 0 || row >= kRows) return 0;
  prompt("                    Enter archive extention                      ");
  char buf[kDizExtWidth + 2] = "";
  const int16_t key = getdata(kExtX, row_y(row), kDizExtWidth, col_inittext, buf);
  std::string ext(buf, strnlen(buf, kDizExtWidth));
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Settings.diz.set_entry(row, ext, Settings.diz.command(row));
  con::con_textattr(col_inittext);
  text(kExtX, row_y(row), cells(ext, kDizExtWidth).c_str());
  prompt(setmenustring);
  return key;
}

int16_t setdizcomm(int16_t row) {
  if (row < 0 || row >= kRows) return 0;
  prompt("       Enter command line for de-archiver (include flags)        ");
  char buf[kDizCommandWidth + 2] = "";
  const int16_t key = getdata(kCommandX, row_y(row), kDizCommandWidth, col_inittext, buf);
  Settings.diz.set_entry(row, Settings.diz.extension(row), std::string(buf, strnlen(buf, 44)));
  prompt(setmenustring);
  return key;
}

int16_t setdiz() {
  std::snprintf(setmenustring, sizeof setmenustring, "%s", kSelectPrompt);
  set_menu_settings s{};
  std::snprintf(s.title, sizeof s.title, "%s", "DIZ/SDI Configuration");
  std::snprintf(s.keys, sizeof s.keys, "%s", "F1=Help  F10=Save  ESC=CANCEL");
  s.top = 5;
  s.left = 6;
  s.bottom = 23;
  s.right = 75;
  s.firstrow = kFirstRow;
  s.boxcolour = col_initborder;
  s.labelcolour = col_initlabel;
  s.hilitecolour = col_inithilite;
  s.fieldx[0] = kPathX;
  s.fieldy[0] = kPathY;
  s.fieldwidth[0] = kPathWidth;
  s.fieldedit[0] = setdizpath;
  s.fieldx[1] = -1;
  s.rows = kRows;
  s.cols = 2;
  s.colx[0] = kExtX;
  s.colwidth[0] = kDizExtWidth;
  s.colx[1] = kCommandX;
  s.colwidth[1] = kCommandCells;
  s.coledit[0] = setdizext;
  s.coledit[1] = setdizcomm;
  s.display = setdizdisplay;
  pushhelp("setdiz.hlp");
  // F10 and ESC alike: every routine edits the settings in place.
  setmenu(&s);
  pophelp();
  return 0;
}

}  // namespace yorl
