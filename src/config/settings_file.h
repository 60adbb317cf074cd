// YORL.CFG in the current directory: the program-wide settings of the
// session (its Settings), read at start-up and written at the end and by
// the configuration form. What a program with a screen does around them (the
// first-run form, the text of another version's layout, the toolkit's copies
// of the viewer table and the video state) is screens/yorl_config.h.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// The file's name, in the current directory.
inline constexpr char kSettingsFileName[] = "YORL.CFG";

// What read_settings_file found.
enum class SettingsRead {
  kRead,         // the settings are the file's
  kMissing,      // no file: nothing changed
  kUnreadable,   // the file could not be opened: nothing changed
  kOtherLayout,  // the file is of another version's layout: nothing changed
  kNoMemory,     // no memory to read it (after the popup): nothing changed
};

// Reads the file into s.Settings. The video state of the settings becomes
// `video_mode` and `direct_writes` before the file's values are taken (a
// choice made on the command line wins over the file's).
SettingsRead read_settings_file(Session& s, int16_t video_mode, int16_t direct_writes);

// Writes s.Settings to the file through the safe replacement: 1 when
// written, 0 when it could not be (the old file stays; the write-failure
// message says why).
int16_t write_settings_file(Session& s);

}  // namespace yorl
