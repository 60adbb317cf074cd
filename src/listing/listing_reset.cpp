// The reset between tests of this layer (listing_reset.h).
#include "listing/listing_reset.h"

#include "listing/area_list.h"
#include "listing/pcb_files.h"

namespace yorl {

void reset_listing_layer() {
  MakeFilePtr = nullptr;
  MakeFileCrLf = 0;
  set_listing_retry_hook({});
  clear_pcb_files_left_alone();
  reset_area_list_link();
}

}  // namespace yorl
