// Fuzz target of the browse window's layout: the "@" directives and the
// text at the top of a file shown in the browse window (reports, help
// topics, any file the viewer shows). The input's first byte chooses the
// screen height (25, 43 or 50 rows) and the window's height; the window
// stays on the screen with room for a text row and its key hints.
#include <algorithm>

#include "fuzz/fuzz_check.h"
#include "ui/browse_layout.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr int kHeights[] = {25, 43, 50};
  const int sh = kHeights[data[0] % 3];
  const int height = 3 + (data[0] / 3) % 60;
  const size_t hints = 30 + (data[0] & 16);
  const std::string_view head =
      fuzz::text_of(data + 1, std::min<size_t>(size - 1, kBrowseConfigBytes));
  const BrowseLayout l = browse_layout(head, height, sh, hints, 0x1F, 0x1E);
  FUZZ_CHECK(l.left >= 1 && l.left < l.right && l.right <= 80);
  FUZZ_CHECK(l.width == l.right - l.left + 1);
  FUZZ_CHECK(l.top >= 1 && l.top + 2 <= l.bottom && l.bottom <= sh);
  FUZZ_CHECK(l.first_text >= 0 && static_cast<size_t>(l.first_text) <= head.size());
  FUZZ_CHECK(l.title.size() <= 80);
  return 0;
}
