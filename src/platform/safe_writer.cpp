// The safe replacement of whole files: the new contents go to a temporary
// file beside the target, which is flushed to disk and renamed over the old
// name, so a crash or a full disk never leaves a truncated file behind.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos_file.h"
#include "platform/dos_internal.h"
#include "platform/dos_path.h"

namespace yorl::platform {
namespace {

long g_fail_after = -1;

}  // namespace

namespace detail {

bool safe_write_should_fail() {
  if (g_fail_after < 0) return false;
  if (g_fail_after == 0) {
    g_fail_after = -1;
    return true;
  }
  --g_fail_after;
  return false;
}

}  // namespace detail

void safe_writer_fail_after(long n) { g_fail_after = n < 0 ? -1 : n; }

SafeWriter::~SafeWriter() {
  if (!committed_) abort();
}

int SafeWriter::open(std::string_view dos_path, bool text, ShareMode share) {
  abort();
  committed_ = false;
  detail::DosParts parts;
  int r = detail::split_dos_path(dos_path, &parts);
  if (r != kPathOk) return detail::path_to_file_result(r);
  if (parts.wild || parts.comps.empty()) return kFileBadPath;
  std::string target;
  r = detail::resolve_parts(parts, &target);
  if (r != kPathOk) return detail::path_to_file_result(r);
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Replace the file the link points to, not the link.
    char buf[PATH_MAX];
    if (::realpath(target.c_str(), buf) != nullptr) target = buf;
  }
  bool existed = ::stat(target.c_str(), &st) == 0;
  if (existed) {
    if (!S_ISREG(st.st_mode)) return kFileNotFound;
    if ((st.st_mode & S_IWUSR) == 0) return kFileNotFound;  // read-only: DOS refuses too
  }
  if (share == kDenyWrite && existed) {
    int lr = lock_.open_host(target, kOpenUpdate, false, kDenyWrite);
    if (lr == kFileShared) return kFileShared;
    if (lr != kFileOk) return kFileNotFound;
  }
  size_t slash = target.rfind('/');
  std::string tmpl = target.substr(0, slash + 1) + ".~XXXXXX";
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) {
    lock_.close();
    return kFileNotFound;
  }
  mode_t mode;
  if (existed) {
    mode = st.st_mode & 07777;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Only the owner's group may be given away; the mode still follows.
    }
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  tmp_.fd_ = fd;
  tmp_.text_ = text;
  tmp_.append_ = false;
  tmp_.eof_ = tmp_.error_ = tmp_.saw_ctrlz_ = false;
  tmp_.host_ = tmpl;
  tmp_.safe_ = true;
  tmp_host_ = tmpl;
  target_host_ = target;
  return kFileOk;
}

int SafeWriter::commit() {
  if (!tmp_.is_open() || tmp_host_.empty()) return -1;
  bool ok = !tmp_.error_ && tmp_.flush_write() == 0 && !tmp_.error_;
  ok = ok && ::fsync(tmp_.fd_) == 0;
  ok = tmp_.close() == 0 && ok;
  ok = ok && ::rename(tmp_host_.c_str(), target_host_.c_str()) == 0;
  if (!ok) {
    abort();
    return -1;
  }
  // Make the rename itself durable; a failure here leaves a complete file
  // under one of the two names, so it is not reported.
  size_t slash = target_host_.rfind('/');
  std::string dir = slash == 0 ? "/" : target_host_.substr(0, slash);
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  lock_.close();
  committed_ = true;
  tmp_host_.clear();
  target_host_.clear();
  return 0;
}

void SafeWriter::abort() {
  tmp_.close();
  if (!tmp_host_.empty()) ::unlink(tmp_host_.c_str());
  tmp_host_.clear();
  target_host_.clear();
  lock_.close();
}

}  // namespace yorl::platform
