// Fuzz target of CONFINFO.DAT, the index settings of the conferences: the
// first byte of the input is the number of conferences, the rest the file.
// What is written from the settings read must read back the same.
#include <vector>

#include "core/confinfo.h"
#include "fuzz/fuzz_check.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<conflist> confs(data[0]);
  const int whole = apply_confinfo(fuzz::bytes_of(data + 1, size - 1), confs);
  FUZZ_CHECK(whole >= 0 && static_cast<size_t>(whole) <= confs.size());
  for (const conflist& c : confs) FUZZ_CHECK(c.index_name.size() <= kConfIndexNameWidth);
  reduce_indexing_flags(confs);
  const std::vector<uint8_t> image = encode_confinfo(confs);
  FUZZ_CHECK(image.size() == 2 + confs.size() * kConfInfoRecordLength);
  std::vector<conflist> again(confs.size());
  FUZZ_CHECK(apply_confinfo(image, again) == static_cast<int>(confs.size()));
  for (size_t i = 0; i < confs.size(); ++i) {
    FUZZ_CHECK(again[i].use_indexing == confs[i].use_indexing);
    FUZZ_CHECK(again[i].index_name == confs[i].index_name);
  }
  return 0;
}
