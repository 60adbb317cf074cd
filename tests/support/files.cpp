// Whole host files for tests (files.h).
#include "support/files.h"

#include <fstream>
#include <iterator>

namespace yorl::test {

// Moves whole files between disk and a string in binary mode, so bytes pass unchanged in both
// directions.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer first, so a late write error still shows in the result.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace yorl::test
