// The drive map and DOS paths: parsing YORL_DRIVES, canonical DOS paths, the
// case-insensitive resolution of DOS names to host names, the reverse mapping
// of host paths, the current drive and directories, and YORL_Dir.
#include "platform/dos_path.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/dos_internal.h"
#include "platform/process.h"

namespace yorl::platform {
namespace {

// Filled by set_drive_map, which keeps letters upper case and unique and host paths normalised;
// lookups rely on that. The order matters: the first mount is the fallback drive in reset_cwd.
std::vector<Mount> g_mounts;
// An upper-case letter, since g_drive - 'A' indexes g_cwd. It stays 'C' even when nothing is
// mounted.
char g_drive = 'C';
// One current directory per drive, as DOS keeps them: upper-case components
// below the root.
std::array<std::vector<std::string>, 26> g_cwd;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Folds ASCII letters without asking the locale, so bytes of 128 and above pass through unchanged.
char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters DOS allows in a name besides letters and digits (and bytes of 128
// and above).
bool name_char(unsigned char c) {
  if (c >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating NUL of its list, hence the extra test that keeps byte 0 out.
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// 8.3 check of a name that may also hold '*' and '?' (a search pattern). An
// empty extension after a dot is allowed in patterns ("*.").
bool valid_pattern(std::string_view name) {
  // The split is at the first dot, so ".profile" fails with an empty base. "A.B.C" gives the
  // extension "B.C", which passes the length test and is refused by the search for a second dot.
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (ext.find('.') != std::string_view::npos) return false;
  for (std::string_view part : {base, ext}) {
    for (char c : part) {
      if (c != '*' && c != '?' && !name_char(static_cast<unsigned char>(c))) return false;
    }
  }
  return true;
}

// Lexically normalised absolute host path: no "//", ".", ".." or trailing
// '/'. False for a relative path or one holding a NUL byte.
bool normalize_host(std::string_view in, std::string* out) {
  // Works on the text alone: "/srv//bbs/./c/../d/" becomes "/srv/bbs/d", and ".." at the root is
  // dropped. After a symbolic link, ".." removes the link's name, not the parent of its target. On
  // failure *out is untouched.
  if (in.empty() || in[0] != '/' || in.find('\0') != std::string_view::npos) return false;
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < in.size()) {
    size_t j = in.find('/', i);
    if (j == std::string_view::npos) j = in.size();
    std::string_view p = in.substr(i, j - i);
    if (p == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!p.empty() && p != ".") {
      parts.push_back(p);
    }
    i = j + 1;
  }
  // parts still views the input here, so out must not be the string that in refers to.
  out->clear();
  for (std::string_view p : parts) {
    out->push_back('/');
    out->append(p);
  }
  if (out->empty()) *out = "/";
  return true;
}

// Takes either case. The pointer goes into g_mounts and is valid until set_drive_map fills the
// list again.
const Mount* find_mount(char letter) {
  letter = up(letter);
  for (const Mount& m : g_mounts) {
    if (m.letter == letter) return &m;
  }
  return nullptr;
}

// True when `path` is `root` or lies below it (component boundary).
bool under(const std::string& path, const std::string& root, std::string_view* rest) {
  // The root needs its own case: the boundary test below would look for a '/' at index 1 of "/srv"
  // and fail. In both cases rest views path and must not outlive it.
  if (root == "/") {
    *rest = std::string_view(path).substr(1);
    return true;
  }
  if (path.compare(0, root.size(), root) != 0) return false;
  if (path.size() == root.size()) {
    *rest = {};
    return true;
  }
  // Keeps a sibling with the same beginning out: with root "/srv/bbs", the path "/srv/bbs2" has
  // '2' at index 8, not '/'.
  if (path[root.size()] != '/') return false;
  *rest = std::string_view(path).substr(root.size() + 1);
  return true;
}

// Maps a normalised host path through the longest containing mount. When
// `real` is set, the mounts' real paths (symbolic links resolved) are used.
bool map_host(const std::string& path, bool real, std::string* dos) {
  // With C=/srv and D=/srv/cd, "/srv/cd/games" lies under both; the longer root wins and gives
  // D:\GAMES. For equal roots the earlier mount stays. *dos is written only on success.
  const Mount* best = nullptr;
  std::string best_root;
  std::string_view best_rest;
  for (const Mount& m : g_mounts) {
    std::string root = m.host;
    if (real) {
      char buf[PATH_MAX];
      // A mount whose directory cannot be resolved is left out of this comparison; the others
      // still count.
      if (::realpath(m.host.c_str(), buf) == nullptr) continue;
      root = buf;
    }
    std::string_view rest;
    if (under(path, root, &rest) && (best == nullptr || root.size() > best_root.size())) {
      best = &m;
      best_root = root;
      best_rest = rest;
    }
  }
  if (best == nullptr) return false;
  std::string out = std::string(1, best->letter) + ":\\";
  size_t i = 0;
  bool first = true;
  while (i < best_rest.size()) {
    size_t j = best_rest.find('/', i);
    if (j == std::string_view::npos) j = best_rest.size();
    std::string_view comp = best_rest.substr(i, j - i);
    if (!valid_83(comp)) return false;  // not nameable in DOS
    if (!first) out.push_back('\\');
    out += detail::upper(comp);
    first = false;
    i = j + 1;
  }
  // The same limit as in split_dos_path, so a path produced here is not too long to be parsed
  // again.
  if (out.size() >= static_cast<size_t>(kMaxDosPath)) return false;
  *dos = out;
  return true;
}

// Current drive and directory from the host working directory. Outside every
// mount, the first mount's root (C:\ when there is no mount at all).
void reset_cwd() {
  // The fallback state is set before anything can fail, so each early return below leaves a usable
  // drive with all directories at the root. g_mounts must already be filled, because both map_host
  // and split_dos_path consult it.
  for (auto& d : g_cwd) d.clear();
  g_drive = g_mounts.empty() ? 'C' : g_mounts.front().letter;
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return;
  std::string dos;
  std::string norm;
  if (!normalize_host(buf, &norm)) return;
  // The path is compared as text first, then against the resolved mounts, since getcwd reports a
  // directory without the links that a mount may be written with.
  if (!map_host(norm, false, &dos) && !map_host(norm, true, &dos)) return;
  detail::DosParts parts;
  if (detail::split_dos_path(dos, &parts) != kPathOk) return;
  g_drive = parts.drive;
  for (std::string& c : parts.comps) c = detail::upper(c);
  g_cwd[g_drive - 'A'] = parts.comps;
}

// A small index of host directories: DOS upper-case name to the host names
// that fold to it, so that looking up a name that is not there (the pending
// file of every area, at each leave and load and in every tool) reads a
// folder once, not once per name. It stays valid while the folder's
// modification time (which every name made, renamed or removed in it
// changes) and identity stay; hits are re-checked with lstat. A folder is
// indexed only once its time has settled: a change within the same tick of
// the file system's clock as the reading could leave the time as it was,
// so until the tick has surely passed a miss reads the folder without
// keeping what it read.
struct DirIndex {
  struct timespec mtime {};
  ino_t ino = 0;
  dev_t dev = 0;
  std::multimap<std::string, std::string> names;
};
std::map<std::string, DirIndex> g_index;
// The folders read once for a miss, not yet indexed: their time then.
struct DirStamp {
  struct timespec mtime {};
  ino_t ino = 0;
  dev_t dev = 0;
  bool operator==(const DirStamp& o) const {
    return mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec && ino == o.ino &&
           dev == o.dev && ino != 0;
  }
};
std::map<std::string, DirStamp> g_missed;
// The settling time of each file system seen (by device).
std::map<dev_t, long long> g_settle_ns;
// primer reads and writes the areas of a board in several threads at once.
std::mutex g_index_lock;

long long ns_of(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// How long after a change a folder's time is known to have moved on: the
// file systems with nanosecond times take them from the kernel's coarse
// clock, which ticks at least every 10 ms; the others may keep two seconds
// (FAT) or a server's clock.
long long settle_ns(const std::string& dir, dev_t dev) {
  auto it = g_settle_ns.find(dev);
  if (it != g_settle_ns.end()) return it->second;
  static constexpr unsigned long kFine[] = {
      0xEF53,      // ext2/3/4
      0x01021994,  // tmpfs
      0x58465342,  // XFS
      0x9123683E,  // Btrfs
      0xF2F52010,  // F2FS
      0x2FC12FC1,  // ZFS
  };
  long long wait = 3000000000LL;
  struct statfs fs;
  if (::statfs(dir.c_str(), &fs) == 0) {
    for (unsigned long magic : kFine)
      if (static_cast<unsigned long>(fs.f_type) == magic) wait = 20000000LL;
  }
  g_settle_ns[dev] = wait;
  return wait;
}

bool scan_dir(const std::string& dir, const struct stat& st, DirIndex* idx) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  idx->names.clear();
  idx->mtime = st.st_mtim;
  idx->ino = st.st_ino;
  idx->dev = st.st_dev;
  std::vector<std::string> all;
  while (struct dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    all.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(all.begin(), all.end());
  for (std::string& n : all) idx->names.emplace(detail::upper(n), std::move(n));
  return true;
}

// The folder read once for one name, nothing kept: the name as it is there
// in upper case, else the first (by host name) that folds to it.
bool scan_for(const std::string& dir, const std::string& key, std::string* host_name) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  std::string best;
  bool found = false;
  while (struct dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n.size() != key.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n.size() && same; ++i) same = up(n[i]) == key[i];
    if (!same) continue;
    if (!found || n == key || (best != key && n < best)) best = std::string(n);
    found = true;
  }
  ::closedir(d);
  if (found) *host_name = best;
  return found;
}

bool exists_host(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link still counts as a taken name.
  return ::lstat(path.c_str(), &st) == 0;
}

bool lookup_index(const DirIndex& idx, const std::string& dir, const std::string& key,
                  std::string* host_name) {
  // Two passes over the names that fold to key: first one spelled exactly in upper case, then the
  // first that still exists. With "Readme.txt" and "readme.txt" on disk, the second pass picks
  // "Readme.txt", which sorts first.
  auto range = idx.names.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == key && exists_host(detail::host_join(dir, it->second))) {
      *host_name = it->second;
      return true;
    }
  }
  for (auto it = range.first; it != range.second; ++it) {
    if (exists_host(detail::host_join(dir, it->second))) {
      *host_name = it->second;
      return true;
    }
  }
  return false;
}

}  // namespace

namespace detail {

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = up(c);
  return r;
}

std::string host_join(const std::string& dir, std::string_view name) {
  std::string r = dir;
  if (r.empty() || r.back() != '/') r.push_back('/');
  r.append(name);
  return r;
}

bool find_entry(const std::string& dir, const std::string& name, std::string* host_name) {
  if (exists_host(host_join(dir, name))) {
    *host_name = name;
    return true;
  }
  std::string key = upper(name);
  if (key != name && exists_host(host_join(dir, key))) {
    *host_name = key;
    return true;
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return false;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::lock_guard<std::mutex> hold(g_index_lock);
  auto it = g_index.find(dir);
  if (it != g_index.end() && st.st_ino == it->second.ino && st.st_dev == it->second.dev &&
      st.st_mtim.tv_sec == it->second.mtime.tv_sec &&
      st.st_mtim.tv_nsec == it->second.mtime.tv_nsec) {
    if (lookup_index(it->second, dir, key, host_name)) return true;
    // The index names every entry: a name it lacks is not there, unless a
    // hit has gone (then the folder is read again).
    if (it->second.names.count(key) == 0) return false;
  }
  const bool young = ns_of(now) - ns_of(st.st_mtim) < settle_ns(dir, st.st_dev);
  if (it != g_index.end()) g_index.erase(it);
  // The first miss in a settled folder reads it for that name alone, as in a
  // young one: the index pays for itself only from the second (a single
  // look-up at start-up would otherwise sort the whole folder).
  DirStamp& seen = g_missed[dir];
  const DirStamp now_stamp{st.st_mtim, st.st_ino, st.st_dev};
  if (young || !(seen == now_stamp)) {
    seen = young ? DirStamp() : now_stamp;
    return scan_for(dir, key, host_name) && exists_host(host_join(dir, *host_name));
  }
  if (g_index.size() > 32) g_index.clear();
  if (g_missed.size() > 32) g_missed.clear();
  DirIndex& idx = g_index[dir];
  if (!scan_dir(dir, st, &idx)) {
    g_index.erase(dir);
    return false;
  }
  return lookup_index(idx, dir, key, host_name);
}

int split_dos_path(std::string_view in, DosParts* out) {
  *out = DosParts();
  if (in.empty() || in.find('\0') != std::string_view::npos) return kPathBadName;
  // Tests the text as given. The length is tested again at the end, because joining a relative
  // path to the current directory can make it longer.
  if (in.size() >= static_cast<size_t>(kMaxDosPath)) return kPathTooLong;
  std::string s(in);
  std::replace(s.begin(), s.end(), '/', '\\');
  std::string_view rest = s;
  char drive;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (!is_letter(rest[0])) return kPathInvalidDrive;
    drive = up(rest[0]);
    rest.remove_prefix(2);
  } else {
    drive = g_drive;
  }
  if (find_mount(drive) == nullptr) return kPathInvalidDrive;
  std::vector<std::string> comps;
  // Without a leading backslash the path starts from that drive's own directory: if D: stands in
  // \GAMES, "D:FOO" gives GAMES and FOO, while "D:\FOO" gives FOO alone.
  if (rest.empty() || rest[0] != '\\') comps = g_cwd[drive - 'A'];
  size_t i = 0;
  // The bound includes rest.size(), so an empty rest or a trailing backslash yields one empty
  // component, which is skipped.
  while (i <= rest.size()) {
    size_t j = rest.find('\\', i);
    if (j == std::string_view::npos) j = rest.size();
    std::string_view c = rest.substr(i, j - i);
    i = j + 1;
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      // ".." at the root is ignored. It is applied before names are checked, so in
      // "TOOLONGNAME\..\A" the invalid component is already gone and the path is accepted as A.
      if (!comps.empty()) comps.pop_back();
      continue;
    }
    comps.emplace_back(c);
  }
  bool wild = false;
  for (size_t k = 0; k < comps.size(); ++k) {
    std::string& c = comps[k];
    bool has_wild = c.find_first_of("*?") != std::string::npos;
    bool last = k + 1 == comps.size();
    if (has_wild) {
      // Wildcards may stand only in the last component, and are checked by the looser pattern rule
      // because valid_83 refuses them.
      if (!last || !valid_pattern(c)) return kPathBadName;
      wild = true;
      continue;
    }
    // "NAME." is the name without an extension, as on DOS.
    if (c.size() > 1 && c.back() == '.' && c[c.size() - 2] != '.') c.pop_back();
    if (!valid_83(c)) return kPathBadName;
  }
  size_t len = 3;  // "C:\"
  // Counts a separator before every component but the first: C:\A\B is 3 + 1 + 2 = 6.
  for (size_t k = 0; k < comps.size(); ++k) len += comps[k].size() + (k ? 1 : 0);
  if (len >= static_cast<size_t>(kMaxDosPath)) return kPathTooLong;
  out->drive = drive;
  out->comps = std::move(comps);
  out->wild = wild;
  return kPathOk;
}

int resolve_parts(const DosParts& parts, std::string* host, bool follow_last) {
  const Mount* m = find_mount(parts.drive);
  if (m == nullptr) return kPathInvalidDrive;
  std::string path = m->host;
  // Whether a link stands on the way below the drive's root: only then can
  // the path lead out of the drives (a drive's root may be a link itself).
  bool linked = false;
  bool last_is_link = false;
  std::string parent = path;
  for (size_t k = 0; k < parts.comps.size(); ++k) {
    const std::string& c = parts.comps[k];
    bool last = k + 1 == parts.comps.size();
    parent = path;
    if (last && parts.wild) {
      path = host_join(path, c);
      break;
    }
    std::string name;
    if (find_entry(path, c, &name)) {
      path = host_join(path, name);
      struct stat st;
      const bool there = ::lstat(path.c_str(), &st) == 0;
      const bool is_link = there && S_ISLNK(st.st_mode);
      if (!last) {
        linked = linked || is_link;
        if (!there || (is_link && ::stat(path.c_str(), &st) != 0) || !S_ISDIR(st.st_mode))
          return kPathNotFound;
      } else {
        last_is_link = is_link;
      }
    } else if (last) {
      path = host_join(path, c);  // a new name, created as written
    } else {
      return kPathNotFound;
    }
  }
  if (linked || (last_is_link && follow_last)) {
    if (!inside_drives(last_is_link && follow_last ? path : parent)) {
      note_cause(kCauseOutsideDrives);
      return kPathOutside;
    }
  }
  *host = path;
  return kPathOk;
}

void note_path_failure(int path_result) {
  note_cause(path_result == kPathOutside ? kCauseOutsideDrives : kCauseMissing);
}

int path_to_file_result(int r) {
  switch (r) {
    case kPathOk:
      return kFileOk;
    case kPathInvalidDrive:
      return kFileInvalidDrive;
    case kPathTooLong:
    case kPathBadName:
      return kFileBadPath;
    default:
      return kFileNotFound;
  }
}

}  // namespace detail

namespace {

// Where a link to nowhere leads: the place a file made through it would
// take, its folder's links resolved, links from there on followed (up to
// the host's own limit of 40). A folder that does not exist either is taken
// as written. "" for a loop of links.
std::string dangling_target(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return path;  // no link (any more): the place itself
    target[n] = 0;
    std::string next = target;
    if (next.empty()) return "";
    if (next[0] != '/') next = path.substr(0, path.rfind('/') + 1) + next;
    const size_t slash = next.rfind('/');
    const std::string dir = slash == 0 ? "/" : next.substr(0, slash);
    char real[PATH_MAX];
    if (::realpath(dir.c_str(), real) == nullptr) {
      std::string norm;
      return normalize_host(next, &norm) ? norm : "";
    }
    path = detail::host_join(real, next.substr(slash + 1));
  }
  return "";
}

}  // namespace

bool inside_drives(const std::string& host_path) {
  for (const Mount& m : g_mounts)
    if (m.host == "/") return true;
  std::string real;
  char buf[PATH_MAX];
  if (::realpath(host_path.c_str(), buf) != nullptr) {
    real = buf;
  } else {
    real = dangling_target(host_path);
    if (real.empty()) return false;
  }
  for (const Mount& m : g_mounts) {
    std::string_view rest;
    if (under(real, m.host, &rest)) return true;
    if (::realpath(m.host.c_str(), buf) != nullptr && under(real, buf, &rest)) return true;
  }
  return false;
}

// All or nothing: out is emptied first and filled only when every item is valid. "c=/srv/bbs/c;
// D:=/mnt/cd/" gives C on /srv/bbs/c and D on /mnt/cd.
bool parse_drive_map(std::string_view value, std::vector<Mount>* out) {
  out->clear();
  std::vector<Mount> mounts;
  size_t i = 0;
  while (i <= value.size()) {
    size_t j = value.find(';', i);
    if (j == std::string_view::npos) j = value.size();
    std::string_view item = value.substr(i, j - i);
    i = j + 1;
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (item.empty()) continue;  // "C=/x;" and ";;" are tolerated
    // The split is at the first '=', so a host path may contain further ones; it cannot contain
    // ';', which ends the item.
    size_t eq = item.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view letter = item.substr(0, eq);
    while (!letter.empty() && (letter.back() == ' ' || letter.back() == '\t')) {
      letter.remove_suffix(1);
    }
    if (letter.size() == 2 && letter[1] == ':') letter.remove_suffix(1);  // "C:=/x"
    if (letter.size() != 1 || !is_letter(letter[0])) return false;
    std::string_view path = item.substr(eq + 1);
    while (!path.empty() && (path.front() == ' ' || path.front() == '\t')) path.remove_prefix(1);
    Mount m;
    m.letter = up(letter[0]);
    if (!normalize_host(path, &m.host)) return false;
    for (const Mount& o : mounts) {
      // A repeated letter rejects the whole value here, whereas set_drive_map skips the later one.
      if (o.letter == m.letter) return false;
    }
    mounts.push_back(std::move(m));
  }
  if (mounts.empty()) return false;
  *out = std::move(mounts);
  return true;
}

int init_drive_map(std::string* err) {
  const char* v = std::getenv("YORL_DRIVES");
  std::vector<Mount> mounts;
  if (v == nullptr || *v == '\0') {
    mounts.push_back(Mount{'C', "/"});
  } else if (!parse_drive_map(v, &mounts)) {
    if (err != nullptr) {
      *err = std::string("YORL_DRIVES: malformed value \"") + v +
             "\"; expected LETTER=/host/dir[;LETTER=/host/dir...], e.g. C=/srv/bbs/c;D=/mnt/cd";
    }
    // A malformed value still installs the default map, so the path functions work even if the
    // caller carries on after -1.
    set_drive_map({Mount{'C', "/"}});
    return -1;
  }
  set_drive_map(mounts);
  return 0;
}

void set_drive_map(const std::vector<Mount>& mounts) {
  g_mounts.clear();
  for (const Mount& m : mounts) {
    Mount n;
    n.letter = up(m.letter);
    if (n.letter < 'A' || n.letter > 'Z' || find_mount(n.letter) != nullptr) continue;
    if (!normalize_host(m.host, &n.host)) continue;
    g_mounts.push_back(std::move(n));
  }
  g_index.clear();
  g_missed.clear();
  reset_cwd();
}

const std::vector<Mount>& drive_map() { return g_mounts; }

const std::string* drive_host(char letter) {
  const Mount* m = find_mount(letter);
  return m ? &m->host : nullptr;
}

bool valid_83(std::string_view name) {
  if (name.find_first_of("*?") != std::string_view::npos) return false;
  size_t dot = name.find('.');
  // valid_pattern would let this through for the sake of "*."; split_dos_path strips one trailing
  // dot before asking, so "NAME." still works in a path.
  if (dot != std::string_view::npos && dot + 1 == name.size()) return false;  // "NAME."
  return valid_pattern(name);
}

// Purely textual apart from the drive map and current directories: the file need not exist, and a
// wildcard in the last component is kept. The root alone keeps its trailing backslash, as "C:\".
int dos_fullpath(std::string_view dos_path, std::string* out) {
  detail::DosParts parts;
  int r = detail::split_dos_path(dos_path, &parts);
  if (r != kPathOk) return r;
  std::string s = std::string(1, parts.drive) + ":\\";
  for (size_t k = 0; k < parts.comps.size(); ++k) {
    if (k) s.push_back('\\');
    s += detail::upper(parts.comps[k]);
  }
  *out = s;
  return kPathOk;
}

int dos_to_host(std::string_view dos_path, std::string* host) {
  detail::DosParts parts;
  int r = detail::split_dos_path(dos_path, &parts);
  if (r != kPathOk) return r;
  return detail::resolve_parts(parts, host);
}

std::string absolute_host_path(std::string_view host_path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(host_path), ec);
  if (ec) return std::string(host_path);
  std::string out = p.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

bool host_to_dos(std::string_view host_path, std::string* dos) {
  std::string norm;
  if (!normalize_host(host_path, &norm)) return false;
  if (map_host(norm, false, dos)) return true;
  // The host path may reach a mount through a symbolic link (or the mount
  // may be one): compare real paths.
  char buf[PATH_MAX];
  if (::realpath(norm.c_str(), buf) != nullptr && map_host(buf, true, dos)) return true;
  // realpath fails for a file that does not exist yet. If C is mounted on /bbs, a link to
  // /srv/bbs, then "/srv/bbs/NEW.TXT" matches neither test above but maps here to C:\NEW.TXT.
  return map_host(norm, true, dos);
}

char get_current_drive() { return g_drive; }

bool set_current_drive(char letter) {
  letter = up(letter);
  if (find_mount(letter) == nullptr) return false;
  g_drive = letter;
  // The host working directory follows, so programs the user runs start in
  // the current DOS directory. A directory that vanished leaves it as it was.
  detail::DosParts parts;
  // The stored components were checked when they were set, so they go straight to resolve_parts
  // without being parsed again.
  parts.drive = letter;
  parts.comps = g_cwd[letter - 'A'];
  std::string host;
  if (detail::resolve_parts(parts, &host) == kPathOk) {
    if (::chdir(host.c_str()) != 0) {
      // Keep the DOS state; the host directory is only a convenience.
    }
  }
  return true;
}

std::string get_current_dir() {
  std::string s;
  for (const std::string& c : g_cwd[g_drive - 'A']) s += "\\" + c;
  // Gives no drive letter, and a trailing backslash only at the root: "\" or "\YORL\DATA".
  return s.empty() ? "\\" : s;
}

int set_current_dir(std::string_view dos_path) {
  detail::DosParts parts;
  int r = detail::split_dos_path(dos_path, &parts);
  if (r != kPathOk) return r;
  // split_dos_path accepts a search pattern, which cannot name a directory.
  if (parts.wild) return kPathBadName;
  std::string host;
  r = detail::resolve_parts(parts, &host);
  if (r != kPathOk) return r;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
  // The host directory moves first, and the DOS state changes only after that succeeds, so a
  // failure leaves both as they were. set_current_drive, by contrast, switches even when chdir
  // fails.
  if (::chdir(host.c_str()) != 0) return kPathNotFound;
  for (std::string& c : parts.comps) c = detail::upper(c);
  // A path on another drive also makes that drive current, unlike the DOS CD command.
  g_drive = parts.drive;
  g_cwd[g_drive - 'A'] = parts.comps;
  return kPathOk;
}

// Needs the drive map in place, as every branch that succeeds maps through it. *out is written
// only on success, and the directory is not checked for existence.
int yorl_dir(std::string* out, std::string* err) {
  const char* v = std::getenv("YORL_DIR");
  std::string dos;
  if (v != nullptr && *v != '\0') {
    // A leading '/' marks a host path, so a DOS path written with forward slashes needs its drive
    // letter here: "C:/YORL", not "/YORL".
    if (v[0] == '/') {
      if (!host_to_dos(v, &dos)) {
        if (err != nullptr) {
          *err = std::string("YORL_DIR: host path \"") + v +
                 "\" lies outside every drive of YORL_DRIVES (or is no DOS name); expected a "
                 "DOS path such as C:\\YORL or a host directory inside a mapped drive";
        }
        return -1;
      }
    } else if (dos_fullpath(v, &dos) != kPathOk) {
      if (err != nullptr) {
        *err = std::string("YORL_DIR: \"") + v +
               "\" is not a valid DOS path; expected a DOS path such as C:\\YORL or a host "
               "directory inside a mapped drive";
      }
      return -1;
    }
  } else if (!installed_data_dir().empty()) {
    if (err != nullptr) {
      *err =
          "YORL_DIR is not set: an installed program keeps no database beside itself; set "
          "YORL_DIR to the board's YORL folder, a DOS path such as C:\\YORL or a host directory "
          "inside a mapped drive";
    }
    return -1;
  } else {
    std::string exe = program_path();
    size_t slash = exe.rfind('/');
    // A program directly under the root has its slash at index 0, where substr would give an empty
    // string; "/" is used instead.
    std::string dir = slash == std::string::npos || slash == 0 ? "/" : exe.substr(0, slash);
    if (!host_to_dos(dir, &dos)) {
      if (err != nullptr) {
        *err = "YORL_DIR: the program's directory \"" + dir +
               "\" lies outside every drive of YORL_DRIVES; set YORL_DIR to a DOS path such as "
               "C:\\YORL or a host directory inside a mapped drive";
      }
      return -1;
    }
  }
  // Callers can append a file name directly: "C:\YORL" becomes "C:\YORL\", while a drive root
  // already ends in a backslash.
  if (dos.back() != '\\') dos.push_back('\\');
  *out = dos;
  return 0;
}

}  // namespace yorl::platform
