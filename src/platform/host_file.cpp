// Removing host files.
#include "platform/host_file.h"

#include <errno.h>
#include <unistd.h>

namespace yorl::platform {

int remove_host_file(const std::string& host) {
  if (::unlink(host.c_str()) == 0 || errno == ENOENT) return 0;
  return -1;
}

}  // namespace yorl::platform
