// The order of an area's sort over plain entries.
#include "core/sort_order.h"

#include <algorithm>
#include <numeric>

#include "core/area_record.h"

namespace yorl {
namespace {

constexpr int kTextSortFold = 90;  // bytes above 'Z' are lowered by 32

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.c_str());
}

// One key's comparison of two file entries, with direction d (+1, -1).
int key_compare(const AdbEntry& a, const AdbEntry& b, int key, int d) {
  switch (key) {
    case kSortFilename: {
      const std::string na = a.name.substr(0, kAdbNameMax), nb = b.name.substr(0, kAdbNameMax);
      return sort_text_compare(bytes(na), bytes(nb), kAdbNameMax) * d;
    }
    case kSortExtension: {
      const std::string ea = a.ext.substr(0, kAdbExtMax), eb = b.ext.substr(0, kAdbExtMax);
      return sort_text_compare(bytes(ea), bytes(eb), kAdbExtMax) * d;
    }
    case kSortDate:
      return (static_cast<int>(a.date) - static_cast<int>(b.date)) * d;
    case kSortSize:
      return a.size > b.size ? d : a.size < b.size ? -d : 0;
    case kSortDescription: {
      const int len = static_cast<int>(std::min(a.text.size(), b.text.size()));
      return len <= 0 ? 0 : sort_text_compare(bytes(a.text), bytes(b.text), len) * d;
    }
    default:
      return 0;  // None: the order they had decides
  }
}

}  // namespace

bool sort_keeps_order(const SortKeys& keys) {
  return keys.key1 == kSortNone && keys.key2 == kSortNone;
}

int sort_text_compare(const unsigned char* a, const unsigned char* b, int len) {
  for (int k = 0; k < len; ++k) {
    int diff = static_cast<int>(a[k]) - static_cast<int>(b[k]);
    if (a[k] > kTextSortFold) diff -= 32;
    if (b[k] > kTextSortFold) diff += 32;
    if (diff != 0) return diff;
    if (a[k] == 0) break;
  }
  return 0;
}

std::vector<size_t> sorted_positions(const std::vector<const AdbEntry*>& entries,
                                     const SortKeys& keys) {
  std::vector<size_t> pos(entries.size());
  std::iota(pos.begin(), pos.end(), size_t{0});
  if (sort_keeps_order(keys) || pos.size() < 2) return pos;
  // The comparison of the entry table's sort (db/sortfile.h), a position
  // standing for the entry's order before the sort.
  const auto compare = [&](int i, int j) {
    const size_t pa = pos[i], pb = pos[j];
    const AdbEntry& a = *entries[pa];
    const AdbEntry& b = *entries[pb];
    const int by_order = static_cast<int>(pa) - static_cast<int>(pb);
    const bool ca = a.type != kAdbHeader, cb = b.type != kAdbHeader;
    if (ca && cb) return by_order;
    if (ca) return -1;
    if (cb) return 1;
    if (keys.key1 == kSortNone) return by_order;
    int r = key_compare(a, b, keys.key1, keys.order1 == 0 ? 1 : -1);
    if (r != 0) return r;
    if (keys.key2 == kSortNone) return by_order;
    r = key_compare(a, b, keys.key2, keys.order2 == 0 ? 1 : -1);
    return r != 0 ? r : by_order;
  };
  const auto swap = [&](int i, int j) { std::swap(pos[i], pos[j]); };
  far_quicksort(0, static_cast<int>(pos.size()) - 1, compare, swap);
  return pos;
}

}  // namespace yorl
