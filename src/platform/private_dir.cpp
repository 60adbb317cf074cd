// The private scratch directory.
#include "platform/private_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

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

}  // namespace

PrivateDir::PrivateDir() {
  std::string pattern = temp_root() + "/yorl-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // mkdtemp makes a new directory of mode 0700 under a name nobody else
  // can have taken before, so nothing in it was put there by someone else.
  if (::mkdtemp(buf.data()) != nullptr) host_ = buf.data();
}

PrivateDir::~PrivateDir() {
  if (host_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(host_, ec);
}

int PrivateDir::clear() {
  if (host_.empty()) return -1;
  std::error_code ec;
  int result = 0;
  for (const auto& e : std::filesystem::directory_iterator(host_, ec)) {
    std::error_code ec2;
    // remove_all removes a symbolic link itself, not what it points to.
    std::filesystem::remove_all(e.path(), ec2);
    if (ec2) result = -1;
  }
  return ec ? -1 : result;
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
