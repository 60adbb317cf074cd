// update, the configuration updater: stamps the current layout version into
// the YORL.CFG of the current directory, so that a file written by an earlier
// release is taken as it lies. Every other byte stays as it was. Only a file
// that is a YORL.CFG (its size and a layout version of a release) is
// stamped; any argument other than --help and --version is bad usage, and
// then nothing is written.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/cli.h"
#include "core/yorl_cfg.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host_file.h"
#include "platform/host_log.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "platform/std_streams.h"

namespace {

namespace platform = yorl::platform;

const char kHelp[] =
    "Usage: yorl-update\n"
    "       yorl-update --help | --version\n"
    "Marks the YORL.CFG of the current directory, written by an earlier release,\n"
    "as being of the current layout (the layout-version word at offset 10 becomes\n"
    "3; every other byte stays as it is), so that yorl accepts it. Prints\n"
    "\"YORL.CFG updated!\" when it did; with no YORL.CFG in the current directory it\n"
    "does nothing and prints nothing. A file that is no YORL.CFG (not 1100 bytes\n"
    "long, or a layout version no release wrote: 1 to 3) is left as it is. (Built\n"
    "as update.)\n"
    "\n"
    "  -h, --help   show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Environment: YORL_DRIVES, the drive map (see yorl --help).\n"
    "Exit status: 0 updated, or no YORL.CFG there; 1 YORL.CFG could not be\n"
    "written, or standard output could not; 2 bad usage (any other argument; then\n"
    "nothing is written), a file that is no YORL.CFG, or a malformed YORL_DRIVES.\n";

const yorl::ProgramText kProgram = {"yorl-update", kHelp};

// The layout versions releases wrote: the earlier ones this program
// converts, and the current one (stamped again, unchanged).
constexpr int kOldestLayout = 1;

// Why a file is no YORL.CFG, "" when it is one: its size is a YORL.CFG's
// (longer only by the padding of a DOS file transfer, Ctrl-Z or zero bytes)
// and its layout word one that a release wrote.
std::string not_a_config(const std::string& image) {
  const size_t size = yorl::kYorlCfgSize;
  if (image.size() < size)
    return std::to_string(image.size()) + " bytes; a YORL.CFG has " + std::to_string(size);
  for (size_t i = size; i < image.size(); ++i)
    if (image[i] != '\x1a' && image[i] != '\0')
      return std::to_string(image.size()) + " bytes; a YORL.CFG has " + std::to_string(size);
  const int layout = static_cast<unsigned char>(image[yorl::kYorlCfgLayoutOffset]) |
                     static_cast<unsigned char>(image[yorl::kYorlCfgLayoutOffset + 1]) << 8;
  if (layout < kOldestLayout || layout > yorl::kYorlCfgLayout)
    return "layout version " + std::to_string(layout) + "; releases wrote 1 to " +
           std::to_string(yorl::kYorlCfgLayout);
  return "";
}

[[noreturn]] void fail(int status, const std::string& text) {
  platform::print_error_line("yorl-update: " + text);
  platform::program_exit(status);
}

// The command line: nothing, --help/-h or --version. The status to end
// with, or -1 to update.
int read_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0)
      return yorl::print_usage(kProgram);
    if (std::strcmp(a, "--version") == 0) return yorl::print_version(kProgram);
  }
  if (argc > 1) {
    const char* a = argv[1];
    if (a[0] == '-' || a[0] == '/') return yorl::unknown_option(kProgram, a);
    return yorl::usage_error(kProgram, "takes no arguments (" + yorl::quoted(a) + ")");
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  platform::open_standard_streams("yorl-update");
  const int settled = read_arguments(argc, argv);
  if (settled >= 0) platform::program_exit(settled);
  platform::platform_startup(argv[0]);
  platform::DosFile cfg;
  // Opened for update only, so a missing file is never created. The current
  // directory is the host's: one that no drive of YORL_DRIVES holds has no
  // DOS name (a DOS path would lead to the current drive's root instead),
  // so its file is found by its host name.
  const std::string here = platform::absolute_host_path(".");
  std::string dos_here;
  int opened = platform::kFileNotFound;
  if (platform::host_to_dos(here, &dos_here)) {
    opened = cfg.open("yorl.cfg", platform::kOpenUpdate, false);
  } else if (const std::string host = platform::find_host_name(here, "yorl.cfg"); !host.empty()) {
    opened = cfg.open_host(host, platform::kOpenUpdate, false);
  }
  if (opened != platform::kFileOk) platform::program_exit(0);
  const std::string where = cfg.host_path();
  // The whole file (a YORL.CFG is small; a big file is no YORL.CFG anyway).
  std::string image;
  char buf[4096];
  long n = 0;
  while (image.size() <= 65536 && (n = cfg.read(buf, sizeof buf)) > 0)
    image.append(buf, static_cast<size_t>(n));
  if (n < 0) fail(1, "cannot read " + where + ": " + platform::last_file_failure_text());
  const std::string why = not_a_config(image);
  if (!why.empty())
    fail(yorl::kExitBadUsage,
         where + " is no YORL configuration file (" + why + "): it was left as it is");
  const unsigned char version[2] = {static_cast<unsigned char>(yorl::kYorlCfgLayout & 0xFF),
                                    static_cast<unsigned char>(yorl::kYorlCfgLayout >> 8)};
  platform::clear_file_failure();
  if (cfg.seek(yorl::kYorlCfgLayoutOffset, SEEK_SET) < 0 ||
      cfg.write(version, sizeof version) != static_cast<long>(sizeof version) || cfg.close() != 0)
    fail(1, "cannot write " + where + ": " + platform::last_file_failure_text());
  std::fputs("YORL.CFG updated!\n\n", stdout);
  platform::program_exit(0);
}
