// The search screens (the search itself: tools/search.h).
#pragma once

#include "board/session.h"

namespace yorl {

// start = -2 (Area Manager): asks for the text and searches the whole
//   conference. Returns the number of hits (the report is shown when there
//   is one, else the "No matches found" popup), -1 when YORL.TMP cannot be
//   created (after the "Search Error" popup), -2 when the text is empty or
//   the input was left with ESC.
// start = -1 (File Manager, ALT-S): asks for the text, then searches the
//   loaded area from its first entry. Returns the index of the first entry
//   whose name or text holds it, -1 when none does, -2 when the text is
//   empty or the input was left with ESC.
// start >= 0 (File Manager, ALT-N with the cursor's entry + 1): searches the
//   loaded area for the text typed last, from entry start when the previous
//   search was in the same area, else from entry 0; results as for -1 (-2
//   when no text was typed yet).
// ESC in the input keeps the text typed before.
int search(Session& s, int start);

}  // namespace yorl
