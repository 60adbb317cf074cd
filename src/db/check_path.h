// The area editor's path check, shared with the marked-file copy and the
// Configure Conference form.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// Checks that a directory exists, offering to create it. question is a
// message string holding a yes/no question about creating it (shown in
// col_yelred, wait mode 2). Returns 1 when the directory exists or was
// created (with every missing level); 0 when it is missing and the sysop
// declined, or it could not be created (after the "Couldn't create
// directory" popup); -2 when the drive letter names no drive (after the
// "Invalid Drive Letter" popup).
int16_t CheckPath(Session& s, const char* path, const char* question);

}  // namespace yorl
