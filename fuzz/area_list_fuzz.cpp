// Fuzz target of AREAS.LST, the area list of a conference: the records of an
// image, their fields, the upload-area steps of loading, and the image of
// what was read, which must be the image's whole records unchanged.
#include <vector>

#include "core/area_record.h"
#include "core/pcboard_dat.h"
#include "fuzz/fuzz_check.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<arealist> list;
  size_t ignored = 0;
  const int n = decode_area_list(fuzz::bytes_of(data, size), &list, &ignored);
  FUZZ_CHECK(ignored == size % kAreaRecordSize);
  if (n == kAreaListTooLong) {
    FUZZ_CHECK(list.empty());
    return 0;
  }
  FUZZ_CHECK(n >= 0 && static_cast<size_t>(n) == list.size() && n <= kMaxAreas);
  const std::vector<uint8_t> image = encode_area_list(list);
  FUZZ_CHECK(image.size() == size - ignored);
  FUZZ_CHECK(std::equal(image.begin(), image.end(), data));
  for (const arealist& a : list) {
    for (AreaField f : {AreaField::kName, AreaField::kDescription, AreaField::kPath1,
                        AreaField::kPath2, AreaField::kPath3, AreaField::kDirFile}) {
      const int width = area_field_layout(f).width;
      FUZZ_CHECK(a.text(f).size() <= static_cast<size_t>(width));
      FUZZ_CHECK(a.padded(f).size() == static_cast<size_t>(width));
      arealist copy = a;
      copy.set_text(f, a.text(f));
      FUZZ_CHECK(copy.text(f) == a.text(f));
    }
    for (int p = 1; p <= 3; ++p) (void)a.path(p);
    (void)a.newest_date(), (void)a.num_files(), (void)a.total_bytes();
  }
  conflist conf;
  conf.pub_upload_dir = "C:\\PCB\\UPLOAD\\";
  conf.pub_dir_file = "C:\\PCB\\UPLOAD.DIR";
  conf.pub_sort = data != nullptr && size > 0 ? data[0] : 0;
  const bool had_uploads = upload_areas_present(list);
  const int placed = place_upload_areas(&list, conf, SortDefaults{});
  if (placed == kAreaListTooLong) {
    FUZZ_CHECK(!had_uploads && n > kMaxAreas - 2);
  } else {
    FUZZ_CHECK(placed == n + (had_uploads ? 0 : 2));
    FUZZ_CHECK(upload_areas_present(list));
  }
  return 0;
}
