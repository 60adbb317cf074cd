// Fuzz target of the description a FILE_ID.DIZ or DESC.SDI gives: at most
// 49 lines of at most 45 characters, no control characters, no blanks at a
// line's end, no empty lines at the start or the end.
#include <string>

#include "core/adb_line.h"
#include "fuzz/fuzz_check.h"
#include "tools/diz_import.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string desc = diz_description(fuzz::text_of(data, size));
  if (desc.empty()) return 0;
  int lines = 0;
  size_t start = 0;
  for (;;) {
    const size_t lf = desc.find('\n', start);
    const std::string_view line = std::string_view(desc).substr(
        start, lf == std::string::npos ? std::string::npos : lf - start);
    ++lines;
    FUZZ_CHECK(line.size() <= static_cast<size_t>(kAdbDescTextMax));
    FUZZ_CHECK(line.empty() || line.back() != ' ');
    for (char c : line) FUZZ_CHECK(static_cast<unsigned char>(c) >= 32);
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  FUZZ_CHECK(lines <= kAdbDescLinesMax);
  FUZZ_CHECK(desc.front() != '\n' && desc.back() != '\n');
  return 0;
}
