// The HASHES.DAT codec.
#include "core/hash_cache.h"

#include <cstring>

namespace yorl {

namespace {

// Packs hash records into one byte image and unpacks them again. Both directions put integers
// through a pair of little-endian helpers, so the image does not depend on the host's byte order,
// and both must agree on the field offsets. The encoder learns the record count as it goes and
// patches it in last; the decoder goes by the bytes present and treats the count as an upper
// limit.
constexpr char kMagic[] = "YORLHASH";

void put_le(std::string* out, uint64_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out->push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

uint64_t get_le(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | p[k];
  return v;
}

}  // namespace

std::string encode_hash_cache(const std::vector<HashRecord>& records) {
  std::string out(kMagic, 8);
  put_le(&out, kHashCacheVersion, 2);
  put_le(&out, 0, 2);
  const size_t count_at = out.size();
  put_le(&out, 0, 4);
  uint32_t count = 0;
  for (const HashRecord& r : records) {
    // The length field has two bytes, so a longer path would get a truncated length and misplace
    // the records after it.
    if (r.path.size() > 0xFFFF) continue;
    put_le(&out, r.path.size(), 2);
    out += r.path;
    put_le(&out, r.size, 8);
    put_le(&out, static_cast<uint64_t>(r.mtime_ns), 8);
    out.append(reinterpret_cast<const char*>(r.digest.data()), r.digest.size());
    ++count;
  }
  std::string n;
  put_le(&n, count, 4);
  out.replace(count_at, 4, n);
  return out;
}

int decode_hash_cache(std::span<const uint8_t> image, std::vector<HashRecord>* out) {
  if (image.size() < static_cast<size_t>(kHashCacheHeader) ||
      std::memcmp(image.data(), kMagic, 8) != 0 || get_le(image.data() + 8, 2) != kHashCacheVersion)
    return -1;
  // Cleared after the header checks, so a rejected image leaves the caller's records as they were.
  out->clear();
  const uint32_t count = static_cast<uint32_t>(get_le(image.data() + 12, 4));
  size_t at = kHashCacheHeader;
  for (uint32_t k = 0; k < count; ++k) {
    if (at + 2 > image.size()) break;
    const size_t n = static_cast<size_t>(get_le(image.data() + at, 2));
    // 48 is size, time and digest (8 + 8 + 32); with n = 5 the record takes 55 bytes.
    if (at + 2 + n + 48 > image.size()) break;
    HashRecord r;
    r.path.assign(reinterpret_cast<const char*>(image.data() + at + 2), n);
    r.size = get_le(image.data() + at + 2 + n, 8);
    r.mtime_ns = static_cast<int64_t>(get_le(image.data() + at + 10 + n, 8));
    std::memcpy(r.digest.data(), image.data() + at + 18 + n, r.digest.size());
    out->push_back(std::move(r));
    at += 2 + n + 48;
  }
  return static_cast<int>(out->size());
}

}  // namespace yorl
