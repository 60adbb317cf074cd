// The reset between tests of this layer (db_reset.h).
#include "db/db_reset.h"

#include "db/area_db.h"
#include "db/desc_store.h"
#include "db/file_copy.h"
#include "db/move_journal.h"
#include "db/sortfile.h"
#include "db/state.h"

namespace yorl {

void reset_db_layer() {
  reset_area_db();
  reset_move_journal();
  desc_store_reset();
  YORL_Dir[0] = '\0';
  Conference = 0;
  Settings = YorlConfig();
  Exclude_DLPATH = 0;
  Areanumber = 0;
  sort_area = SortSettings();
  set_copy_buffer_size(0);
}

}  // namespace yorl
