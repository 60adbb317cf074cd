// The "DIZ/SDI Configuration" screen: the table of archive types the DIZ
// import unpacks (`diz`, Settings.diz: extension and de-archiver command
// line of each) and the directory it scans (`DizPath`, the conference
// configuration), edited in place through the table editor. Nothing is
// written here: the table goes into YORL.CFG at program exit, the path into
// AREAINFO.DAT with the area list. The screen shows and edits the first
// five entries, the ones YORL.CFG keeps.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// Runs the screen (help topic "setdiz.hlp"). F10 and ESC both leave it
// with the edits in force. Returns 0.
int16_t setdiz(Session& s);

// The table editor's routines. setdizdisplay draws the labels, the path and
// the five entries (the argument is not used) and returns 0. setdizpath
// edits the path; setdizext and setdizcomm the extension (stored upper
// case) and the command line (at most 44 characters, the room the record
// has) of entry row (0-4; others are left alone); each returns the key that
// ended editing.
int16_t setdizdisplay(int16_t row);
int16_t setdizpath();
int16_t setdizext(int16_t row);
int16_t setdizcomm(int16_t row);

}  // namespace yorl
