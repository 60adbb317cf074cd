// A digest of the loaded entry table as it would be saved, so a screen can
// tell whether a tool that may change entries changed any.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// FNV-1a (64 bits) over the entries of `file` in table order: each entry's
// type, name, extension, size, date, listing status and text. Fields that
// are never saved (order, ondisk, path, pending commands) are left out.
// Equal digests before and after a step mean the step changed nothing the
// database would hold (short of a 64-bit collision).
uint64_t table_digest(Session& s);

}  // namespace yorl
