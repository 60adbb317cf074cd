// Puts the area tools' process-wide state back as a program starts with it:
// no duplicate reference list, no contents digests kept (the search text is
// the session's, reset with it).
// For test programs that run many tests in one process (see
// platform/platform_reset.h).
#pragma once

namespace yorl {

void reset_tools_layer();

}  // namespace yorl
