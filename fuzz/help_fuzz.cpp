// Fuzz target of the help file YORL.HLP: its index and the text of every
// topic it names, read as the help viewer reads them, and the browse
// window's layout for each text shown.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_check.h"
#include "ui/browse_layout.h"
#include "ui/help.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < static_cast<size_t>(kHelpHeaderSize)) return 0;
  const int n = help_index_entries(data);
  if (n < 0) return 0;
  FUZZ_CHECK(n <= kHelpMaxTopics);
  const size_t index_end = kHelpHeaderSize + static_cast<size_t>(n) * kHelpEntrySize;
  if (size < index_end) return 0;
  const uint8_t* index = data + kHelpHeaderSize;
  for (int i = 0; i < n; ++i) {
    char name[14] = {};
    for (int k = 0; k < 13; ++k) name[k] = static_cast<char>(index[i * kHelpEntrySize + k]);
    HelpTopicRef ref;
    FUZZ_CHECK(help_index_find(index, n, name, &ref) == kHelpOk);
    if (ref.offset > size || ref.length > size - ref.offset) continue;  // damaged: kHelpNoFile
    std::string text(ref.length, '\0');
    if (ref.length > 0)
      decode(reinterpret_cast<uint8_t*>(text.data()), data + ref.offset,
             static_cast<int16_t>(std::min<size_t>(ref.length, 32767)), ref.byte);
    const BrowseLayout l =
        browse_layout(std::string_view(text).substr(0, kBrowseConfigBytes), 25, 25, 40, 0x1F, 0x1E);
    FUZZ_CHECK(l.left >= 1 && l.left < l.right && l.right <= 80);
    FUZZ_CHECK(l.top >= 1 && l.top < l.bottom && l.bottom <= 25);
  }
  HelpTopicRef ref;
  FUZZ_CHECK(help_index_find(index, 0, "AREAMAN.HLP", &ref) == kHelpNoTopic);
  return 0;
}
