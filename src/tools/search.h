// Text search: across the whole conference (area names, descriptions and
// download paths, and the names and texts of every area's entries, one area
// loaded at a time) into a report file; or within the loaded area, for the
// File Manager's search and search-next (screens/search_screen.h asks for
// the text and shows the report). Matching is a substring test without
// regard to case (ASCII letters).
#pragma once

#include <cstdint>

#include "board/session.h"
#include "platform/dos_file.h"

namespace yorl {

// The text searched for, in lower case (at most 20 characters), is the
// session's Search_Text (board/session.h). It stays for the whole run, so
// search-next looks for the text typed last. Search_Area: the area of the
// previous check_file call, -1 before the first.

// Searches the whole conference for Search_Text: area names, descriptions
// and paths, and every area's entries (one area loaded at a time), writing
// the report (its title line first) to `out`. Each area is a step of the
// reporter's kSearch progress; ESC stops after the area. Returns the number
// of hits.
int search_areas(Session& s, platform::DosFile* out);

// Searches the first count entries of the loaded table (they belong to the
// area at list position area_no). With start = -2: writes a report line for
// every hit to the open report and returns the number of hits. Otherwise:
// the index of the first entry from start (from 0 when start is negative or
// area_no differs from the previous call's) whose "NAME.EXT" or text holds
// Search_Text, or -1.
int check_file(Session& s, int area_no, int count, int start);

// The index of the first entry from `from` to count - 1 of the loaded table
// whose "NAME.EXT" or text holds Search_Text, or -1; nothing is reported or
// remembered.
int first_hit(Session& s, int from, int count);

}  // namespace yorl
