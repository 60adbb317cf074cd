// Fuzz target of HASHES.DAT, the duplicate finder's cache of content
// digests: the records taken from any image, written back and taken again,
// are the same.
#include <vector>

#include "core/hash_cache.h"
#include "fuzz/fuzz_check.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<HashRecord> recs;
  const int n = decode_hash_cache(fuzz::bytes_of(data, size), &recs);
  if (n < 0) {
    FUZZ_CHECK(recs.empty());
    return 0;
  }
  FUZZ_CHECK(static_cast<size_t>(n) == recs.size());
  FUZZ_CHECK(recs.size() <= size / 50 + 1);
  const std::string image = encode_hash_cache(recs);
  std::vector<HashRecord> again;
  FUZZ_CHECK(decode_hash_cache(fuzz::bytes_of(fuzz::uchars(image), image.size()), &again) == n);
  FUZZ_CHECK(again == recs);
  return 0;
}
