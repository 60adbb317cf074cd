// Puts the board layer's process-wide state back as a program starts with
// it: no reporter set. For test programs that run many tests in one process
// (see platform/platform_reset.h).
#pragma once

namespace yorl {

void reset_board_layer();

}  // namespace yorl
