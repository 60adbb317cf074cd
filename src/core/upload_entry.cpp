// The upload DIR file search and entry conversion of the upload processor and
// of yorl's intake of PCBoard's upload entries.
#include "core/upload_entry.h"

#include <string>
#include <vector>

#include "core/dates.h"

namespace yorl {

namespace {

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Column n (from 1) of a line, or NUL past its end, as a C string reads it.
char col(std::string_view line, size_t n) { return n <= line.size() ? line[n - 1] : '\0'; }

// An empty text is always "" (never a null view: the line encoders copy
// from its data pointer).
constexpr std::string_view kEmpty = "";

std::string_view from_col(std::string_view line, size_t n) {
  return n <= line.size() ? line.substr(n - 1) : kEmpty;
}

// Splits at CR (with its LF) or a lone LF.
std::vector<std::string_view> split_text(std::string_view text, bool last_line_whole) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    out.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (last_line_whole && start < text.size()) out.push_back(text.substr(start));
  return out;
}

bool is_entry_line(std::string_view line) {
  unsigned char c = static_cast<unsigned char>(col(line, 1));
  return c >= 32 && c <= 127 && col(line, 26) == '-' && col(line, 29) == '-' &&
         is_digit(col(line, 21));
}

}  // namespace

std::string upload_search_name(std::string_view arg) {
  size_t cut = arg.find_last_of("\\/:");
  if (cut != std::string_view::npos) arg.remove_prefix(cut + 1);
  std::string name(arg);
  for (char& c : name) c = ascii_upper(c);
  return name;
}

size_t find_upload_entry(std::string_view dir_bytes, std::string_view name) {
  if (name.empty()) return std::string_view::npos;
  size_t pos = 0;
  while (pos < dir_bytes.size()) {
    if (dir_bytes.size() - pos > name.size() && dir_bytes[pos] == name[0] &&
        dir_bytes[pos + name.size()] == ' ') {
      size_t k = 1;
      while (k < name.size() && ascii_upper(dir_bytes[pos + k]) == ascii_upper(name[k])) ++k;
      if (k == name.size()) return pos;
    }
    size_t lf = dir_bytes.find('\n', pos);
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  return std::string_view::npos;
}

std::string_view upload_entry_text(std::string_view dir_bytes, size_t pos, bool* to_end) {
  std::string_view text = dir_bytes.substr(pos, kUploadEntryMaxBytes);
  bool read_to_end = pos + text.size() >= dir_bytes.size();
  size_t from = 0;
  for (;;) {
    size_t lf = text.find('\n', from);
    if (lf == std::string_view::npos) break;
    // The following line continues the entry when its 32nd character (within
    // the line) is a vertical bar.
    size_t next = lf + 1;
    size_t next_end = text.find_first_of("\r\n", next);
    if (next_end == std::string_view::npos) next_end = text.size();
    if (!(next_end - next >= 32 && text[next + 31] == '|')) {
      *to_end = false;
      return text.substr(0, next);
    }
    from = next;
  }
  *to_end = read_to_end;
  return text;
}

int convert_upload_entry(std::string_view text, bool last_line_whole, uint16_t seq,
                         unsigned char* lines) {
  int count = 0;
  int desc_no = 0;
  auto room = [&](int n) { return count + n <= kUploadMaxLines; };
  auto at = [&](int i) { return lines + static_cast<size_t>(i) * kAdbLineSize; };
  for (std::string_view line : split_text(text, last_line_whole)) {
    if (col(line, 1) == ' ' && col(line, 32) == '|') {
      if (!room(1)) break;
      adb_put_description(at(count++), seq, desc_no++, from_col(line, 34));
    } else if (col(line, 1) == '%') {
      if (!room(1)) break;
      adb_put_percent(at(count++), seq, line.substr(1));
    } else if (is_entry_line(line)) {
      if (!room(2)) break;
      std::string_view file = line.substr(0, 13);
      file = file.substr(0, file.find(' '));
      size_t dot = file.find('.');
      std::string_view base = file.substr(0, dot);
      std::string_view ext = dot == std::string_view::npos ? kEmpty : file.substr(dot + 1);
      std::string_view digits = from_col(line, 14);
      size_t i = 0;
      while (i < digits.size() && digits[i] == ' ') ++i;
      uint32_t size = 0;
      for (; i < digits.size() && is_digit(digits[i]); ++i) {
        size = size * 10u + static_cast<uint32_t>(digits[i] - '0');
      }
      std::string date(from_col(line, 24));
      adb_put_header(at(count++), seq, base, ext, size, code_listing_date(date.c_str()));
      desc_no = 0;
      adb_put_description(at(count++), seq, desc_no++, from_col(line, 34));
    } else {
      if (!room(2)) break;
      adb_put_text(at(count), seq, line);
      count += 2;
    }
  }
  return count;
}

std::string upload_entry_group(std::string_view dir_bytes, size_t pos, uint16_t seq) {
  bool whole = false;
  const std::string_view text = upload_entry_text(dir_bytes, pos, &whole);
  std::string lines(static_cast<size_t>(kUploadMaxLines) * kAdbLineSize, '\0');
  const int count =
      convert_upload_entry(text, whole, seq, reinterpret_cast<unsigned char*>(lines.data()));
  lines.resize(static_cast<size_t>(count) * kAdbLineSize);
  return lines;
}

std::vector<size_t> upload_entry_starts(std::string_view dir_bytes, size_t from) {
  std::vector<size_t> out;
  size_t pos = from;
  while (pos < dir_bytes.size()) {
    size_t end = dir_bytes.find('\n', pos);
    const size_t next = end == std::string_view::npos ? dir_bytes.size() : end + 1;
    if (end == std::string_view::npos) end = dir_bytes.size();
    std::string_view line = dir_bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line[0] != ' ' && is_entry_line(line)) out.push_back(pos);
    pos = next;
  }
  return out;
}

std::string upload_entry_name(std::string_view dir_bytes, size_t pos) {
  std::string_view line = dir_bytes.substr(pos, 13);
  line = line.substr(0, line.find_first_of(" \r\n"));
  std::string name(line);
  for (char& c : name) c = ascii_upper(c);
  return name;
}

}  // namespace yorl
