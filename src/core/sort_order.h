// The order an area's sort puts its entries in, over plain entries
// (AdbEntry): the comparison of the entry table's sort (db/sortfile.h), for
// a program that has no entry table (primer tells from it which lines a
// re-sort will move). The text comparison of the Filename, Extension and
// Description keys is shared with that sort.
#pragma once

#include <vector>

#include "core/adb_line.h"

namespace yorl {

// An area's sort settings (core/area_record.h: keys 0-5, orders 0 ascending,
// 1 descending).
struct SortKeys {
  int key1 = 5, order1 = 0, key2 = 5, order2 = 0;
};

// Both keys None: the area keeps its order, comment lines where they stand.
bool sort_keeps_order(const SortKeys& keys);

// The text comparison of the sort keys: `len` bytes at most, each byte
// above 90 ('Z') counted 32 less (lower-case letters equal upper-case ones,
// '_' sorts as '?'); a NUL in a, with equal bytes so far, ends it as equal.
int sort_text_compare(const unsigned char* a, const unsigned char* b, int len);

// The quicksort of the entry table's sort: positions lo .. hi, the middle
// element as pivot, the smaller part first (by recursion, so its depth stays
// logarithmic; the larger part by the loop). compare(i, j) gives a
// negative, zero or positive number for positions i and j, swap(i, j)
// exchanges them. With a comparison that is no order (the Description key,
// over the shorter text, finds "" equal to every text) the result is this
// algorithm's own; it is the same wherever it runs.
template <typename Compare, typename Swap>
void far_quicksort(int lo, int hi, const Compare& compare, const Swap& swap) {
  while (lo < hi) {
    if (hi == lo + 1) {
      if (compare(lo, hi) > 0) swap(lo, hi);
      return;
    }
    swap((lo + hi) / 2, hi);
    int i = lo, j = hi;
    while (i < j) {
      while (i < j && compare(i, hi) <= 0) ++i;
      while (j > i && compare(j, hi) >= 0) --j;
      if (i < j) swap(i, j);
    }
    swap(i, hi);
    if (i - lo < hi - i) {
      far_quicksort(lo, i - 1, compare, swap);
      lo = i + 1;
    } else {
      far_quicksort(i + 1, hi, compare, swap);
      hi = i - 1;
    }
  }
}

// The positions (into `entries`) in the order the sort puts them, exactly
// as the entry table's sort does: comment lines first in their order, then
// the file entries by the two keys, and entries equal in both in the order
// they had; with both keys None, the order they had.
std::vector<size_t> sorted_positions(const std::vector<const AdbEntry*>& entries,
                                     const SortKeys& keys);

}  // namespace yorl
