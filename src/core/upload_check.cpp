// The upload test's name and description rules.
#include "core/upload_check.h"

#include <array>
#include <cctype>
#include <cstring>
#include <vector>

namespace yorl {

namespace {

bool same_no_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

constexpr std::array<std::string_view, 5> kDevices = {"CON", "AUX", "PRN", "NUL", "CLOCK$"};

// Bitwise CRC-32, no table. 0u - (c & 1u) is all ones when the low bit is set and 0 otherwise, so
// the polynomial is mixed in only for a set bit. With n = 0 the result is 0.
uint32_t crc32_of(const char* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= static_cast<unsigned char>(p[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Each byte goes through unsigned char first; where char is signed, a byte such as 0xEA would
// otherwise extend its sign over the higher bytes.
uint32_t le32_at(const char* p) {
  return static_cast<uint32_t>(static_cast<unsigned char>(p[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(p[2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(p[3])) << 24;
}
unsigned le16_at(const char* p) {
  return static_cast<unsigned>(static_cast<unsigned char>(p[0])) |
         static_cast<unsigned>(static_cast<unsigned char>(p[1])) << 8;
}

// ARJ's largest basic header.
constexpr unsigned kArjMaxHeader = 2600;

// A reader may return fewer bytes than asked, so the rest is requested until n are there. End of
// data and a read failure both give false.
bool read_exact(const ReadAt& read, uint64_t at, char* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    const long r = read(at + got, buf + got, n - got);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

int arj_member_names(const ReadAt& read, std::vector<std::string>* names) {
  names->clear();
  uint64_t at = 0;
  char head[4];
  // The 4 bytes beyond the largest header hold the CRC that is read along with it.
  std::vector<char> basic(kArjMaxHeader + 4);
  // Only the first pass handles the main header; there a wrong signature, size or CRC means "not
  // ARJ", while in later passes it means damage.
  for (bool main_header = true;; main_header = false) {
    if (!read_exact(read, at, head, 4)) return main_header ? kArjNotArj : kArjDamaged;
    if (static_cast<unsigned char>(head[0]) != 0x60 || static_cast<unsigned char>(head[1]) != 0xEA)
      return main_header ? kArjNotArj : kArjDamaged;
    const unsigned size = le16_at(head + 2);
    at += 4;
    if (size == 0) return main_header ? kArjDamaged : 0;
    // The lower bound also keeps the fixed fields read below, up to the four bytes at offset 12,
    // inside the checked header.
    if (size > kArjMaxHeader || size < 30) return main_header ? kArjNotArj : kArjDamaged;
    if (!read_exact(read, at, basic.data(), size + 4)) return kArjDamaged;
    if (crc32_of(basic.data(), size) != le32_at(basic.data() + size))
      return main_header ? kArjNotArj : kArjDamaged;
    at += size + 4;
    // Extended headers: a size, and while it is not 0, that many bytes and
    // their CRC.
    for (;;) {
      char ext[2];
      if (!read_exact(read, at, ext, 2)) return kArjDamaged;
      at += 2;
      const unsigned n = le16_at(ext);
      if (n == 0) break;
      // Nothing is read here, so a size that leads past the end shows up as a failed read on the
      // next pass.
      at += n + 4;
    }
    // Byte 0 is where the name starts. It must lie inside the header, and strnlen stops at the
    // header's end if no NUL comes first.
    const unsigned first = static_cast<unsigned char>(basic[0]);
    if (first >= size) return kArjDamaged;
    const char* name = basic.data() + first;
    const size_t len = strnlen(name, size - first);
    if (!main_header) {
      names->emplace_back(name, len);
      at += le32_at(basic.data() + 12);  // the packed data
    }
  }
}

bool dos_device_name(std::string_view name) {
  // The cut is at the first dot, so "con.tar.gz" is tested as "con"; without a dot the whole name
  // is taken.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (std::string_view d : kDevices)
    if (same_no_case(base, d)) return true;
  // COM0 and COM10 are ordinary names: the digit must be 1 to 9 and the length exactly 4.
  if (base.size() == 4 && base[3] >= '1' && base[3] <= '9')
    return same_no_case(base.substr(0, 3), "COM") || same_no_case(base.substr(0, 3), "LPT");
  return false;
}

std::string member_path_fault(std::string_view path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return "an absolute path";
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    return "an absolute path";
  // A device name is only remembered while the scan goes on, so a later ".." wins: "CON/../A"
  // reports the climb.
  std::string fault;
  size_t at = 0;
  // With <=, an empty path or one ending in a separator gives one last empty part, which breaks no
  // rule.
  while (at <= path.size()) {
    size_t end = path.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (part == "..") return "a climb out of its folder (..)";
    if (fault.empty() && !part.empty() && part != "." && dos_device_name(part))
      fault = "a DOS device name";
    at = end + 1;
  }
  return fault;
}

std::string desc_file_text(std::string_view diz, int max_lines) {
  const size_t eof = diz.find('\x1a');
  if (eof != std::string_view::npos) diz = diz.substr(0, eof);
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < diz.size()) {
    size_t lf = diz.find('\n', at);
    if (lf == std::string_view::npos) lf = diz.size();
    std::string_view l = diz.substr(at, lf - at);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    // For a last line without LF this steps past the end and stops the loop; a final LF adds no
    // empty line.
    at = lf + 1;
  }
  // A negative max_lines means no limit. Cutting comes before blank lines are dropped, so blanks
  // the cut leaves at the end go too.
  if (max_lines >= 0 && lines.size() > static_cast<size_t>(max_lines))
    lines.resize(static_cast<size_t>(max_lines));
  const auto blank = [](std::string_view l) {
    return l.find_first_not_of(" \t\r") == std::string_view::npos;
  };
  while (!lines.empty() && blank(lines.back())) lines.pop_back();
  std::string out;
  for (std::string_view l : lines) {
    out.append(l);
    out += "\r\n";
  }
  return out;
}

}  // namespace yorl
