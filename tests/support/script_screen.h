// Test helpers shared by the screen tests that read their screens back from
// SNAP dumps: the snap reader, a temporary drive C: that is also
// the current directory, and the headless console playing a key script whose
// SNAP tokens go to a private dump file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/headless_backend.h"
#include "support/files.h"

namespace yorl::test {

struct Snap {
  std::vector<std::string> text;  // UTF-8 rows
  std::vector<std::string> attr;  // hex rows
  std::string cursor;             // "COL,ROW on|off"
};

// Splits a dump file into its snaps.
inline std::vector<Snap> read_snaps(const std::string& path) {
  std::vector<Snap> out;
  std::istringstream in(read_file(path));
  std::string line;
  int part = 0;  // 1 text, 2 attr
  while (std::getline(in, line)) {
    if (line.rfind("=== snap ", 0) == 0) {
      out.emplace_back();
      const size_t c = line.find("cursor ");
      if (c != std::string::npos) out.back().cursor = line.substr(c + 7);
      part = 1;
    } else if (line.rfind("=== attr ", 0) == 0) {
      part = 2;
    } else if (!out.empty()) {
      (part == 1 ? out.back().text : out.back().attr).push_back(line);
    }
  }
  return out;
}

// A temporary directory that is drive C: and the current directory; removed
// with everything in it at the end. With a leaf name (which may hold any
// character) drive C: is a folder of that name inside the temporary one.
class TempDrive {
 public:
  explicit TempDrive(const std::string& leaf = "") {
    char tmpl[] = "/tmp/yorldriveXXXXXX";
    const char* d = mkdtemp(tmpl);
    if (d == nullptr) throw std::runtime_error("cannot make a temporary drive in /tmp");
    base_ = d;
    dir_ = leaf.empty() ? base_ : base_ + "/" + leaf;
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    platform::set_drive_map({platform::Mount{'C', dir_}});
    platform::set_current_dir("C:\\");
  }
  ~TempDrive() {
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(base_, ec);
  }
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;
  const std::string& dir() const { return dir_; }
  std::string host(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string base_;
  std::string dir_;
};

// The headless console playing a key script; SNAP tokens append to a private
// dump file. Running out of keys reads ESC instead of ending the test.
class ScriptScreen {
 public:
  explicit ScriptScreen(const std::string& script, int mode = platform::kModeColor80) {
    char tmpl[] = "/tmp/yorlsnapXXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    dump_ = tmpl;
    platform::HeadlessOptions opt;
    opt.dump_file = dump_;
    opt.initial_mode = mode;
    std::string bad;
    auto be = platform::headless_backend_from_script(script, opt, &bad);
    EXPECT_TRUE(be) << "bad script token: " << bad;
    platform::console_open_with(std::move(be));
    platform::set_console_exhausted_handler([] {});
  }
  ~ScriptScreen() {
    std::remove(dump_.c_str());
    platform::set_console_exhausted_handler(nullptr);
  }
  ScriptScreen(const ScriptScreen&) = delete;
  ScriptScreen& operator=(const ScriptScreen&) = delete;
  std::vector<Snap> snaps() const { return read_snaps(dump_); }
  static std::string row(int r) { return platform::con_dump_text()[static_cast<size_t>(r - 1)]; }

 private:
  std::string dump_;
};

}  // namespace yorl::test
