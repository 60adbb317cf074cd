// Start-up of the host layer: the drive map from YORL_DRIVES and the checks of
// the host paths the environment may give (YORL_DIR, PCBDAT), which end the
// program with a one-line message when they cannot be used.
#include "platform/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/dos_path.h"
#include "platform/process.h"

namespace yorl::platform {
namespace {

[[noreturn]] void fatal(const char* argv0, const std::string& msg) {
  const char* name = "yorl";
  if (argv0 != nullptr && *argv0 != '\0') {
    const char* slash = std::strrchr(argv0, '/');
    name = slash ? slash + 1 : argv0;
  }
  std::fprintf(stderr, "%s: %s\n", name, msg.c_str());
  std::fflush(stderr);
  program_exit(2);
}

// True for the variables whose host-path values are shown as DOS paths.
bool mapped_variable(const char* name) {
  return std::strcmp(name, "PCBDAT") == 0 || std::strcmp(name, "YORL_DIR") == 0;
}

}  // namespace

void platform_startup(const char* argv0) {
  std::string err;
  if (init_drive_map(&err) != 0) fatal(argv0, err);
  const char* dir = std::getenv("YORL_DIR");
  if (dir != nullptr && dir[0] == '/') {
    std::string dos;
    if (yorl_dir(&dos, &err) != 0) fatal(argv0, err);
  }
  const char* pcbdat = std::getenv("PCBDAT");
  if (pcbdat != nullptr && pcbdat[0] == '/') {
    std::string dos;
    if (!host_to_dos(pcbdat, &dos)) {
      fatal(argv0, std::string("PCBDAT: host path \"") + pcbdat +
                       "\" lies outside every drive of YORL_DRIVES (or is no DOS name); expected "
                       "a DOS path such as C:\\PCB\\PCBOARD.DAT or a host file inside a mapped "
                       "drive");
    }
  }
  // The crash and termination signals are handled by the console backend
  // that owns the terminal; nothing else needs restoring.
}

const char* dos_getenv(const char* name) {
  if (name == nullptr) return nullptr;
  const char* v = std::getenv(name);
  if (v == nullptr || v[0] != '/' || !mapped_variable(name)) return v;
  std::string dos;
  if (!host_to_dos(v, &dos)) return v;
  // The returned pointer must stay valid: one stable string per variable,
  // replaced only when its value changes.
  static std::map<std::string, std::string> cache;
  std::string& slot = cache[name];
  if (slot != dos) slot = dos;
  return slot.c_str();
}

}  // namespace yorl::platform
