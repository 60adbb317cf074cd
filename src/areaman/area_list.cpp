// The Area Manager's load of an area list.
#include "areaman/area_list.h"

#include "areaman/area_editor.h"
#include "areaman/area_reorg.h"
#include "board/session.h"
#include "ui/keys.h"

namespace yorl {

namespace {

// The first area of a new list, filled in with the area editor; ESC does not
// cancel it.
arealist create_first_area(Session& s) {
  arealist rec;
  blankarea(&rec, sort_defaults(s.Settings));
  rec.set_num_files(0);
  rec.set_total_bytes(0);
  // With three areas counted the editor does not take position 0 for an
  // upload area.
  s.Number_Areas = 3;
  while (editarea(s, &rec, 0, "Create Area # %i") != K_F10) {
  }
  s.Number_Areas = 0;
  return rec;
}

}  // namespace

int16_t readarealist(Session& s) {
  return load_area_list(s, [&s](arealist* rec) {
    *rec = create_first_area(s);
    // An empty area, as one added with F3: its re-sort and DIR file need a
    // database to read.
    create_empty_database(s, 0);
    return true;
  });
}

}  // namespace yorl
