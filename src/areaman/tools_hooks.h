// Connects the area tools to the Area Manager's command slots: F6 / ALT-S
// the text search across areas, F9 the duplicate file finder over the
// conference, ALT-F9 (and the command-line option D) the new-file
// duplicate scan; and to the File Manager's F9 (duplicates of the file
// under the cursor) and ALT-S / ALT-N (search within the loaded area).
#pragma once

namespace yorl {

// Fills the slots search, dupl_finder and new_file_scan of am_hooks() and
// dupl_file and search of fm_hooks().
// Called once at start-up; calling it again changes nothing.
void install_tools_hooks();

}  // namespace yorl
