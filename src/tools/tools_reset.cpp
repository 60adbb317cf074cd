// The reset between tests of this layer (tools_reset.h).
#include "tools/tools_reset.h"

#include "tools/dupfind.h"
#include "tools/dupl_contents.h"
#include "tools/search.h"

namespace yorl {

void reset_tools_layer() {
  ClearDuplName();
  forget_kept_digests();
  Search_Text[0] = '\0';
  Search_Area = -1;
}

}  // namespace yorl
