// Start-up of the host layer shared by every program: drive map, checks of the
// environment (YORL_DRIVES, YORL_DIR, PCBDAT), fatal-signal handlers.
#pragma once

#include <string>

namespace yorl::platform {

// Sets up the DOS world. On bad input (a malformed YORL_DRIVES, a YORL_DIR or
// PCBDAT host path outside every mount) prints one line naming the variable
// and the expected form to standard error and ends the program with status 2.
void platform_startup(const char* argv0);

// Environment variables as the programs see them. A PCBDAT or YORL_DIR value
// that is a host path comes back as the DOS path it maps to.
const char* dos_getenv(const char* name);

}  // namespace yorl::platform
