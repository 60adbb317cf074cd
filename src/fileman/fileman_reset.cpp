// The reset between tests of this layer (fileman_reset.h).
#include "fileman/fileman_reset.h"

#include "fileman/file_manager.h"
#include "fileman/process_marks.h"

namespace yorl {

void reset_fileman_layer() {
  reset_file_manager();
  reset_process_marks();
}

}  // namespace yorl
