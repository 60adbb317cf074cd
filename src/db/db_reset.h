// Puts the database layer's process-wide state back as a program starts
// with it: no entries loaded (their texts and the area lock released), the
// description store closed (the session's values - the current area, the
// database root, the conference, the settings - go back in the board
// layer's reset, which runs after this one). The loaded area list's records belong to whoever
// loaded them (the area list loader, a test) and are released there. For test programs that run
// many tests in one process (see platform/platform_reset.h).
#pragma once

namespace yorl {

void reset_db_layer();

}  // namespace yorl
