// The program-wide state the database layer and everything above it share
// is the session's (board/session.h); this header stays for the files that
// include it by this name.
#pragma once

#include "board/session.h"
