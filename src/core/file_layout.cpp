// The layout of PCBoard's text files: line ends and a final Ctrl-Z.
#include "core/file_layout.h"

namespace yorl {

FileLayout detect_layout(std::string_view bytes, bool* mixed) {
  FileLayout out;
  // A Ctrl-Z that is the last byte ends the file as a layout; one in the
  // middle is no part of it (the lines after it are not looked at).
  out.ctrl_z = !bytes.empty() && bytes.back() == '\x1a';
  const size_t eof = bytes.find('\x1a');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  size_t crlf = 0, lf = 0;
  for (size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
    if (at > 0 && bytes[at - 1] == '\r')
      ++crlf;
    else
      ++lf;
  }
  out.lf = lf > crlf;
  if (mixed != nullptr) *mixed = lf > 0 && crlf > 0;
  return out;
}

std::string with_layout(std::string_view lf_text, const FileLayout& layout) {
  std::string out;
  if (layout.lf) {
    out.assign(lf_text);
  } else {
    out.reserve(lf_text.size() + lf_text.size() / 16 + 2);
    for (char c : lf_text) {
      if (c == '\n') out += '\r';
      out += c;
    }
  }
  finish_layout(&out, layout);
  return out;
}

void finish_layout(std::string* text, const FileLayout& layout) {
  if (layout.ctrl_z) *text += '\x1a';
}

std::vector<int> lines_ending_otherwise(std::string_view bytes, const FileLayout& layout) {
  std::vector<int> out;
  const size_t eof = bytes.find('\x1a');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  int line = 0;
  for (size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
    ++line;
    const bool cr = at > 0 && bytes[at - 1] == '\r';
    if (cr == layout.lf) out.push_back(line);
  }
  return out;
}

}  // namespace yorl
