// The area tools in the Area Manager's command slots.
#include "areaman/tools_hooks.h"

#include "areaman/hooks.h"
#include "tools/dupfind.h"
#include "tools/search.h"

namespace yorl {

void install_tools_hooks() {
  AreaManagerHooks& h = am_hooks();
  // The Area Manager pushes the help topic "asearch.hlp" around the call.
  h.search = [] { search(-2); };
  h.dupl_finder = [] { dupl_finder_command(); };
  h.new_file_scan = [] { new_file_scan_command(); };
}

}  // namespace yorl
