// Connects the listing output to the Area Manager's command slots: saving
// the area list regenerates PCBoard's files, F7 (and the command-line
// option C) generates the file listing, and the Configuration Menu's item
// "Set DIR format" opens the DIR format screen.
#pragma once

namespace yorl {

// Fills the slots genpcb_files, makelist and setdir of am_hooks(). Called
// once at start-up; calling it again changes nothing.
void install_listing_hooks();

}  // namespace yorl
