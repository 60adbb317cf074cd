// The digest of the loaded entry table (see table_digest.h).
#include "db/table_digest.h"

#include <cstddef>

#include "db/desc_store.h"
#include "db/file_table.h"

namespace yorl {

namespace {

class Fnv64 {
 public:
  void add(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      h_ ^= p[i];
      h_ *= 0x100000001B3ull;
    }
  }
  template <typename T>
  void add_value(T v) {
    // Byte by byte, lowest first, so the digest does not depend on padding.
    for (size_t i = 0; i < sizeof v; ++i) {
      // Widening to 64 bits keeps the low bytes of negative values too: an int16_t of 0x0102 feeds
      // 02, then 01, and -1 feeds FF, FF.
      const auto b = static_cast<unsigned char>(static_cast<uint64_t>(v) >> (8 * i));
      add(&b, 1);
    }
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xCBF29CE484222325ull;
};

}  // namespace

// Entries are hashed in sequence, so a re-sort that moves differing entries changes the digest
// even when no field changed.
uint64_t table_digest(Session& s) {
  Fnv64 h;
  h.add_value(s.Number_Files);
  for (int i = 0; i < s.Number_Files; ++i) {
    const filelist* f = s.file[i];
    // An empty slot still feeds one byte, so a hole that moves to another index shows.
    if (f == nullptr) {
      h.add_value(uint8_t{0xFF});
      continue;
    }
    h.add_value(f->type);
    h.add(f->name, sizeof f->name);
    h.add(f->ext, sizeof f->ext);
    h.add_value(f->size);
    h.add_value(f->date);
    h.add_value(f->listed);
    const int n = f->desc_len > 0 ? f->desc_len : 0;
    // The length goes in before the text, marking where the text ends and the next entry's fields
    // begin.
    h.add_value(static_cast<uint16_t>(n));
    if (n > 0) h.add(desc_ptr(s, i, 0), static_cast<size_t>(n));
  }
  return h.value();
}

}  // namespace yorl
