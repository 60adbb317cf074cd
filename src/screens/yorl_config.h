// YORL.CFG: reading it at start-up (with the first-run path and the refusal
// of another layout) and writing it.
#pragma once

#include <cstdint>
#include <functional>

#include "board/session.h"

namespace yorl {

// Loads the settings of YORL.CFG in the current directory into s.Settings
// (config/settings_file.h reads the file), the viewer table (ui/viewer.h),
// the video state (ui/screen.h; a mode already chosen on the command line
// wins) and s.Conference. Runs the first-run path when YORL.CFG is missing
// (the configuration form, which writes the file). When the file has
// another layout (or is too short to say), shows "newver.txt" or the
// old-version lines and ends the program with exit code 2 before anything
// is written. Returns 0 (also when the file cannot be opened, or the read
// buffer cannot be allocated after a message: the initial values stay).
int16_t readconfig(Session& s);
// Puts yorl's own defaults in force, as readconfig would put those of a
// file, without the first-run path: for a run without a terminal on a
// board that has no YORL.CFG yet (one taken over by primer). Nothing is
// asked or written.
void use_default_config(Session& s);
// Writes YORL.CFG in the current directory from the settings in force (the
// viewer table, the video state and `Conference` taken into Settings first),
// through the safe replacement. 1 when written, 0 when it could not be
// written (the old file stays; nothing is reported).
int16_t saveconfig(Session& s);

// The first-run path draws the Area Manager's frame, which lives in a higher
// layer; the program installs it at start-up. It defaults to nothing.
void set_refresh_screen_hook(std::function<void()> fn);

}  // namespace yorl
