// The DIZ import's screens: the help topic while it runs, its result and
// the notes of the archives that gave no description.
#include "screens/diz_import_screen.h"

#include <string>
#include <vector>

#include "board/session.h"
#include "core/text.h"
#include "db/file_table.h"
#include "platform/dos_file.h"
#include "tools/diz_import.h"
#include "ui/help.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {

namespace {

namespace con = platform;

// Guards both imports: with no archive type set up, a popup says so and the import ends with -1.
// Otherwise the import collects its notes in a vector, show_result reports the totals, and
// show_notes lists the archives when there are notes. The help topic is pushed after the checks,
// so the early returns have nothing to pop.
bool check_table(Session& s) {
  if (diz_has_archive_types(s)) return true;
  error("DIZ Import,,,No archive types are set up.,Add them in the DIZ Configuration.,", 2000);
  return false;
}

// Writes the notes to YORL.TMP and shows them. False when the file cannot
// be written.
bool show_notes(int stored, const std::vector<DizNote>& notes) {
  con::DosFile out;
  if (out.open("YORL.TMP", con::kOpenWrite, true) != con::kFileOk) return false;
  out.puts("@ \\title=\"DIZ Import Notes\"\n\n");
  out.printf("Descriptions added: %i\n\n", stored);
  for (const std::string& line : diz_note_counts(notes)) out.printf("%s\n", line.c_str());
  out.puts("\nArchives that gave no description:\n\n");
  for (const DizNote& n : notes)
    out.printf("  %s\n      %s\n", n.archive.c_str(), diz_note(n.result, n.program).c_str());
  // Closed before browse opens the file by name, so the written text is complete by then.
  out.close();
  browse("YORL.TMP", static_cast<int16_t>(ScreenHeight - 2), col_makeborder, col_makeback);
  return true;
}

void show_result(int n, const std::vector<DizNote>& notes) {
  // Commas separate the popup's lines, so no_commas keeps each count text on one line.
  std::string text = "DIZ Import,,,   Descriptions added: " + std::to_string(n) + "   ,";
  const std::vector<std::string> counts = diz_note_counts(notes);
  for (const std::string& c : counts) text += "   " + no_commas(c) + "   ,";
  int32_t result = 0;
  message(col_makeborder, col_makelabel, text.c_str(), &result, 0, counts.empty() ? 1000 : 3000);
  // The return value is ignored: if YORL.TMP cannot be written, the popup is the whole report.
  if (!notes.empty()) show_notes(n, notes);
}

}  // namespace

int diz_import_area(Session& s) {
  // Tested first, so with no loaded area the call ends without a popup.
  if (s.Current_Area < 0 || s.Current_Area >= s.Number_Areas) return -1;
  if (!check_table(s)) return -1;
  pushhelp("dizimprt.hlp");
  std::vector<DizNote> notes;
  const int stored = diz_import_loaded(s, &notes);
  show_result(stored, notes);
  pophelp();
  return stored;
}

// Has no test of the current area, because diz_import_areas goes through the conference's areas
// itself.
int diz_import_conference(Session& s) {
  if (!check_table(s)) return -1;
  pushhelp("dizimprt.hlp");
  std::vector<DizNote> notes;
  const int stored = diz_import_areas(s, &notes);
  show_result(stored, notes);
  pophelp();
  return stored;
}

}  // namespace yorl
