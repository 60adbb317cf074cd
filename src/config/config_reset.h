// Puts the configuration layer's process-wide state back as a program starts
// with it: the conference reader's messages in popups. The conference
// configuration and the board's names are the session's (the board layer's
// reset); the conference records belong to whoever read them (the
// conference reader, a test) and are released there. For test programs that
// run many tests in one process (see platform/platform_reset.h).
#pragma once

namespace yorl {

void reset_config_layer();

}  // namespace yorl
