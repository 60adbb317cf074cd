// Following a folder for programs that run until they are told to stop (the
// upload queue runner): a wait that ends when a file of the folder changes,
// when a stop signal arrives, or when its time is up. It uses the host's
// inotify on the folder; where that cannot be had (a file system without it,
// or YORL_WATCH=poll) every wait simply lasts its time, so a caller that
// looks again after each wait works either way.
#pragma once

#include <string_view>

namespace yorl::platform {

class FolderWatch {
 public:
  FolderWatch() = default;
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Starts watching the folder named by a DOS path (files created, written,
  // closed, renamed into it or deleted). False when the wait will poll.
  bool watch(std::string_view dos_folder);
  // Waits up to timeout_ms (0: only takes what happened already). True when
  // the folder changed or the wait polls (the caller should look), false when
  // the time ran out quietly or a stop was requested.
  bool wait(int timeout_ms);
  bool polling() const { return fd_ < 0; }

 private:
  int fd_ = -1;
};

// SIGTERM, SIGINT and SIGHUP no longer end the program: they set the stop
// request and end any FolderWatch::wait at once, so the program can finish
// the step it is in and exit cleanly.
void install_stop_handlers();
bool stop_requested();
// Clears the request (tests).
void clear_stop_request();

}  // namespace yorl::platform
