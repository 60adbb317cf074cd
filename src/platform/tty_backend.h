// The terminal console backend: draws the video buffer on an xterm-compatible
// terminal, tmux/screen, PuTTY or the Linux console (CP437 glyphs in the
// terminal's codeset, DOS colours, only changed cells written), reads keys and
// SGR mouse reports from the raw terminal and decodes them itself
// (key_decode), turns SIGINT into Control-Break, redraws on SIGWINCH and
// restores the terminal on every exit. Terminal capabilities (colours, the
// Backspace byte, the line-drawing set) come from terminfo through ncursesw;
// the output is plain ECMA-48 / xterm sequences.
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

namespace yorl::platform {

struct TtyOptions {
  int in_fd = -1;    // -1: standard input
  int out_fd = -1;   // -1: standard output
  std::string term;  // empty: $TERM
  // Installs the signal handlers (SIGINT, SIGWINCH, SIGCONT, and the restoring
  // handlers of SIGTERM, SIGHUP and the crash signals). Off for in-process tests.
  bool install_signals = true;
  // Wait for the rest of an escape sequence after each of its bytes, in ms
  // (a lone ESC is the ESC key once it runs out); -1: $ESCDELAY when set (as
  // for ncurses programs), else 300.
  int esc_wait_ms = -1;
  // The codeset the screen is written in (see TerminalCharset::open); empty:
  // YORL_CHARSET, else the locale's.
  std::string charset;
};

// The ESC delay the backend uses by default: $ESCDELAY (milliseconds, 0 to
// 60000) when it is a number, else 300.
int default_esc_delay_ms();

std::unique_ptr<ConsoleBackend> tty_backend(TtyOptions opt = TtyOptions());

}  // namespace yorl::platform
