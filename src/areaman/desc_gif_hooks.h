// Connects the description matcher and the GIF resolution tagging to the
// File Manager's command slots: F7 the description matcher, F8 the GIF
// resolutions of the area, ALT-F8 the GIF resolution format screen.
#pragma once

namespace yorl {

// Fills the slots add_desc, add_res and set_res of fm_hooks(). Called once
// at start-up; calling it again changes nothing.
void install_desc_gif_hooks();

}  // namespace yorl
