// The File Manager's command run (F10) in the File Manager's command slot.
#pragma once

namespace yorl {

void install_marks_hooks();

}  // namespace yorl
