// The area database line format: encoders and decoders of single lines and
// whole entries, and the grouping rule that delimits entries in a file.
#include "core/adb_line.h"

#include <cstring>

#include "core/byte_order.h"

namespace yorl {

namespace {

// Texts are C strings: whatever follows a NUL is not part of them.
std::string_view c_str_view(std::string_view s) {
  const void* nul = s.empty() ? nullptr : std::memchr(s.data(), 0, s.size());
  return nul == nullptr ? s : s.substr(0, static_cast<const char*>(nul) - s.data());
}

// Copies at most `max` bytes of s to dst (the rest of the field is already
// zero). Returns true when s fitted.
bool put_field(unsigned char* dst, std::string_view s, size_t max) {
  s = c_str_view(s);
  size_t n = s.size() < max ? s.size() : max;
  if (n > 0) std::memcpy(dst, s.data(), n);  // an empty view may have no data pointer
  return s.size() <= max;
}

void start_line(unsigned char* line, int type, uint16_t seq) {
  std::memset(line, 0, kAdbLineSize);
  line[0] = static_cast<unsigned char>(type);
  line[1] = static_cast<unsigned char>(seq & 0xFF);
  line[2] = static_cast<unsigned char>(seq >> 8);
}

// Field offsets and widths of the line layout.
constexpr int kNameAt = 3;  // 9 bytes: 8 characters and a NUL
constexpr int kExtAt = 12;  // 4 bytes: 3 characters and a NUL
constexpr int kSizeAt = 16, kDateAt = 20;
constexpr int kNumberAt = 3;  // description line number, text half
constexpr int kDescAt = 4, kDescWidth = kAdbLineSize - kDescAt;  // 46
constexpr int kPercentAt = 3;
constexpr int kTextAt = 4;

}  // namespace

bool adb_put_header(unsigned char* line, uint16_t seq, std::string_view name, std::string_view ext,
                    uint32_t size, uint16_t date) {
  start_line(line, kAdbHeader, seq);
  bool ok = put_field(line + kNameAt, name, kAdbNameMax);
  ok = put_field(line + kExtAt, ext, kAdbExtMax) && ok;
  put_u32le(line + kSizeAt, size);
  put_u16le(line + kDateAt, date);
  return ok;
}

bool adb_put_description(unsigned char* line, uint16_t seq, int k, std::string_view text) {
  start_line(line, kAdbDescription, seq);
  line[kNumberAt] = static_cast<unsigned char>(k & 0xFF);
  return put_field(line + kDescAt, text, kAdbDescTextMax);
}

bool adb_put_percent(unsigned char* line, uint16_t seq, std::string_view after_percent) {
  start_line(line, kAdbPercent, seq);
  return put_field(line + kPercentAt, after_percent, kAdbPercentMax);
}

bool adb_put_text(unsigned char* lines, uint16_t seq, std::string_view text) {
  text = c_str_view(text);
  std::string_view first = text.substr(0, kAdbTextHalf);
  std::string_view second = text.size() > kAdbTextHalf ? text.substr(kAdbTextHalf) : "";
  start_line(lines, kAdbText, seq);
  lines[kNumberAt] = 0;
  put_field(lines + kTextAt, first, kAdbTextHalf);
  unsigned char* next = lines + kAdbLineSize;
  start_line(next, kAdbText, seq);
  next[kNumberAt] = 1;
  return put_field(next + kTextAt, second, kAdbTextHalf);
}

int adb_line_type(const unsigned char* line) { return static_cast<signed char>(line[0]); }

uint16_t adb_line_seq(const unsigned char* line) { return get_u16le(line + 1); }

namespace {

// A text field of `width` bytes up to its first NUL, in place.
std::string_view field_view(const unsigned char* src, size_t width) {
  const void* nul = std::memchr(src, 0, width);
  const size_t n = nul == nullptr ? width : static_cast<const unsigned char*>(nul) - src;
  return std::string_view(reinterpret_cast<const char*>(src), n);
}

}  // namespace

std::string_view adb_header_name(const unsigned char* line) {
  return field_view(line + kNameAt, kAdbNameMax);
}
std::string_view adb_header_ext(const unsigned char* line) {
  return field_view(line + kExtAt, kAdbExtMax);
}
uint32_t adb_header_size(const unsigned char* line) { return get_u32le(line + kSizeAt); }
uint16_t adb_header_date(const unsigned char* line) { return get_u16le(line + kDateAt); }
int adb_line_number(const unsigned char* line) { return line[kNumberAt]; }
std::string_view adb_description_text(const unsigned char* line) {
  return field_view(line + kDescAt, kDescWidth);
}
std::string_view adb_percent_text(const unsigned char* line) {
  return field_view(line + kPercentAt, kAdbPercentMax);
}
std::string_view adb_text_half(const unsigned char* line) {
  return field_view(line + kTextAt, kAdbTextHalf);
}

void adb_dos_name(std::string_view name, std::string_view ext, std::string* out) {
  out->assign(name);
  *out += '.';
  out->append(ext);
}

size_t adb_dos_name(std::string_view name, std::string_view ext, char* out) {
  std::memcpy(out, name.data(), name.size());
  out[name.size()] = '.';
  std::memcpy(out + name.size() + 1, ext.data(), ext.size());
  const size_t n = name.size() + 1 + ext.size();
  out[n] = '\0';
  return n;
}

std::string adb_dos_name(std::string_view name, std::string_view ext) {
  std::string out;
  adb_dos_name(name, ext, &out);
  return out;
}

std::string adb_file_name(std::string_view name, std::string_view ext) {
  return ext.empty() ? std::string(name) : adb_dos_name(name, ext);
}

AdbEncoded adb_encode(const AdbEntry& entry, uint16_t seq, unsigned char* lines) {
  AdbEncoded r;
  std::string_view text = c_str_view(entry.text);
  switch (entry.type) {
    case kAdbHeader: {
      bool ok = adb_put_header(lines, seq, entry.name, entry.ext, entry.size, entry.date);
      int k = 0;
      size_t pos = 0;
      // Every LF ends a piece, so "" is one empty piece and "a\n" two.
      while (true) {
        size_t lf = text.find('\n', pos);
        std::string_view piece = text.substr(pos, lf == std::string_view::npos ? lf : lf - pos);
        if (k == kAdbDescLinesMax) {
          // A longer group would be cut by every reader and its rest read as
          // a nameless entry, so the lines past the limit are left out.
          ok = false;
          break;
        }
        ok = adb_put_description(lines + kAdbLineSize * (1 + k), seq, k, piece) && ok;
        ++k;
        if (lf == std::string_view::npos) break;
        pos = lf + 1;
      }
      r.type = kAdbHeader;
      r.count = 1 + k;
      r.clipped = !ok;
      return r;
    }
    case kAdbPercent: {
      // The stored text always starts with its "%"; one that does not is
      // written whole rather than losing its first character.
      std::string_view after = !text.empty() && text[0] == '%' ? text.substr(1) : text;
      r.clipped = !adb_put_percent(lines, seq, after);
      r.type = kAdbPercent;
      r.count = 1;
      return r;
    }
    case kAdbText:
      r.clipped = !adb_put_text(lines, seq, text);
      r.type = kAdbText;
      r.count = 2;
      return r;
    default:
      return r;
  }
}

int adb_decode(const unsigned char* lines, int count, AdbEntry* out) {
  // Fields are assigned in place, so decoding into the same entry again
  // keeps the room its strings have (a search decodes a board into one).
  out->type = kAdbHeader;
  out->name.clear();
  out->ext.clear();
  out->size = 0;
  out->date = 0;
  out->text.clear();
  // The description lines joined: a group's worth on the stack.
  char small[kAdbMaxGroupLines * (kDescWidth + 1)];
  std::string big;
  char* desc = small;
  if (count > kAdbMaxGroupLines) {
    big.resize(static_cast<size_t>(count) * (kDescWidth + 1));
    desc = big.data();
  }
  size_t desc_len = 0;
  bool desc_seen = false;
  bool header_seen = false;
  bool half0_seen = false;
  for (int n = 0; n < count; ++n) {
    const unsigned char* line = lines + static_cast<size_t>(n) * kAdbLineSize;
    switch (adb_line_type(line)) {
      case kAdbHeader:
        out->type = kAdbHeader;
        out->name.assign(adb_header_name(line));
        out->ext.assign(adb_header_ext(line));
        out->size = adb_header_size(line);
        out->date = adb_header_date(line);
        desc_len = 0;
        desc_seen = false;
        header_seen = true;
        break;
      case kAdbDescription: {
        if (desc_seen) desc[desc_len++] = '\n';
        const std::string_view text = adb_description_text(line);
        std::memcpy(desc + desc_len, text.data(), text.size());
        desc_len += text.size();
        desc_seen = true;
        break;
      }
      case kAdbPercent:
        out->type = kAdbPercent;
        out->name.clear();
        out->ext.clear();
        out->size = 0;
        out->date = 0;
        out->text.assign(1, '%');
        out->text.append(adb_percent_text(line));
        break;
      case kAdbText:
        if (adb_line_number(line) == 0) {
          out->type = kAdbText;
          out->name.clear();
          out->ext.clear();
          out->size = 0;
          out->date = 0;
          out->text.assign(adb_text_half(line));
          half0_seen = true;
        } else if (adb_line_number(line) == 1 && half0_seen && out->type == kAdbText) {
          // The second half stands at character 40; after a shorter first
          // half the text has already ended.
          if (out->text.size() == kAdbTextHalf) out->text.append(adb_text_half(line));
        }
        break;
      default:
        break;
    }
  }
  if (desc_seen) out->text.assign(desc, desc_len);
  if (out->type == kAdbHeader && header_seen) return kAdbReadHeader;
  if (out->type == kAdbPercent) return kAdbReadPercent;
  return kAdbReadOther;
}

int adb_group_length(const unsigned char* lines, int available) {
  if (available <= 0) return 0;
  int limit = available < kAdbMaxGroupLines ? available : kAdbMaxGroupLines;
  int n = 1;
  while (n < limit) {
    const unsigned char* line = lines + static_cast<size_t>(n) * kAdbLineSize;
    const unsigned char* prev = line - kAdbLineSize;
    if (adb_line_type(line) == kAdbHeader || line[1] != prev[1]) break;
    ++n;
  }
  return n;
}

std::vector<AdbGroup> adb_split_groups(const unsigned char* data, size_t size) {
  std::vector<AdbGroup> groups;
  size_t total = size / kAdbLineSize;
  size_t at = 0;
  bool after_cut = false;
  while (at < total) {
    size_t left = total - at;
    int avail =
        left < static_cast<size_t>(kAdbMaxGroupLines) ? static_cast<int>(left) : kAdbMaxGroupLines;
    const unsigned char* first = data + at * kAdbLineSize;
    AdbGroup g;
    g.first = at;
    g.count = adb_group_length(first, avail);
    g.skip = adb_line_type(first) == kAdbSkip;
    g.overflow = after_cut;
    // Would the next line have joined, had the group not been full?
    size_t next = at + g.count;
    after_cut = false;
    if (g.count == kAdbMaxGroupLines && next < total) {
      const unsigned char* nl = data + next * kAdbLineSize;
      after_cut = adb_line_type(nl) != kAdbHeader && nl[1] == nl[1 - kAdbLineSize];
    }
    groups.push_back(g);
    at = next;
  }
  return groups;
}

std::string adb_group_key(const unsigned char* lines, int count) {
  std::string key(reinterpret_cast<const char*>(lines),
                  static_cast<size_t>(count < 0 ? 0 : count) * kAdbLineSize);
  for (size_t at = 0; at < key.size(); at += kAdbLineSize) key[at + 1] = key[at + 2] = 0;
  return key;
}

}  // namespace yorl
