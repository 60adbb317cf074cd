// The reset between tests of this layer (screens_reset.h).
#include "screens/screens_reset.h"

#include "screens/progress_boxes.h"

namespace yorl {

void reset_screens_layer() { reset_progress_boxes(); }

}  // namespace yorl
