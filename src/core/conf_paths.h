// Where a conference's database files live: the folder MAIN for the main
// board and CONF0001, CONF0002, ... for the others, below the database root.
#pragma once

#include <string>
#include <string_view>

namespace yorl {

// "<root>\MAIN" for conference 0, "<root>\CONF%04i" otherwise; a trailing
// backslash of root is not doubled. No trailing backslash.
std::string conference_folder(std::string_view root, int conference);

}  // namespace yorl
