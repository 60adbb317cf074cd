// The progress boxes.
#include "screens/progress_boxes.h"

namespace yorl {

void progress_begin(const Progress& p) { (void)p; }

void progress_step(const Progress& p) { (void)p; }

void progress_end(Activity a) { (void)a; }

void reset_progress_boxes() {}

}  // namespace yorl
