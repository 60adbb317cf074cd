// The layout of a PCBoard text file that its lines do not show: how its lines
// end (CR LF, as DOS writes them, or a bare LF, as a Linux editor saves
// them) and whether a Ctrl-Z ends the file. A file YORL replaces keeps the
// layout it had, so a board that keeps its files one way gets them back
// that way; a file YORL creates gets CR LF and no Ctrl-Z. Every line YORL
// writes ends in a line end, the last one too: PCBoard appends its upload
// entries to the upload DIR files, and an entry appended to an open last
// line would join it. Pure: bytes in, bytes out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yorl {

struct FileLayout {
  bool lf = false;      // lines end in a bare LF (else CR LF)
  bool ctrl_z = false;  // a Ctrl-Z is the file's last byte
  bool operator==(const FileLayout&) const = default;
};

// The layout of a file's bytes. Line ends: LF when more of the lines up to
// its first Ctrl-Z end in a bare LF than in CR LF (a file with no line end
// counts as CR LF). A final Ctrl-Z: the file's last byte is one (one in the
// middle is no part of the layout).
// *mixed (when given): lines of both kinds stand in it.
FileLayout detect_layout(std::string_view bytes, bool* mixed = nullptr);

// Text whose lines end in LF, as the file holds it with `layout`: every LF
// becomes CR LF unless the layout's lines end in LF, and a Ctrl-Z is added
// for a final one.
std::string with_layout(std::string_view lf_text, const FileLayout& layout);

// The end of text whose lines end as the layout says already: a Ctrl-Z
// added for a final one.
void finish_layout(std::string* text, const FileLayout& layout);

// The numbers (from 1) of the lines of `bytes` (up to its first Ctrl-Z)
// that end otherwise than `layout` says: a bare LF in a CR LF file or a CR LF
// in an LF file. Written with the layout, those lines change.
std::vector<int> lines_ending_otherwise(std::string_view bytes, const FileLayout& layout);

}  // namespace yorl
