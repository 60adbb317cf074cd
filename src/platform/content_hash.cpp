// Content digests of host files.
#include "platform/content_hash.h"

#include <errno.h>
#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace yorl::platform {

namespace {

// Reduces stat results to small comparable records, streams regular files through SHA-256 and
// tells whether two paths reach one file. Stamps and identities get their time from the same
// conversion, so those of one file agree. Hashing does its type check, both stamps and every read
// on a single descriptor, so a path pointed at another file midway cannot mix two files.
FileStamp stamp_of(const struct stat& st) {
  FileStamp s;
  s.size = static_cast<uint64_t>(st.st_size);
  // The cast comes before the multiplication so that it runs in 64 bits: 5 s and 20 ns give
  // 5000000020.
  s.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

// Large blocks: the reading is most of the cost, and fewer, longer reads
// let the kernel read ahead.
constexpr size_t kBlock = 256 * 1024;

FileIdentity identity_of(const struct stat& st) {
  FileIdentity id;
  id.size = static_cast<uint64_t>(st.st_size);
  id.mtime_ns = stamp_of(st).mtime_ns;
  id.inode = static_cast<uint64_t>(st.st_ino);
  return id;
}

}  // namespace

int file_identity(const std::string& host, FileIdentity* out) {
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) return -2;
  *out = identity_of(st);
  return 0;
}

int file_identity_of(int fd, FileIdentity* out) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) return -2;
  *out = identity_of(st);
  return 0;
}

int file_stamp(const std::string& host, FileStamp* out) {
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) return -2;
  *out = stamp_of(st);
  return 0;
}

int hash_file(const std::string& host, Sha256* digest, FileStamp* stamp, std::string* cause) {
  // O_NONBLOCK: a FIFO standing where a download should be must not stop
  // the program; only a regular file is read.
  const int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *cause = std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *cause = "not a regular file";
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  *stamp = stamp_of(st);
  // Allocated once per thread and kept between calls; threads hashing at the same time never share
  // it.
  static thread_local std::vector<uint8_t> buf(kBlock);
  struct sha256_ctx ctx;
  sha256_init(&ctx);
  int result = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    // A signal that arrives before any data is no read error, so the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *cause = std::strerror(errno);
      result = -1;
      break;
    }
    if (n == 0) break;
    sha256_update(&ctx, static_cast<size_t>(n), buf.data());
  }
  // After a read error *digest is left as it was, though *stamp is already set.
  if (result == 0) {
    sha256_digest(&ctx, SHA256_DIGEST_SIZE, digest->data());
    struct stat after;
    // At -2 *digest is already filled, but *cause is not set.
    if (::fstat(fd, &after) == 0 && !(stamp_of(after) == *stamp)) result = -2;
  }
  ::close(fd);
  return result;
}

bool same_file(const std::string& a_host, const std::string& b_host) {
  struct stat a, b;
  if (::stat(a_host.c_str(), &a) != 0 || ::stat(b_host.c_str(), &b) != 0) return false;
  // Inode numbers are unique only within one device, so both must match.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace yorl::platform
