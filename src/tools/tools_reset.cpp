// The reset between tests of this layer (tools_reset.h).
#include "tools/tools_reset.h"

#include "board/session.h"
#include "tools/dupfind.h"
#include "tools/dupl_contents.h"

namespace yorl {

void reset_tools_layer() {
  ClearDuplName(program_session());
  forget_kept_digests();
}

}  // namespace yorl
