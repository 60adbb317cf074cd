// The marked-file processing in the File Manager's F10 slot.
#include "areaman/marks_hooks.h"

#include "fileman/file_manager.h"
#include "fileman/process_marks.h"

namespace yorl {

void install_marks_hooks() {
  fm_hooks().process = [] { process_commands(); };
}

}  // namespace yorl
