// The boxes in which the screens show the progress of the board's long
// operations (board/report.h Activity), each drawn as its screen always
// drew it, and the screen under it put back at the end.
#pragma once

#include "board/report.h"

namespace yorl {

void progress_begin(const Progress& p);
void progress_step(const Progress& p);
void progress_end(Activity a);

// Forgets a box left open (tests).
void reset_progress_boxes();

}  // namespace yorl
