// The reset between tests of this layer (config_reset.h).
#include "config/config_reset.h"

#include "config/conferences.h"

namespace yorl {

// The conference's configuration and PCBOARD.DAT's names are the session's:
// they go back in the board layer's reset.
void reset_config_layer() { set_conference_messages_on_stderr(false); }

}  // namespace yorl
