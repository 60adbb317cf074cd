// Fuzz target of the description matcher's description file: the name and
// the description each line gives.
#include "fuzz/fuzz_check.h"
#include "tools/descmatch.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::text_of(data, size);
  for (size_t at = 0; at <= bytes.size();) {
    size_t lf = bytes.find('\n', at);
    const size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
    const std::string_view line = bytes.substr(at, end - at);
    const std::string name = desc_line_name(line);
    FUZZ_CHECK(name.size() <= static_cast<size_t>(kDescNameBytes));
    const std::string text = desc_line_text(line);
    FUZZ_CHECK(text.size() <= kDescTextMax);
    FUZZ_CHECK(text.empty() || text.back() != ' ');
    if (lf == std::string_view::npos) break;
    at = end;
  }
  return 0;
}
