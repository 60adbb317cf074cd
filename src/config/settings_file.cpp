// YORL.CFG: the session's settings on disk.
#include "config/settings_file.h"

#include <span>

#include "board/report.h"
#include "core/fileutil.h"
#include "core/version.h"
#include "core/yorl_cfg.h"
#include "platform/dos_file.h"
#include "platform/heap.h"

namespace yorl {

// Carries the session's settings to and from YORL.CFG as one encoded image. Reading collects the
// file in a temporary heap buffer and changes the settings only after the layout check, so a
// failed read leaves them alone. Writing replaces the file only once the complete image has been
// written.
SettingsRead read_settings_file(Session& s, int16_t video_mode, int16_t direct_writes) {
  if (!fexist(kSettingsFileName)) return SettingsRead::kMissing;
  platform::DosFile f;
  if (f.open(kSettingsFileName, platform::kOpenRead, false, platform::kDenyNone) != 0)
    return SettingsRead::kUnreadable;
  const long size = f.size();
  // A size of zero or below still gives a 200-byte buffer.
  const size_t want = static_cast<size_t>(size > 0 ? size : 0) + 200;
  auto* buf = static_cast<uint8_t*>(platform::far_malloc(want));
  if (buf == nullptr) {
    f.close();
    s.report().error("Configuration Error,,,Could not allocate memory,when reading configuration.,",
                     2000);
    return SettingsRead::kNoMemory;
  }
  size_t got = 0;
  while (got < static_cast<size_t>(kYorlCfgSize)) {
    // Asks for the smaller of what the image lacks and what the buffer can still hold: a 100-byte
    // file has a 300-byte buffer, so after 100 bytes at most 200 more are requested.
    long n = f.read(buf + got, kYorlCfgSize - got < want - got ? kYorlCfgSize - got : want - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  f.close();
  // The span only points into buf, so the buffer must outlive the decoding.
  const std::span<const uint8_t> image(buf, got);
  if (yorl_cfg_layout(image) != kCfgLayoutOk) {
    platform::far_free(buf);
    return SettingsRead::kOtherLayout;
  }
  s.Settings.LastVideoMode = video_mode;
  s.Settings.DirectVideoWrites = direct_writes;
  decode_yorl_cfg(image, &s.Settings);
  platform::far_free(buf);
  return SettingsRead::kRead;
}

// Success is 1 here, unlike save_conf_config, which returns 0.
int16_t write_settings_file(Session& s) {
  const auto image = encode_yorl_cfg(s.Settings, kVersionText);
  platform::clear_file_failure();
  platform::SafeWriter w;
  if (w.open(kSettingsFileName, false) != 0 ||
      w.file().write(image.data(), image.size()) != static_cast<long>(image.size()) ||
      w.commit() != 0) {
    w.abort();
    s.report().file_failure("Configuration Error", "YORL could not save its settings",
                            kSettingsFileName, "The file keeps the settings it had.");
    return 0;
  }
  return 1;
}

}  // namespace yorl
