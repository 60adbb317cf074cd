// Standard output and standard error through writers of our own (glibc's
// fopencookie), so the errno of a failed write is kept: stdio drops it with
// the buffer, and a check at the end could only say that something failed.
#include "platform/std_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host_log.h"

namespace yorl::platform {
namespace {

struct Stream {
  int fd = -1;
  int error = 0;  // errno of the first failed write
};

Stream g_out{STDOUT_FILENO, 0};
Stream g_err{STDERR_FILENO, 0};
bool g_installed = false;
bool g_checked = false;

ssize_t write_stream(void* cookie, const char* buf, size_t size) {
  auto* s = static_cast<Stream*>(cookie);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(s->fd, buf + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (s->error == 0) s->error = errno;
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

FILE* open_stream(Stream* s, int mode) {
  cookie_io_functions_t io{};
  io.write = write_stream;
  FILE* f = fopencookie(s, "w", io);
  if (f != nullptr) setvbuf(f, nullptr, mode, BUFSIZ);
  return f;
}

// A program that ends by returning from main (or by exit) is checked too;
// a failure there can only make the status 1.
void check_at_exit() {
  if (g_checked) return;
  const int status = standard_streams_status(0);
  if (status != 0) _exit(status);
}

}  // namespace

void open_standard_streams(std::string_view program) {
  set_program_name(program);
  if (g_installed) return;
  std::fflush(stdout);
  std::fflush(stderr);
  FILE* out = open_stream(&g_out, isatty(STDOUT_FILENO) == 1 ? _IOLBF : _IOFBF);
  FILE* err = open_stream(&g_err, _IONBF);
  if (out == nullptr || err == nullptr) return;
  stdout = out;
  stderr = err;
  g_installed = true;
  std::atexit(check_at_exit);
}

int standard_output_error() { return g_out.error; }

int standard_streams_status(int status) {
  g_checked = true;
  const bool out_failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || g_out.error != 0;
  if (out_failed) {
    const int cause = g_out.error;
    std::string line = program_name() + ": could not write standard output";
    if (cause != 0) line += std::string(": ") + std::strerror(cause);
    print_error_line(line);
  }
  const bool err_failed = std::fflush(stderr) != 0 || std::ferror(stderr) != 0 || g_err.error != 0;
  return (out_failed || err_failed) && status == 0 ? 1 : status;
}

}  // namespace yorl::platform
