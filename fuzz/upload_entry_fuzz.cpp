// Fuzz target of the upload entry conversion (yorlproc, and yorl taking
// PCBoard's entries into an upload area): the input's first line is the
// upload's name as PCBoard passes it, the rest the upload DIR file. The
// entry found becomes one group of database lines.
#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/upload_entry.h"
#include "fuzz/fuzz_check.h"

using namespace yorl;

namespace {

void check_group(const std::string& group) {
  FUZZ_CHECK(group.size() % kAdbLineSize == 0);
  const size_t n = group.size() / kAdbLineSize;
  FUZZ_CHECK(n >= 1 && n <= static_cast<size_t>(kAdbMaxGroupLines));
  const std::vector<AdbGroup> groups = adb_split_groups(fuzz::uchars(group), group.size());
  FUZZ_CHECK(!groups.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::text_of(data, size);
  const size_t nl = input.find('\n');
  const std::string_view arg = input.substr(0, nl);
  const std::string_view dir = nl == std::string_view::npos ? "" : input.substr(nl + 1);

  const std::string name = upload_search_name(arg);
  const size_t pos = find_upload_entry(dir, name);
  if (pos != std::string_view::npos) {
    FUZZ_CHECK(pos < dir.size() && (pos == 0 || dir[pos - 1] == '\n'));
    const std::string_view text = upload_entry_text(dir, pos);
    FUZZ_CHECK(text.size() <= kUploadEntryMaxBytes);
    FUZZ_CHECK(text.data() == dir.data() + pos);
    check_group(upload_entry_group(dir, pos, 1));
  }
  size_t last = 0;
  bool first = true;
  for (size_t start : upload_entry_starts(dir, 0)) {
    FUZZ_CHECK(start < dir.size() && (first || start > last));
    FUZZ_CHECK(start == 0 || dir[start - 1] == '\n');
    first = false;
    last = start;
    check_group(upload_entry_group(dir, start, static_cast<uint16_t>(start)));
  }
  return 0;
}
