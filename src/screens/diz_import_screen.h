// The DIZ import as the Area Manager and the File Manager run it (the
// import itself: tools/diz_import.h).
#pragma once

#include "board/session.h"

namespace yorl {

// Imports into the entries of the loaded area (Current_Area; the File
// Manager's ALT-F7 / F11), with a progress box; ESC stops between two
// archives. Returns the number of descriptions stored, or -1 when no area
// is loaded or the DIZ table holds no archive type (after a popup). The
// result popup counts the archives that gave a note (damaged, encrypted,
// too large, stopped, a de-archiver missing); when there are any, the list
// of them (YORL.TMP, "DIZ Import Notes") is shown in the browse window.
int diz_import_area(Session& s);

// Imports into every area of the current conference (the Area Manager's
// ALT-F3 / F11): each area is loaded with DIZ_Import set (no question for a
// missing database, upload files left for the next load), reconciled with
// its download paths, and saved when it got a description (and flagged for
// a new DIR file); ESC stops between two areas. Returns the number of
// descriptions stored, or -1 as above; notes as above.
int diz_import_conference(Session& s);

}  // namespace yorl
