// The File Manager's listing: the map between the entry table and the screen
// rows of the listing (a file entry takes one row per description line, a
// comment line one row), the drawing of the listing, the cursor bar and its
// moves by entries and pages, and the information line under the listing.
//
// Screen rows 6 .. ScreenHeight - 2 hold the listing (ScreenHeight - 7 rows);
// listing row r is screen row r + 6. The operations that move the cursor
// return a redraw request: 0 nothing, 1 redraw the whole listing
// (listdirbbs, then rehilite), 2 move the cursor bar only (rehilite).
#pragma once

#include <cstdint>

namespace yorl {

// Redraw requests.
inline constexpr int16_t kRedrawNone = 0;
inline constexpr int16_t kRedrawAll = 1;
inline constexpr int16_t kRedrawBar = 2;

inline constexpr int kListRowsMax = 60;
inline constexpr int kLineRecEntries = 3002;

// Extra rows of entry i (line feeds of a file entry's text; 0 for comment
// lines). An entry takes FileLineRec[i] + 1 rows.
extern uint8_t FileLineRec[kLineRecEntries];
// The entry on listing row r, -1 for an empty row (rebuilt by listdirbbs).
extern int16_t FileRecordList[kListRowsMax];
extern int16_t File_top_rec;      // entry on listing row 0
extern int16_t File_cursor_line;  // listing row of the cursor bar
extern int16_t File_last_cursor;  // row of the bar before the last move
extern int16_t File_lastarea;     // area the view was last reset for (-1 none)
// Screen column of the "%3i" file count in the File Manager's title.
extern int16_t numfilepos;
// Index of the entry whose command runs next; -1 while no command run is in
// progress (the information line is then kept up to date).
extern int16_t processing;

// A new area (not the one of the last reset) starts at its top: top entry,
// cursor row and last cursor row 0. The same area again keeps its view.
// Returns 0.
int16_t FileResetCtrl(int16_t area);
// Recomputes FileLineRec for every entry (line feeds among the desc_len
// bytes of a file entry's text, at most 255).
void FileCountLines();

// The entry under the cursor, -1 on an empty row.
int16_t file_cursor_entry();
// Rows of the listing (ScreenHeight - 7).
int16_t file_list_rows();

// Puts the cursor on the first row of entry e (e == Number_Files: the empty
// row after the last entry), scrolling when needed. Returns 1 (scrolled) or
// 2 (e was on screen already).
int16_t filelineset(int16_t e);
// Next entry; 0 when the cursor is on an empty row.
int16_t filerecinc();
// Previous entry; 0 on entry 0 (and with no entries); from the empty row to
// the last entry.
int16_t filerecdec();
// Scrolls by n rows: n = -(rows) is page up, n = rows page down. Returns 1,
// or 2 when the cursor only moved within the screen.
int16_t filelineadd(int16_t n);
// Makes entry e the top entry with the cursor on row 0. Returns 0.
int16_t filetoprecset(int16_t e);

// Draws the listing from File_top_rec and rebuilds FileRecordList.
void listdirbbs();
// Moves the bar from File_last_cursor to File_cursor_line, rewrites the file
// count in the title and (while no command run is in progress) the
// information line.
void rehilite();
// Fills the information line (row ScreenHeight - 1) for the entry under the
// cursor.
void showauxdirbbs();

// Test support: every global of this module back to its start value.
void reset_listing_nav();

}  // namespace yorl
