// The duplicate finder's index: what each match method compares, hashed.
//
// With R a reference and C a candidate, and the base of a name the part
// before its first ".":
// - Exact: C is a prefix of R. Every prefix of every R is a key; C is looked
//   up once.
// - Filename: the bases are equal. The base of R is the key.
// - Fuzzy: one base is a prefix of the other. Every prefix of R's base is a
//   key of the first table (bases C's base begins), R's whole base a key of
//   the second (bases that begin C's base, looked up for each shorter
//   prefix of C's base).
// - Version: scanning R, its leading digits and then the characters up to
//   the first ".", "/", digit or its end (the compared part P) must stand in
//   C; a match then needs C's next character to be at most "9" (or C to
//   end there), except when R's leading digits are followed by a "." (P is
//   then those digits, and nothing more is asked). P is the key, in the
//   first table when nothing more is asked, else in the second; C's prefixes
//   are looked up.
// Each reference stands under one key per table looked up for a candidate,
// so the lists found are disjoint and merge into reference-list order.
#include "tools/dup_index.h"

#include <algorithm>

namespace yorl {
namespace {

constexpr size_t kMaxKey = 12;

size_t base_len(std::string_view s) {
  const size_t dot = s.find('.');
  return dot == std::string_view::npos ? s.size() : dot;
}

uint64_t mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

// Version Match: the length of the part of R that C must begin with, and
// whether a match asks nothing more (R's leading digits end at a ".").
size_t version_part(std::string_view r, bool* free_after) {
  size_t d = 0;
  while (d < r.size() && r[d] >= '0' && r[d] <= '9') ++d;
  *free_after = d < r.size() && r[d] == '.';
  if (*free_after) return d;
  size_t s = d;
  while (s < r.size() &&
         (static_cast<unsigned char>(r[s]) < 46 || static_cast<unsigned char>(r[s]) > 57))
    ++s;
  return s;
}

// The lists found for one candidate, merged in reference-list order.
class Gather {
 public:
  explicit Gather(std::vector<int>* out) : out_(out) { out_->clear(); }
  void add(const int* refs, uint32_t n) {
    if (n == 0) return;
    out_->insert(out_->end(), refs, refs + n);
    ++lists_;
  }
  ~Gather() {
    if (lists_ > 1) std::sort(out_->begin(), out_->end());
  }
  Gather(const Gather&) = delete;
  Gather& operator=(const Gather&) = delete;

 private:
  std::vector<int>* out_;
  int lists_ = 0;
};

}  // namespace

DuplIndex::Key DuplIndex::key_of(std::string_view s) {
  Key k;
  const size_t n = std::min(s.size(), kMaxKey);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t b = static_cast<unsigned char>(s[i]);
    if (i < 8)
      k.lo |= b << (8 * i);
    else
      k.hi |= b << (8 * (i - 8));
  }
  k.hi |= static_cast<uint64_t>(s.size()) << 56;
  return k;
}

void DuplIndex::Table::build(std::vector<std::pair<Key, int>> pairs) {
  // Grouped by key, each group keeping the order of the list.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) {
    return x.first.hi != y.first.hi ? x.first.hi < y.first.hi : x.first.lo < y.first.lo;
  });
  size_t keys = 0;
  for (size_t i = 0; i < pairs.size(); ++i)
    if (i == 0 || !(pairs[i].first == pairs[i - 1].first)) ++keys;
  size_t cap = 16;
  while (cap < keys * 2) cap *= 2;
  slots.assign(cap, Slot());
  refs.clear();
  refs.reserve(pairs.size());
  lengths = 0;
  for (size_t i = 0; i < pairs.size();) {
    const Key k = pairs[i].first;
    Slot slot;
    slot.key = k;
    slot.start = static_cast<uint32_t>(refs.size());
    for (; i < pairs.size() && pairs[i].first == k; ++i) refs.push_back(pairs[i].second);
    slot.count = static_cast<uint32_t>(refs.size()) - slot.start;
    lengths |= 1u << (k.hi >> 56);
    size_t at = mix(k.lo ^ mix(k.hi)) & (cap - 1);
    while (slots[at].count != 0) at = (at + 1) & (cap - 1);
    slots[at] = slot;
  }
}

const int* DuplIndex::Table::find(const Key& k, uint32_t* count) const {
  *count = 0;
  if (slots.empty()) return nullptr;
  const size_t mask = slots.size() - 1;
  for (size_t at = mix(k.lo ^ mix(k.hi)) & mask;; at = (at + 1) & mask) {
    const Slot& s = slots[at];
    if (s.count == 0) return nullptr;
    if (s.key == k) {
      *count = s.count;
      return refs.data() + s.start;
    }
  }
}

DuplIndex::DuplIndex(int m, const std::vector<std::string_view>& refs)
    : method_(m >= 0 && m <= 3 ? m : 0) {
  std::vector<std::pair<Key, int>> a, b;
  for (size_t i = 0; i < refs.size(); ++i) {
    const std::string_view r = refs[i];
    const int at = static_cast<int>(i);
    switch (method_) {
      case 0:
        for (size_t n = 0; n <= r.size(); ++n) a.emplace_back(key_of(r.substr(0, n)), at);
        break;
      case 1:
        a.emplace_back(key_of(r.substr(0, base_len(r))), at);
        break;
      case 2: {
        bool free_after = false;
        const size_t n = version_part(r, &free_after);
        (free_after ? a : b).emplace_back(key_of(r.substr(0, n)), at);
        break;
      }
      case 3: {
        const size_t bl = base_len(r);
        for (size_t n = 0; n <= bl; ++n) a.emplace_back(key_of(r.substr(0, n)), at);
        b.emplace_back(key_of(r.substr(0, bl)), at);
        break;
      }
    }
  }
  a_.build(std::move(a));
  b_.build(std::move(b));
}

void DuplIndex::matches(std::string_view c, std::vector<int>* out) const {
  Gather g(out);
  uint32_t n = 0;
  const int* refs = nullptr;
  switch (method_) {
    case 0:
      refs = a_.find(key_of(c), &n);
      g.add(refs, n);
      break;
    case 1:
      refs = a_.find(key_of(c.substr(0, base_len(c))), &n);
      g.add(refs, n);
      break;
    case 2:
      for (size_t k = 0; k <= c.size() && k <= kMaxKey; ++k) {
        if (a_.lengths & (1u << k)) {
          refs = a_.find(key_of(c.substr(0, k)), &n);
          g.add(refs, n);
        }
        const unsigned char next = k < c.size() ? static_cast<unsigned char>(c[k]) : 0;
        if ((b_.lengths & (1u << k)) && next <= '9') {
          refs = b_.find(key_of(c.substr(0, k)), &n);
          g.add(refs, n);
        }
      }
      break;
    case 3: {
      const size_t bl = base_len(c);
      refs = a_.find(key_of(c.substr(0, bl)), &n);
      g.add(refs, n);
      for (size_t k = 0; k < bl && k <= kMaxKey; ++k) {
        if ((b_.lengths & (1u << k)) == 0) continue;
        refs = b_.find(key_of(c.substr(0, k)), &n);
        g.add(refs, n);
      }
      break;
    }
  }
}

}  // namespace yorl
