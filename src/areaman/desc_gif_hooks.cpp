// The description matcher and the GIF tagging in the File Manager's slots.
#include "areaman/desc_gif_hooks.h"

#include "fileman/file_manager.h"
#include "tools/descmatch.h"
#include "tools/gifres.h"

namespace yorl {

void install_desc_gif_hooks() {
  // The File Manager redraws its listing and raises its change state after
  // F7 and F8, and redraws after ALT-F8.
  FileManagerHooks& h = fm_hooks();
  h.add_desc = [] { add_desc(); };
  h.add_res = [](int16_t area) { add_res(area); };
  h.set_res = [] { set_res(); };
}

}  // namespace yorl
