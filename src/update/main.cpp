// update, the configuration updater: stamps the current layout version into
// the YORL.CFG of the current directory, so that a file written by an earlier
// release is taken as it lies. Every other byte stays as it was.
#include <cstdio>

#include "core/yorl_cfg.h"
#include "platform/dos_file.h"
#include "platform/process.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
  (void)argc;
  yorl::platform::platform_startup(argv[0]);
  namespace platform = yorl::platform;
  platform::DosFile cfg;
  // Opened for update only, so a missing file is never created.
  if (cfg.open("yorl.cfg", platform::kOpenUpdate, false) != platform::kFileOk) {
    platform::program_exit(0);
  }
  const unsigned char version[2] = {static_cast<unsigned char>(yorl::kYorlCfgLayout & 0xFF),
                                    static_cast<unsigned char>(yorl::kYorlCfgLayout >> 8)};
  cfg.seek(yorl::kYorlCfgLayoutOffset, SEEK_SET);
  cfg.write(version, sizeof version);
  cfg.close();
  std::fputs("YORL.CFG updated!\n\n", stdout);
  std::fflush(stdout);
  platform::program_exit(0);
}
