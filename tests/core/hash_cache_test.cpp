// HASHES.DAT: the exact bytes of an image, a round trip, and images that
// are damaged or of another kind.
#include "core/hash_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yorl {
namespace {

// The view borrows the bytes of s and does not own them, so the string must stay alive as long as
// the span is used.
std::span<const uint8_t> span(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The digest is one byte value repeated, so records built with different fill values can be told
// apart by their digests alone.
HashRecord record(const std::string& path, uint64_t size, int64_t mtime, uint8_t fill) {
  HashRecord r;
  r.path = path;
  r.size = size;
  r.mtime_ns = mtime;
  r.digest.fill(fill);
  return r;
}

TEST(HashCache, ExactBytes) {
  // The five low bytes of the size all differ, so a wrong byte order would show. The time -2
  // checks that the sign survives: in little-endian two's complement it is FE followed by seven FF
  // bytes.
  const std::string got = encode_hash_cache({record("/b/A.ZIP", 0x0102030405, -2, 0xAB)});
  std::string want = "YORLHASH";
  // The explicit length is needed because a string built from a plain literal would end at its
  // first zero byte.
  want += std::string("\x01\x00\x00\x00\x01\x00\x00\x00", 8);  // layout 1, one record
  // The path has a two-byte length before it, here 8, and no terminator after it.
  want += std::string("\x08\x00", 2) + "/b/A.ZIP";
  want += std::string("\x05\x04\x03\x02\x01\x00\x00\x00", 8);
  want += std::string("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
  want += std::string(32, '\xAB');
  EXPECT_EQ(got, want);
  EXPECT_EQ(encode_hash_cache({}), std::string("YORLHASH\x01\x00\x00\x00\x00\x00\x00\x00", 16));
}

TEST(HashCache, RoundTrip) {
  const std::vector<std::vector<HashRecord>> cases = {
      {},
      {record("/x", 0, 0, 0)},
      {record("/srv/bbs/PCB/DL/A001/FILE0001.ZIP", 65536, 1766000000123456789, 1),
       record("", 1, -1, 2), record(std::string("/odd \x01\xFF\n name"), UINT64_MAX, INT64_MIN, 3)},
  };
  for (const auto& c : cases) {
    // The stale record must be gone after decoding, even for the empty case: a decode that
    // succeeds replaces the vector's contents and does not append to them.
    std::vector<HashRecord> back = {record("stale", 1, 1, 1)};
    const std::string image = encode_hash_cache(c);
    EXPECT_EQ(decode_hash_cache(span(image), &back), static_cast<int>(c.size()));
    EXPECT_EQ(back, c);
  }
}

TEST(HashCache, DamagedOrForeignImages) {
  // With a two-byte path each record takes 2 + 2 + 8 + 8 + 32 = 52 bytes, so the image is 16 + 104
  // = 120 bytes long. The cases below cut or patch it by offset: magic at 0, layout at 8, count at
  // 12, first path length at 16.
  const std::vector<HashRecord> two = {record("/a", 10, 20, 7), record("/b", 30, 40, 8)};
  const std::string image = encode_hash_cache(two);
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    size_t kept;
  } cases[] = {
      {"empty", "", -1, 0},
      {"head cut short", image.substr(0, 15), -1, 0},
      {"another magic", "YORLHASX" + image.substr(8), -1, 0},
      {"another layout", image.substr(0, 8) + '\x02' + image.substr(9), -1, 0},
      {"second record cut short", image.substr(0, image.size() - 1), 1, 1},
      {"count larger than the records",
       image.substr(0, 12) + std::string("\x09\x00\x00\x00", 4) + image.substr(16), 2, 2},
      {"a path length past the end",
       image.substr(0, 16) + std::string("\xFF\xFF", 2) + image.substr(18), 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<HashRecord> out = {record("stale", 1, 1, 1)};
    EXPECT_EQ(decode_hash_cache(span(c.bytes), &out), c.result) << c.name;
    if (c.result >= 0) {
      ASSERT_EQ(out.size(), c.kept) << c.name;
      for (size_t k = 0; k < c.kept; ++k) EXPECT_EQ(out[k], two[k]) << c.name;
    } else {
      // An image refused with -1 leaves the caller's vector as it was, so the stale record is
      // still there.
      EXPECT_EQ(out.size(), 1u) << c.name << ": nothing taken";
    }
  }
}

}  // namespace
}  // namespace yorl
