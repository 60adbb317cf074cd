// Puts the record layer's process-wide state back as a program starts with
// it (the upload lock's retry policy and test seam), for test programs that
// run many tests in one process (see platform/platform_reset.h).
#pragma once

namespace yorl {

void reset_core_layer();

}  // namespace yorl
