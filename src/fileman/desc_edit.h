// The File Manager's edit command for one entry: a text or percent line is
// edited as one field; a file entry as its file name and its description
// block, TAB switching between the two. On leaving, the new name is stored
// (the file on disk is renamed when it is there) and the description is read
// back from the screen into the description store.
#pragma once

#include <cstdint>

namespace yorl {

// Screen layout of a File Manager entry the editor relies on.
inline constexpr int16_t kDescLeft = 34;    // first column of the description
inline constexpr int16_t kDescRight = 78;   // last column of the description
inline constexpr int16_t kNameColumn = 20;  // the 12-character file name field

// Edits entry index of `file`, whose first screen row is row and which takes
// lines screen rows. mode 1 starts on the file name, 2 on the description
// (text and percent lines ignore it). Returns the key that ended editing:
// ENTER, ESC, F10, UP or DOWN (a mouse click off the field ends as F10; the
// caller pushes UP or DOWN again to move on). ESC stores nothing. A percent
// line longer than the 47 characters after the "%" that PCBoard's line holds
// is refused with a popup, and editing goes on with the typed text. Otherwise
// the entry gets the edited name and text, and keeps what the sysop did not
// change: a description line that still stands on the screen as it was is
// stored as it was (with the blanks that end it), the empty lines that
// closed the description stay (empty rows the block grew by go), and a
// text or percent line left as it was keeps all its characters (the field
// shows 76 of a text line's 78) and its ending blanks. Failures of the description store
// are shown in the EDITFILE popups and leave the old text. A failed rename
// on disk (the new name exists, the file vanished) is shown and keeps the old
// name for the entry as well; so does a new name that is no valid DOS 8.3
// name. Rows of the entry below the listing (past row ScreenHeight - 2) are
// not edited: the description lines they would show are kept as they were,
// after the edited ones. The caller redraws its listing afterwards: the block
// may have grown and pushed the screen below it down.
int16_t editdirbbs(int16_t index, int16_t row, int16_t lines, int16_t mode);

}  // namespace yorl
