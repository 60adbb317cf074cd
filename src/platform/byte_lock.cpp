// Single-byte OFD locks on a lock file.
#include "platform/byte_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_file.h"
#include "platform/dos_internal.h"
#include "platform/dos_path.h"

namespace yorl::platform {

namespace {

// F_OFD_SETLK fails at once instead of waiting. The lock belongs to the open file description, so
// two objects that each opened the file conflict even within one process. OFD locks require l_pid
// to be 0, which the memset ensures.
int set_lock(int fd, long n, short type) {
  struct flock lk;
  std::memset(&lk, 0, sizeof lk);
  lk.l_type = type;
  lk.l_whence = SEEK_SET;
  lk.l_start = n;
  lk.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lk);
}

}  // namespace

ByteLockFile::~ByteLockFile() { close(); }

int ByteLockFile::open(std::string_view dos_path) {
  close();
  std::string host;
  const int r = dos_to_host(dos_path, &host);
  if (r != kPathOk) return detail::path_to_file_result(r);
  int fd;
  do {
    fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    detail::note_failure(errno, true);
    return kFileNotFound;
  }
  // A lock file stays open for long: never as standard input, output or
  // error of a program started with one of them closed, whose writes to
  // that stream would then land in the lock file.
  if (fd <= 2) {
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    if (high < 0) {
      detail::note_failure(errno);
      return kFileNotFound;
    }
    fd = high;
  }
  fd_ = fd;
  return kFileOk;
}

void ByteLockFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int ByteLockFile::lock(long n, bool exclusive) {
  if (fd_ < 0) return kFileNotFound;
  if (set_lock(fd_, n, exclusive ? F_WRLCK : F_RDLCK) == 0) return kFileOk;
  // POSIX allows either errno value for a conflicting lock, so both mean kFileShared.
  if (errno == EAGAIN || errno == EACCES) {
    detail::note_cause(kCauseShared);
    return kFileShared;
  }
  // A file system without locks: nobody can be told, nobody is kept out.
  return kFileOk;
}

void ByteLockFile::unlock(long n) {
  if (fd_ >= 0) set_lock(fd_, n, F_UNLCK);
}

}  // namespace yorl::platform
