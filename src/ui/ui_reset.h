// Puts the toolkit's process-wide state back as a program starts with it:
// the screen and its colours, the mouse, the keystroke buffer and macros,
// the popups, the block editor, the help stack, the field and form modes,
// the table menu, the viewer table, the free-memory indicator and the quit
// handler. For test programs that run many tests in one process (see
// platform/platform_reset.h).
#pragma once

namespace yorl {

void reset_ui_layer();

}  // namespace yorl
