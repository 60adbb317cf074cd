// Puts the area tools' process-wide state back as a program starts with it:
// no duplicate reference list, no contents digests kept, no search text.
// For test programs that run many tests in one process (see
// platform/platform_reset.h).
#pragma once

namespace yorl {

void reset_tools_layer();

}  // namespace yorl
