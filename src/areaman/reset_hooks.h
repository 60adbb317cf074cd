// Connects the global resets and the DIZ settings and import to the
// commands of the Area Manager and the File Manager: ALT-F2 the global area
// reset, ALT-F3 / F11 the DIZ import of the conference, the Configuration
// Menu's "DIZ Configuration", and the File Manager's ALT-F7 / F11, the DIZ
// import of the loaded area.
#pragma once

namespace yorl {

// Fills the slots set_all_areas, diz_import and setdiz of am_hooks() and
// diz_import of fm_hooks(). Called once at start-up; calling it again
// changes nothing.
void install_reset_hooks();

}  // namespace yorl
