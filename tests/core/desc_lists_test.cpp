// Tests of the FILES.BBS and DESCRIPT.ION codecs on inputs the fuzz target
// found (fuzz/desc_lists_fuzz.cpp); the ordinary cases run through the real
// yorl-files in tests/e2e/yorl_files_test.cpp.
#include "core/desc_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yorl {
namespace {

AdbEntry entry(const std::string& text) {
  AdbEntry e;
  e.name = "TOOLS";
  e.ext = "ZIP";
  e.text = text;
  return e;
}

TEST(DescLists, FuzzFindings) {
  struct Case {
    const char* what;
    std::string text;               // the description in the database
    std::string line;               // DESCRIPT.ION's line for it
    std::vector<std::string> back;  // the lines read back
  } cases[] = {
      // A line holding the two characters "\n" read back as two lines.
      {"a path with \\n in a description of several lines",
       "Unpacks into C:\\new\nFreeware",
       "TOOLS.ZIP Unpacks into C:\\new Freeware\r\n",
       {"Unpacks into C:\\new Freeware"}},
      {"one line with \\n",
       "Unpacks into C:\\new",
       "TOOLS.ZIP Unpacks into C:\\new\r\n",
       {"Unpacks into C:\\new"}},
      {"several lines",
       "First\nSecond",
       "TOOLS.ZIP First\\nSecond\x04\xC2\r\n",
       {"First", "Second"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string written = write_descript_ion({entry(c.text)});
    EXPECT_EQ(written, c.line);
    const DescList back = read_descript_ion(written);
    ASSERT_EQ(back.files.size(), 1u);
    EXPECT_EQ(back.files[0].lines, c.back);
  }
}

}  // namespace
}  // namespace yorl
