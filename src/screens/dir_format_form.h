// The "DIR Format Configuration" screen: the header file name of the
// conference DIR file and the 10 DIR format records (width, type, text),
// edited in place in `ConfDirHeader` and `dirinfo` through the table editor.
// Nothing is written to disk here: the conference configuration is saved
// with the area list.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// Runs the screen for the current conference (help topic "setdir.hlp").
// F10 and ESC both leave it with the edits in force; a header file that
// does not exist is warned about afterwards. Returns 0.
int16_t setdir(Session& s);

// The table editor's routines. setdirdisplay draws the labels, the header
// name and the 10 records (the argument is not used) and returns 0.
int16_t setdirdisplay(int16_t row);
// Edit the header name, or the width, type and text of record row (0-9);
// each returns the key that ended editing. setdirtext returns 0 at once
// when the record's text may not be edited (width 0, or not a Text record).
int16_t setdirhead1();
int16_t setdirwidth(int16_t row);
int16_t setdirmode(int16_t row);
int16_t setdirtext(int16_t row);

// The width stored for a typed text: its decimal value (0 for text that is
// not a number), clamped to -70..70 with its sign.
int8_t parse_dir_width(const char* typed);

}  // namespace yorl
