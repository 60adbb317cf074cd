// Fuzz target of WRITTEN.LST, the record of what the programs last wrote to
// PCBoard's files: the records read from any text, written back and read
// again, are the same; and the rules that decide whether a PCBoard file may
// be replaced answer for any old and new contents (the input cut in two).
#include <map>
#include <string>

#include "core/written_list.h"
#include "fuzz/fuzz_check.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::map<std::string, WrittenRecord> recs = WrittenList::parse(fuzz::text_of(data, size));
  for (const auto& [path, rec] : recs) FUZZ_CHECK(!path.empty() && rec.hash.size() == 64);
  FUZZ_CHECK(WrittenList::parse(WrittenList::format(recs)) == recs);

  std::string_view old_bytes, new_bytes;
  fuzz::split_input(data, size, &old_bytes, &new_bytes);
  for (PcbFileKind kind : {PcbFileKind::kDirList, PcbFileKind::kDlPathList, PcbFileKind::kDirMenu,
                           PcbFileKind::kDirFile}) {
    // Nothing is dropped when a file is replaced by itself.
    FUZZ_CHECK(!pcb_holds_more(kind, old_bytes, old_bytes));
    (void)pcb_holds_more(kind, old_bytes, new_bytes);
    const WrittenRecord ours{old_bytes.size(), content_hash(old_bytes), kWrittenByYorl};
    FUZZ_CHECK(pcb_check(&ours, true, old_bytes, new_bytes, kind).verdict == PcbVerdict::kWrite);
    FUZZ_CHECK(pcb_check(nullptr, false, {}, new_bytes, kind).verdict == PcbVerdict::kWrite);
    (void)pcb_check(nullptr, true, old_bytes, new_bytes, kind);
  }
  return 0;
}
