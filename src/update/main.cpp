// update, the configuration updater: stamps the current layout version into
// the YORL.CFG of the current directory, so that a file written by an earlier
// release is taken as it lies. Every other byte stays as it was.
#include <cstdio>

#include "core/cli.h"
#include "core/yorl_cfg.h"
#include "platform/dos_file.h"
#include "platform/process.h"
#include "platform/startup.h"

namespace {

const char kHelp[] =
    "Usage: yorl-update\n"
    "Marks the YORL.CFG of the current directory, written by an earlier release,\n"
    "as being of the current layout (the layout-version word at offset 10 becomes\n"
    "3; every other byte stays as it is), so that yorl accepts it. Prints\n"
    "\"YORL.CFG updated!\" when it did; with no YORL.CFG in the current directory it\n"
    "does nothing and prints nothing. (Built as update.)\n"
    "\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Environment: YORL_DRIVES, the drive map (see yorl --help).\n"
    "Exit status: 0; 2 for an unknown option or a malformed YORL_DRIVES.\n";

const yorl::ProgramText kProgram = {"yorl-update", kHelp};

}  // namespace

int main(int argc, char** argv) {
  const int settled = yorl::standard_long_options(argc, argv, kProgram);
  if (settled >= 0) return settled;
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
