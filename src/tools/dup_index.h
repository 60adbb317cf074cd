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
  // NUL) for match method m (0 Exact, 1 Filename, 2 Version, 3 Fuzzy; any
  // other value counts as Exact).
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
  struct Slot {
    Key key;
    uint32_t start = 0, count = 0;  // count 0: an empty slot
  };
  // A set of (key, reference) pairs made into lists of references by key.
  struct Table {
    std::vector<Slot> slots;
    std::vector<int> refs;
    uint32_t lengths = 0;  // bit n: some key is n bytes long
    void build(std::vector<std::pair<Key, int>> pairs);
    // The references of key k (nullptr and 0 when none).
    const int* find(const Key& k, uint32_t* count) const;
  };
  static Key key_of(std::string_view s);

  int method_;
  Table a_;  // Exact: every prefix of a name; Filename: the base; Fuzzy:
             // every prefix of the base; Version: the compared part of names
             // that match whatever follows it
  Table b_;  // Fuzzy: the base; Version: the compared part of names that
             // need a digit (or the end) after it
};

}  // namespace yorl
