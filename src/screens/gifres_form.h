// The GIF resolution tag's format (Settings.Gifformat), edited on a form.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// ALT-F8: the "GIF Resolution Configuration" screen, which edits
// Settings.Gifformat until F10 (keep the edit) or ESC (put the old format
// back). Pushes the help topic "setres.hlp" while open. Returns 0.
int16_t set_res(Session& s);

}  // namespace yorl
