// The search screens: the text asked for, the progress box of a search of
// the whole conference and its report in the browse window.
#include "screens/search_screen.h"

#include <cstdio>
#include <string>

#include "core/text.h"
#include "db/file_table.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "tools/search.h"
#include "ui/fields.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {

namespace {

namespace con = platform;

// Asks for the text. false when the input was left with ESC.
bool ask_text(Session& s) {
  SavedRect keep(20, 8, 60, 13);
  winbox(20, 8, 60, 13, "Search Utility", "Enter search text", col_makeborder, col_makeback,
         col_makelabel);
  con::con_textattr(col_makelabel);
  text(32, 10, "Search Text:");
  char typed[32] = {};
  const int16_t key = getdata(30, 11, 20, col_inithilite, typed);
  if (key == K_ESC) return false;
  const std::string t = lower_ascii(typed);
  std::snprintf(s.Search_Text, sizeof s.Search_Text, "%s", t.c_str());
  return true;
}

}  // namespace

int search(Session& s, int start) {
  con::DosFile out;
  if (start == -2 && out.open("YORL.TMP", con::kOpenWrite, true) != con::kFileOk) {
    error("Search Error,,,YORL could not create temporary file.,", 1500);
    return -1;
  }
  if (start < 0 && !ask_text(s)) return -2;
  if (s.Search_Text[0] == 0) return -2;
  if (start != -2) return check_file(s, s.Current_Area, s.Number_Files, start);

  SavedRect keep(20, 10, 60, 16);
  winbox(20, 10, 60, 16, "Searching Areas", "Please wait", col_makelabel, col_makeborder,
         col_makelabel);
  con::con_textattr(col_makelabel);
  const int hits = search_areas(s, &out);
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
