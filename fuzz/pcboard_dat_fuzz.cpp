// Fuzz target of PCBOARD.DAT as the programs read it: the lines within the
// bytes read and the three named values, each within its width.
#include "core/pcboard_dat.h"
#include "fuzz/fuzz_check.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PcbDat dat;
  const int n = parse_pcboard_dat(fuzz::bytes_of(data, size), &dat);
  FUZZ_CHECK(n >= 0 && static_cast<size_t>(n) == dat.lines.size());
  size_t total = 0;
  for (const std::string& l : dat.lines) {
    FUZZ_CHECK(l.find('\n') == std::string::npos);
    total += l.size();
  }
  FUZZ_CHECK(total <= static_cast<size_t>(kPcbDatReadBytes));
  FUZZ_CHECK(dat.sysop.size() <= kSysOpWidth);
  FUZZ_CHECK(dat.cnames_path.size() <= kCnamesPathWidth);
  FUZZ_CHECK(dat.bbs_name.size() <= kBbsNameWidth);
  for (int k = -1; k <= n + 1; ++k) {
    const std::string_view line = pcboard_dat_line(dat, k);
    FUZZ_CHECK(k >= 1 && k <= n ? line == dat.lines[k - 1] : line.empty());
  }
  return 0;
}
