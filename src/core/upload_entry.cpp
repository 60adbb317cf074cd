// The upload DIR file search and entry conversion of the upload processor and
// of yorl's intake of PCBoard's upload entries.
#include "core/upload_entry.h"

#include <string>
#include <vector>

#include "core/dir_line.h"

namespace yorl {

namespace {

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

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

std::string_view upload_entry_text(std::string_view dir_bytes, size_t pos) {
  std::string_view text = dir_bytes.substr(pos, kUploadEntryMaxBytes);
  const bool to_end = pos + text.size() >= dir_bytes.size();
  size_t from = 0;
  for (;;) {
    size_t lf = text.find('\n', from);
    if (lf == std::string_view::npos) break;
    // The following line continues the entry when its 32nd character (within
    // the line) is a vertical bar.
    size_t next = lf + 1;
    size_t next_end = text.find_first_of("\r\n", next);
    if (next_end == std::string_view::npos) next_end = text.size();
    if (!(next_end - next >= 32 && text[next + 31] == '|')) return text.substr(0, next);
    from = next;
  }
  // The byte limit came first: the line it cut is left out, unless only its
  // LF was cut off, or it is the entry line itself (else an entry line longer
  // than the limit would give the upload no entry at all).
  if (!to_end && !text.empty() && text.back() != '\r' && from > 0) text = text.substr(0, from);
  return text;
}

std::string upload_entry_group(std::string_view dir_bytes, size_t pos, uint16_t seq) {
  DirReader reader;
  read_dir_lines(upload_entry_text(dir_bytes, pos), pos, &reader);
  if (reader.items().empty()) return "";
  std::string lines(static_cast<size_t>(kAdbGroupBytes), '\0');
  const AdbEncoded e =
      adb_encode(reader.items()[0].entry, seq, reinterpret_cast<unsigned char*>(lines.data()));
  lines.resize(static_cast<size_t>(e.count) * kAdbLineSize);
  return lines;
}

std::vector<size_t> upload_entry_starts(std::string_view dir_bytes, size_t from) {
  DirReader reader;
  if (from < dir_bytes.size()) read_dir_lines(dir_bytes.substr(from), from, &reader);
  std::vector<size_t> out;
  for (const DirItem& item : reader.items())
    if (item.entry.type == kAdbHeader) out.push_back(item.offset);
  return out;
}

}  // namespace yorl
