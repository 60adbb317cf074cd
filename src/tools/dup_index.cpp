// The duplicate finder's index: what each match method compares, hashed.
//
// With R a reference and C a candidate, and the base of a name the part
// before its first ".":
// - Exact: C is a prefix of R. Every prefix of every R is a key whose list
//   holds R; C is looked up once.
// - Filename: the bases are equal. R's base is the key.
// - Fuzzy: one base is a prefix of the other. Every prefix of R's base is a
//   key whose first list holds R (bases that C's base begins); R's whole
//   base also has R in its second list (bases that begin C's base). C's
//   base is walked prefix by prefix: the second list of each shorter
//   prefix, the first of the whole base.
// - Version: scanning R, its leading digits and then the characters up to
//   the first ".", "/", digit or its end (the compared part P) must stand in
//   C; a match then needs C's next character to be at most "9" (or C to
//   end there), except when R's leading digits are followed by a "." (P is
//   then those digits, and nothing more is asked). P is a key, R in its
//   first list when nothing more is asked, else in its second; every
//   shorter prefix of P is a key too. C is walked prefix by prefix.
// A walk ends at the first prefix that is no key: no longer one can be.
// Each reference stands in one list found for a candidate at most, so the
// lists merge into reference-list order.
#include "tools/dup_index.h"

#include <algorithm>

namespace yorl {
namespace {

constexpr size_t kMaxKey = 12;
constexpr uint64_t kFilterBits = 1 << 18;  // 32 KB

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
  k.hi |= static_cast<uint64_t>(s.size()) << 56 | kUsed;
  return k;
}

void DuplIndex::build(std::vector<Item> items) {
  // Grouped by key, then by list, each list keeping the order of the
  // reference list.
  std::stable_sort(items.begin(), items.end(), [](const Item& x, const Item& y) {
    if (x.key.hi != y.key.hi) return x.key.hi < y.key.hi;
    if (x.key.lo != y.key.lo) return x.key.lo < y.key.lo;
    return x.list < y.list;
  });
  size_t keys = 0;
  for (size_t i = 0; i < items.size(); ++i)
    if (i == 0 || !(items[i].key == items[i - 1].key)) ++keys;
  size_t cap = 16;
  while (cap < keys * 2) cap *= 2;
  slots_.assign(cap, Slot());
  filter_.assign(kFilterBits / 64, 0);
  refs_.clear();
  refs_.reserve(items.size());
  for (size_t i = 0; i < items.size();) {
    Slot slot;
    slot.key = items[i].key;
    slot.start = static_cast<uint32_t>(refs_.size());
    for (; i < items.size() && items[i].key == slot.key && items[i].list == 0; ++i)
      refs_.push_back(items[i].ref);
    slot.a_count = static_cast<uint16_t>(refs_.size() - slot.start);
    for (; i < items.size() && items[i].key == slot.key && items[i].list == 1; ++i)
      refs_.push_back(items[i].ref);
    slot.b_count = static_cast<uint16_t>(refs_.size() - slot.start - slot.a_count);
    while (i < items.size() && items[i].key == slot.key) ++i;  // nodes
    const uint64_t h = mix(slot.key.lo ^ mix(slot.key.hi));
    filter_[(h >> 40) % kFilterBits / 64] |= 1ull << ((h >> 40) % 64);
    size_t at = h & (cap - 1);
    while (slots_[at].key.hi & kUsed) at = (at + 1) & (cap - 1);
    slots_[at] = slot;
  }
  short_.assign(1 + 256 + 65536, -1);
  for (size_t at = 0; at < slots_.size(); ++at) {
    const Key& k = slots_[at].key;
    if ((k.hi & kUsed) == 0) continue;
    const uint64_t len = (k.hi & ~kUsed) >> 56;
    if (len > 2) continue;
    const size_t index = len == 0 ? 0 : len == 1 ? 1 + (k.lo & 0xFF) : 257 + (k.lo & 0xFFFF);
    short_[index] = static_cast<int32_t>(at);
  }
}

const DuplIndex::Slot* DuplIndex::find_short(std::string_view c, size_t k) const {
  size_t index = 0;
  if (k == 1) index = 1 + static_cast<unsigned char>(c[0]);
  if (k == 2)
    index = 257 + static_cast<unsigned char>(c[0]) + 256u * static_cast<unsigned char>(c[1]);
  const int32_t at = short_[index];
  return at < 0 ? nullptr : &slots_[static_cast<size_t>(at)];
}

const DuplIndex::Slot* DuplIndex::find(const Key& k) const {
  if (slots_.empty()) return nullptr;
  const uint64_t h = mix(k.lo ^ mix(k.hi));
  if ((filter_[(h >> 40) % kFilterBits / 64] & (1ull << ((h >> 40) % 64))) == 0) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t at = h & mask;; at = (at + 1) & mask) {
    const Slot& s = slots_[at];
    if ((s.key.hi & kUsed) == 0) return nullptr;
    if (s.key == k) return &s;
  }
}

DuplIndex::DuplIndex(int m, const std::vector<std::string_view>& refs)
    : method_(m >= 0 && m <= 3 ? m : 0) {
  std::vector<Item> items;
  for (size_t i = 0; i < refs.size() && i < 65535; ++i) {
    const std::string_view r = refs[i];
    const int at = static_cast<int>(i);
    switch (method_) {
      case 0:
        for (size_t n = 0; n <= r.size(); ++n) items.push_back({key_of(r.substr(0, n)), 0, at});
        break;
      case 1:
        items.push_back({key_of(r.substr(0, base_len(r))), 0, at});
        break;
      case 2: {
        bool free_after = false;
        const size_t n = version_part(r, &free_after);
        for (size_t k = 0; k < n; ++k) items.push_back({key_of(r.substr(0, k)), 2, at});
        items.push_back({key_of(r.substr(0, n)), free_after ? 0 : 1, at});
        break;
      }
      case 3: {
        const size_t bl = base_len(r);
        for (size_t n = 0; n <= bl; ++n) items.push_back({key_of(r.substr(0, n)), 0, at});
        items.push_back({key_of(r.substr(0, bl)), 1, at});
        break;
      }
    }
  }
  build(std::move(items));
}

void DuplIndex::matches(std::string_view c, std::vector<int>* out) const {
  Gather g(out);
  const Slot* s = nullptr;
  // The keys of c's prefixes one after the other, each from the one before
  // (as key_of makes them).
  struct Walk {
    std::string_view c;
    Key bytes;
    Key next(size_t k) {
      if (k > 0) {
        const uint64_t b = static_cast<unsigned char>(c[k - 1]);
        if (k - 1 < 8)
          bytes.lo |= b << (8 * (k - 1));
        else
          bytes.hi |= b << (8 * (k - 9));
      }
      return Key{bytes.lo, bytes.hi | static_cast<uint64_t>(k) << 56 | kUsed};
    }
  } walk{c, Key{}};
  switch (method_) {
    case 0:
      if ((s = find(key_of(c))) != nullptr) g.add(refs_.data() + s->start, s->a_count);
      break;
    case 1:
      if ((s = find(key_of(c.substr(0, base_len(c))))) != nullptr)
        g.add(refs_.data() + s->start, s->a_count);
      break;
    case 2:
      for (size_t k = 0; k <= c.size() && k <= kMaxKey; ++k) {
        const Key key = walk.next(k);
        if ((s = k <= 2 ? find_short(c, k) : find(key)) == nullptr) break;
        g.add(refs_.data() + s->start, s->a_count);
        const unsigned char next = k < c.size() ? static_cast<unsigned char>(c[k]) : 0;
        if (next <= '9') g.add(refs_.data() + s->start + s->a_count, s->b_count);
      }
      break;
    case 3: {
      const size_t bl = base_len(c);
      for (size_t k = 0; k <= bl && k <= kMaxKey; ++k) {
        const Key key = walk.next(k);
        if ((s = k <= 2 ? find_short(c, k) : find(key)) == nullptr) break;
        if (k < bl)
          g.add(refs_.data() + s->start + s->a_count, s->b_count);
        else
          g.add(refs_.data() + s->start, s->a_count);
      }
      break;
    }
  }
}

}  // namespace yorl
