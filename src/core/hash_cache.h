// HASHES.DAT in the YORL folder: the content digests the duplicate finder's
// "Same Contents" method took, each with the file it belongs to and the
// stamp (size and modification time) the file had then, so a later scan
// reads only files that are new or have changed. Pure: the codec of the
// file's image; reading and writing it belong to the caller.
//
// Image layout (little-endian):
//      0   8  "YORLHASH"
//      8   2  layout version, 1
//     10   2  zero
//     12   4  number of records
//     16      the records, one after the other:
//              0   2  length n of the path
//              2   n  the file's host path (bytes as the host has them)
//            2+n   8  size in bytes
//           10+n   8  modification time, nanoseconds since 1970 (signed)
//           18+n  32  SHA-256 of the contents
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace yorl {

inline constexpr char kHashCacheName[] = "HASHES.DAT";
inline constexpr int kHashCacheHeader = 16;
inline constexpr int kHashCacheVersion = 1;

struct HashRecord {
  std::string path;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  std::array<uint8_t, 32> digest{};
  bool operator==(const HashRecord&) const = default;
};

// The image of the records, in the order given. Paths longer than 65535
// bytes (no host has them) are left out.
std::string encode_hash_cache(const std::vector<HashRecord>& records);

// Takes the records of an image into *out (replacing what it held).
// Returns the number taken; -1 when the image is not a hash cache of this
// layout (wrong magic or version, shorter than its head), with nothing
// taken. A damaged tail (a record cut short, or fewer records than the
// head counts) keeps the whole records before it.
int decode_hash_cache(std::span<const uint8_t> image, std::vector<HashRecord>* out);

}  // namespace yorl
