// Fuzz target of YORL.CFG, the program-wide configuration: settings taken
// from an image (of any length), written back and read again must be the
// same settings, and the embedded tables answer for every entry.
#include <array>

#include "core/yorl_cfg.h"
#include "fuzz/fuzz_check.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  YorlConfig cfg;
  const int r = decode_yorl_cfg(fuzz::bytes_of(data, size), &cfg);
  FUZZ_CHECK(r == yorl_cfg_layout(fuzz::bytes_of(data, size)));
  if (r != kCfgLayoutOk) {
    FUZZ_CHECK(cfg == YorlConfig());
    return 0;
  }
  for (int i = -1; i <= kDizEntries; ++i) {
    FUZZ_CHECK(cfg.diz.extension(i).size() <= kDizExtWidth + 1);
    FUZZ_CHECK(cfg.diz.command(i).size() <= kDizCommandWidth + 1);
  }
  for (int i = -1; i <= kViewerEntries; ++i) {
    (void)cfg.viewers.mode(i);
    FUZZ_CHECK(cfg.viewers.extension(i).size() <= kViewerExtWidth + 1);
    FUZZ_CHECK(cfg.viewers.command(i).size() <= kViewerCommandWidth + 1);
  }
  const std::array<uint8_t, kYorlCfgSize> image = encode_yorl_cfg(cfg, "0.92b");
  YorlConfig again;
  FUZZ_CHECK(decode_yorl_cfg(image, &again) == kCfgLayoutOk);
  FUZZ_CHECK(again == cfg);
  FUZZ_CHECK(encode_yorl_cfg(again, "0.92b") == image);
  return 0;
}
