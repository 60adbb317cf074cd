// The listing status of an entry of the loaded area (listed entries are
// saved and shown to callers, unlisted ones were only found on disk), kept
// in step with the file count of the area being worked on.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// Sets entry i's `listed` flag: value -1 toggles it, 0 or 1 sets it. When
// the flag goes from 0 to 1 the file count of area Areanumber (the area the
// File Manager or a tool works on) grows by 1, from 1 to 0 it shrinks by 1;
// no count changes when Areanumber names no loaded area record. Returns the
// entry's new `listed` (0 or 1), or -1 when i names no entry.
int16_t set_status(Session& s, int16_t i, int16_t value);

}  // namespace yorl
