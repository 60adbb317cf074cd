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
  char* kbs = tigetstr(const_cast<char*>("kbs"));
  if (kbs && kbs != reinterpret_cast<char*>(-1)) caps.kbs = kbs;
  TERMINAL* mine = set_curterm(saved);
  del_curterm(mine);
  return caps;
}

}  // namespace yorl::platform
