// The "YORL Configuration" form and the "Exclude Area Keywords" form.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// firsttime 1 on the very first start (from readconfig), 0 from the
// Configuration Menu. Returns 0.
int16_t init_yorl(Session& s, int16_t firsttime);
// 0 saved with F10, -1 otherwise.
int16_t setkeywords(Session& s);

}  // namespace yorl
