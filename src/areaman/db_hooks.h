// Connects the database layer to the Area Manager's command slots: the
// re-sort pass after the File Manager and at start-up, and the description
// store's expanded memory at start-up.
#pragma once

namespace yorl {

// Fills the slots resort and ems_init of am_hooks(). Called once at
// start-up, before the slots are used; calling it again changes nothing.
void install_db_hooks();

}  // namespace yorl
