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

void draw_width(int16_t row) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%-3i", dir_width(program_session(), row));
  text(kWidthX, static_cast<int16_t>(kFirstRow + row), buf);
}

void draw_text(int16_t row, int cells) {
  std::string t = dir_text(program_session(), row);
  if (static_cast<int>(t.size()) > cells) t.resize(cells);
  t.resize(cells, ' ');
  text(kTextX, static_cast<int16_t>(kFirstRow + row), t.c_str());
}

}  // namespace

int8_t parse_dir_width(const char* typed) {
  long v = std::strtol(typed, nullptr, 10);
  if (v > kDirWidthMax) v = kDirWidthMax;
  if (v < -kDirWidthMax) v = -kDirWidthMax;
  return static_cast<int8_t>(v);
}

int16_t setdirdisplay(int16_t) {
  con::con_textattr(col_initlabel);
  text(9, 8, "Header File:");
  text(8, 10, "Width         Type        Text");
  text(kPromptX, kPromptY, kSelectPrompt);
  con::con_textattr(col_initborder);
  for (int16_t r = 0; r < kDirInfoRecords; ++r) {
    draw_width(r);
    const uint8_t type = dir_type(program_session(), r);
    std::string label = type < kDirFieldTypes ? kDirFieldLabels[type] : "";
    label.resize(kTypeCells, ' ');
    text(kTypeX, static_cast<int16_t>(kFirstRow + r), label.c_str());
    draw_text(r, kTextCells);
  }
  std::string head(ConfDirHeader, strnlen(ConfDirHeader, 30));
  head.resize(30, ' ');
  text(kHeaderX, kHeaderY, head.c_str());
  return 0;
}

int16_t setdirhead1() {
  char buf[32] = "";
  const int16_t key = getdata(kHeaderX, kHeaderY, 30, col_inithilite, buf);
  // The field holds 30 characters and ConfDirHeader one byte more.
  std::memset(ConfDirHeader, 0, sizeof ConfDirHeader);
  std::memcpy(ConfDirHeader, buf, strnlen(buf, 30));
  prompt(kSelectPrompt);
  return key;
}

int16_t setdirwidth(int16_t row) {
  prompt("              Enter desired width for field                 ");
  char buf[8] = "";
  const int16_t key = getdata(kWidthX, static_cast<int16_t>(kFirstRow + row), 3, col_inittext, buf);
  set_dir_width(program_session(), row, parse_dir_width(buf));
  con::con_textattr(col_inittext);
  draw_width(row);
  prompt(kSelectPrompt);
  return key;
}

int16_t setdirmode(int16_t row) {
  prompt("    Press [spacebar] to toggle field type--F1 for help      ");
  char buf[40] = "";
  int16_t choice = dir_type(program_session(), row);
  const int16_t key = getopts(kTypeX, static_cast<int16_t>(kFirstRow + row), 12, col_inittext, buf,
                              kDirFieldOptions, &choice);
  set_dir_type(program_session(), row, static_cast<uint8_t>(choice));
  prompt(kSelectPrompt);
  return key;
}

int16_t setdirtext(int16_t row) {
  int width = std::abs(dir_width(program_session(), row));
  if (width == 0 || dir_type(program_session(), row) != kDirText) return 0;
  prompt("                   Enter text string                        ");
  // The record holds 47 characters; the field stays within the text column.
  if (width > kTextCells) width = kTextCells;
  con::con_textattr(col_inittext);
  draw_text(row, width);
  char buf[kDirTextMax + 2] = "";
  const int16_t key = getdata(kTextX, static_cast<int16_t>(kFirstRow + row),
                              static_cast<int16_t>(width), col_inittext, buf);
  char* field = dir_text_field(program_session(), row);
  std::memset(field, 0, kDirTextMax + 1);
  std::memcpy(field, buf, std::min<size_t>(std::strlen(buf), kDirTextMax));
  prompt(kSelectPrompt);
  return key;
}

int16_t setdir() {
  pushhelp("setdir.hlp");
  set_menu_settings s{};
  std::snprintf(s.title, sizeof s.title, "%s", "DIR Format Configuration");
  std::snprintf(s.keys, sizeof s.keys, "%s", "F1=Help  F10=Save  ESC=CANCEL");
  s.top = 5;
  s.left = 6;
  s.bottom = 23;
  s.right = 75;
  s.firstrow = kFirstRow;
  s.boxcolour = col_initborder;
  s.labelcolour = col_initborder;
  s.hilitecolour = col_inithilite;
  s.fieldx[0] = kHeaderX;
  s.fieldy[0] = kHeaderY;
  s.fieldwidth[0] = 30;
  s.fieldedit[0] = setdirhead1;
  s.fieldx[1] = -1;
  s.rows = kDirInfoRecords;
  s.cols = 3;
  s.colx[0] = kWidthX;
  s.colwidth[0] = 3;
  s.colx[1] = kTypeX;
  s.colwidth[1] = 12;
  s.colx[2] = kTextX;
  s.colwidth[2] = kTextCells;
  s.coledit[0] = setdirwidth;
  s.coledit[1] = setdirmode;
  s.coledit[2] = setdirtext;
  s.display = setdirdisplay;
  // F10 and ESC alike: every routine edits the settings in place.
  setmenu(&s);
  pophelp();
  if (ConfDirHeader[0] == 0 || fexist(ConfDirHeader) == 0)
    error(
        "Warning,,,DIR header file not found.,Please check the path/filename,in the DIR "
        "Format Window.,",
        2000);
  return 0;
}

}  // namespace yorl
