// The DIR file line writer over the database lines.
#include "listing/dir_lines.h"

#include <cstring>

#include "core/adb_line.h"

namespace yorl {
namespace {

// Pending output is handed over in blocks of about this size.
constexpr size_t kFlushBytes = 64 * 1024;

// Column (0-based) where the size, the date and the description start.
constexpr int kSizeCol = 13;
constexpr int kDateCol = 23;
constexpr int kDescCol = 33;

// A text field of a line: the bytes up to the first zero, at most `max`.
std::string_view zfield(const unsigned char* p, size_t max) {
  const char* c = reinterpret_cast<const char*>(p);
  return std::string_view(c, strnlen(c, max));
}

// Appends the file entry line (no line feed) to out.
void append_file_line(std::string& out, std::string_view name, std::string_view ext, uint32_t size,
                      uint16_t date, std::string_view desc) {
  char line[kDescCol + 64];
  std::memset(line, ' ', kDescCol);
  size_t n = std::min<size_t>(name.size(), 8);
  std::memcpy(line, name.data(), n);
  line[n++] = '.';
  const size_t e = std::min<size_t>(ext.size(), 3);
  std::memcpy(line + n, ext.data(), e);
  // "%8lu" from column 14: right-aligned in 8 columns, wider sizes run on
  // to the right (a 10-digit size touches column 23).
  char digits[12];
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + size % 10);
    size /= 10;
  } while (size != 0);
  int at = kSizeCol + (d < 8 ? 8 - d : 0);
  while (d > 0) line[at++] = digits[--d];
  const int month = (date >> 5) & 15, day = date & 31, year = ((date >> 9) + 80) % 100;
  char* p = line + kDateCol;
  p[0] = static_cast<char>('0' + month / 10);
  p[1] = static_cast<char>('0' + month % 10);
  p[2] = '-';
  p[3] = static_cast<char>('0' + day / 10);
  p[4] = static_cast<char>('0' + day % 10);
  p[5] = '-';
  p[6] = static_cast<char>('0' + year / 10);
  p[7] = static_cast<char>('0' + year % 10);
  out.append(line, kDescCol);
  out.append(desc.data(), std::min<size_t>(desc.size(), kAdbDescTextMax));
}

void append_desc_line(std::string& out, std::string_view text, int pcbmode) {
  static constexpr char kBar[] = "                               | ";
  static constexpr char kBlank[] = "                                 ";
  out.append(pcbmode == 1 ? kBar : kBlank, kDescCol);
  out.append(text.data(), std::min<size_t>(text.size(), kAdbDescTextMax));
}

std::string_view desc_text(const unsigned char* line) { return zfield(line + 4, kAdbDescTextMax); }

}  // namespace

std::string dir_file_line(std::string_view name, std::string_view ext, uint32_t size, uint16_t date,
                          std::string_view desc) {
  std::string out;
  append_file_line(out, name, ext, size, date, desc);
  return out;
}

std::string dir_desc_line(std::string_view text, int pcbmode) {
  std::string out;
  append_desc_line(out, text, pcbmode);
  return out;
}

DirLineConverter::DirLineConverter(int pcbmode, Flush flush, PercentFile percent_file, bool crlf)
    : pcbmode_(pcbmode),
      crlf_(crlf),
      flush_(std::move(flush)),
      percent_file_(std::move(percent_file)) {
  out_.reserve(kFlushBytes + 4096);
}

size_t DirLineConverter::feed(const unsigned char* lines, size_t count, bool at_end) {
  size_t i = 0;
  while (i < count) {
    const unsigned char* line = lines + i * kAdbLineSize;
    const unsigned char* next = i + 1 < count ? line + kAdbLineSize : nullptr;
    const int type = adb_line_type(line);
    if ((type == kAdbHeader || (type == kAdbText && line[3] == 0)) && next == nullptr && !at_end)
      break;  // its second line is in the next block
    ++i;
    switch (type) {
      case kAdbHeader: {
        // The first description line belongs to the header's output line.
        std::string_view desc;
        if (next != nullptr && adb_line_type(next) == kAdbDescription) {
          desc = desc_text(next);
          ++i;
        }
        uint32_t size = static_cast<uint32_t>(line[16]) | static_cast<uint32_t>(line[17]) << 8 |
                        static_cast<uint32_t>(line[18]) << 16 |
                        static_cast<uint32_t>(line[19]) << 24;
        uint16_t date = static_cast<uint16_t>(line[20] | line[21] << 8);
        append_file_line(out_, zfield(line + 3, kAdbNameMax), zfield(line + 12, kAdbExtMax), size,
                         date, desc);
        end_line();
        break;
      }
      case kAdbDescription:
        append_desc_line(out_, desc_text(line), pcbmode_);
        end_line();
        break;
      case kAdbPercent: {
        std::string_view text = zfield(line + 3, kAdbPercentMax);
        if (pcbmode_ == 1) {
          out_ += '%';
          out_.append(text.data(), text.size());
          end_line();
        } else {
          while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
          flush_(out_);
          out_.clear();
          if (percent_file_) percent_file_(text);
        }
        break;
      }
      case kAdbText: {
        if (line[3] != 0) break;  // a second half without its first
        std::string_view first = zfield(line + 4, kAdbTextHalf);
        out_.append(first.data(), first.size());
        if (next != nullptr && adb_line_type(next) == kAdbText && next[3] == 1) {
          if (first.size() == static_cast<size_t>(kAdbTextHalf)) {
            std::string_view second = zfield(next + 4, kAdbTextHalf);
            out_.append(second.data(), second.size());
          }
          ++i;
        }
        end_line();
        break;
      }
      default:
        break;
    }
    if (out_.size() >= kFlushBytes) {
      flush_(out_);
      out_.clear();
    }
  }
  return i;
}

void DirLineConverter::finish() {
  if (!out_.empty()) flush_(out_);
  out_.clear();
}

}  // namespace yorl
