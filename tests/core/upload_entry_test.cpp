// Tests of the upload entry conversion's pure parts on inputs the fuzz
// target found (fuzz/upload_entry_fuzz.cpp); the conversion's ordinary
// cases run through the real yorlproc in tests/e2e/yorlproc_test.cpp.
#include "core/upload_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/adb_line.h"

namespace yorl {
namespace {

TEST(UploadEntry, FuzzFindings) {
  const std::string entry = "GIFINFO.ZIP       328  02-14-96  GIFINFO 1.2 - prints sizes";
  struct Case {
    const char* what;
    std::string dir;
  } cases[] = {
      // The entry line ran past the 3000 bytes the entry is read from with
      // no line end: no line at all was made, yorlproc reported the upload
      // appended, and a rewrite of the upload DIR file dropped the entry.
      {"entry line over 3000 bytes", entry + std::string(4000, 'x') + "\r\nNEXT.ZIP\r\n"},
      {"entry line over 3000 bytes at the end", entry + " " + std::string(4000, 'x')},
      {"entry line of blanks over 3000 bytes", entry + std::string(4000, ' ') + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(find_upload_entry(c.dir, "GIFINFO.ZIP"), 0u);
    const std::string group = upload_entry_group(c.dir, 0, 7);
    ASSERT_GE(group.size(), 2u * kAdbLineSize);
    const int count = static_cast<int>(group.size() / kAdbLineSize);
    AdbEntry e;
    EXPECT_EQ(adb_decode(reinterpret_cast<const unsigned char*>(group.data()), count, &e),
              kAdbReadHeader);
    EXPECT_EQ(e.name, "GIFINFO");
    EXPECT_EQ(e.ext, "ZIP");
    EXPECT_EQ(e.size, 328u);
    EXPECT_EQ(e.text.substr(0, 26), "GIFINFO 1.2 - prints sizes");
    EXPECT_EQ(upload_entry_starts(c.dir, 0), std::vector<size_t>{0});
  }
}

}  // namespace
}  // namespace yorl
