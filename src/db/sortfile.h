// Sorting the entry table by an area's two sort keys and orders (comment
// lines first, in their own order; an unsorted area, both keys None, stays
// in its order with its comment lines where they stand), and the re-sort
// pass over the areas whose update flag asks for it.
#pragma once

#include <cstdint>

#include "db/file_table.h"

namespace yorl {

// compare(table, i, j): negative, zero or positive for positions i and j;
// swap(table, i, j) exchanges them.
using SortCompare = int (*)(Session& s, filelist** table, int i, int j);
using SortSwap = void (*)(filelist** table, int i, int j);

// Sorts positions lo .. hi of a table of pointers: quicksort with the middle
// element as pivot, the smaller part first. Not stable by itself: sf_comp
// never finds two entries equal, which makes the result that of a stable
// sort.
void FarQuickSort(Session& s, filelist** table, int lo, int hi, SortCompare compare, SortSwap swap);

// The comparison of two entries under the sort area's settings (see
// sortfile). With both keys None every entry compares by its `order`.
// Otherwise comment lines (type above 1) come before file entries and keep
// their `order`; file entries compare by the primary, then the secondary
// key, and entries equal in both by their `order`.
int sf_comp(Session& s, filelist** table, int i, int j);
// Exchanges two pointers.
void sf_swap(filelist** table, int i, int j);

// Redraws the free-memory indicator, takes area a's sort settings and sorts
// file[0 .. Number_Files - 1]. The caller has set every entry's `order` to
// its index. Returns 0.
int sortfile(Session& s, int a);

// The sort settings sf_comp uses (the sort area's) are the session's
// sort_area (board/session.h): set by sortfile; tests may set them directly.

// The re-sort pass: every area of the loaded list whose update flag is above
// 0 is loaded (mode 0) and saved at once, which writes it sorted, and then
// flagged -1 (its DIR file is to be written). An area that another yorl
// edits (core/area_lock.h) is left alone with a note (say_edited_elsewhere)
// and keeps its flag, so a later pass sorts it. A box at rows row .. row + 6
// shows the progress while it runs; the screen under it is restored.
// Returns 0.
int resort(Session& s, int row);

// The note of a tool that loads and saves whole areas that it left area a
// (0-based) alone because another yorl edits it, `what` saying what was
// not done (an error popup of 3 seconds).
void say_edited_elsewhere(Session& s, int a, const char* what);

}  // namespace yorl
