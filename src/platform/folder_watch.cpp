// The folder wait over inotify, and the stop signals that end it (a pipe the
// signal handler writes to, so a wait in poll() wakes at once).
#include "platform/folder_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos_path.h"

namespace yorl::platform {

namespace {

// Only on_stop sets this and only clear_stop_request resets it, so once a stop is asked for, each
// later wait returns false at once.
volatile sig_atomic_t g_stop = 0;
int g_wake[2] = {-1, -1};

void on_stop(int) {
  g_stop = 1;
  if (g_wake[1] >= 0) {
    const char c = 1;
    // The pipe is non-blocking, so a full one drops the byte; that is harmless, since unread bytes
    // already wake poll().
    [[maybe_unused]] ssize_t n = ::write(g_wake[1], &c, 1);
  }
}

// Needs a non-blocking descriptor: the loop ends when read() fails for lack of data, where a
// blocking one would hang.
void drain(int fd) {
  char buf[4096];
  while (::read(fd, buf, sizeof buf) > 0) {
  }
}

}  // namespace

void install_stop_handlers() {
  if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_stop;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool stop_requested() { return g_stop != 0; }

void clear_stop_request() {
  // Flag first, then pipe: a signal arriving in between may lose its byte but leaves g_stop set,
  // so the stop still counts.
  g_stop = 0;
  if (g_wake[0] >= 0) drain(g_wake[0]);
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

// On false fd_ stays -1, which turns wait() into a plain timed sleep.
bool FolderWatch::watch(std::string_view dos_folder) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  const char* mode = std::getenv("YORL_WATCH");
  if (mode != nullptr && std::strcmp(mode, "poll") == 0) return false;
  std::string host;
  if (dos_to_host(dos_folder, &host) != 0) return false;
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  const uint32_t events =
      IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB;
  if (::inotify_add_watch(fd_, host.c_str(), events) < 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

bool FolderWatch::wait(int timeout_ms) {
  if (g_stop) return false;
  struct pollfd p[2];
  int n = 0;
  // The folder must go in first, because the test of p[0] below takes it for the inotify
  // descriptor.
  if (fd_ >= 0) p[n++] = {fd_, POLLIN, 0};
  if (g_wake[0] >= 0) p[n++] = {g_wake[0], POLLIN, 0};
  int r;
  do {
    r = ::poll(p, static_cast<nfds_t>(n), timeout_ms < 0 ? 0 : timeout_ms);
  } while (r < 0 && errno == EINTR && !g_stop);
  if (g_stop) return false;
  if (fd_ < 0) return true;  // polling: the caller looks after every wait
  if (r > 0 && (p[0].revents & POLLIN) != 0) {
    // Empties the queue so that a burst of events counts as one change.
    drain(fd_);
    return true;
  }
  return false;
}

}  // namespace yorl::platform
