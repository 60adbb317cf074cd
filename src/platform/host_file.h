// Removing a file named by its host path, for the few files the programs
// keep outside every drive of the map (PCBFAIL.TXT in a current folder that
// no drive holds).
#pragma once

#include <string>

namespace yorl::platform {

// Removes the file (a link itself, never what it points to). 0, also when
// there is none; -1 when it is there and cannot be removed.
int remove_host_file(const std::string& host);

}  // namespace yorl::platform
