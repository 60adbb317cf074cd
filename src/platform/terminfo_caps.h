// The few terminal capabilities the terminal console backend asks terminfo
// (through ncursesw) about: the number of colours, the Backspace byte, the
// line-drawing set (for terminals whose codeset has no box glyphs), whether
// the terminal positions the cursor as the backend writes it, and the scroll
// region, line insert/delete and character erase the backend uses where the
// terminal has them. Every string that goes to the terminal is expanded by
// terminfo's own tputs (and tparm where it takes parameters), so a padding
// marker such as "$<2>" is honoured and never written as text.
#pragma once

#include <string>

namespace yorl::platform {

struct TermCaps {
  bool known = false;  // terminfo has an entry for the terminal
  int colors = -1;     // terminfo colors, -1 when absent
  std::string kbs;     // the Backspace key's sequence, empty when absent
  // The line-drawing set: acsc pairs (VT100 character, the terminal's
  // character, as terminfo has them), and the output strings that switch it
  // on and off and enable it (through tputs).
  std::string acsc, smacs, rmacs, enacs;
  // The scroll region (csr), line delete and insert (dl, il) and character
  // erase (ech) as terminfo's parameterised strings, empty when absent: the
  // backend writes its own ANSI sequences where these are they;
  // bce: erasing fills with the current background colour.
  std::string csr, dl, il, ech;
  bool bce = false;
  // Cursor addressing (cup) through tparm and tputs for row 1, column 1
  // ("\x1b[1;1H" on an ANSI terminal); empty when terminfo has none.
  std::string cup_home;
};

// Looks the terminal type up; never prints or fails (unknown: known false).
TermCaps terminfo_caps(const std::string& term, int fd);

// A terminfo output string as the terminal is to get it: its padding
// expanded as tputs does for the terminal type's entry (delays that the
// entry's xon flag makes unneeded are dropped, others become its pad
// characters), so no "$<...>" marker is left. Exposed for the tests; needs
// no terminal entry for the markers.
std::string padded_output(const std::string& term, int fd, const std::string& cap);

// Whether the backend's cursor addressing (ECMA-48 "ESC [ row ; col H")
// is what the terminal type's cup asks for.
bool ansi_cursor_addressing(const TermCaps& caps);

}  // namespace yorl::platform
