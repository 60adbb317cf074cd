// The progress boxes.
#include "screens/progress_boxes.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "screens/tool_screen.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {

namespace {

// The box open now: what was under it and whether it has been drawn (some
// boxes appear only when the first piece of work starts).
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  std::vector<unsigned char> under;
  bool saved = false;
  bool drawn = false;
};
Box box;

void save_under(int left, int top, int right, int bottom) {
  box = Box{left, top, right, bottom, {}, false, false};
  box.under.resize(static_cast<size_t>(right - left + 1) * (bottom - top + 1) * 2);
  box.saved =
      M_gettext(static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom), box.under.data()) != 0;
}

void put_back() {
  M_puttext(static_cast<int16_t>(box.left), static_cast<int16_t>(box.top),
            static_cast<int16_t>(box.right), static_cast<int16_t>(box.bottom), box.under.data());
}

// A name in a box line: commas would read as a field separator elsewhere
// and are shown as blanks.
std::string shown(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (c == ',') c = ' ';
  return s;
}

// Text centred on a row of the listing's box: 48 cells blanked from
// column 16 first.
void show_centred(int16_t row, std::string_view s) {
  static const char kBlank[] = "                                                ";
  text(16, row, kBlank);
  const std::string shown(s);
  text(static_cast<int16_t>(40 - static_cast<int>(shown.size()) / 2), row, shown.c_str());
}

// "Sorting Areas": the area sorted now, drawn when the first one starts.
void sort_step(const Progress& p) {
  const int row = box.top;
  if (!box.drawn) {
    winbox(20, static_cast<int16_t>(row), 60, static_cast<int16_t>(row + 6), "Sorting Areas",
           "Please wait", col_AMstartborder, col_AMstartborder, col_AMstartlabel);
    platform::con_textattr(col_AMstartborder);
    box.drawn = true;
  }
  char line[60];
  std::snprintf(line, sizeof line, "Sorting Area #%4i", p.area + 1);
  text(31, static_cast<int16_t>(row + 2), line);
  text(23, static_cast<int16_t>(row + 3), "                                   ");
  const std::string name = shown(p.name);
  text(static_cast<int16_t>(40 - static_cast<int>(name.size()) / 2), static_cast<int16_t>(row + 3),
       name.c_str());
  std::snprintf(line, sizeof line, "(%3i Files)", p.files);
  text(35, static_cast<int16_t>(row + 4), line);
  // The box must be seen while the area is worked on: drawing only changes
  // the screen buffer, which is otherwise shown at the next key.
  platform::con_refresh();
}

// "Generating Listing": the number of every area read, the name and file
// count of each one listed.
void file_list_step(const Progress& p) {
  char label[20];
  std::snprintf(label, sizeof label, "Area # %3i", p.area + 1);
  text(35, 12, label);
  if (p.skipped) return;
  show_centred(13, p.name);
  char files[24];
  std::snprintf(files, sizeof files, "(%3i Files)", p.files);
  show_centred(14, files);
}

void number_at(int16_t x, int16_t y, const char* format, int value) {
  char shown[16];
  std::snprintf(shown, sizeof shown, format, value);
  text(x, y, shown);
}

// "Description Matcher": what it does now and the descriptions added.
void desc_match_step(const Progress& p) {
  switch (p.phase) {
    case kDescReading:
      text(28, 12, "Reading Description File");
      break;
    case kDescMatching:
      text(28, 12, "   Matching Filenames   ");
      break;
    case kDescAdded:
      number_at(49, 13, "%i", p.count);
      break;
    case kDescRewriting:
      platform::con_textattr(col_makeback);
      text(27, 12, "Re-writing Description File");
      number_at(49, 13, "%i", p.count);
      break;
  }
}

}  // namespace

void progress_begin(const Progress& p) {
  switch (p.activity) {
    case Activity::kSortAreas:
      save_under(20, p.top, 60, p.top + 6);
      break;
    case Activity::kDirFiles: {
      // A notice in the middle of the screen while PCBoard's files are
      // written; the screen under it comes back at the end.
      const int top = ScreenHeight / 2 - 3;
      save_under(20, top, 60, top + 6);
      int32_t result = 0;
      message(col_AMstartborder, col_AMstartlabel, "YORL Shutdown,,,Updating PCBoard's DIR files,",
              &result, 0, 0);
      break;
    }
    case Activity::kFileList:
      save_under(15, 10, 65, 16);
      winbox(15, 10, 65, 16, "Generating Listing", "Please Wait...(ESC to Cancel)", col_makeborder,
             col_makeback, col_makelabel);
      platform::con_textattr(col_makeback);
      break;
    case Activity::kGifTags:
      save_under(20, 10, 60, 15);
      platform::con_textattr(col_makeback);
      winbox(20, 10, 60, 14, "Resolution Identifier", "Press ESC to Cancel", col_makeback,
             col_makeborder, col_makelabel);
      text(28, 12, "Resolutions Added:");
      break;
    case Activity::kDescMatch:
      save_under(20, 10, 60, 15);
      platform::con_textattr(col_makeback);
      winbox(20, 10, 60, 15, "Description Matcher", "Press ESC to Cancel", col_makeback,
             col_makeborder, col_makelabel);
      text(28, 13, "Descriptions Added:");
      break;
    case Activity::kNewFileScan:
      save_under(20, 9, 60, 17);
      winbox(20, 9, 60, 17, "New File Search", "Press ESC to Cancel", col_FFback, col_FFborder,
             col_FFlabel);
      platform::con_textattr(col_FFback);
      text(25, 11, "Searching Areas for New Files");
      text(33, 13, "# New Files:    ");
      text(30, 14, "Searching Area #:    ");
      break;
    case Activity::kSearch:
      // The search screen draws its box itself.
      break;
    case Activity::kDizImport:
      save_under(20, 10, 60, 15);
      winbox(20, 10, 60, 15, "DIZ Import", "Press ESC to Cancel", col_makeback, col_makeborder,
             col_makelabel);
      platform::con_textattr(col_makelabel);
      text(28, 13, "Descriptions Added:");
      platform::con_textattr(col_makelabel);
      number_at(49, 13, "%-5i", 0);
      break;
  }
}

void progress_step(const Progress& p) {
  switch (p.activity) {
    case Activity::kSortAreas:
      sort_step(p);
      break;
    case Activity::kDirFiles:
      break;
    case Activity::kFileList:
      file_list_step(p);
      break;
    case Activity::kGifTags:
      number_at(49, 12, "%3i", p.count);
      break;
    case Activity::kDescMatch:
      desc_match_step(p);
      break;
    case Activity::kNewFileScan:
      tool_show_centred(15, std::string(p.name), 23, 35, 36);
      number_at(48, 14, "%i", p.area + 1);
      number_at(46, 13, "%i", p.count);
      break;
    case Activity::kSearch: {
      char label[40];
      std::snprintf(label, sizeof label, "Searching Area #%4i", p.area + 1);
      text(30, 12, label);
      tool_show_centred(13, shown(p.name), 23, 35, 35);
      std::snprintf(label, sizeof label, "(%3i Files)", p.files);
      text(35, 14, label);
      break;
    }
    case Activity::kDizImport:
      platform::con_textattr(col_makelabel);
      if (p.phase == kDizArea) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "Area: %-5i", p.area + 1);
        text(28, 12, buf);
      } else {
        number_at(49, 13, "%-5i", p.count);
      }
      break;
  }
}

void progress_end(Activity a) {
  if (a == Activity::kSortAreas) {
    if (box.drawn) put_back();
  } else if (box.saved) {
    put_back();
  }
  box = Box{};
}

void reset_progress_boxes() { box = Box{}; }

}  // namespace yorl
