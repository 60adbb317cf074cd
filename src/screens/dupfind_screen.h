// The duplicate file finder's screens and commands (the finder itself:
// tools/dupfind.h).
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// The "Select Match Method" list, the method used last highlighted first.
// Returns the method 0-4, or -1 for ESC or F10.
int SelectDuplType(Session& s);

// Compares every file entry of every area database of the conference with
// every reference entry by the method (0 Exact, 1 Filename, 2 Version,
// 3 Fuzzy, 4 Same Contents; any other value counts as Exact), writes the
// report to YORL.TMP (Same Contents adds the files it could not compare and
// its totals after the pairs)
// and shows it; ESC stops the scan at the area being read and shows what
// was found. Sets LastDuplMode. Returns 0, or -1 when YORL.TMP cannot be
// created (nothing scanned). The reference list is not changed.
int duplicate(Session& s, int method_number);

// ---- The three commands -------------------------------------------------
// Each fills the list, asks for the method (the first key read after the
// command key, so that keys pushed ahead answer it), runs duplicate with it
// (nothing on ESC) and releases the list.

// Area Manager F9 "Duplicate File Finder": every file of the conference.
void dupl_finder_command(Session& s);
// Area Manager ALT-F9 "New File Duplicate Scan": the files new since the
// last scan.
void new_file_scan_command(Session& s);
// File Manager F9 "Scan For Duplicate of File": the one file entry named
// "NAME.EXT" (trailing blanks of both parts removed) of area `area`; its own
// entry is left out of the report. The number given to it is the position
// of its header in the area's database on disk (dupl_file_number), so save
// state does not matter: an entry not yet in the database is compared with
// every entry.
void dupl_file_command(Session& s, const char* name, int16_t area);

// File Manager F9 on entry `index` of the loaded table (a file entry of
// Current_Area): dupl_file_command with its "NAME.EXT". Other entries and
// indexes outside the table do nothing.
void dupl_entry_command(Session& s, int16_t index);

}  // namespace yorl
