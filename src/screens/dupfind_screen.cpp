// The duplicate file finder's screens: the choice of the match method, the
// progress box of the scan, the browse of its report, and the commands of
// the Area Manager and the File Manager that start it.
#include "screens/dupfind_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "board/session.h"
#include "core/adb_line.h"
#include "core/dates.h"
#include "db/entry_name.h"
#include "db/file_table.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "screens/tool_screen.h"
#include "tools/dupfind.h"
#include "tools/dupl_contents.h"
#include "ui/forms.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {

namespace {

namespace con = platform;

void write_number(int16_t x, int16_t y, int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%i", value);
  text(x, y, buf);
}

// The area's name in the progress boxes.
void show_area_name(Session& s, int16_t a) { tool_show_centred(15, s.area[a]->name(), 23, 35, 36); }

// The finder's report file and progress box, for every method.
class FinderReport : public DuplContentsReport {
 public:
  FinderReport(Session& s, con::DosFile* out, char* line, size_t size)
      : s_(s), out_(out), line_(line), size_(size) {}
  void match(const char* name, const char* ext, int16_t a, int f, const DuplEntry& ref) override {
    dupl_report_line(line_, size_, ++found_, name, ext, a, f, ref);
    out_->puts(line_);
  }
  void note(const std::string& line) override {
    out_->puts(line);
    out_->puts("\n");
  }
  bool progress(int16_t a, int found) override {
    if (tool_escape_pressed(true)) return false;
    if (a < 0 || a >= s_.Number_Areas || s_.area[a] == nullptr) return true;
    if (a != shown_) {
      shown_ = a;
      show_area_name(s_, a);
      write_number(48, 14, a + 1);
    }
    write_number(49, 13, found);
    return true;
  }

 private:
  Session& s_;
  con::DosFile* out_;
  char* line_;
  size_t size_;
  int found_ = 0;
  int16_t shown_ = -1;
};

}  // namespace

int SelectDuplType(Session& s) {
  pushhelp("DUPLCATE.HLP");
  int16_t choice;
  {
    // One row taller than the four name methods needed: the fifth, Same
    // Contents, keeps the blank row below the list.
    SavedRect keep(25, 10, 55, 18);
    winbox(25, 10, 55, 18, "Select Match Method", "ENTER=Select  ESC=Cancel", col_FFback,
           col_FFborder, col_FFlabel);
    const char* items[kDuplMethods];
    for (int k = 0; k < kDuplMethods; ++k) items[k] = method[k];
    // A stored choice outside the list starts on the first method.
    const int16_t last = s.Settings.LastDuplMode < kDuplMethods ? s.Settings.LastDuplMode : 0;
    choice = poplist(34, 12, items, kDuplMethods, last, col_FFback, col_inithilite);
  }
  pophelp();
  return choice;
}

int duplicate(Session& s, int m) {
  pushhelp("DUPLCATE.HLP");
  AutoHelp = 0;
  s.Settings.LastDuplMode = static_cast<uint8_t>(m >= 0 && m < kDuplMethods ? m : 0);
  const char* name = method[m >= 0 && m < kDuplMethods ? m : 0];

  SavedRect keep(20, 9, 60, 17);
  winbox(20, 9, 60, 17, "Duplicate File Finder", "Press ESC to Cancel", col_FFback, col_FFborder,
         col_FFlabel);
  con::con_textattr(col_FFback);
  char line[160];
  std::snprintf(line, sizeof line, "Match Method:  %s", name);
  text(static_cast<int16_t>(40 - static_cast<int>(std::strlen(line)) / 2), 11, line);
  text(29, 13, "# Possible Matches:    ");
  text(30, 14, "Searching Area #:    ");

  con::DosFile out;
  if (out.open("YORL.TMP", con::kOpenWrite, true) != con::kFileOk) {
    keep.restore();
    pophelp();
    AutoHelp = 1;
    return -1;
  }
  char date[12], time[12];
  decode_date(date, datecode());
  decode_time(time, timecode());
  out.puts("@ \\title=\"Duplicate File Finder Results\"\n\n");
  out.printf("Search performed on %s at %s using the %s method.\n\n", date, time, name);
  out.puts("Format:  Filename [Area#,File#]\n");
  out.puts("MATCH #  MATCHED FILENAME             SOURCE FILENAME\n\n");

  FinderReport report(s, &out, line, sizeof line);
  dupl_scan(s, m, &report);
  out.close();
  keep.restore();
  pophelp();
  AutoHelp = 1;
  browse("YORL.TMP", static_cast<int16_t>(ScreenHeight - 2), col_FFborder, col_FFback);
  return 0;
}

namespace {

// Asks for the method, runs the finder with it and releases the list.
void pick_and_run(Session& s) {
  const int m = SelectDuplType(s);
  if (m >= 0) duplicate(s, m);
  ClearDuplName(s);
}

}  // namespace

void dupl_finder_command(Session& s) {
  // Once the list is full no area adds anything: the rest are not read.
  for (int16_t a = 0; a < s.Number_Areas && s.checkfile_count < kDuplMaxNames; ++a) {
    if (AddDuplArea(s, a) == -2) {
      ClearDuplName(s);
      return;
    }
  }
  pick_and_run(s);
}

void new_file_scan_command(Session& s) {
  if (AddDuplNew(s) == -2) {
    ClearDuplName(s);
    return;
  }
  pick_and_run(s);
}

void dupl_file_command(Session& s, const char* name, int16_t a) {
  // "NAME.EXT" from the entry's fields, trailing blanks of both parts gone.
  std::string base = name, ext;
  const size_t dot = base.find('.');
  if (dot != std::string::npos) {
    ext = base.substr(dot + 1);
    base.resize(dot);
  }
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  const std::string full = adb_dos_name(base, ext);
  const int n = dupl_file_number(s, a, full.c_str());
  if (AddDuplName(s, full.c_str(), a, static_cast<int16_t>(n)) == -2) {
    ClearDuplName(s);
    return;
  }
  pick_and_run(s);
}

void dupl_entry_command(Session& s, int16_t index) {
  if (index < 0 || index >= s.Number_Files || s.file[index] == nullptr) return;
  const filelist* f = s.file[index];
  if (f->type != kEntryFile || s.Current_Area < 0) return;
  dupl_file_command(s, entry_dos_name(f).c_str(), s.Current_Area);
}

}  // namespace yorl
