// Puts the File Manager's process-wide state back as a program starts with
// it: the screen's state and listing position, marked-file processing, the
// copy buffer. For test programs that run many tests in one process (see
// platform/platform_reset.h).
#pragma once

namespace yorl {

void reset_fileman_layer();

}  // namespace yorl
