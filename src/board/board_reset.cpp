// The reset between tests of this layer (board_reset.h).
#include "board/board_reset.h"

#include "board/session.h"

namespace yorl {

void reset_board_layer() { program_session().reset(); }

}  // namespace yorl
