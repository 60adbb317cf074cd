// Puts the listing layer's process-wide state back as a program starts with
// it: no listing file open, no retry hook, no files left alone.
// For test programs that run many tests in one process (see
// platform/platform_reset.h).
#pragma once

namespace yorl {

void reset_listing_layer();

}  // namespace yorl
