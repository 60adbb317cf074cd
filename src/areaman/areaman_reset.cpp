// The reset between tests of this layer (areaman_reset.h).
#include "areaman/areaman_reset.h"

#include "areaman/area_manager.h"
#include "areaman/area_reorg.h"
#include "areaman/startup.h"

namespace yorl {

void reset_areaman_layer() {
  reset_area_manager();
  set_reorg_rename({});
  reset_startup_state();
}

}  // namespace yorl
