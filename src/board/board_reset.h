// Puts the board layer's process-wide state back as a program starts with
// it: no reporter set, the values of the program's session at their start
// (the layers above release the records it points to first). For test programs that run many tests
// in one process (see platform/platform_reset.h).
#pragma once

namespace yorl {

void reset_board_layer();

}  // namespace yorl
