// The area editor's path check, shared with the Configure Conference form.
#pragma once

#include <cstdint>

namespace yorl {

// Checks a download path (an invalid drive, a missing directory offered for
// creation with the given yes/no question). Returns 1 when the path is usable,
// less than 1 when it is not (see the area editor).
int16_t CheckPath(const char* path, const char* question);

}  // namespace yorl
