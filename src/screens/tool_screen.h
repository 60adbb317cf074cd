// Screen helpers the tools' progress boxes share: centred text over a
// blanked stretch of a row, and the ESC test between two areas of a scan.
#pragma once

#include <cstdint>
#include <string>

namespace yorl {

// Blanks `blanks` cells from column `blank_col` of row `row`, then writes
// the first `max_len` characters of s centred at column 40, in the current
// attribute.
void tool_show_centred(int16_t row, const std::string& s, int16_t blank_col, int16_t blanks,
                       size_t max_len);

// Between two areas of a scan: when a keyboard key is waiting (or, with
// mouse set, a mouse button is down) it is read and 1 is returned when it
// was ESC, else 0. Keys waiting in the keystroke buffer are left there for
// the screen that comes after the scan.
int tool_escape_pressed(bool mouse);

}  // namespace yorl
