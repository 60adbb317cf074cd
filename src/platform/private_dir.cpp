// The private scratch directory.
#include "platform/private_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/process.h"

namespace yorl::platform {

namespace {

std::string temp_root() {
  const char* t = std::getenv("TMPDIR");
  if (t != nullptr && t[0] == '/') {
    std::string s(t);
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  }
  return "/tmp";
}

// Entry names directly inside the directory (no "." and "..").
std::vector<std::string> entry_names(int dfd) {
  std::vector<std::string> out;
  const int dup = ::dup(dfd);
  if (dup < 0) return out;
  DIR* d = ::fdopendir(dup);
  if (d == nullptr) {
    ::close(dup);
    return out;
  }
  ::rewinddir(d);
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") out.push_back(n);
  }
  ::closedir(d);
  return out;
}

// Removes everything inside the open directory dfd. Nothing is followed: a
// link is removed as a link, and a sub-directory is opened with O_NOFOLLOW
// and emptied the same way. A directory that a program made unreadable or
// unwritable gets its owner's rights back first. 0, or -1 when something
// could not be removed.
int empty_dir(int dfd, int depth) {
  if (depth > 256) return -1;
  int result = 0;
  for (const std::string& n : entry_names(dfd)) {
    if (::unlinkat(dfd, n.c_str(), 0) == 0) continue;
    struct stat st;
    if (::fstatat(dfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
      result = -1;
      continue;
    }
    // Its rights back, so it can be emptied; when that fails, so does the
    // open or the removal below, which is counted.
    [[maybe_unused]] const int given_back = ::fchmodat(dfd, n.c_str(), 0700, 0);
    const int sub = ::openat(dfd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
      result = -1;
      continue;
    }
    if (empty_dir(sub, depth + 1) != 0) result = -1;
    ::close(sub);
    if (::unlinkat(dfd, n.c_str(), AT_REMOVEDIR) != 0) result = -1;
  }
  return result;
}

// Empties the directory at host and, when `remove` is set, removes it.
int remove_tree(const std::string& host, bool remove) {
  ::chmod(host.c_str(), 0700);
  const int dfd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dfd < 0) return -1;
  int result = empty_dir(dfd, 0);
  ::close(dfd);
  if (remove && ::rmdir(host.c_str()) != 0) result = -1;
  return result;
}

// The directories alive now, removed by an exit handler when the program
// ends before their owners do.
std::mutex g_live_mu;
std::set<std::string>& live() {
  static std::set<std::string> dirs;
  return dirs;
}

// Whether the exit handler is on the list (a handler runs once and leaves
// it, so the next directory puts it back).
std::atomic<bool> g_handler_set{false};

void track(const std::string& host) {
  if (!g_handler_set.exchange(true)) {
    add_exit_handler([] {
      g_handler_set.store(false);
      // No lock: this also runs from a fatal signal's handler, which may
      // have interrupted the code holding it.
      for (const std::string& d : live()) remove_tree(d, true);
    });
  }
  std::lock_guard<std::mutex> lock(g_live_mu);
  live().insert(host);
}

void untrack(const std::string& host) {
  std::lock_guard<std::mutex> lock(g_live_mu);
  live().erase(host);
}

}  // namespace

PrivateDir::PrivateDir() {
  std::string pattern = temp_root() + "/yorl-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // mkdtemp makes a new directory of mode 0700 under a name nobody else
  // can have taken before, so nothing in it was put there by someone else.
  if (::mkdtemp(buf.data()) != nullptr) {
    host_ = buf.data();
    track(host_);
  }
}

PrivateDir::~PrivateDir() {
  if (host_.empty()) return;
  remove_tree(host_, true);
  untrack(host_);
}

int PrivateDir::clear() {
  if (host_.empty()) return -1;
  return remove_tree(host_, false);
}

int PrivateDir::live_count() {
  std::lock_guard<std::mutex> lock(g_live_mu);
  return static_cast<int>(live().size());
}

int PrivateDir::read_file(std::string_view name, size_t max_bytes, std::string* out) const {
  if (host_.empty() || name.empty() || name.find('/') != std::string_view::npos) return -1;
  const int dfd = ::open(host_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return -1;
  std::string found;
  for (const std::string& n : entry_names(dfd)) {
    if (n.size() != name.size() || ::strncasecmp(n.c_str(), name.data(), name.size()) != 0)
      continue;
    if (found.empty() || n == name) found = n;
  }
  int result = -1;
  if (!found.empty()) {
    const int fd = ::openat(dfd, found.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
      if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
        result = -2;
      } else {
        std::string data;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) {
          data.append(buf, static_cast<size_t>(n));
          if (data.size() > max_bytes) break;
        }
        if (n >= 0 && data.size() <= max_bytes) {
          *out = std::move(data);
          result = 0;
        } else if (data.size() > max_bytes) {
          result = -2;
        }
      }
    }
    if (fd >= 0) ::close(fd);
  }
  ::close(dfd);
  return result;
}

}  // namespace yorl::platform
