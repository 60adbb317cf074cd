// What yorl-files prints: the areas of a conference and the entries of an
// area as text (the DIR file layout for entries), JSON or CSV. Text of the
// database is CP437; what these give is UTF-8 with the control bytes of the
// text (a tab) kept as they are, for JSON (which escapes them, "\t") and
// CSV; the text form is written in the locale's codeset (print_text). JSON
// keys and CSV columns are
// named after the database's fields; dates are "YYYY-MM-DD" (empty when the
// packed date is 0); a description is its lines, each at most 45
// characters, as the database and the File Manager keep them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "files/files_board.h"

namespace yorl::files {

enum class Format { kText, kJson, kCsv };

// The loaded conference's areas.
std::string format_areas(Session& s, Format f);
// The entries of area a (0-based) of the loaded conference.
std::string format_entries(Session& s, Format f, int a, const std::vector<AreaEntry>& entries);

// The file entries dated `since` (a packed date) or later, by area: text
// (a heading line per area, then its entries), JSON (an "areas" array of
// area number, name and entries) or CSV (the entry columns with the area's
// number first).
std::string format_new_entries(Session& s, Format f, uint16_t since,
                               const std::vector<std::pair<int, std::vector<AreaEntry>>>& areas);

// One CSV line of the fields (quoted where needed).
std::string csv_line(const std::vector<std::string>& fields);

// One entry in the DIR file layout, in UTF-8 (control bytes kept), each line
// ending in LF.
std::string entry_text(const AdbEntry& e);

// "YYYY-MM-DD" of a packed DOS date, "" for 0.
std::string iso_date(uint16_t packed);

// Writes output of the format to standard output: text in the locale's
// codeset with control characters as visible escapes (tabs and line ends
// kept); JSON and CSV in UTF-8 as they are, except that CSV going to a
// terminal shows its control characters as escapes too.
void print_output(Format f, const std::string& utf8);

}  // namespace yorl::files
