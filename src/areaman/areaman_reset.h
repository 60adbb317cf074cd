// Puts the Area Manager's process-wide state back as a program starts with
// it: the loop's state, the move mode, the configuration menu's highlight,
// the renaming of reorganisation, whether the conferences were loaded. For
// test programs that run many tests in one process (see
// platform/platform_reset.h).
#pragma once

namespace yorl {

void reset_areaman_layer();

}  // namespace yorl
