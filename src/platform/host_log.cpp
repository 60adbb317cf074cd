// Appends whole lines to a log file named by an environment variable.
#include "platform/host_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cli_text.h"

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

namespace {
std::string& name_of_program() {
  static std::string name = "yorl";
  return name;
}
}  // namespace

void set_program_name(std::string_view name) { name_of_program() = std::string(name); }
const std::string& program_name() { return name_of_program(); }

void print_error_line(std::string_view line) {
  std::string out = locale_text(line);
  out.push_back('\n');
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

namespace {
bool progress_shown = false;
}

void print_progress(std::string_view line) {
  if (::isatty(STDERR_FILENO) != 1) return;
  std::string out = "\r" + locale_text(line.substr(0, 79)) + "\x1b[K";
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
  progress_shown = true;
}

void end_progress() {
  if (!progress_shown) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  progress_shown = false;
}

}  // namespace yorl::platform
