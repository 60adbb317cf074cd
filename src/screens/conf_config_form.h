// The Configure Conference form: the current conference's listing, header
// and index files and its additional download paths.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// 0 saved with F10, -1 left with ESC (or when no conference is loaded,
// after a message).
int16_t extrapath(Session& s);

}  // namespace yorl
