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

namespace {

// An entry as the comparison reads it, taken once: the name and extension
// in fixed, NUL-padded fields as the entry record holds them.
struct SortItem {
  bool comment;
  char name[kAdbNameMax + 1];
  char ext[kAdbExtMax + 1];
  uint32_t size;
  uint16_t date;
  const std::string* text;
};

int item_key_compare(const SortItem& a, const SortItem& b, int key, int d) {
  switch (key) {
    case kSortFilename:
      return sort_text_compare(reinterpret_cast<const unsigned char*>(a.name),
                               reinterpret_cast<const unsigned char*>(b.name), kAdbNameMax) *
             d;
    case kSortExtension:
      return sort_text_compare(reinterpret_cast<const unsigned char*>(a.ext),
                               reinterpret_cast<const unsigned char*>(b.ext), kAdbExtMax) *
             d;
    case kSortDate:
      return (static_cast<int>(a.date) - static_cast<int>(b.date)) * d;
    case kSortSize:
      return a.size > b.size ? d : a.size < b.size ? -d : 0;
    case kSortDescription: {
      const int len = static_cast<int>(std::min(a.text->size(), b.text->size()));
      return len <= 0 ? 0 : sort_text_compare(bytes(*a.text), bytes(*b.text), len) * d;
    }
    default:
      return 0;
  }
}

}  // namespace

std::vector<size_t> sorted_positions(const std::vector<const AdbEntry*>& entries,
                                     const SortKeys& keys) {
  std::vector<size_t> pos(entries.size());
  std::iota(pos.begin(), pos.end(), size_t{0});
  if (sort_keeps_order(keys) || pos.size() < 2) return pos;
  if (keys.key1 != kSortDescription && keys.key2 != kSortDescription) {
    // Every key but Description is an order, and with the positions
    // deciding ties no two entries are equal: every sort gives the one
    // result the entry table's quicksort gives, the fastest one will do.
    // Each entry's keys become numbers that compare as the keys do: the
    // text of a name or extension byte by byte as the comparison folds it
    // (a byte above 'Z' counts 32 less; the NUL that ends it, and the
    // padding after it, count 0), a descending key complemented.
    struct Keyed {
      uint64_t k0, k1, k2;  // comment lines first; then the two keys
      uint32_t pos;
      bool operator<(const Keyed& o) const {
        if (k0 != o.k0) return k0 < o.k0;
        if (k1 != o.k1) return k1 < o.k1;
        if (k2 != o.k2) return k2 < o.k2;
        return pos < o.pos;
      }
    };
    const auto folded = [](const std::string& text, size_t len) {
      uint64_t v = 0;
      for (size_t k = 0; k < len; ++k) {
        // The text ends at its end or at a NUL; what follows counts 0.
        const auto c = k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
        v = (v << 8) | (c == 0 ? 0u : c > kTextSortFold ? c - 32u : c);
        if (c == 0) {
          for (++k; k < len; ++k) v <<= 8;
          break;
        }
      }
      return v;
    };
    const auto number = [&](const AdbEntry& e, int key, int order) -> uint64_t {
      uint64_t v = 0;
      switch (key) {
        case kSortFilename:
          v = folded(e.name, kAdbNameMax);
          break;
        case kSortExtension:
          v = folded(e.ext, kAdbExtMax);
          break;
        case kSortDate:
          v = e.date;
          break;
        case kSortSize:
          v = e.size;
          break;
        default:
          return 0;  // None: the positions decide
      }
      return order == 0 ? v : ~v;
    };
    // Where the keys and the position fit in 128 bits (every pair of keys
    // but two names), each entry is one number and the sort compares
    // numbers.
    const auto width = [](int key) {
      switch (key) {
        case kSortFilename:
          return 8 * kAdbNameMax;
        case kSortExtension:
          return 8 * kAdbExtMax;
        case kSortDate:
          return 16;
        case kSortSize:
          return 32;
        default:
          return 0;
      }
    };
    const int w1 = width(keys.key1), w2 = keys.key1 == kSortNone ? 0 : width(keys.key2);
    int wp = 1;
    while ((size_t{1} << wp) < entries.size()) ++wp;
    if (1 + w1 + w2 + wp <= 128) {
      using Packed = unsigned __int128;
      const auto field = [](uint64_t v, int w) {
        return w >= 64 ? v : v & ((uint64_t{1} << w) - 1);
      };
      std::vector<Packed> packed(entries.size());
      bool in_order = true;
      for (size_t k = 0; k < entries.size(); ++k) {
        const AdbEntry& it = *entries[k];
        const bool comment = it.type != kAdbHeader;
        Packed v = comment ? 0 : 1;
        v = (v << w1) | (comment ? 0 : field(number(it, keys.key1, keys.order1), w1));
        if (w2 > 0) v = (v << w2) | (comment ? 0 : field(number(it, keys.key2, keys.order2), w2));
        v = (v << wp) | k;
        packed[k] = v;
        if (k > 0 && !(packed[k - 1] < v)) in_order = false;
      }
      if (!in_order) std::sort(packed.begin(), packed.end());
      const Packed mask = (Packed{1} << wp) - 1;
      for (size_t k = 0; k < packed.size(); ++k) pos[k] = static_cast<size_t>(packed[k] & mask);
      return pos;
    }
    std::vector<Keyed> keyed(entries.size());
    bool in_order = true;
    for (size_t k = 0; k < entries.size(); ++k) {
      const AdbEntry& it = *entries[k];
      const bool comment = it.type != kAdbHeader;
      Keyed& e = keyed[k];
      e.pos = static_cast<uint32_t>(k);
      e.k0 = comment ? 0 : 1;
      // A key of None decides by the positions at once: what follows it
      // does not count.
      e.k1 = comment ? 0 : number(it, keys.key1, keys.order1);
      e.k2 = comment || keys.key1 == kSortNone ? 0 : number(it, keys.key2, keys.order2);
      if (k > 0 && !(keyed[k - 1] < e)) in_order = false;
    }
    if (!in_order) std::sort(keyed.begin(), keyed.end());
    for (size_t k = 0; k < keyed.size(); ++k) pos[k] = keyed[k].pos;
    return pos;
  }
  std::vector<SortItem> items(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    const AdbEntry& e = *entries[k];
    SortItem& it = items[k];
    it = SortItem{e.type != kAdbHeader, {}, {}, e.size, e.date, &e.text};
    e.name.copy(it.name, std::min<size_t>(e.name.size(), kAdbNameMax));
    e.ext.copy(it.ext, std::min<size_t>(e.ext.size(), kAdbExtMax));
  }
  // The comparison of the entry table's sort (db/sortfile.h), a position
  // standing for the entry's order before the sort.
  const auto by_items = [&](size_t pa, size_t pb) {
    const SortItem& a = items[pa];
    const SortItem& b = items[pb];
    const int by_order = static_cast<int>(pa) - static_cast<int>(pb);
    if (a.comment && b.comment) return by_order;
    if (a.comment) return -1;
    if (b.comment) return 1;
    if (keys.key1 == kSortNone) return by_order;
    int r = item_key_compare(a, b, keys.key1, keys.order1 == 0 ? 1 : -1);
    if (r != 0) return r;
    if (keys.key2 == kSortNone) return by_order;
    r = item_key_compare(a, b, keys.key2, keys.order2 == 0 ? 1 : -1);
    return r != 0 ? r : by_order;
  };
  // The Description key (over the shorter text, "" is equal to every text)
  // is no order: the entry table's own quicksort gives its result.
  const auto compare = [&](int i, int j) { return by_items(pos[i], pos[j]); };
  const auto swap = [&](int i, int j) { std::swap(pos[i], pos[j]); };
  far_quicksort(0, static_cast<int>(pos.size()) - 1, compare, swap);
  return pos;
}

}  // namespace yorl
