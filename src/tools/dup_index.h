// The duplicate finder's index over the reference names: for each match
// method the part of a name that the method compares is hashed, so the
// references a candidate matches come from a few lookups rather than a
// comparison with every reference. The result is exactly the set the match
// routines (exactmat, namemat, vermat, fuzzymat) give, in reference-list
// order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace yorl {

class DuplIndex {
 public:
  // Indexes the reference names (in list order; each at most 12 bytes, no
  // NUL; at most 65535 of them, the list holds 3000) for match method m
  // (0 Exact, 1 Filename, 2 Version, 3 Fuzzy; any other value counts as
  // Exact).
  DuplIndex(int m, const std::vector<std::string_view>& refs);

  // The positions in the reference list of every reference the candidate
  // name c ("NAME.EXT", at most 12 bytes, no NUL) matches, ascending.
  void matches(std::string_view c, std::vector<int>* out) const;

 private:
  // A name part of up to 12 bytes packed with its length.
  struct Key {
    uint64_t lo = 0, hi = 0;
    bool operator==(const Key&) const = default;
  };
  // Every key stands for two lists of references (either may be empty);
  // a key with neither is a node on the way to longer keys.
  // 24 bytes, so more of the table stays in the processor's cache. A used
  // slot's key has kUsed set; list b follows list a in refs_.
  struct Slot {
    Key key;
    uint32_t start = 0;
    uint16_t a_count = 0, b_count = 0;
  };
  static constexpr uint64_t kUsed = 1ull << 63;
  struct Item {
    Key key;
    int list;  // 0 list a, 1 list b, 2 none (a node)
    int ref;
  };
  static Key key_of(std::string_view s);
  void build(std::vector<Item> items);
  const Slot* find(const Key& k) const;

  int method_;
  std::vector<Slot> slots_;
  std::vector<int> refs_;
  // One bit per hash value of the keys, small enough to stay in the
  // processor's cache: most names looked up are no key, and this says so
  // without touching the table.
  std::vector<uint64_t> filter_;
  // The slots of the keys of at most two characters, found by those
  // characters instead of a hash (the prefix walks of Version and Fuzzy
  // Match start with them): index 0 the empty key, 1 + c one character,
  // 257 + c1 * 256 + c2 two; -1 no key.
  std::vector<int32_t> short_;
  const Slot* find_short(std::string_view c, size_t k) const;
};

}  // namespace yorl
