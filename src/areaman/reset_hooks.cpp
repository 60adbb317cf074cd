// The resets and the DIZ tools in the command slots.
#include "areaman/reset_hooks.h"

#include "areaman/area_manager.h"
#include "areaman/hooks.h"
#include "db/state.h"
#include "fileman/file_manager.h"
#include "tools/area_reset.h"
#include "tools/diz.h"
#include "fileman/file_reset.h"
#include "tools/diz_import.h"
#include "ui/keys.h"

namespace yorl {
namespace {

// Row of the re-sort pass's box, as the Area Manager places it.
constexpr int16_t kResortBoxRow = 12;

}  // namespace

void install_reset_hooks() {
  AreaManagerHooks& h = am_hooks();
  h.set_all_areas = [] {
    // The two upload areas keep the settings PCBoard's upload sort gives
    // them (the area editor does not let their sort settings be edited
    // either).
    const int16_t count = Number_Areas >= 2 ? static_cast<int16_t>(Number_Areas - 2) : 0;
    if (setarea(count) == K_F10 && am_hooks().resort) am_hooks().resort(kResortBoxRow);
    am_state().redraw = true;
  };
  h.diz_import = [] {
    diz_import_conference();
    am_state().redraw = true;
  };
  h.setdiz = [] { setdiz(); };
  // The File Manager redraws the listing and counts it as changed afterwards.
  fm_hooks().diz_import = [] { diz_import_area(); };
  fm_hooks().set_all_files = [] { setfile_command(); };
}

}  // namespace yorl
