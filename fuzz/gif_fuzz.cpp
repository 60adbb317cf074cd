// Fuzz target of GIF resolution tagging: the input's first 20 bytes are a
// file's head, then a format string (up to a zero byte, at most 24
// characters, as the configuration keeps it) and a description. The
// tagged description is rewrapped into lines the database holds.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_check.h"
#include "tools/gifres.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t head = std::min(size, kGifHeaderRead);
  GifInfo info;
  if (gif_header_info(data, head, &info) != 0) return 0;
  FUZZ_CHECK(info.colours >= 2 && info.colours <= 256);
  FUZZ_CHECK(info.width <= 65535 && info.height <= 65535);
  std::string_view rest = fuzz::text_of(data + head, size - head);
  const size_t nul = rest.find('\0');
  std::string_view format = rest.substr(0, std::min(nul, kGifformatLen));
  std::string_view desc = nul == std::string_view::npos ? "" : rest.substr(nul + 1);
  (void)gif_needs_tag(format, info, desc);
  std::string tagged = gif_format_text(format, info, desc);
  for (int width : {45, 1, 10}) {
    std::string text = tagged;
    FUZZ_CHECK(res_reflow(text, width) == 0);
    size_t start = 0;
    for (;;) {
      const size_t lf = text.find('\n', start);
      const std::string_view line = std::string_view(text).substr(
          start, lf == std::string::npos ? std::string::npos : lf - start);
      FUZZ_CHECK(line.size() <= static_cast<size_t>(width));
      FUZZ_CHECK(line.empty() || line.back() != ' ');
      if (lf == std::string::npos) break;
      start = lf + 1;
    }
  }
  return 0;
}
