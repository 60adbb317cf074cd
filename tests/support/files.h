// Whole host files for tests: read one into a string, write one from a
// string, in one call each.
#pragma once

#include <string>

namespace yorl::test {

// The bytes of a host file; empty when it is missing or unreadable.
std::string read_file(const std::string& path);

// Writes the bytes to a host file (replacing it; its folder must exist).
// False when the file cannot be written.
bool write_file(const std::string& path, const std::string& bytes);

}  // namespace yorl::test
