// The area list as the Area Manager loads it: a missing list is created
// with its first area from the area editor (the list itself:
// listing/area_list.h).
#pragma once

#include <cstdint>

#include "listing/area_list.h"

namespace yorl {

// load_area_list (listing/area_list.h) whose first area of a new list comes
// from the area editor ("Create Area # 1"; ESC does not cancel it), with
// the empty database of the new area created, as for one added with F3.
int16_t readarealist(Session& s);

}  // namespace yorl
