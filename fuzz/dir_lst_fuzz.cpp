// Fuzz target of DIR.LST, PCBoard's list of a conference's areas: every
// 96-byte record read, and the record written back from what was read
// reads back the same.
#include "core/area_record.h"
#include "core/dir_lst.h"
#include "fuzz/fuzz_check.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::text_of(data, size);
  for (size_t at = 0; at < size; at += kDirLstRecordSize) {
    const DirLstEntry e = parse_dirlst_record(bytes.substr(at, kDirLstRecordSize));
    FUZZ_CHECK(e.dir_file.size() <= 30 && e.path.size() <= 30 && e.name.size() <= 35);
    int key = -1, order = -1;
    dirlst_sort_settings(e.sort, &key, &order);
    FUZZ_CHECK(key >= 0 && key <= kSortNone &&
               (order == kSortAscending || order == kSortDescending));
    arealist rec;
    blankarea(&rec, SortDefaults{});
    rec.set_text(AreaField::kDirFile, e.dir_file);
    rec.set_text(AreaField::kPath1, e.path);
    rec.set_text(AreaField::kName, e.name);
    rec.set_sort(key, order, kSortNone, kSortAscending);
    const auto written = dirlst_record(rec);
    const DirLstEntry back = parse_dirlst_record(
        std::string_view(reinterpret_cast<const char*>(written.data()), written.size()));
    FUZZ_CHECK(back.dir_file == rec.dirfile());
    FUZZ_CHECK(back.name == rec.name());
    FUZZ_CHECK(back.sort == dirlst_sort_byte(key, order));
  }
  return 0;
}
