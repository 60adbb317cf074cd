// The listing output in the Area Manager's command slots.
#include "areaman/listing_hooks.h"

#include "areaman/hooks.h"
#include "db/state.h"
#include "listing/file_list.h"
#include "listing/pcb_files.h"
#include "listing/setdir.h"

namespace yorl {

void install_listing_hooks() {
  AreaManagerHooks& h = am_hooks();
  h.genpcb_files = [] { GenPCB_Files(); };
  h.makelist = [] { makelist(Conference); };
  h.setdir = [] { setdir(); };
}

}  // namespace yorl
