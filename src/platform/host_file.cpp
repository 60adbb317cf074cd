// Host files outside the drives: finding and removing them.
#include "platform/host_file.h"

#include <errno.h>
#include <unistd.h>

#include "platform/dos_internal.h"

namespace yorl::platform {

std::string find_host_name(const std::string& dir, const std::string& name) {
  std::string found;
  if (!detail::find_entry(dir, name, &found)) return "";
  return detail::host_join(dir, found);
}

int remove_host_file(const std::string& host) {
  if (::unlink(host.c_str()) == 0 || errno == ENOENT) return 0;
  return -1;
}

}  // namespace yorl::platform
