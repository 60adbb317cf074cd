// Text search: across the whole conference (area names, descriptions and
// download paths, and the names and texts of every area's entries, one area
// loaded at a time) into the report file YORL.TMP in the current directory,
// shown in the browse window; or within the loaded area, for the File
// Manager's search and search-next. Matching is a substring test without
// regard to case (ASCII letters).
#pragma once

#include <cstdint>

namespace yorl {

// The text searched for, in lower case (at most 20 characters). It stays
// for the whole run, so search-next looks for the text typed last.
extern char Search_Text[21];
// The area of the previous check_file call, -1 before the first.
extern int16_t Search_Area;

// start = -2 (Area Manager): asks for the text and searches the whole
//   conference. Returns the number of hits (the report is shown when there
//   is one, else the "No matches found" popup), -1 when YORL.TMP cannot be
//   created (after the "Search Error" popup), -2 when the text is empty or
//   the input was left with ESC.
// start = -1 (File Manager, ALT-S): asks for the text, then searches the
//   loaded area from its first entry. Returns the index of the first entry
//   whose name or text holds it, -1 when none does, -2 when the text is
//   empty or the input was left with ESC.
// start >= 0 (File Manager, ALT-N with the cursor's entry + 1): searches the
//   loaded area for the text typed last, from entry start when the previous
//   search was in the same area, else from entry 0; results as for -1 (-2
//   when no text was typed yet).
// ESC in the input keeps the text typed before.
int search(int start);

// Searches the first count entries of the loaded table (they belong to the
// area at list position area_no). With start = -2: writes a report line for
// every hit to the open report and returns the number of hits. Otherwise:
// the index of the first entry from start (from 0 when start is negative or
// area_no differs from the previous call's) whose "NAME.EXT" or text holds
// Search_Text, or -1.
int check_file(int area_no, int count, int start);

// The index of the first entry from `from` to count - 1 of the loaded table
// whose "NAME.EXT" or text holds Search_Text, or -1; nothing is reported or
// remembered.
int first_hit(int from, int count);

}  // namespace yorl
