// The DIR Format Configuration screen.
#include "screens/dir_format_form.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/conf_config.h"
#include "core/fileutil.h"
#include "listing/dir_format.h"
#include "platform/console.h"
#include "ui/fields.h"
#include "ui/help.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/tablemenu.h"

namespace yorl {
namespace {

namespace con = platform;

// The session whose settings the running form edits (the table's routines
// reach it here); the program's while the form does not run.
Session* form = nullptr;
// Lets the table editor's callbacks, which receive a row number at most, find the settings they
// draw and edit. setdir points form at its session, fills in the menu description and hands
// control to setmenu, which runs the callbacks; each edit is written straight into the session,
// and setdir clears form at the end. Called outside setdir, the routines work on the program's
// session.
Session& form_session() { return form != nullptr ? *form : program_session(); }

constexpr int16_t kHeaderX = 22, kHeaderY = 8;
constexpr int16_t kWidthX = 9, kTypeX = 16, kTextX = 34;
constexpr int16_t kFirstRow = 11, kPromptX = 9, kPromptY = 22;
// The text column holds 41 cells inside the box; longer texts are shown and
// edited in their first 41 characters, so the field never covers the frame.
constexpr int kTextCells = 41;
// Cells the type labels are drawn over, so a shorter label hides a longer.
constexpr int kTypeCells = 16;

const char kSelectPrompt[] = "                      Select record to edit                      ";

void prompt(const char* s) {
  con::con_textattr(col_initlabel);
  text(kPromptX, kPromptY, s);
}

// Three left-aligned cells hold the widest value, -70, and the padding wipes digits of a longer
// number drawn before.
void draw_width(int16_t row) {
  Session& s = form_session();
  char buf[8];
  std::snprintf(buf, sizeof buf, "%-3i", dir_width(s, row));
  text(kWidthX, static_cast<int16_t>(kFirstRow + row), buf);
}

// Cuts or blank-pads the text to exactly the given number of cells, so remains of a longer text in
// that span are overwritten.
void draw_text(int16_t row, int cells) {
  Session& s = form_session();
  std::string t = dir_text(s, row);
  if (static_cast<int>(t.size()) > cells) t.resize(cells);
  t.resize(cells, ' ');
  text(kTextX, static_cast<int16_t>(kFirstRow + row), t.c_str());
}

}  // namespace

// Clamping comes before the narrowing cast, so 200 gives 70 and -300 gives -70 instead of wrapping
// in int8_t. Text without a leading number gives 0 from strtol.
int8_t parse_dir_width(const char* typed) {
  long v = std::strtol(typed, nullptr, 10);
  if (v > kDirWidthMax) v = kDirWidthMax;
  if (v < -kDirWidthMax) v = -kDirWidthMax;
  return static_cast<int8_t>(v);
}

int16_t setdirdisplay(int16_t) {
  Session& s = form_session();
  con::con_textattr(col_initlabel);
  text(9, 8, "Header File:");
  text(8, 10, "Width         Type        Text");
  text(kPromptX, kPromptY, kSelectPrompt);
  con::con_textattr(col_initborder);
  for (int16_t r = 0; r < kDirInfoRecords; ++r) {
    draw_width(r);
    const uint8_t type = dir_type(s, r);
    // A type value beyond the label table is drawn as blanks instead of reading past the table's
    // end.
    std::string label = type < kDirFieldTypes ? kDirFieldLabels[type] : "";
    label.resize(kTypeCells, ' ');
    text(kTypeX, static_cast<int16_t>(kFirstRow + r), label.c_str());
    draw_text(r, kTextCells);
  }
  // strnlen bounds the read at 30 characters, so a name filling them needs no terminator within
  // that span.
  std::string head(s.ConfDirHeader, strnlen(s.ConfDirHeader, 30));
  head.resize(30, ' ');
  text(kHeaderX, kHeaderY, head.c_str());
  return 0;
}

int16_t setdirhead1() {
  Session& s = form_session();
  char buf[32] = "";
  const int16_t key = getdata(kHeaderX, kHeaderY, 30, col_inithilite, buf);
  // The field holds 30 characters and ConfDirHeader one byte more.
  std::memset(s.ConfDirHeader, 0, sizeof s.ConfDirHeader);
  // No terminator is copied; the zero fill just above supplies it.
  std::memcpy(s.ConfDirHeader, buf, strnlen(buf, 30));
  prompt(kSelectPrompt);
  return key;
}

// Stores the parsed width first and then redraws from the record, so the cell shows what was kept:
// typing 99 leaves 70 on the screen.
int16_t setdirwidth(int16_t row) {
  Session& s = form_session();
  prompt("              Enter desired width for field                 ");
  char buf[8] = "";
  const int16_t key = getdata(kWidthX, static_cast<int16_t>(kFirstRow + row), 3, col_inittext, buf);
  set_dir_width(s, row, parse_dir_width(buf));
  con::con_textattr(col_inittext);
  draw_width(row);
  prompt(kSelectPrompt);
  return key;
}

// The record's current type goes in through choice, and the option index found there afterwards is
// stored as the new type; the text in buf is not used.
int16_t setdirmode(int16_t row) {
  Session& s = form_session();
  prompt("    Press [spacebar] to toggle field type--F1 for help      ");
  char buf[40] = "";
  int16_t choice = dir_type(s, row);
  const int16_t key = getopts(kTypeX, static_cast<int16_t>(kFirstRow + row), 12, col_inittext, buf,
                              kDirFieldOptions, &choice);
  set_dir_type(s, row, static_cast<uint8_t>(choice));
  prompt(kSelectPrompt);
  return key;
}

int16_t setdirtext(int16_t row) {
  Session& s = form_session();
  // The sign does not count for the field size: a width of -20 opens 20 cells.
  int width = std::abs(dir_width(s, row));
  if (width == 0 || dir_type(s, row) != kDirText) return 0;
  prompt("                   Enter text string                        ");
  // The record holds 47 characters; the field stays within the text column.
  if (width > kTextCells) width = kTextCells;
  con::con_textattr(col_inittext);
  draw_text(row, width);
  char buf[kDirTextMax + 2] = "";
  const int16_t key = getdata(kTextX, static_cast<int16_t>(kFirstRow + row),
                              static_cast<int16_t>(width), col_inittext, buf);
  char* field = dir_text_field(s, row);
  std::memset(field, 0, kDirTextMax + 1);
  // At most kDirTextMax bytes are copied, leaving the last zeroed byte of the field as terminator.
  std::memcpy(field, buf, std::min<size_t>(std::strlen(buf), kDirTextMax));
  prompt(kSelectPrompt);
  return key;
}

int16_t setdir(Session& s) {
  // Must be set before setmenu runs, since the callbacks take no session.
  form = &s;
  pushhelp("setdir.hlp");
  set_menu_settings menu{};
  std::snprintf(menu.title, sizeof menu.title, "%s", "DIR Format Configuration");
  std::snprintf(menu.keys, sizeof menu.keys, "%s", "F1=Help  F10=Save  ESC=CANCEL");
  menu.top = 5;
  menu.left = 6;
  menu.bottom = 23;
  menu.right = 75;
  menu.firstrow = kFirstRow;
  menu.boxcolour = col_initborder;
  menu.labelcolour = col_initborder;
  menu.hilitecolour = col_inithilite;
  menu.fieldx[0] = kHeaderX;
  menu.fieldy[0] = kHeaderY;
  menu.fieldwidth[0] = 30;
  menu.fieldedit[0] = setdirhead1;
  menu.fieldx[1] = -1;
  menu.rows = kDirInfoRecords;
  menu.cols = 3;
  menu.colx[0] = kWidthX;
  menu.colwidth[0] = 3;
  menu.colx[1] = kTypeX;
  menu.colwidth[1] = 12;
  menu.colx[2] = kTextX;
  menu.colwidth[2] = kTextCells;
  menu.coledit[0] = setdirwidth;
  menu.coledit[1] = setdirmode;
  menu.coledit[2] = setdirtext;
  menu.display = setdirdisplay;
  // F10 and ESC alike: every routine edits the settings in place.
  setmenu(&menu);
  pophelp();
  // An empty name is caught before fexist is asked. The warning blocks nothing: the edits stay in
  // force.
  if (s.ConfDirHeader[0] == 0 || fexist(s.ConfDirHeader) == 0)
    error(
        "Warning,,,DIR header file not found.,Please check the path/filename,in the DIR "
        "Format Window.,",
        2000);
  form = nullptr;
  return 0;
}

}  // namespace yorl
