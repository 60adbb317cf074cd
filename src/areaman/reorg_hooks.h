// Connects the reorganisation of the area list (add, delete, move) to the
// Area Manager's command slots.
#pragma once

namespace yorl {

// Fills the slots add_area, delete_area, move_area, move_translate_key and
// move_draw_rows of am_hooks(). Called once at start-up; calling it again
// changes nothing.
void install_reorg_hooks();

}  // namespace yorl
