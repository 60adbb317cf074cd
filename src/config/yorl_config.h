// YORL.CFG: reading it at start-up (with the first-run path and the refusal
// of another layout) and writing it.
#pragma once

#include <cstdint>

namespace yorl {

// Loads the settings into Settings (db/state.h), the viewer table and the
// video state; runs the first-run configuration form when YORL.CFG is
// missing; ends the program with exit code 2 when the file has another
// layout. Returns 0.
int16_t readconfig();
// Writes YORL.CFG from the settings in force. 1 when written, 0 when the file
// could not be created.
int16_t saveconfig();

}  // namespace yorl
