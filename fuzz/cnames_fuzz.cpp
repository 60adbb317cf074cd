// Fuzz target of CNAMES, PCBoard's conference file: the conferences of its
// complete 33-line blocks, every text within its field's width.
#include <vector>

#include "core/pcboard_dat.h"
#include "fuzz/fuzz_check.h"

using namespace yorl;

// Takes the input through parse_cnames once and aborts when the returned count, the vector, the
// line totals or a field's width disagree. An input without one complete block is valid too: it
// gives no conferences and only ignored lines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<conflist> confs;
  CnamesInfo info;
  const int n = parse_cnames(fuzz::bytes_of(data, size), &confs, &info);
  FUZZ_CHECK(n >= 0 && n <= kMaxConfs && static_cast<size_t>(n) == confs.size());
  FUZZ_CHECK(info.lines >= 0 && info.ignored_lines >= 0);
  // No line may be lost or counted twice: 70 lines hold two blocks, and 2 * 33 + 4 ignored lines
  // make 70.
  FUZZ_CHECK(n * kCnamesBlockLines + info.ignored_lines == info.lines);
  for (const conflist& c : confs) {
    FUZZ_CHECK(c.name.size() <= kConfNameWidth);
    FUZZ_CHECK(c.pub_dir_file.size() <= kConfUploadWidth);
    FUZZ_CHECK(c.pub_upload_dir.size() <= kConfUploadWidth);
    FUZZ_CHECK(c.priv_dir_file.size() <= kConfUploadWidth);
    FUZZ_CHECK(c.priv_upload_dir.size() <= kConfUploadWidth);
    FUZZ_CHECK(c.conf_dir_file.size() <= kConfListPathWidth);
    FUZZ_CHECK(c.dir_lst.size() <= kConfListPathWidth);
    FUZZ_CHECK(c.dlpath_lst.size() <= kConfListPathWidth);
  }
  return 0;
}
