// The area reorganisation in the Area Manager's command slots.
#include "areaman/reorg_hooks.h"

#include "areaman/area_reorg.h"
#include "areaman/hooks.h"

namespace yorl {

void install_reorg_hooks() {
  AreaManagerHooks& h = am_hooks();
  h.add_area = [](int16_t position) { add_area(position); };
  h.delete_area = [](int16_t position) { delete_area(position); };
  h.move_area = [](int16_t position) { move_area(position); };
  h.move_translate_key = [](int16_t key) { return move_translate_key(key); };
  h.move_draw_rows = [](int16_t top, int16_t rows) { move_draw_rows(top, rows); };
}

}  // namespace yorl
