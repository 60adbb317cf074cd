// The conference chooser over PCBoard's conferences.
#pragma once

#include <cstdint>

namespace yorl {

// The chosen conference number, or -1.
int16_t selectconf();

}  // namespace yorl
