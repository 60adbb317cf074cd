// Files named by their host path, for the few files the programs keep
// outside every drive of the map (PCBFAIL.TXT, or the YORL.CFG of
// yorl-update, in a current folder that no drive holds).
#pragma once

#include <string>

namespace yorl::platform {

// Removes the file (a link itself, never what it points to). 0, also when
// there is none; -1 when it is there and cannot be removed.
int remove_host_file(const std::string& host);

// The host path of the entry of host folder `dir` whose name is `name` in
// any case (as DOS finds a name): the name as written first, else its
// upper-case form, else the first case-insensitive match. "" when there is
// none.
std::string find_host_name(const std::string& dir, const std::string& name);

}  // namespace yorl::platform
