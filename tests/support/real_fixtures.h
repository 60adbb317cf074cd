// The real PCBoard files the tests read as golden inputs: the folder named
// by the environment variable YORL_FIXTURES_DIR when it is set, else by the
// compile definition of the same name (by default shared/fixtures/real
// beside the source tree). A clone without that folder beside it still runs
// the suite: the tests that need the files are skipped, and the skip message
// says where the files are expected.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/files.h"

namespace yorl::test {

inline std::string real_fixtures_dir() {
  const char* env = std::getenv("YORL_FIXTURES_DIR");
  return env != nullptr && *env != '\0' ? env : YORL_FIXTURES_DIR;
}

// The bytes of one real file, by its path below the folder
// ("tsbbs/DIR1"); empty when it is missing.
inline std::string real_fixture(const std::string& rel) {
  return read_file(real_fixtures_dir() + "/" + rel);
}

inline bool real_fixtures_present() {
  std::error_code ec;
  return std::filesystem::is_directory(real_fixtures_dir(), ec);
}

inline std::string real_fixtures_missing() {
  return "the real PCBoard files are expected in " + real_fixtures_dir() +
         " (shared/fixtures/real beside the source tree; YORL_FIXTURES_DIR=DIR names "
         "another folder); they are missing, so this test is skipped";
}

}  // namespace yorl::test

// Skips the running test when the real files are missing. Use it first in
// the body of every test that reads them.
#define YORL_SKIP_WITHOUT_REAL_FIXTURES()                    \
  do {                                                       \
    if (!::yorl::test::real_fixtures_present())              \
      GTEST_SKIP() << ::yorl::test::real_fixtures_missing(); \
  } while (0)
