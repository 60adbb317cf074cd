// The upload test's rules without files: DOS device names in any case and
// with any extension, the member paths a board must refuse, and the
// description file made from a FILE_ID.DIZ.
#include "core/upload_check.h"

#include <gtest/gtest.h>

#include <string>

namespace yorl {
namespace {

TEST(UploadCheck, DosDeviceNames) {
  struct Case {
    const char* name;
    bool device;
  } cases[] = {
      {"CON", true},         {"con.txt", true},   {"Con.Tar.Gz", true}, {"AUX", true},
      {"PRN.DOC", true},     {"NUL", true},       {"CLOCK$", true},     {"clock$.sys", true},
      {"COM1", true},        {"com9.x", true},    {"LPT1.TXT", true},   {"lpt3", true},
      {"CON .TXT", true},    {"COM0", false},     {"COM10", false},     {"LPT", false},
      {"CONFIG.SYS", false}, {"ICON.ICO", false}, {"XCON", false},      {"AUXFILE", false},
      {"CLOCK", false},      {"", false},         {".CON", false},      {"PRN_", false},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_device_name(c.name), c.device) << c.name;
}

TEST(UploadCheck, MemberPathFaults) {
  const std::string device = "a DOS device name", absolute = "an absolute path",
                    climb = "a climb out of its folder (..)";
  struct Case {
    const char* path;
    std::string fault;
  } cases[] = {
      {"README.TXT", ""},
      {"DOCS/README.TXT", ""},
      {"DOCS\\SUB\\A.B", ""},
      {"./A.TXT", ""},
      {"A..B.TXT", ""},  // dots inside a name climb nowhere
      {"...", ""},       // nor does a name of three dots
      {"CON.TXT", device},
      {"docs/aux.c", device},
      {"nul/inside.txt", device},  // a folder named after a device too
      {"../X", climb},
      {"..\\X", climb},
      {"A/../../B", climb},
      {"A/..", climb},
      {"CON/../X", climb},  // the climb is the worse
      {"/etc/passwd", absolute},
      {"\\DOS\\COMMAND.COM", absolute},
      {"C:AUTOEXEC.BAT", absolute},
      {"c:\\x", absolute},
  };
  for (const Case& c : cases) EXPECT_EQ(member_path_fault(c.path), c.fault) << c.path;
}

TEST(UploadCheck, DescriptionFileText) {
  std::string twelve, ten;
  for (int i = 1; i <= 12; ++i) {
    twelve += "Line " + std::to_string(i) + "\n";
    if (i <= 10) ten += "Line " + std::to_string(i) + "\r\n";
  }
  struct Case {
    std::string diz, want;
  } cases[] = {
      {"", ""},
      {"\r\n  \r\n\r\n", ""},
      {"One", "One\r\n"},
      {"One\nTwo\n", "One\r\nTwo\r\n"},
      {"One\r\nTwo\r\n\r\n\r\n", "One\r\nTwo\r\n"},
      // As read: leading blank lines, indents, trailing blanks, CP437 art.
      {"\r\n  \xC9\xCD\xBB  \r\nTabs\tstay\r\n", "\r\n  \xC9\xCD\xBB  \r\nTabs\tstay\r\n"},
      {"Before\x1a"
       "After\r\n",
       "Before\r\n"},
      {"Lone\rCR\n", "Lone\rCR\r\n"},
      {std::string(60, 'w') + "\n", std::string(60, 'w') + "\r\n"},  // not wrapped
      {twelve, ten},
      {"A\n\n\n\n\n\n\n\n\n\nK\n", "A\r\n"},  // the lines past 10 gone, then the blank end
  };
  for (const Case& c : cases) EXPECT_EQ(desc_file_text(c.diz), c.want) << c.diz;
  EXPECT_EQ(desc_file_text("A\nB\nC\n", 2), "A\r\nB\r\n");
}

}  // namespace
}  // namespace yorl
