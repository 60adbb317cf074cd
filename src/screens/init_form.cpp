// The "YORL Configuration" form (program-wide settings, also the first-run
// set-up) and the "Exclude Area Keywords" form of the file-list generator.
#include "screens/init_form.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/session.h"
#include "config/conf_config.h"
#include "config/conferences.h"
#include "core/area_record.h"
#include "core/fileutil.h"
#include "core/yorl_cfg.h"
#include "platform/dos_file.h"
#include "screens/yorl_config.h"
#include "ui/forms.h"
#include "ui/help.h"
#include "ui/screen.h"
#include "ui/viewer.h"

namespace yorl {

namespace {

// Runs two forms over a saved part of the screen, which is put back when the form ends. Each fills
// a panel array from the session, lets inputpop edit it and copies the fields back by index once
// the edit is accepted. init_yorl then writes the settings through saveconfig, and on a first run
// also gives the chosen sort to the areas; setkeywords changes only values held in the session.
// Option fields store positions in the lists below, so reordering a list changes what a saved
// setting means.
constexpr char kSortChoices[] = "Filename,Extension,Date,Size,Description,None";
constexpr char kOrderChoices[] = "Ascending,Descending";
constexpr char kActionChoices[] = "Abort,Skip,Pause";
constexpr char kYesNoChoices[] = "No,Yes";
constexpr char kVideoChoices[] = "Color 80x25,Color 80x43 (50),Monochrome";
constexpr char kWritesChoices[] = " BIOS ,Direct";

// Indexed by the same choice as the matching list above, so the entries have to stand in the same
// order.
constexpr char kActionSlots[3][6] = {"Abort", "Skip", "Pause"};
constexpr char kYesNoSlots[2][4] = {"No ", "Yes"};
constexpr char kVideoSlots[3][17] = {"Color 80x25", "Color 80x43 (50)", "Monochrome"};
constexpr char kWritesSlots[2][7] = {" BIOS ", "Direct"};
constexpr int16_t kVideoModes[3] = {3, 64, 7};

// A stored choice outside its list shows (and, once saved, becomes) the
// first choice, as the option field itself starts there.
int16_t in_range(int value, int count) {
  // With a count of 6, a stored 5 stays 5, while 6 or -1 becomes 0.
  return static_cast<int16_t>(value >= 0 && value < count ? value : 0);
}

// Turns a stored mode back into its place in kVideoModes: 64 gives 1, and a mode not in the table
// gives 0.
int16_t video_choice(int16_t mode) {
  for (int16_t i = 0; i < 3; ++i) {
    if (kVideoModes[i] == mode) return i;
  }
  return 0;
}

// Stops at the first zero byte or after n bytes, so a fixed array filled to its end needs no
// terminator.
std::string cut(const char* s, size_t n) { return std::string(s, strnlen(s, n)); }

// The empty description file the description matcher reads.
void create_description_file(const std::string& name) {
  platform::DosFile f;
  if (f.open(name, platform::kOpenWrite, true) != 0) return;
  f.puts("                           YORL Description File\n");
  // 86 dashes span the table below: 12 for the name, 2 blanks and 72 for the description.
  f.puts(std::string(86, '-') + "\n\n");
  f.puts("FILENAME.EXT  DESCRIPTION (Up to 72 Characters -- Truncated otherwise)\n");
  f.puts("============  " + std::string(72, '=') + "\n");
  f.close();
}

// Needs width + 1 bytes in s, as the terminator goes after the last blank.
void blank_if_empty(char* s, int width) {
  if (s[0] == '\0') {
    std::memset(s, ' ', static_cast<size_t>(width));
    s[width] = '\0';
  }
}

}  // namespace

int16_t init_yorl(Session& s, int16_t firsttime) {
  pushhelp("popup.hlp");
  pushhelp("inityorl.hlp");
  // Columns 5 to 75 and rows 8 to 22 are 71 by 15 cells of two bytes each; the M_puttext at the
  // end needs the same rectangle.
  std::vector<uint8_t> saved(71 * 15 * 2);
  M_gettext(5, 8, 75, 22, saved.data());
  winbox(5, 8, 75, 22, "YORL Configuration", "F10=Save  ESC=Quit", col_initborder, col_initborder,
         col_initlabel);

  blank_if_empty(s.BBS_Name, 30);
  blank_if_empty(s.SysOp, 20);
  // This clears the setting itself, not just the field shown, so ESC does not bring the path back.
  if (!s.Settings.Desc_File.empty() && chkpath(s.Settings.Desc_File.c_str()) != 1)
    s.Settings.Desc_File.clear();

  YorlConfig& cfg = s.Settings;
  const int16_t op1 = in_range(cfg.Def_Op1, 6), or1 = in_range(cfg.Def_Or1, 2);
  const int16_t op2 = in_range(cfg.Def_Op2, 6), or2 = in_range(cfg.Def_Or2, 2);
  const int16_t action = in_range(cfg.FileProcessingMode, 3);
  const int16_t upper = in_range(cfg.AllUpper, 2);
  const int16_t renumber = in_range(cfg.AreaAutoNumber, 2);
  // Both come from the toolkit's globals and not from cfg, since a command-line choice of the
  // video state wins over the file's.
  const int16_t video = video_choice(LastVideoMode);
  const int16_t writes = DirectVideoWrites != 0 ? 1 : 0;

  // The save step reads these elements by number, so an inserted field shifts the indexes there as
  // well as the count given to inputpop.
  panel el[15];
  setpop(&el[0], 1, 1, kPanelText, 34, "Listing File: ", cfg.ListingName.c_str(), "", 0);
  setpop(&el[1], 1, 2, kPanelText, 34, "Header File: ", cfg.HeaderName.c_str(), "", 0);
  setpop(&el[2], 1, 3, kPanelText, 34, "Description File: ", cfg.Desc_File.c_str(), "", 0);
  setpop(&el[3], 1, 4, kPanelHeading, 20, "YORL Defaults:", "", "", 0);
  setpop(&el[4], 1, 5, kPanelText, 35, "Default Description: ", cfg.Def_Desc.c_str(), "", 0);
  setpop(&el[5], 1, 6, kPanelHeading, 35, "", "", "", 0);
  setpop(&el[6], 1, 7, 1, 11, "Primary Sort:   ", Sort_Options[op1], kSortChoices, op1);
  setpop(&el[7], 30, 7, 1, 10, "Order: ", Sort_Order[or1], kOrderChoices, or1);
  setpop(&el[8], 1, 8, 1, 11, "Secondary Sort: ", Sort_Options[op2], kSortChoices, op2);
  setpop(&el[9], 30, 8, 1, 10, "Order: ", Sort_Order[or2], kOrderChoices, or2);
  setpop(&el[10], 1, 9, 1, 5, "Processing Error Action: ", kActionSlots[action], kActionChoices,
         action);
  setpop(&el[11], 1, 10, 1, 3, "Make Filenames Uppercase: ", kYesNoSlots[upper], kYesNoChoices,
         upper);
  setpop(&el[12], 1, 11, 1, 3, "AutoRenumber DIR files?: ", kYesNoSlots[renumber], kYesNoChoices,
         renumber);
  setpop(&el[13], 1, 12, 1, 16, "Video Mode: ", kVideoSlots[video], kVideoChoices, video);
  setpop(&el[14], 1, 13, 1, 6, "Video Writes: ", kWritesSlots[writes], kWritesChoices, writes);

  const int16_t key =
      inputpop(el, 15, 7, 9, 73, 20, 0, col_initlabel, col_inittext, col_inithilite);

  // ESC discards the edit except on a first run: no settings file exists yet, so the form's values
  // are saved whatever key ends it.
  if (key != 27 || firsttime) {
    cfg.ListingName = cut(el[0].value, 35);
    cfg.HeaderName = cut(el[1].value, 35);
    cfg.Desc_File = cut(el[2].value, 35);
    cfg.Def_Desc = cut(el[4].value, 34);
    cfg.Def_Op1 = in_range(el[6].choice, 6);
    cfg.Def_Or1 = in_range(el[7].choice, 2);
    cfg.Def_Op2 = in_range(el[8].choice, 6);
    cfg.Def_Or2 = in_range(el[9].choice, 2);
    cfg.FileProcessingMode = static_cast<uint8_t>(in_range(el[10].choice, 3));
    cfg.AllUpper = static_cast<uint8_t>(in_range(el[11].choice, 2));
    cfg.AreaAutoNumber = in_range(el[12].choice, 2);
    // The screen keeps its mode until the next start, which applies it.
    LastVideoMode = cfg.LastVideoMode = kVideoModes[in_range(el[13].choice, 3)];
    // Global and setting change together: saveconfig copies the globals over the settings before
    // it writes, so a value put in cfg alone would be lost.
    DirectVideoWrites = cfg.DirectVideoWrites = in_range(el[14].choice, 2);
    if (!cfg.Desc_File.empty() && !fexist(cfg.Desc_File.c_str()))
      create_description_file(cfg.Desc_File);
    saveconfig(s);
  }

  if (firsttime) {
    // first_run flags the areas for sorting and calls resort after this form returns, so the areas
    // need their sort choice by then.
    for (int i = 0; i < s.Number_Areas; ++i) {
      if (s.area[i] != nullptr)
        s.area[i]->set_sort(cfg.Def_Op1, cfg.Def_Or1, cfg.Def_Op2, cfg.Def_Or2);
    }
    // DIR.LST carries every area's sort byte.
    if (s.Number_Areas > 0) mark_lists_changed(s, s.Conference);
    apply_first_run_defaults(&cfg);
    s.listmin = 0;
    s.listmax = 500;
    // The toolkit's table takes the same first entry.
    viewerlist& v = viewers[0];
    std::memset(&v, 0, sizeof v);
    std::strcpy(v.extension, "GIF");
    v.mode = kViewInteractive;
    std::strcpy(v.command, "VPIC {}");
  }

  pophelp();
  pophelp();
  M_puttext(5, 8, 75, 22, saved.data());
  return 0;
}

int16_t setkeywords(Session& s) {
  // Rows 6 to 21, one more than the box drawn below, because the input panel reaches row 21.
  std::vector<uint8_t> saved(41 * 16 * 2);
  M_gettext(20, 6, 60, 21, saved.data());
  pushhelp("keyword.hlp");
  winbox(20, 6, 60, 20, "Exclude Area Keywords", "F10=Save  ESC=CANCEL", col_makeback,
         col_makeborder, col_makelabel);

  panel el[13];
  char num[16];
  setpop(&el[0], 1, 1, kPanelHeading, 0, "Area Numbers to Include", "", "", 0);
  std::snprintf(num, sizeof num, "%-3i", s.listmin);
  setpop(&el[1], 1, 2, kPanelText, 3, "Minimum: ", num, "", 0);
  std::snprintf(num, sizeof num, "%-3i", s.listmax);
  setpop(&el[2], 15, 2, kPanelText, 3, "Maximum: ", num, "", 0);
  for (int i = 0; i < 10; ++i) {
    char label[20];
    std::snprintf(label, sizeof label, "Keyword #%i: ", i + 1);
    // Reads at most 20 bytes, so a keyword that fills its slot without a closing zero still shows
    // correctly.
    const std::string word = cut(s.keyword[i], 20);
    setpop(&el[3 + i], 1, static_cast<int16_t>(3 + i), kPanelText, 20, label, word.c_str(), "", 0);
  }

  const int16_t key =
      inputpop(el, 13, 22, 7, 58, 21, 0, col_makeback, col_makeborder, col_makehilite);
  int16_t result = -1;
  // 324 is F10; after another key the session keeps its old range and keywords.
  if (key == 324) {
    // A blank field reads as 0.
    s.listmin = static_cast<int16_t>(std::atoi(el[1].value));
    s.listmax = static_cast<int16_t>(std::atoi(el[2].value));
    for (int i = 0; i < 10; ++i) {
      std::memset(s.keyword[i], 0, 20);
      const char* typed = el[3 + i].value;
      // A leading blank, or a first character of code 128 or more, leaves
      // the slot empty.
      if (static_cast<signed char>(typed[0]) > 32) std::strncpy(s.keyword[i], typed, 20);
    }
    result = 0;
  }

  M_puttext(20, 6, 60, 21, saved.data());
  pophelp();
  return result;
}

}  // namespace yorl
