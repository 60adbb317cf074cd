// The upload test's rules without files: DOS device names in any case and
// with any extension, the member paths a board must refuse, and the
// description file made from a FILE_ID.DIZ.
#include "core/upload_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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

// ---- ARJ headers ----------------------------------------------------------

uint32_t crc32(const std::string& s) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}
std::string le(uint32_t v, int bytes) {
  std::string o;
  for (int i = 0; i < bytes; ++i) o.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return o;
}

// One ARJ header as ARJ writes it: id, size, the basic header (30 bytes of
// fields, the name, a comment), its CRC, an extended header when asked,
// then the packed data.
std::string arj_header(int type, const std::string& name, const std::string& data,
                       const std::string& extended = "") {
  std::string basic;
  basic += static_cast<char>(30);                   // first header size
  basic += std::string("\x0b\x01\x02\x00\x00", 5);  // versions, host OS, flags, method 0
  basic += static_cast<char>(type);
  basic += '\0';
  basic += le(0x5D930000, 4);  // date and time
  basic += le(static_cast<uint32_t>(data.size()), 4) + le(static_cast<uint32_t>(data.size()), 4);
  basic += le(crc32(data), 4) + le(0, 2) + le(0, 2) + le(0, 2);
  basic += name + '\0' + '\0';  // the name and an empty comment
  std::string out =
      "\x60\xEA" + le(static_cast<uint32_t>(basic.size()), 2) + basic + le(crc32(basic), 4);
  if (!extended.empty())
    out += le(static_cast<uint32_t>(extended.size()), 2) + extended + le(crc32(extended), 4);
  return out + le(0, 2) + data;
}

std::string arj(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out = arj_header(2, "TEST.ARJ", "");
  for (const auto& [name, data] : members) out += arj_header(0, name, data);
  return out + std::string("\x60\xEA\x00\x00", 4);
}

int names_of(const std::string& bytes, std::vector<std::string>* names) {
  const ReadAt read = [&](uint64_t at, char* buf, size_t n) -> long {
    if (at >= bytes.size()) return 0;
    const size_t k = std::min(n, bytes.size() - static_cast<size_t>(at));
    std::memcpy(buf, bytes.data() + at, k);
    return static_cast<long>(k);
  };
  return arj_member_names(read, names);
}

TEST(UploadCheck, ArjMemberNames) {
  const std::string good = arj({{"README.TXT", "some text"}, {"DOCS\\CON.TXT", ""}, {"B", "xyz"}});
  std::vector<std::string> names;
  EXPECT_EQ(names_of(good, &names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"README.TXT", "DOCS\\CON.TXT", "B"}));

  // An extended header is passed over.
  const std::string ext = arj_header(2, "T.ARJ", "") + arj_header(0, "X.TXT", "abc", "extra") +
                          std::string("\x60\xEA\x00\x00", 4);
  EXPECT_EQ(names_of(ext, &names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"X.TXT"});

  struct Case {
    std::string label, bytes;
    int result;
    size_t names_kept;
  } cases[] = {
      {"empty", "", kArjNotArj, 0},
      {"a ZIP", "PK\x03\x04 and more bytes of it", kArjNotArj, 0},
      {"main header CRC wrong",
       [&] {
         std::string b = good;
         b[10] ^= 1;
         return b;
       }(),
       kArjNotArj, 0},
      {"cut inside the last member's data", good.substr(0, good.find("xyz") + 1), kArjDamaged, 3},
      {"no end header", good.substr(0, good.size() - 4), kArjDamaged, 3},
      {"member header CRC wrong",
       [&] {
         std::string b = good;
         b[good.find("DOCS")] ^= 1;
         return b;
       }(),
       kArjDamaged, 1},
      {"a size past the largest header", std::string("\x60\xEA\xFF\xFF", 4) + std::string(80, 'x'),
       kArjNotArj, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names_of(c.bytes, &names), c.result) << c.label;
    EXPECT_EQ(names.size(), c.names_kept) << c.label;
  }
}

}  // namespace
}  // namespace yorl
