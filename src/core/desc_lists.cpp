// FILES.BBS and DESCRIPT.ION.
#include "core/desc_lists.h"

#include "core/text.h"
#include "platform/dos_path.h"

namespace yorl {

namespace {

// The lines of a DOS text file, control characters (but Ctrl-D, which
// DESCRIPT.ION uses) as blanks, trailing blanks dropped.
std::vector<std::string> text_lines(std::string_view bytes) {
  // Ctrl-Z ends a DOS text, so the bytes from it on are dropped.
  const size_t eof = bytes.find('\x1a');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t lf = bytes.find('\n', pos);
    if (lf == std::string_view::npos) lf = bytes.size();
    std::string line;
    for (char c : bytes.substr(pos, lf - pos)) {
      const auto u = static_cast<unsigned char>(c);
      if (u == '\r') continue;
      // A tab becomes a blank too, so a line indented by tabs counts as a continuation in
      // read_files_bbs.
      line += (u < 32 && u != 4) || u == 127 ? ' ' : c;
    }
    out.push_back(trim_right(std::move(line)));
    // A last line without a line feed is still kept, and a final line feed adds no empty line
    // after it.
    pos = lf + 1;
  }
  return out;
}

bool blank(char c) { return c == ' '; }

// A DOS file name with at least one letter or digit (a run of dashes is a
// separator line, not a file).
bool file_name(std::string_view name) {
  if (!platform::valid_83(name)) return false;
  for (char c : name)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return false;
}

std::string after_blanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  return std::string(s.substr(i));
}

}  // namespace

// Walks the lines with one piece of state: open says whether the last file entry may still take
// continuation lines. An empty line or a rejected entry clears it, so text below a rejected name
// is reported as a problem and not added to the file before it.
DescList read_files_bbs(std::string_view bytes) {
  DescList out;
  bool open = false;
  int n = 0;
  for (const std::string& line : text_lines(bytes)) {
    ++n;
    if (line.empty()) {
      open = false;
      continue;
    }
    if (blank(line[0]) || line[0] == '|') {
      if (!open) {
        out.problems.push_back({n, line, "a continuation line with no file entry before it"});
        continue;
      }
      std::string text = after_blanks(line);
      // Drops the bar and a single blank after it, so deeper indentation survives: "  |   x"
      // yields "  x". A lone bar yields an empty description line.
      if (!text.empty() && text[0] == '|') {
        text.erase(0, 1);
        if (!text.empty() && blank(text[0])) text.erase(0, 1);
      }
      out.files.back().lines.push_back(text);
      continue;
    }
    size_t end = 0;
    while (end < line.size() && !blank(line[end])) ++end;
    const std::string name = line.substr(0, end);
    if (!file_name(name)) {
      open = false;
      // A first word over 12 characters, the length of a full 8.3 name with its dot, is taken for
      // ordinary text, as is a valid name without a letter or digit.
      out.problems.push_back({n, line,
                              platform::valid_83(name) || name.size() > 12
                                  ? "not a file entry"
                                  : "not a DOS file name"});
      continue;
    }
    ListedFile f;
    f.name = upper_ascii(name);
    f.line = n;
    const std::string desc = after_blanks(std::string_view(line).substr(end));
    if (!desc.empty()) f.lines.push_back(desc);
    out.files.push_back(std::move(f));
    open = true;
  }
  return out;
}

// Each non-empty line is one complete entry here: a name, quoted or not, then its description.
// There are no continuation lines, so a leading blank has no meaning and is skipped.
DescList read_descript_ion(std::string_view bytes) {
  DescList out;
  int n = 0;
  for (const std::string& raw : text_lines(bytes)) {
    ++n;
    std::string line = after_blanks(raw);
    if (line.empty()) continue;
    std::string name, rest;
    if (line[0] == '"') {
      const size_t close = line.find('"', 1);
      if (close == std::string::npos) {
        out.problems.push_back({n, raw, "a quoted name without its closing quote"});
        continue;
      }
      name = line.substr(1, close - 1);
      rest = line.substr(close + 1);
    } else {
      size_t end = 0;
      while (end < line.size() && !blank(line[end])) ++end;
      name = line.substr(0, end);
      rest = line.substr(end);
    }
    if (!file_name(name)) {
      out.problems.push_back({n, raw, "not a DOS file name (a long name DOS cannot see)"});
      continue;
    }
    std::string desc = after_blanks(rest);
    bool multi = false;
    // The description ends at the first Ctrl-D. Byte 0xC2 right after it marks a multi-line text;
    // without that mark a "\n" in the description stays as two plain characters.
    const size_t ctrl_d = desc.find('\x04');
    if (ctrl_d != std::string::npos) {
      multi = ctrl_d + 1 < desc.size() && static_cast<unsigned char>(desc[ctrl_d + 1]) == 0xC2;
      desc.resize(ctrl_d);
    }
    for (char& c : desc)
      if (c == '\x04') c = ' ';
    ListedFile f;
    f.name = upper_ascii(name);
    f.line = n;
    if (multi) {
      size_t pos = 0;
      for (;;) {
        // The separator is a backslash and the letter n, two characters, hence the step of 2:
        // "one\ntwo" gives the lines "one" and "two". Empty lines at the end are dropped
        // afterwards.
        const size_t sep = desc.find("\\n", pos);
        f.lines.push_back(trim_right(desc.substr(pos, sep == std::string::npos ? sep : sep - pos)));
        if (sep == std::string::npos) break;
        pos = sep + 2;
      }
      while (!f.lines.empty() && f.lines.back().empty()) f.lines.pop_back();
    } else {
      desc = trim_right(desc);
      if (!desc.empty()) f.lines.push_back(desc);
    }
    out.files.push_back(std::move(f));
  }
  return out;
}

// The result holds at least one element, even for an empty text, which is why write_files_bbs may
// use lines[0] unchecked. "a\n" gives "a" and an empty line.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  for (;;) {
    const size_t lf = text.find('\n', pos);
    out.push_back(text.substr(pos, lf == std::string::npos ? lf : lf - pos));
    if (lf == std::string::npos) break;
    pos = lf + 1;
  }
  return out;
}

std::string write_files_bbs(const std::vector<AdbEntry>& entries) {
  std::string out;
  for (const AdbEntry& e : entries) {
    if (e.type != kAdbHeader) continue;
    const std::vector<std::string> lines = split_lines(e.text);
    std::string first = adb_file_name(e);
    // The name is brought to exactly 12 characters; with the blank added below, descriptions start
    // in column 14, where the 13 blanks of a continuation line put its bar.
    first.resize(12, ' ');
    out += trim_right(first + " " + lines[0]) + "\r\n";
    // The bar keeps an empty description line from being trimmed to nothing, which read_files_bbs
    // would take as the end of the entry.
    for (size_t k = 1; k < lines.size(); ++k)
      out += trim_right(std::string(13, ' ') + "| " + lines[k]) + "\r\n";
  }
  return out;
}

// Writes one line per header entry, in the form read_descript_ion takes apart; an entry without
// text is its bare name.
std::string write_descript_ion(const std::vector<AdbEntry>& entries) {
  std::string out;
  for (const AdbEntry& e : entries) {
    if (e.type != kAdbHeader) continue;
    std::string line = adb_file_name(e);
    if (!e.text.empty()) {
      const std::vector<std::string> lines = split_lines(e.text);
      // A line that holds the two characters "\n" itself (a DOS path such
      // as C:\NET\new) would read back as two: such a description goes
      // out as one line, its lines joined by blanks.
      bool multi = lines.size() > 1;
      // A single line holding "\n" needs no joining: multi is already false, so it goes out
      // unmarked and reads back unsplit.
      for (const std::string& l : lines) multi = multi && l.find("\\n") == std::string::npos;
      line += " ";
      for (size_t k = 0; k < lines.size(); ++k)
        line += (k > 0 ? (multi ? "\\n" : " ") : "") + lines[k];
      // This is the mark read_descript_ion needs before it splits the text at "\n".
      if (multi) line += "\x04\xC2";
    }
    out += line + "\r\n";
  }
  return out;
}

}  // namespace yorl
