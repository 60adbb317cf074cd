// The safe replacement of whole files: the new contents go to a temporary
// file beside the target, which is flushed to disk and renamed over the old
// name, so a crash or a full disk never leaves a truncated file behind.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/dos_file.h"
#include "platform/dos_internal.h"
#include "platform/dos_path.h"

namespace yorl::platform {
namespace {

long g_fail_after = -1;

// Renames until the program stops itself (-1: never); -2: not read yet from
// YORL_STOP_AFTER_RENAMES.
long g_stop_after_renames = -2;

long& stop_after_renames() {
  if (g_stop_after_renames == -2) {
    g_stop_after_renames = -1;
    if (const char* v = std::getenv("YORL_STOP_AFTER_RENAMES"); v != nullptr && *v != 0) {
      char* end = nullptr;
      const long n = std::strtol(v, &end, 10);
      if (end != v && *end == 0 && n > 0) g_stop_after_renames = n;
    }
  }
  return g_stop_after_renames;
}

// The seam of a kill at a rename: after the n-th one the program ends at
// once, as by kill -9, with the new file in place and nothing after it done.
void maybe_stop_after_rename() {
  long& left = stop_after_renames();
  if (left < 0) return;
  if (--left == 0) ::raise(SIGKILL);
}

std::function<void(const std::string&, bool)>& commit_observer() {
  static std::function<void(const std::string&, bool)> fn;
  return fn;
}

void notify_commit(const std::string& target, bool ok) {
  if (commit_observer()) commit_observer()(target, ok);
}

// A temporary file is ".~" + the target's host name + "." + six random
// characters, so the leftovers of one target can be told from another's.
std::string temp_prefix(const std::string& target_name) { return ".~" + target_name + "."; }

// True for a name a writer makes for its temporary file (of any target).
bool is_temp_name(std::string_view name) {
  return name.size() >= 10 && name.substr(0, 2) == ".~" && name[name.size() - 7] == '.';
}

// Takes the exclusive lock that marks a temporary file as being written;
// true when taken. A fresh file is locked by no one, so only a file system
// without locks refuses it (and nothing is then ever removed as stale).
bool lock_temp(int fd) {
  struct flock lk;
  std::memset(&lk, 0, sizeof lk);
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lk) == 0;
}

// The folders this run has cleared of leftovers already (writers may run
// on several threads).
std::mutex g_cleared_mu;
std::set<std::string>& cleared_folders() {
  static std::set<std::string> dirs;
  return dirs;
}

// True the first time a folder is named in this run.
bool first_time_in(const std::string& dir) {
  std::lock_guard<std::mutex> hold(g_cleared_mu);
  return cleared_folders().insert(dir).second;
}

// Removes what killed writers left in a folder: temporary files that no
// writer holds (every live writer locks its file from the moment it makes
// it, and a lock dies with its process) and that were last written over a
// minute ago (which covers the instant between making and locking). Where
// locks cannot be taken nothing is removed. Done once per folder in a run:
// reading the folder for every file written made saving a conference's DIR
// files, which share one folder, quadratic.
void remove_stale_temps(const std::string& dir) {
  if (!first_time_in(dir)) return;
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  DIR* d = ::fdopendir(dfd);
  if (d == nullptr) {
    ::close(dfd);
    return;
  }
  const time_t now = ::time(nullptr);
  while (struct dirent* e = ::readdir(d)) {
    if (!is_temp_name(e->d_name)) continue;
    int fd = ::openat(dfd, e->d_name, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > 60 && lock_temp(fd))
      ::unlinkat(dfd, e->d_name, 0);
    ::close(fd);
  }
  ::closedir(d);
}

void sync_folder(const std::string& dir) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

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

void safe_writer_stop_after_renames(long n) { g_stop_after_renames = n > 0 ? n : -1; }

void safe_writer_forget_folders() {
  std::lock_guard<std::mutex> hold(g_cleared_mu);
  cleared_folders().clear();
}

void set_safe_write_observer(std::function<void(const std::string&, bool)> fn) {
  commit_observer() = std::move(fn);
}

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
  if (r != kPathOk) {
    detail::note_path_failure(r);
    return detail::path_to_file_result(r);
  }
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Replace the file the link points to, not the link (the resolution
    // refused a link that leads out of the drives).
    char buf[PATH_MAX];
    if (::realpath(target.c_str(), buf) != nullptr) target = buf;
  }
  bool existed = ::stat(target.c_str(), &st) == 0;
  if (existed) {
    if (!S_ISREG(st.st_mode)) {
      detail::note_failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
      return kFileNotFound;
    }
    if ((st.st_mode & S_IWUSR) == 0) {  // read-only: DOS refuses too
      detail::note_cause(kCauseReadOnlyFile);
      return kFileNotFound;
    }
  }
  if (share == kDenyWrite && existed) {
    int lr = lock_.open_host(target, kOpenUpdate, false, kDenyWrite);
    if (lr == kFileShared) return kFileShared;
    if (lr != kFileOk) return kFileNotFound;
  }
  size_t slash = target.rfind('/');
  const std::string dir = slash == 0 ? "/" : target.substr(0, slash);
  const std::string name = target.substr(slash + 1);
  remove_stale_temps(dir);
  std::string tmpl = target.substr(0, slash + 1) + temp_prefix(name) + "XXXXXX";
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) {
    // The temporary file is a new name in the target's folder.
    detail::note_failure(errno, true);
    lock_.close();
    return kFileNotFound;
  }
  lock_temp(fd);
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
  identity_ = FileIdentity();
  set_mtime_ = false;
  mtime_ns_ = 0;
  return kFileOk;
}

std::string SafeWriter::folder() const {
  const size_t slash = target_host_.rfind('/');
  return slash == 0 ? "/" : target_host_.substr(0, slash);
}

void SafeWriter::fail() {
  failure_ = last_file_failure();
  const std::string target = target_host_;
  abort();
  notify_commit(target, false);
}

bool SafeWriter::flush_started() {
  if (!tmp_.is_open() || tmp_host_.empty()) return false;
  if (tmp_.error_ || tmp_.flush_write() != 0 || tmp_.error_) {
    fail();
    return false;
  }
  if (set_mtime_) {
    struct timespec ts[2];
    ts[0].tv_sec = 0;
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_sec = static_cast<time_t>(mtime_ns_ / 1000000000);
    ts[1].tv_nsec = static_cast<long>(mtime_ns_ % 1000000000);
    if (ts[1].tv_nsec < 0) {
      ts[1].tv_nsec += 1000000000;
      --ts[1].tv_sec;
    }
    if (::futimens(tmp_.fd_, ts) != 0) {
      detail::note_failure(errno);
      fail();
      return false;
    }
  }
  // The writeback starts now, so the waits of a batch overlap.
  ::sync_file_range(tmp_.fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  // Every byte is written: the file's time and size are final (a rename
  // changes neither, nor its inode).
  if (file_identity_of(tmp_.fd_, &identity_) != 0) identity_ = FileIdentity();
  return true;
}

bool SafeWriter::make_durable() {
  if (::fsync(tmp_.fd_) != 0) {
    detail::note_failure(errno);
    fail();
    return false;
  }
  return true;
}

bool SafeWriter::rename_over() {
  // Renamed while still open and locked, so no writer of the same target
  // can take it for a leftover; its contents are on disk already, so a
  // failing close afterwards loses nothing.
  if (::rename(tmp_host_.c_str(), target_host_.c_str()) != 0) {
    detail::note_failure(errno, true);
    fail();
    return false;
  }
  maybe_stop_after_rename();
  tmp_.close();
  return true;
}

void SafeWriter::finish() {
  lock_.close();
  committed_ = true;
  tmp_host_.clear();
  failure_ = FileFailure();
  notify_commit(target_host_, true);
  target_host_.clear();
}

int SafeWriter::commit() {
  if (!flush_started() || !make_durable() || !rename_over()) return -1;
  // Make the rename itself durable; a failure here leaves a complete file
  // under one of the two names, so it is not reported.
  sync_folder(folder());
  finish();
  return 0;
}

SafeWriter& SafeBatch::add() {
  writers_.push_back(std::make_unique<SafeWriter>());
  return *writers_.back();
}

int SafeBatch::commit(std::vector<bool>* ok, std::vector<FileFailure>* why,
                      std::vector<FileIdentity>* ids) {
  const size_t n = writers_.size();
  ok->assign(n, false);
  if (why != nullptr) why->assign(n, FileFailure());
  if (ids != nullptr) ids->assign(n, FileIdentity());
  for (size_t k = 0; k < n; ++k) (*ok)[k] = writers_[k]->flush_started();
  // Every file's contents on disk before any rename, so a kill leaves each
  // target old or new, whole.
  for (size_t k = 0; k < n; ++k)
    if ((*ok)[k]) (*ok)[k] = writers_[k]->make_durable();
  std::set<std::string> folders;
  for (size_t k = 0; k < n; ++k) {
    if (!(*ok)[k]) continue;
    (*ok)[k] = writers_[k]->rename_over();
    if ((*ok)[k]) folders.insert(writers_[k]->folder());
  }
  for (const std::string& dir : folders) sync_folder(dir);
  int failed = 0;
  for (size_t k = 0; k < n; ++k) {
    if ((*ok)[k]) {
      writers_[k]->finish();
      if (ids != nullptr) (*ids)[k] = writers_[k]->identity();
    } else {
      ++failed;
      if (why != nullptr) (*why)[k] = writers_[k]->failure();
    }
  }
  writers_.clear();
  return failed;
}

void SafeWriter::abort() {
  tmp_.close();
  if (!tmp_host_.empty()) ::unlink(tmp_host_.c_str());
  tmp_host_.clear();
  target_host_.clear();
  lock_.close();
}

}  // namespace yorl::platform
