// Connects the File Manager to the Area Manager's command slots: ENTER opens
// the File Manager on the highlighted area.
#pragma once

namespace yorl {

// Fills the slot file_manager of am_hooks(). Called once at start-up;
// calling it again changes nothing.
void install_fileman_hooks();

}  // namespace yorl
