// The database layer in the Area Manager's command slots.
#include "areaman/db_hooks.h"

#include "areaman/hooks.h"
#include "db/desc_store.h"
#include "db/sortfile.h"

namespace yorl {

void install_db_hooks() {
  AreaManagerHooks& h = am_hooks();
  h.resort = [](int16_t row) { resort(row); };
  h.ems_init = [] { EMS_init(); };
}

}  // namespace yorl
