// The few terminal capabilities the terminal console backend asks terminfo
// (through ncursesw) about: the number of colours, the Backspace byte, the
// line-drawing set (for terminals whose codeset has no box glyphs), and the
// scroll region, line insert/delete and character erase the backend uses
// where the terminal has them.
#pragma once

#include <string>

namespace yorl::platform {

struct TermCaps {
  bool known = false;  // terminfo has an entry for the terminal
  int colors = -1;     // terminfo colors, -1 when absent
  std::string kbs;     // the Backspace key's sequence, empty when absent
  // The line-drawing set: acsc pairs (VT100 character, the terminal's
  // character), and the strings that switch it on and off and enable it.
  std::string acsc, smacs, rmacs, enacs;
  // The scroll region (csr), line delete and insert (dl, il) and character
  // erase (ech) as terminfo's parameterised strings, empty when absent;
  // bce: erasing fills with the current background colour.
  std::string csr, dl, il, ech;
  bool bce = false;
};

// Looks the terminal type up; never prints or fails (unknown: known false).
TermCaps terminfo_caps(const std::string& term, int fd);

}  // namespace yorl::platform
