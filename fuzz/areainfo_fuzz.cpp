// Fuzz target of AREAINFO.DAT, the configuration of one conference: the
// settings loaded from an image of any length, every slot's text, and the
// image written from them, which must load back the same settings.
#include "core/areainfo.h"
#include "fuzz/fuzz_check.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AreaInfo info;
  AreaInfoUploads up;
  FUZZ_CHECK(decode_areainfo(fuzz::bytes_of(data, size), 0x2345, &info, &up) == 0);
  for (int i = 0; i < kDlPathSlots; ++i) FUZZ_CHECK(info.dlpath(i).size() <= kDlPathSlotSize);
  for (int i = 0; i < kKeywordSlots; ++i)
    FUZZ_CHECK(info.keyword_text(i).size() <= kKeywordSlotSize);
  for (int i = 0; i < kDirInfoRecords; ++i) {
    (void)info.dir_width(i), (void)info.dir_type(i);
    FUZZ_CHECK(info.dir_text(i).size() <= kDirInfoTextSize);
  }
  FUZZ_CHECK(info.diz_path().size() <= kDizPathSize);
  if (up.pub_desc) FUZZ_CHECK(up.pub_desc->size() <= kUploadDescSize);
  if (up.priv_desc) FUZZ_CHECK(up.priv_desc->size() <= kUploadDescSize);

  const auto image = encode_areainfo(info, up.pub_desc.value_or(""), up.priv_desc.value_or(""));
  AreaInfo again;
  AreaInfoUploads up2;
  FUZZ_CHECK(decode_areainfo(image, 0x2345, &again, &up2) == 0);
  normalise_dirinfo(&info);
  FUZZ_CHECK(again == info);
  FUZZ_CHECK(up2.pub_desc.value_or("") == up.pub_desc.value_or(""));
  FUZZ_CHECK(up2.priv_desc.value_or("") == up.priv_desc.value_or(""));
  return 0;
}
