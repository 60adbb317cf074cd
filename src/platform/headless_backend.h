// The headless console backend: keys, clicks and Control-Break come from a
// key script, the screen goes to text dumps (SNAP). For tests and scripted runs
// of the real programs (YORL_CONSOLE=headless, YORL_KEYS, YORL_SCREEN_DUMP).
//
// Script: tokens separated by blanks or new lines:
//   key names (ESC ENTER TAB SHIFT-TAB F1 .. F12 ALT-A .. CTRL-Z ...; see
//   key_from_name), "#324" (a key code), "text" in double quotes typed one
//   character at a time (\" and \\ inside; UTF-8 characters of code page 437
//   arrive as their CP437 code), MOUSE-LEFT col row, MOUSE-RIGHT col row,
//   MOUSE-MIDDLE col row (a click on that text cell: press then release),
//   BREAK (Control-Break) and SNAP (a screen dump). For runs of several
//   programs at once: TOUCH path (makes an empty host file, relative to the
//   working directory) and AWAIT path (the script goes on once that host
//   file exists, after 60 seconds at most), so a test can hold one yorl at
//   a point while another runs.
// Dump (appended to the dump file): "=== snap N cursor COL,ROW on|off", the
// screen rows as 80 UTF-8 glyphs each (trailing blanks kept), "=== attr N",
// the attribute rows as 160 lower-case hexadecimal digits; every line ends in
// '\n'. N counts the dumps of a run from 1; the cursor is absolute, 1-based.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace yorl::platform {

struct ScriptItem {
  enum Kind { kKey, kMouse, kBreak, kSnap, kWait, kTouch, kAwait } kind = kKey;
  int key = 0;     // kKey
  int button = 0;  // kMouse: 0 left, 1 right, 2 middle (mouse driver numbering)
  int col = 0, row = 0;
  std::string path{};  // kTouch, kAwait: a host path
  bool operator==(const ScriptItem&) const = default;
};

// Parses a key script. Returns 0, or -1 with *bad set to the first malformed
// token (an unknown name, a bad key code, an unterminated or bad text, a
// mouse token without a valid column and row).
int parse_key_script(std::string_view text, std::vector<ScriptItem>* items, std::string* bad);

struct HeadlessOptions {
  std::string dump_file;  // host path; empty: dumps go nowhere
  int initial_mode = kModeColor80;
  int rows_mode64 = 50;  // rows mode 64 gets (a 50-row display)
};

// A backend that plays the given items.
std::unique_ptr<ConsoleBackend> headless_backend(std::vector<ScriptItem> items,
                                                 HeadlessOptions opt = HeadlessOptions());
// Parses the script and returns the backend, or nullptr with *bad set.
std::unique_ptr<ConsoleBackend> headless_backend_from_script(std::string_view script,
                                                             HeadlessOptions opt, std::string* bad);
// For tests: a script known to be good (a malformed one gives an empty script).
std::unique_ptr<ConsoleBackend> headless_backend_from_script(const std::string& script);

// The dump text of a screen in the SNAP format (see above).
std::string format_snap(const Cell* cells, int rows, int cur_col, int cur_row, bool cursor_on,
                        int n);

}  // namespace yorl::platform
