// Test support: the popup log (YORL_POPUP_LOG) of the test process itself,
// pointed at a temporary file while the object lives, so a test can read
// the popups that code under test showed.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace yorl::test {

class PopupLog {
 public:
  PopupLog() {
    char tmpl[] = "/tmp/yorl-popups-XXXXXX";
    int fd = ::mkstemp(tmpl);
    if (fd >= 0) ::close(fd);
    path_ = tmpl;
    ::setenv("YORL_POPUP_LOG", path_.c_str(), 1);
  }
  ~PopupLog() {
    ::unsetenv("YORL_POPUP_LOG");
    ::unlink(path_.c_str());
  }
  PopupLog(const PopupLog&) = delete;
  PopupLog& operator=(const PopupLog&) = delete;

  // The popups logged so far, one a line.
  std::vector<std::string> lines() const {
    std::ifstream in(path_);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // Forgets what was logged so far.
  void clear() const { std::ofstream(path_, std::ios::trunc); }

 private:
  std::string path_;
};

}  // namespace yorl::test
