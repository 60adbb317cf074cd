// Terminfo look-ups for the terminal console backend, kept in their own file
// because <term.h> defines macros for every capability name.
#include "platform/terminfo_caps.h"

#include <curses.h>
#include <term.h>
#include <termcap.h>

namespace yorl::platform {
namespace {

// tputs hands its output one character at a time to a function without
// room for a context: the string being filled.
thread_local std::string* g_capture = nullptr;

int capture_char(int c) {
  if (g_capture != nullptr) g_capture->push_back(static_cast<char>(c));
  return c;
}

// A string through tputs (padding expanded) while the entry is current.
// Without initscr tputs pads every delay as for a terminal without flow
// control, at the line speed of the terminal (ospeed); a terminal whose
// entry says xon needs no padding (flow control holds the data back), so
// it is given line speed 0, for which tputs writes no pad character.
std::string through_tputs(const char* s) {
  std::string out;
  if (s == nullptr || s == reinterpret_cast<char*>(-1) || *s == '\0') return out;
  const short speed = ospeed;
  if (tigetflag(const_cast<char*>("xon")) > 0) ospeed = 0;
  g_capture = &out;
  tputs(s, 1, capture_char);
  g_capture = nullptr;
  ospeed = speed;
  return out;
}

const char* cap_string(const char* name) {
  char* v = tigetstr(const_cast<char*>(name));
  return v && v != reinterpret_cast<char*>(-1) ? v : nullptr;
}

// Sets the terminal type's entry up as the current one for fn, then puts
// back the one there was. False when terminfo does not know the type.
template <typename Fn>
bool with_entry(const std::string& term, int fd, Fn fn) {
  int err = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(const_cast<char*>(term.c_str()), fd, &err) != OK) {
    set_curterm(saved);
    return false;
  }
  fn();
  TERMINAL* mine = set_curterm(saved);
  del_curterm(mine);
  return true;
}

}  // namespace

TermCaps terminfo_caps(const std::string& term, int fd) {
  TermCaps caps;
  caps.known = with_entry(term, fd, [&caps] {
    caps.colors = tigetnum(const_cast<char*>("colors"));
    const char* kbs = cap_string("kbs");
    caps.kbs = kbs != nullptr ? kbs : "";
    const char* acsc = cap_string("acsc");
    caps.acsc = acsc != nullptr ? acsc : "";
    caps.smacs = through_tputs(cap_string("smacs"));
    caps.rmacs = through_tputs(cap_string("rmacs"));
    caps.enacs = through_tputs(cap_string("enacs"));
    if (const char* cup = cap_string("cup")) caps.cup_home = through_tputs(tiparm(cup, 0, 0));
    // Parameterised strings the backend only compares with the ANSI forms
    // it writes itself.
    auto raw = [](const char* name) {
      const char* v = cap_string(name);
      return v != nullptr ? std::string(v) : std::string();
    };
    caps.csr = raw("csr");
    caps.dl = raw("dl");
    caps.il = raw("il");
    caps.ech = raw("ech");
    caps.bce = tigetflag(const_cast<char*>("bce")) > 0;
  });
  return caps;
}

std::string padded_output(const std::string& term, int fd, const std::string& cap) {
  std::string out;
  with_entry(term, fd, [&] { out = through_tputs(cap.c_str()); });
  return out;
}

bool ansi_cursor_addressing(const TermCaps& caps) {
  // Pad characters after it (an entry without xon) change nothing.
  return caps.cup_home.rfind("\x1b[1;1H", 0) == 0;
}

}  // namespace yorl::platform
