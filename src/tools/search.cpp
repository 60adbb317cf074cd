// Text search across the conference and within the loaded area.
#include "tools/search.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/record_text.h"
#include "db/area_db.h"
#include "db/desc_store.h"
#include "db/file_table.h"
#include "db/state.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "tools/tool_screen.h"
#include "ui/fields.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {

char Search_Text[21] = {};
int16_t Search_Area = -1;

namespace {

namespace con = platform;

// The report of an area search while it runs.
con::DosFile* g_report = nullptr;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Position of the search text in s (any case), or npos.
size_t find_text(const std::string& s) { return lower(s).find(Search_Text); }

void report(const std::string& line) {
  if (g_report != nullptr) g_report->puts(line);
}

std::string format(const char* fmt, int a, const std::string& s) {
  char buf[200];
  std::snprintf(buf, sizeof buf, fmt, a, s.c_str());
  return buf;
}

// The area fields of area a (list position): name, description, paths.
int check_area_fields(int a) {
  const arealist& rec = *area[a];
  const int n = a + 1;
  int hits = 0;
  const std::string name = rec.name();
  if (find_text(name) != std::string::npos) {
    ++hits;
    report(format("Area #%i Name:  %s\n", n, name));
  }
  const std::string desc = rec.description();
  const size_t at = find_text(desc);
  if (at != std::string::npos) {
    ++hits;
    report(format("Area #%i Description:  %s\n", n, desc.substr(at, 50)));
  }
  for (int p = 1; p <= 3; ++p) {
    const std::string path = rec.path(p);
    if (find_text(path) != std::string::npos) {
      ++hits;
      report(format("Area #%i Path:  %s\n", n, lower(path)));
    }
  }
  return hits;
}

// The entries of area a, loaded for the search and released again.
int check_area_entries(int a) {
  arealist* rec = area[a];
  // Loading without the disk scan clears the area's newest file date; the
  // search changes nothing, so it is put back (raised over the entries,
  // which may hold a merged upload file's).
  const uint16_t newest = rec->newest_date();
  const int loaded = readfilelist(a, 0);
  int hits = 0;
  if (loaded >= 0) {
    hits = check_file(a, Number_Files, -2);
    uint16_t date = newest;
    for (int i = 0; i < Number_Files; ++i)
      if (file[i] != nullptr && file[i]->type == kEntryFile && file[i]->date > date)
        date = file[i]->date;
    rec->set_newest_date(date);
  } else {
    rec->set_newest_date(newest);
  }
  freefilelist();
  Current_Area = -1;
  return hits;
}

// Asks for the text. false when the input was left with ESC.
bool ask_text() {
  SavedRect keep(20, 8, 60, 13);
  winbox(20, 8, 60, 13, "Search Utility", "Enter search text", col_makeborder, col_makeback,
         col_makelabel);
  con::con_textattr(col_makelabel);
  text(32, 10, "Search Text:");
  char typed[32] = {};
  const int16_t key = getdata(30, 11, 20, col_inithilite, typed);
  if (key == K_ESC) return false;
  const std::string t = lower(typed);
  std::snprintf(Search_Text, sizeof Search_Text, "%s", t.c_str());
  return true;
}

}  // namespace

int check_file(int area_no, int count, int start) {
  int first = start < 0 ? 0 : start;
  if (area_no != Search_Area) first = 0;
  Search_Area = static_cast<int16_t>(area_no);
  int hits = 0;
  if (count > Number_Files) count = Number_Files;
  for (int i = first; i < count; ++i) {
    const filelist* f = file[i];
    if (f == nullptr) continue;
    const std::string name = field_text(reinterpret_cast<const uint8_t*>(f->name), 8) + "." +
                             field_text(reinterpret_cast<const uint8_t*>(f->ext), 3);
    if (find_text(name) != std::string::npos) {
      if (start != -2) return i;
      ++hits;
      char buf[120];
      std::snprintf(buf, sizeof buf, "Area #%i, File #%i Filename:  %s\n", area_no + 1, i + 1,
                    name.c_str());
      report(buf);
    }
    std::string body(static_cast<size_t>(f->desc_len > 0 ? f->desc_len : 0) + 5, '\0');
    desc_get(i, body.data());
    body.resize(std::strlen(body.c_str()));
    const size_t at = find_text(body);
    if (at != std::string::npos) {
      if (start != -2) return i;
      ++hits;
      // One report line per hit: the line breaks of a description show as
      // blanks.
      std::string shown = body.substr(at, 70);
      for (char& c : shown)
        if (c == '\n') c = ' ';
      char buf[200];
      std::snprintf(buf, sizeof buf, "Area #%i, File #%i Description:\n    %s\n", area_no + 1,
                    i + 1, shown.c_str());
      report(buf);
    }
  }
  return start == -2 ? hits : -1;
}

int search(int start) {
  con::DosFile out;
  if (start == -2 && out.open("YORL.TMP", con::kOpenWrite, true) != con::kFileOk) {
    error("Search Error,,,YORL could not create temporary file.,", 1500);
    return -1;
  }
  if (start < 0 && !ask_text()) return -2;
  if (Search_Text[0] == 0) return -2;
  if (start != -2) return check_file(Current_Area, Number_Files, start);

  SavedRect keep(20, 10, 60, 16);
  winbox(20, 10, 60, 16, "Searching Areas", "Please wait", col_makelabel, col_makeborder,
         col_makelabel);
  con::con_textattr(col_makelabel);
  char title[80];
  std::snprintf(title, sizeof title, "@ /title=\"Matches found for:  %s\"\n\n", Search_Text);
  out.puts(title);
  g_report = &out;

  int hits = 0;
  for (int a = 0; a < Number_Areas; ++a) {
    if (area[a] == nullptr) continue;
    char label[40];
    std::snprintf(label, sizeof label, "Searching Area #%4i", a + 1);
    text(30, 12, label);
    std::string name = area[a]->name();
    for (char& c : name)
      if (c == ',') c = ' ';
    tool_show_centred(13, name, 23, 35, 35);
    std::snprintf(label, sizeof label, "(%3i Files)", area[a]->num_files());
    text(35, 14, label);
    hits += check_area_fields(a);
    hits += check_area_entries(a);
    if (tool_escape_pressed(false)) break;
  }
  g_report = nullptr;
  out.close();
  if (hits <= 0) {
    int32_t result = 0;
    message(col_makeborder, col_makelabel,
            "Search Utility,,,No matches found in Area list or File lists,", &result, 0, 3000);
  } else {
    browse("YORL.TMP", static_cast<int16_t>(ScreenHeight - 1), col_makelabel, col_makeborder);
  }
  keep.restore();
  return hits;
}

}  // namespace yorl
