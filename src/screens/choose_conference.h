// The conference chooser over PCBoard's conferences.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// The chosen conference number, or -1.
int16_t selectconf(Session& s);

}  // namespace yorl
