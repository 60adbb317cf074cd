// The toolkit's reset between tests (ui_reset.h).
#include "ui/ui_reset.h"

#include <algorithm>

#include "ui/editor.h"
#include "ui/fields.h"
#include "ui/forms.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/tablemenu.h"
#include "ui/viewer.h"

namespace yorl {

// Returns the toolkit to its starting state for the next test: modules with a reset function are
// reset through it, and the remaining globals are assigned here.
void reset_ui_layer() {
  reset_screen_state();
  reset_mouse_state();
  reset_keys_state();
  reset_popup_state();
  reset_editor_state();
  reset_memfree_state();
  set_quit_handler({});
  Help = -1;
  Current_Help = -1;
  Insert_Mode = 0;
  Set_Date_Time = 0;
  setmenustring[0] = '\0';
  // Blank entries have an empty extension, which findviewer skips.
  std::fill(std::begin(viewers), std::end(viewers), viewerlist{});
}

}  // namespace yorl
