// The file viewer: view runs the external viewer program that the viewer
// table names for a file's extension (its output captured and browsed, or
// with the terminal handed to it), or browses the file as text; setviewers is
// the screen that edits the table.
#pragma once

#include <cstdint>

namespace yorl {

// One viewer table entry (66 bytes in the configuration file: extension at
// 0, mode at 4, little-endian, command at 6).
struct viewerlist {
  char extension[4];  // up to 3 characters, upper case; empty: not in use
  int16_t mode;       // 0 none, 1 Passive, 2 Passive/Dest, 3 Interactive
  char command[60];   // "{}" marks where the file name goes
};

enum : int16_t {
  kViewNone = 0,
  kViewPassive = 1,
  kViewPassiveDest = 2,
  kViewInteractive = 3,
};

constexpr int kViewers = 10;
constexpr int kViewerEntryBytes = 66;
// The configuration file keeps the first 500 bytes of the table: entries 1-7
// whole, then the extension, the mode and 32 characters of the command of
// entry 8.
constexpr int kViewerTableBytes = 500;

extern viewerlist viewers[kViewers];

// Byte image of the stored part of the table, as the configuration file holds
// it (out: 500 bytes).
void viewers_to_bytes(uint8_t* out);
// Loads the table from that image (500 bytes). What the image does not hold
// (the rest of entry 8, entries 9 and 10) is left empty; every text comes
// back terminated.
void viewers_from_bytes(const uint8_t* in);

// The index of the table entry that view uses for a file, or -1 when none
// matches (see view).
int16_t findviewer(const char* file);

// Shows a file (its full DOS path). The extension (the text after the last
// "." of the file's name; a name without "." has none) selects the last
// matching table entry on its first 3 characters, case included. Passive
// modes run the command without the terminal (platform::run_detached) with
// standard output in YORL.TMP in the current directory and browse it
// (Passive/Dest also saves and restores the screen);
// Interactive hands the terminal to the command and restores the screen. The
// file's host path, quoted for the shell, replaces the first "{}" of the
// command (or is appended after a blank when it has none). With no matching
// entry, a mode 0 entry, or a path that does not resolve, the file itself is
// browsed as text. Returns the mode used (0-3); "View,,,Not enough memory,"
// for 3 seconds and nothing run when the screen cannot be saved.
int16_t view(const char* file);

// The viewer table screen. F10 keeps the edits; ESC puts the table back as it
// was when the screen opened. Returns 0.
int16_t setviewers();
// Column routines of that screen for table row 0-9: each returns the key
// that ended its field.
int16_t setviewext(int16_t row);
int16_t setviewmode(int16_t row);
int16_t setviewcomm(int16_t row);
// Draws the table (argument not used). Returns 0.
int16_t setviewdisplay(int16_t ignored);

}  // namespace yorl
