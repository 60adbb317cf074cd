// The text block editor: edits a rectangle of screen cells in place (the
// description column of one File Manager entry). The screen is the buffer:
// the editor keeps no text of its own, and the caller reads the lines back
// from the screen when editing ends. The block can grow downwards by line
// splits, which push the screen below it down one row.
#pragma once

#include <cstdint>

namespace yorl {

// Attribute of the cells while a block or a single-line field is edited
// (yellow on magenta).
inline constexpr uint8_t kEditAttr = 0x5E;

// The editor's insert flag: 0 overwrite (the start), 1 insert. Separate from
// the text fields' Insert_Mode; it persists from one editblock call to the
// next.
extern int16_t Edit_Insert;

// Edits the block of screen cells from column left to right (absolute,
// 1-based) on the rows top .. *bottom - 1. Returns the key that ended editing:
// TAB (9), ESC (27), F10 (324; also LEFT at the very start of the block), UP
// (328) on the first line, DOWN (336) on the last line. On return *bottom is
// top + the number of lines (the block may have grown through line splits),
// and every cell of the block has the attribute colour.
int16_t editblock(int16_t left, int16_t top, int16_t right, int16_t* bottom, uint8_t colour);

// Operations at the cursor of the block being edited (valid inside
// editblock; tests set the state with editor_set_state).
// deletechar: the rest of the line shifts one cell left (characters and
// attributes), a blank enters at the last column.
void deletechar();
// insertchar: 0 when the line's last column holds a non-blank character
// (nothing changes); otherwise the cells from the cursor shift one place right,
// c is stored at the cursor, and 1 is returned.
int16_t insertchar(char c);
// replacechar: stores c in the cell under the cursor. Returns 1.
int16_t replacechar(char c);

// Re-wraps the text of the rows top .. bottom (absolute, inclusive) of a
// block from column left to right as one paragraph: the rows and the column
// right of the block (blank on the File Manager screen, so it separates the
// rows' words) are joined, runs of blanks collapsed, and the text cut into
// lines of at most right - left + 1 characters at blanks. The lines are
// written from row top in the attribute of the first cell; the rows left up
// to bottom are blanked. A re-wrapped text longer than the rows writes its
// further lines below bottom (at most to the screen's last row); a word
// longer than a line is cut at the line's width.
void reflow(int16_t left, int16_t top, int16_t right, int16_t bottom);

// ---- Test support ------------------------------------------------------
// Sets the editor state the cursor operations work on: the block's left
// column, top row, last column offset (right - left), number of lines, and the
// cursor's column and line offsets.
void editor_set_state(int16_t left, int16_t top, int16_t last, int16_t lines, int16_t column,
                      int16_t line);
// Puts the insert flag back to its start value (overwrite).
void reset_editor_state();

}  // namespace yorl
