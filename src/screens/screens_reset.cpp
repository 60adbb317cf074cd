// The reset between tests of this layer (screens_reset.h).
#include "screens/screens_reset.h"

#include "screens/progress_boxes.h"
#include "screens/yorl_config.h"

namespace yorl {

void reset_screens_layer() {
  reset_progress_boxes();
  set_refresh_screen_hook({});
}

}  // namespace yorl
