// "Reset All File Attributes": one form that sets the file date of every
// entry of the area loaded in the File Manager at once.
#pragma once

#include <cstdint>

namespace yorl {

// Runs the form (help topic "setfile.hlp"; F9 fills "Uploaded on" with
// today's date). On F10 with an "Uploaded on" text that starts with a
// character above blank, the packed date of that text goes into the `date`
// of every entry of the table (comment lines too; only file entries carry
// it into the database). The other fields can be typed into but change
// nothing. Returns 324 (F10) after saving, 27 (ESC) when cancelled.
int16_t setfile();

// The File Manager's command: runs setfile and, when it stored a date,
// counts the listing as changed (so leaving asks to save it). Returns what
// setfile returned.
int16_t setfile_command();

}  // namespace yorl
