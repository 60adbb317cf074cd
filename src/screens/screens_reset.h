// Puts the screens layer's process-wide state back as a program starts with
// it: no progress box open, no hook that draws the Area Manager's frame. For test programs that run
// many tests in one process (see platform/platform_reset.h).
#pragma once

namespace yorl {

void reset_screens_layer();

}  // namespace yorl
