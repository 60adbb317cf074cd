// Directory services in DOS terms: find first/next with DOS wildcards and
// attributes over host directories, and rename, delete, make and remove
// directory, file attributes and times, free disk space.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/dos_file.h"
#include "platform/dos_internal.h"
#include "platform/dos_path.h"

namespace yorl::platform {
namespace {

char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A name or pattern in the 11-character form of a DOS directory entry: base
// padded to 8, extension padded to 3. In a pattern '*' fills the rest of its
// part with '?' (what follows it in that part is ignored, as on DOS).
void to_fcb(std::string_view s, bool pattern, char out[11]) {
  std::memset(out, ' ', 11);
  size_t dot = s.find('.');
  std::string_view parts[2] = {
      s.substr(0, dot), dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1)};
  const int width[2] = {8, 3};
  char* dst[2] = {out, out + 8};
  for (int p = 0; p < 2; ++p) {
    int i = 0;
    for (char c : parts[p]) {
      if (i >= width[p]) break;
      if (pattern && c == '*') {
        while (i < width[p]) dst[p][i++] = '?';
        break;
      }
      dst[p][i++] = up(c);
    }
  }
}

// Splits a parsed path into its directory (resolved on the host) and last
// component. Returns a PathResult; kPathBadName when there is no last
// component (the root).
int split_last(std::string_view dos_path, std::string* dir_host, std::string* dir_dos_last,
               detail::DosParts* parts_out) {
  detail::DosParts parts;
  int r = detail::split_dos_path(dos_path, &parts);
  if (r != kPathOk) return r;
  if (parts.comps.empty()) return kPathBadName;
  *dir_dos_last = parts.comps.back();
  if (parts_out != nullptr) *parts_out = parts;
  parts.comps.pop_back();
  parts.wild = false;
  return detail::resolve_parts(parts, dir_host);
}

int file_result(int path_result) {
  return path_result == kPathInvalidDrive ? kFileInvalidDrive : -1;
}

// Resolves a DOS path naming one existing or new entry (no wildcards).
// follow_last false: the call acts on the entry itself, never through a
// link there (a delete or rename of a link leaves what it points to alone).
int resolve_one(std::string_view dos_path, std::string* host, detail::DosParts* parts_out,
                bool follow_last = true) {
  detail::DosParts parts;
  int r = detail::split_dos_path(dos_path, &parts);
  if (r != kPathOk) return file_result(r);
  if (parts.wild) return -1;
  r = detail::resolve_parts(parts, host, follow_last);
  if (r != kPathOk) return file_result(r);
  if (parts_out != nullptr) *parts_out = parts;
  return 0;
}

// The host's data of one name in an open folder, as a search finds it: a
// link is followed when it stays inside the drives. One that leads outside
// them gives kOutside (the search passes over it), with what it points to
// in *st (st_mode 0 when nothing), so a caller can tell a file from a folder;
// nothing of it is read.
enum class HitStat { kOk, kMissing, kOutside };
HitStat stat_hit(int dfd, const std::string& dir, const std::string& name, struct stat* st) {
  if (::fstatat(dfd, name.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) return HitStat::kMissing;
  if (!S_ISLNK(st->st_mode)) return HitStat::kOk;
  if (!inside_drives(detail::host_join(dir, name))) {
    if (::fstatat(dfd, name.c_str(), st, 0) != 0) st->st_mode = 0;
    return HitStat::kOutside;
  }
  return ::fstatat(dfd, name.c_str(), st, 0) == 0 ? HitStat::kOk : HitStat::kMissing;
}

// Whether a link out of the drives is told of: a file, or a folder in a
// search for folders.
bool tell_outside(const struct stat& st, uint8_t attrs) {
  return S_ISREG(st.st_mode) || (S_ISDIR(st.st_mode) && (attrs & kAttrDirectory) != 0);
}

bool attrs_wanted(uint8_t a, uint8_t attrs) {
  if ((a & kAttrDirectory) && !(attrs & kAttrDirectory)) return false;
  if ((a & kAttrHidden) && !(attrs & kAttrHidden)) return false;
  if ((a & kAttrSystem) && !(attrs & kAttrSystem)) return false;
  return true;
}

}  // namespace

namespace detail {

void pack_time(time_t t, uint16_t* date, uint16_t* time) {
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
    *date = (1 << 5) | 1;  // 1 January 1980, the first DOS date
    *time = 0;
    return;
  }
  if (tm.tm_year > 207) {
    *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    *time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  *date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  *time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

void fill_find_data(const struct stat& st, std::string_view host_name, FindData* out) {
  out->name = upper(host_name);
  uint8_t a;
  if (S_ISDIR(st.st_mode)) {
    a = kAttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    a = kAttrArchive;
  } else {
    a = kAttrSystem;  // devices, pipes and sockets are no ordinary files
  }
  if (!host_name.empty() && host_name[0] == '.') a |= kAttrHidden;
  if ((st.st_mode & S_IWUSR) == 0) a |= kAttrReadOnly;
  out->attrib = a;
  out->too_large = false;
  if (S_ISDIR(st.st_mode) || st.st_size < 0) {
    out->size = 0;
  } else {
    out->too_large = st.st_size > 0xFFFFFFFFLL;
    out->size = out->too_large ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  }
  pack_time(st.st_mtime, &out->date, &out->time);
}

}  // namespace detail

namespace {

// The one hit a listing would give for a pattern without wildcards when
// hidden files are not wanted: the 8.3 name the pattern stands for, under
// its upper-case host name when that is there, else under the first (by
// host name) that differs from it only in case. The folder is read only in
// that last case, through the index of folders the path resolution keeps,
// so testing many names that are not there reads a settled folder once. A
// link out of the drives is no hit; it goes to *outside when told of.
bool lookup_one(int dfd, const std::string& dir_host, std::string_view pat, uint8_t attrs,
                DirSearch::Hit* hit, std::vector<std::string>* outside) {
  char f[11];
  to_fcb(pat, true, f);
  std::string name(f, 8);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::string ext(f + 8, 3);
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  if (!ext.empty()) name += "." + ext;
  if (!dos_wildmatch(pat, name)) return false;  // no valid name matches it
  std::string host = name;
  struct stat st;
  if (::fstatat(dfd, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (!detail::find_entry(dir_host, name, &host) || host == name) return false;
  }
  const HitStat got = stat_hit(dfd, dir_host, host, &st);
  if (got != HitStat::kOk) {
    if (got == HitStat::kOutside && tell_outside(st, attrs)) outside->push_back(host);
    return false;
  }
  hit->host_name = host;
  detail::fill_find_data(st, host, &hit->data);
  return attrs_wanted(hit->data.attrib, attrs);
}

}  // namespace

bool dos_wildmatch(std::string_view pattern, std::string_view name) {
  if (!valid_83(name)) return false;
  if (pattern.empty() || pattern.find('\0') != std::string_view::npos) return false;
  char p[11];
  char n[11];
  to_fcb(pattern, true, p);
  to_fcb(name, false, n);
  for (int i = 0; i < 11; ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

int DirSearch::first(std::string_view dos_pattern, uint8_t attrs) {
  entries_.clear();
  pos_ = 0;
  skipped_ = 0;
  unnamed_.clear();
  outside_.clear();
  data_ = FindData();
  dir_host_.clear();
  std::string pat;
  int r = split_last(dos_pattern, &dir_host_, &pat, nullptr);
  if (r == kPathInvalidDrive) return -2;
  if (r != kPathOk) {
    detail::note_path_failure(r);
    return -1;
  }
  int dfd = ::open(dir_host_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return -1;
  if (pat.find_first_of("*?") == std::string::npos && (attrs & kAttrHidden) == 0) {
    // One name, no hidden files: looked up instead of listing the folder
    // (an existence test runs for every area a search or a load touches).
    Hit hit;
    const bool found = lookup_one(dfd, dir_host_, pat, attrs, &hit, &outside_);
    ::close(dfd);
    if (!found) {
      // Why the name was not found, for a caller that says so.
      if (!outside_.empty()) detail::note_cause(kCauseOutsideDrives);
      return -1;
    }
    entries_.push_back(std::move(hit));
    data_ = entries_[0].data;
    return 0;
  }
  DIR* d = ::fdopendir(dfd);
  if (d == nullptr) {
    ::close(dfd);
    return -1;
  }
  struct Name {
    std::string key;  // DOS name, upper case
    std::string host;
  };
  std::vector<Name> names;
  while (struct dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    // A leading '.' makes a host file hidden; the rest must be a DOS name.
    std::string_view dos = n[0] == '.' ? n.substr(1) : n;
    if (!valid_83(dos)) {
      ++skipped_;
      struct stat st;
      if (n[0] != '.' && ::fstatat(dfd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
        unnamed_.emplace_back(n);
      continue;
    }
    names.push_back(Name{detail::upper(n), std::string(n)});
  }
  std::sort(unnamed_.begin(), unnamed_.end());
  // DOS gives directory order; sorting makes the order the same on every
  // host and file system.
  std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) {
    return a.key != b.key ? a.key < b.key : a.host < b.host;
  });
  for (size_t i = 0; i < names.size();) {
    // Host names differing only in case are one DOS name: the upper-case
    // one wins (it is what opening the DOS name finds), else the first.
    size_t j = i;
    size_t pick = i;
    while (j < names.size() && names[j].key == names[i].key) {
      if (names[j].host == names[j].key) pick = j;
      ++j;
    }
    skipped_ += static_cast<int>(j - i - 1);
    const Name& nm = names[pick];
    i = j;
    std::string_view dos = nm.host[0] == '.' ? std::string_view(nm.host).substr(1) : nm.host;
    if (!dos_wildmatch(pat, dos)) continue;
    // Relative to the open directory: no path walk per hit (a reconcile
    // stats every file of a download path).
    struct stat st;
    const HitStat got = stat_hit(dfd, dir_host_, nm.host, &st);
    if (got != HitStat::kOk) {
      if (got == HitStat::kOutside && nm.host[0] != '.' && tell_outside(st, attrs))
        outside_.push_back(nm.host);
      continue;
    }
    Hit hit;
    hit.host_name = nm.host;
    detail::fill_find_data(st, nm.host, &hit.data);
    if (!attrs_wanted(hit.data.attrib, attrs)) continue;
    entries_.push_back(std::move(hit));
  }
  ::closedir(d);  // closes dfd too
  if (entries_.empty()) return -1;
  data_ = entries_[0].data;
  return 0;
}

int DirSearch::next() {
  if (pos_ + 1 >= entries_.size()) {
    pos_ = entries_.size();
    return -1;
  }
  ++pos_;
  data_ = entries_[pos_].data;
  return 0;
}

std::string DirSearch::host_path() const {
  if (pos_ >= entries_.size()) return std::string();
  return detail::host_join(dir_host_, entries_[pos_].host_name);
}

namespace {

// Renames that still succeed before one fails (-1: none fails).
long g_rename_fail_after = -1;

bool rename_should_fail() {
  if (g_rename_fail_after < 0) return false;
  if (g_rename_fail_after-- > 0) return false;
  g_rename_fail_after = -1;
  return true;
}

}  // namespace

void dos_rename_fail_after(long n) { g_rename_fail_after = n < 0 ? -1 : n; }

int dos_rename(std::string_view from, std::string_view to) {
  std::string src;
  std::string dst;
  detail::DosParts pf;
  detail::DosParts pt;
  int r = resolve_one(from, &src, &pf, false);
  if (r != 0) return r;
  r = resolve_one(to, &dst, &pt, false);
  if (r != 0) return r;
  if (pf.comps.empty() || pt.comps.empty()) return -1;
  if (pf.drive != pt.drive) return -1;  // DOS renames within one drive only
  struct stat a;
  if (::lstat(src.c_str(), &a) != 0) return -1;
  struct stat b;
  if (::lstat(dst.c_str(), &b) == 0) {
    if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return -1;  // DOS never overwrites
    // The same file under another case: take the new name as written.
    size_t slash = dst.rfind('/');
    dst = dst.substr(0, slash + 1) + pt.comps.back();
    if (dst == src) return 0;
  }
  if (rename_should_fail()) {
    detail::note_failure(EXDEV, true);
    return -1;
  }
  if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) {
    detail::note_failure(errno, true);
    return -1;
  }
  // A file system without RENAME_NOREPLACE.
  if (::lstat(dst.c_str(), &b) == 0 &&
      (a.st_dev != b.st_dev || a.st_ino != b.st_ino || src == dst)) {
    return -1;
  }
  return ::rename(src.c_str(), dst.c_str()) == 0 ? 0 : -1;
}

int dos_unlink(std::string_view path) {
  std::string host;
  detail::DosParts parts;
  int r = resolve_one(path, &host, &parts, false);
  if (r != 0) return r;
  if (parts.comps.empty()) return -1;
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {  // read-only, as on DOS
    detail::note_cause(kCauseReadOnlyFile);
    return -1;
  }
  if (::unlink(host.c_str()) == 0) return 0;
  detail::note_failure(errno, true);
  return -1;
}

int dos_mkdir(std::string_view path) {
  std::string host;
  detail::DosParts parts;
  int r = resolve_one(path, &host, &parts);
  if (r != 0) return r;
  if (parts.comps.empty()) return -1;
  if (::mkdir(host.c_str(), 0777) == 0) return 0;
  detail::note_failure(errno, true);
  return -1;
}

int dos_rmdir(std::string_view path) {
  std::string host;
  detail::DosParts parts;
  int r = resolve_one(path, &host, &parts, false);
  if (r != 0) return r;
  if (parts.comps.empty()) return -1;
  return ::rmdir(host.c_str()) == 0 ? 0 : -1;
}

int dos_stat(std::string_view path, FindData* out) {
  std::string host;
  detail::DosParts parts;
  int r = resolve_one(path, &host, &parts);
  if (r != 0) return r;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return -1;
  std::string base = parts.comps.empty() ? std::string() : host.substr(host.rfind('/') + 1);
  if (out != nullptr) detail::fill_find_data(st, base, out);
  return 0;
}

int dos_identity(std::string_view path, FileIdentity* out) {
  std::string host;
  if (resolve_one(path, &host, nullptr) != 0) return -1;
  // A link has no identity of its own here: its callers read what it
  // leads to, where the drives' boundary is checked.
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return -1;
  return file_identity(host, out) == 0 ? 0 : -1;
}

int dos_set_ftime(std::string_view path, uint16_t date, uint16_t time) {
  std::string host;
  int r = resolve_one(path, &host, nullptr);
  if (r != 0) return r;
  struct tm tm;
  std::memset(&tm, 0, sizeof tm);
  tm.tm_year = (date >> 9) + 80;
  tm.tm_mon = ((date >> 5) & 15) - 1;
  tm.tm_mday = date & 31;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 63;
  tm.tm_sec = (time & 31) * 2;
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  if (t == static_cast<time_t>(-1)) return -1;
  struct timespec ts[2];
  ts[0].tv_sec = 0;
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = t;
  ts[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, host.c_str(), ts, 0) == 0 ? 0 : -1;
}

long long dos_disk_free(char letter) {
  const std::string* host = drive_host(letter);
  if (host == nullptr) return -1;
  struct statvfs sv;
  if (::statvfs(host->c_str(), &sv) != 0) return 0;
  return static_cast<long long>(sv.f_bavail) * static_cast<long long>(sv.f_frsize);
}

}  // namespace yorl::platform
