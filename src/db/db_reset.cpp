// The reset between tests of this layer (db_reset.h).
#include "db/db_reset.h"

#include "board/session.h"
#include "db/area_db.h"
#include "db/desc_store.h"
#include "db/file_copy.h"
#include "db/move_journal.h"

namespace yorl {

// The values of the session (the root, the conference, the settings, ...)
// go back in the board layer's reset, which runs after this one.
void reset_db_layer() {
  reset_area_db(program_session());
  reset_move_journal();
  desc_store_reset(program_session());
  set_copy_buffer_size(0);
}

}  // namespace yorl
