// The area editor: the form that sets up one file area (name, description,
// default sort, up to three download paths, the PCBoard DIR file), with the
// checks of the paths and the offer to create missing directories.
#pragma once

#include <cstdint>

#include "core/area_record.h"

namespace yorl {

// Edits the record at list position `position` in a form titled
// titleformat with position + 1 ("Edit Area # %i", "Add Area # %i",
// "Create Area # %i"; a title starting with "Add" starts the sort choices
// from the configured defaults). The upload areas (position >=
// Number_Areas - 2) take over only the description. Returns 324 when the
// record was saved with F10; 27 when the form was left with ESC (the record
// unchanged); -1 when the input failed a check: name, description and sort
// are then stored, the paths only when they all passed, and the caller opens
// the form again on the record as it now stands. A DIR file stored under a
// new name marks an up-to-date area (update flag 0) for a new DIR file (-1).
int16_t editarea(arealist* record, int16_t position, const char* titleformat);

}  // namespace yorl
