// The File Manager in the Area Manager's command slots.
#include "areaman/fileman_hooks.h"

#include "areaman/hooks.h"
#include "fileman/file_manager.h"

namespace yorl {

void install_fileman_hooks() {
  // The Area Manager redraws its screen and runs the re-sort pass after it.
  am_hooks().file_manager = [](int16_t position) { fileman(position); };
}

}  // namespace yorl
