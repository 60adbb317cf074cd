// In-place field editing: getdata edits the cells already written at a screen
// position and hands back their text; getopts cycles a field through a
// comma-separated list of choices. The insert flag is shared by every text
// field for the whole run.
#pragma once

#include <cstdint>

namespace yorl {

// Insert mode of the text fields: 0 overwrite (the start), 1 insert. INS in a
// field toggles it; the cursor is the full block in insert mode.
extern int16_t Insert_Mode;

// Edits the width cells at (x, y), relative to the current window, in place.
// The field's text is what the screen shows there. result (at least width + 1
// bytes) receives the edited text without trailing blanks. Returns the key
// that ended editing: TAB, ENTER, ESC, UP, DOWN, LEFT (at position 0), a mouse
// click (512) off the field, any other extended key, or ENTER when the cursor
// ran past the last position. The field is redrawn in the attribute its first
// cell had; the window is restored.
int16_t getdata(int16_t x, int16_t y, int16_t width, uint8_t colour, char* result);

// Option field at (x, y), relative to the current window: shows item *choice
// of options ("No,Yes") in colour over width cells; a plain key (space)
// advances to the next item, wrapping to the first; a click on the field opens
// the pick list. TAB, ENTER, ESC, a click off the field (512) and any other
// extended key end the field and are returned. result receives the chosen
// item's text, *choice its index (a choice beyond the list starts at 0). ESC
// keeps the choice made.
int16_t getopts(int16_t x, int16_t y, int16_t width, uint8_t colour, char* result,
                const char* options, int16_t* choice);

}  // namespace yorl
