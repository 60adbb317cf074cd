// The area tools in the Area Manager's command slots.
#include "areaman/tools_hooks.h"

#include "areaman/hooks.h"
#include "fileman/file_manager.h"
#include "tools/dupfind.h"
#include "tools/search.h"

namespace yorl {

void install_tools_hooks() {
  AreaManagerHooks& h = am_hooks();
  // The Area Manager pushes the help topic "asearch.hlp" around the call.
  h.search = [] { search(-2); };
  h.dupl_finder = [] { dupl_finder_command(); };
  h.new_file_scan = [] { new_file_scan_command(); };
  // The File Manager's F9 (the file under the cursor) and ALT-S / ALT-N
  // (the loaded area); it pushes "fsearch.hlp" around the search.
  FileManagerHooks& f = fm_hooks();
  f.dupl_file = [](int16_t index) { dupl_entry_command(index); };
  f.search = [](int16_t start) { return static_cast<int16_t>(search(start)); };
}

}  // namespace yorl
