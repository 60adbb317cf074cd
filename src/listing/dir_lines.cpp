// The DIR file line writer over the database lines.
#include "listing/dir_lines.h"

#include <cstring>

#include "core/adb_line.h"
#include "core/dir_line.h"

namespace yorl {
namespace {

// Pending output is handed over in blocks of about this size.
constexpr size_t kFlushBytes = 64 * 1024;

void append_file_line(std::string& out, std::string_view name, std::string_view ext, uint32_t size,
                      uint16_t date, std::string_view desc) {
  append_dir_entry_line(out, name, ext, size, date, desc);
}

void append_desc_line(std::string& out, std::string_view text, int pcbmode) {
  append_dir_desc_line(out, text, pcbmode == 1);
}

// A DIR file line holds at most 45 characters of a description line.
std::string_view desc_text(const unsigned char* line) {
  return adb_description_text(line).substr(0, kAdbDescTextMax);
}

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
  // The size is checked only after a line has been added, so the text can pass the block size
  // before it is handed over; the extra room spares a reallocation then.
  out_.reserve(kFlushBytes + 4096);
}

size_t DirLineConverter::feed(const unsigned char* lines, size_t count, bool at_end) {
  size_t i = 0;
  while (i < count) {
    const unsigned char* line = lines + i * kAdbLineSize;
    // Null on the last line of the block, so each look at the following line has to test it first.
    const unsigned char* next = i + 1 < count ? line + kAdbLineSize : nullptr;
    const int type = adb_line_type(line);
    // Converting such a line now would lose its partner: the header would go out without its
    // description, or the text without its second half. With at_end no partner can come, so it is
    // converted alone.
    if ((type == kAdbHeader || (type == kAdbText && adb_line_number(line) == 0)) &&
        next == nullptr && !at_end)
      break;  // its second line is in the next block
    // Counts the line itself; a case that also uses up the next line adds one more.
    ++i;
    switch (type) {
      case kAdbHeader: {
        // The first description line belongs to the header's output line.
        std::string_view desc;
        // When something other than a description follows, the header goes out with an empty one
        // and that line is handled on its own turn.
        if (next != nullptr && adb_line_type(next) == kAdbDescription) {
          desc = desc_text(next);
          ++i;
        }
        append_file_line(out_, adb_header_name(line), adb_header_ext(line), adb_header_size(line),
                         adb_header_date(line), desc);
        end_line();
        break;
      }
      case kAdbDescription:
        append_desc_line(out_, desc_text(line), pcbmode_);
        end_line();
        break;
      case kAdbPercent: {
        std::string_view text = adb_percent_text(line);
        if (pcbmode_ == 1) {
          out_ += '%';
          out_.append(text.data(), text.size());
          end_line();
        } else {
          while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
          // The pending text must go out before the callback, however little there is. makedir's
          // callback writes the named file straight to the listing, so lines still held here would
          // land after it.
          flush_(out_);
          out_.clear();
          if (percent_file_) percent_file_(text);
        }
        break;
      }
      case kAdbText: {
        if (adb_line_number(line) != 0) break;  // a second half without its first
        std::string_view first = adb_text_half(line);
        out_.append(first.data(), first.size());
        if (next != nullptr && adb_line_type(next) == kAdbText && adb_line_number(next) == 1) {
          // Only a completely filled first half runs on into the second. After a shorter one the
          // second half is dropped, but still counted as used.
          if (first.size() == static_cast<size_t>(kAdbTextHalf)) {
            std::string_view second = adb_text_half(next);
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
  // Less than count only when the last line was held back; makedir_to then moves that line to the
  // front of its buffer and reads on behind it.
  return i;
}

void DirLineConverter::finish() {
  // Output below the block size is still pending after the last feed, so without this call the end
  // of the listing would be missing.
  if (!out_.empty()) flush_(out_);
  out_.clear();
}

}  // namespace yorl
