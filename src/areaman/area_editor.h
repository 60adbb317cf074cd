// The area editor: the form that sets up one file area (name, description,
// default sort, up to three download paths, the PCBoard DIR file), with the
// checks of the paths and the offer to create missing directories.
#pragma once

#include <cstdint>

#include "board/session.h"
#include "core/area_record.h"

namespace yorl {

// Edits the record at list position `position` in a form titled
// titleformat with position + 1 ("Edit Area # %i", "Add Area # %i",
// "Create Area # %i"; a title starting with "Add" starts the sort choices
// from the configured defaults). The upload areas (position >=
// Number_Areas - 2) take over only the description. Returns 324 when the
// record was saved with F10; 27 when the form was left with ESC (the record
// unchanged); -1 when the input failed a check: name, description and sort
// are then stored, the paths only when they all passed (at least one given,
// each with its drive and folder, "C:\FILES" or a drive's root, and found or
// created), the DIR file only when it passed as well (a drive, a folder and
// a name), and the caller opens the form again on the record as it now
// stands. A DIR file stored under a new name marks an up-to-date area
// (update flag 0) for a new DIR file (-1).
int16_t editarea(Session& s, arealist* record, int16_t position, const char* titleformat);

// Runs editarea again while it refuses the input, until the form is saved
// or left. ESC after a refused save puts the record back as it was before
// the first form: the refused save had stored parts of the input, and a
// cancelled edit must not leave them. Returns 324 (saved) or 27 (left with
// the record unchanged).
int16_t edit_area_until_done(Session& s, arealist* record, int16_t position,
                             const char* titleformat);

}  // namespace yorl
