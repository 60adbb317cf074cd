// The area chooser: the areas of the loaded conference offered by number and
// name in the chooser window.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// Runs the chooser over the Number_Areas areas (numbered from 1, 20
// characters of each name). Returns the chosen area's index (0-based), or -2
// for ESC (and -1 when ENTER was pressed on an empty position).
int16_t choosearea(Session& s, const char* title);

}  // namespace yorl
