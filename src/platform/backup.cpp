// Backup copies below a backup folder, under the drive letter and path of
// the original.
#include "platform/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos_internal.h"
#include "platform/dos_path.h"

namespace yorl::platform {
namespace {

// Creates every missing level of a host directory path.
bool make_host_dirs(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = dir.rfind('/');
  // Parents come first because mkdir makes one level only: for "/a/b/c" with just "/a" present,
  // "/a/b" is made by the inner call. The slash > 0 test keeps "/x" from recursing into an empty
  // string, which would fail.
  if (slash != std::string::npos && slash > 0 && !make_host_dirs(dir.substr(0, slash)))
    return false;
  // EEXIST counts as success, since another process may create the same level between the stat and
  // the mkdir.
  return ::mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}

struct Target {
  std::string source_host;  // the original
  std::string dest_host;    // a free name for its copy
  std::string shown;
  // The latest copy already there ("" none), and its name for the sysop.
  std::string last_host;
  std::string last_shown;
};

// True when two host files hold the same bytes.
bool same_contents(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 || !S_ISREG(sa.st_mode) ||
      !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
    return false;
  const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
  const int fb = fa < 0 ? -1 : ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
  bool same = fa >= 0 && fb >= 0;
  static thread_local char ba[65536], bb[65536];
  while (same) {
    const ssize_t na = ::read(fa, ba, sizeof ba);
    if (na <= 0) {
      same = na == 0;
      break;
    }
    ssize_t nb = 0;
    while (nb < na) {
      const ssize_t r = ::read(fb, bb + nb, static_cast<size_t>(na - nb));
      if (r <= 0) break;
      nb += r;
    }
    same = nb == na && std::memcmp(ba, bb, static_cast<size_t>(na)) == 0;
  }
  if (fa >= 0) ::close(fa);
  if (fb >= 0) ::close(fb);
  return same;
}

// Where the copy of dos_path goes: the first free name of
// <backup>/<drive>/<components>, then ".001" ... ".999". follow: the source
// is read (a link there is followed; one out of the drives is refused), else
// moved as it stands. The copy's folder must lie inside the drives too.
bool backup_target(std::string_view dos_path, std::string_view backup_dos, Target* t, bool follow) {
  detail::DosParts parts;
  if (detail::split_dos_path(dos_path, &parts) != kPathOk || parts.comps.empty()) return false;
  if (detail::resolve_parts(parts, &t->source_host, follow) != kPathOk) return false;
  std::string root_host;
  const int root = dos_to_host(backup_dos, &root_host);
  if (root == kPathOutside) return false;
  if (root != kPathOk) {
    // The backup folder's parent may be missing too: build it level by
    // level from the drive's root.
    detail::DosParts bparts;
    if (detail::split_dos_path(backup_dos, &bparts) != kPathOk) return false;
    const std::string* drive = drive_host(bparts.drive);
    if (drive == nullptr) return false;
    root_host = *drive;
    for (const std::string& c : bparts.comps) {
      std::string found;
      root_host = detail::find_entry(root_host, c, &found) ? detail::host_join(root_host, found)
                                                           : detail::host_join(root_host, c);
    }
  }
  std::string dir = detail::host_join(root_host, std::string(1, parts.drive));
  std::string shown = std::string(backup_dos);
  while (!shown.empty() && shown.back() == '\\') shown.pop_back();
  shown += '\\';
  shown += parts.drive;
  for (size_t i = 0; i + 1 < parts.comps.size(); ++i) {
    const std::string c = detail::upper(parts.comps[i]);
    dir = detail::host_join(dir, c);
    shown += "\\" + c;
  }
  const std::string name = detail::upper(parts.comps.back());
  // No folder is made, nor the copy put, through a link out of the drives:
  // the deepest folder of the way that exists must lie inside them.
  std::string existing = dir;
  struct stat st;
  while (existing.size() > 1 && ::lstat(existing.c_str(), &st) != 0)
    existing = existing.substr(0, std::max<size_t>(existing.rfind('/'), 1));
  if (!inside_drives(existing)) {
    detail::note_cause(kCauseOutsideDrives);
    return false;
  }
  if (!make_host_dirs(dir)) return false;
  for (int n = 0; n < 1000; ++n) {
    std::string candidate = name;
    if (n > 0) {
      char suffix[8];
      std::snprintf(suffix, sizeof suffix, ".%03d", n);
      candidate += suffix;
    }
    const std::string host = detail::host_join(dir, candidate);
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0) {
      t->dest_host = host;
      t->shown = shown + "\\" + candidate;
      return true;
    }
    t->last_host = host;
    t->last_shown = shown + "\\" + candidate;
  }
  return false;
}

}  // namespace

int backup_copy(std::string_view dos_path, std::string_view backup_dos, std::string* shown) {
  Target t;
  if (!backup_target(dos_path, backup_dos, &t, true)) return -1;
  // A file whose latest copy holds its bytes already is kept there: a
  // replacement that failed after its copy, tried again, piles up no
  // copies of an unchanged original.
  if (!t.last_host.empty() && same_contents(t.source_host, t.last_host)) {
    *shown = t.last_shown;
    return 0;
  }
  const int in = ::open(t.source_host.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return -1;
  const std::string tmp = t.dest_host + ".part";
  const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return -1;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  ok = ::fsync(out) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  // The copy appears under its name only when it is whole.
  ok = ok && ::rename(tmp.c_str(), t.dest_host.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return -1;
  }
  *shown = t.shown;
  return 0;
}

int backup_move(std::string_view dos_path, std::string_view backup_dos, std::string* shown) {
  Target t;
  if (!backup_target(dos_path, backup_dos, &t, false)) return -1;
  if (::rename(t.source_host.c_str(), t.dest_host.c_str()) != 0) return -1;
  *shown = t.shown;
  return 0;
}

int sync_files(std::string_view dos_path) {
  std::string host;
  if (dos_to_host(dos_path, &host) != kPathOk) return -1;
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  // syncfs needs just a descriptor on the file system, so a read-only open is enough, for a folder
  // as well.
  const int r = ::syncfs(fd);
  ::close(fd);
  return r == 0 ? 0 : -1;
}

int remove_tree(std::string_view dos_path) {
  std::string host;
  if (dos_to_host(dos_path, &host) != kPathOk) return -1;
  std::error_code ec;
  // The error_code overload reports failures through ec instead of throwing.
  std::filesystem::remove_all(host, ec);
  return ec ? -1 : 0;
}

}  // namespace yorl::platform
