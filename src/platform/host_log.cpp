// Appends whole lines to a log file named by an environment variable.
#include "platform/host_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace yorl::platform {

void host_log_line(const char* env_name, std::string_view line) {
  const char* path = std::getenv(env_name);
  if (path == nullptr || *path == 0) return;
  int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string out(line);
  out.push_back('\n');
  // O_APPEND makes one write land at the end whole; a short write on a full
  // disk leaves a partial line, which a reader of a log can live with.
  ssize_t n = ::write(fd, out.data(), out.size());
  (void)n;
  ::close(fd);
}

}  // namespace yorl::platform
