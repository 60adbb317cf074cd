// Terminfo look-ups for the terminal console backend, kept in their own file
// because <term.h> defines macros for every capability name.
#include "platform/terminfo_caps.h"

#include <curses.h>
#include <term.h>

namespace yorl::platform {

TermCaps terminfo_caps(const std::string& term, int fd) {
  TermCaps caps;
  int err = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(const_cast<char*>(term.c_str()), fd, &err) != OK) {
    set_curterm(saved);
    return caps;
  }
  caps.known = true;
  caps.colors = tigetnum(const_cast<char*>("colors"));
  auto str = [](const char* name) {
    char* v = tigetstr(const_cast<char*>(name));
    return v && v != reinterpret_cast<char*>(-1) ? std::string(v) : std::string();
  };
  caps.kbs = str("kbs");
  caps.acsc = str("acsc");
  caps.smacs = str("smacs");
  caps.rmacs = str("rmacs");
  caps.enacs = str("enacs");
  caps.csr = str("csr");
  caps.dl = str("dl");
  caps.il = str("il");
  caps.ech = str("ech");
  caps.bce = tigetflag(const_cast<char*>("bce")) > 0;
  TERMINAL* mine = set_curterm(saved);
  del_curterm(mine);
  return caps;
}

}  // namespace yorl::platform
