// Shared by the help, browse and shell tests: a temporary directory mapped as
// drive C: and made current, the headless console driven by a key script
// whose SNAP dumps (screens taken while a window waits for keys) are read
// back and compared with golden files in the format of support/screen_test.h,
// and a YORL.HLP builder that follows the file's documented layout
// independently of mkhelp.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/headless_backend.h"
#include "platform/heap.h"
#include "support/screen_test.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl::testutil {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A temporary directory that is drive C: and the current directory.
class TempDrive {
 public:
  TempDrive() {
    char tmpl[] = "/tmp/yorlhelpXXXXXX";
    char* d = mkdtemp(tmpl);
    if (d) dir_ = d;
    std::filesystem::current_path(dir_);
    platform::set_drive_map({platform::Mount{'C', dir_}});
    platform::set_current_dir("C:\\");
  }
  ~TempDrive() {
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }
  std::string host(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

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
      size_t c = line.find("cursor ");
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

// The headless console with a key script; SNAP tokens append to a dump file.
class Screen {
 public:
  explicit Screen(const std::string& script, int mode = platform::kModeColor80) {
    char tmpl[] = "/tmp/yorlsnapXXXXXX";
    int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    dump_ = tmpl;
    platform::HeadlessOptions opt;
    opt.dump_file = dump_;
    opt.initial_mode = mode;
    std::string bad;
    auto be = platform::headless_backend_from_script(script, opt, &bad);
    EXPECT_TRUE(be) << "bad script token: " << bad;
    platform::console_open_with(std::move(be));
    // A test that runs out of keys reads ESC instead of ending the program.
    platform::set_console_exhausted_handler([] {});
    test::reset_toolkit();
    first_output();
  }
  ~Screen() {
    std::remove(dump_.c_str());
    platform::set_console_exhausted_handler(nullptr);
  }
  std::vector<Snap> snaps() const { return read_snaps(dump_); }
  static std::string row(int r) { return platform::con_dump_text()[static_cast<size_t>(r - 1)]; }

 private:
  std::string dump_;
};

// Compares a snap with tests/golden/help/<name>.txt, a screen in the SNAP
// format numbered 1. YORL_UPDATE_GOLDEN=1 writes the file.
inline void expect_golden(const Snap& s, const std::string& name) {
  std::string got = "=== snap 1 cursor " + s.cursor + "\n";
  for (const auto& l : s.text) got += l + "\n";
  got += "=== attr 1\n";
  for (const auto& l : s.attr) got += l + "\n";
  std::string path = std::string(YORL_GOLDEN_DIR) + "/help/" + name + ".txt";
  const char* upd = getenv("YORL_UPDATE_GOLDEN");
  if (upd && std::string(upd) == "1") {
    std::filesystem::create_directories(std::string(YORL_GOLDEN_DIR) + "/help");
    write_file(path, got);
    return;
  }
  std::string want = read_file(path);
  ASSERT_FALSE(want.empty()) << "missing golden file " << path
                             << " (run with YORL_UPDATE_GOLDEN=1 to create it)";
  EXPECT_EQ(want, got) << "screen differs from " << path;
}

inline void put16(std::string* s, size_t at, uint32_t v) {
  (*s)[at] = static_cast<char>(v & 0xFF);
  (*s)[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Builds a help file: 100-byte header (N at 10), 20-byte entries, negated data.
inline std::string build_hlp(const std::vector<std::pair<std::string, std::string>>& topics) {
  std::string f(100 + 20 * topics.size(), '\0');
  put16(&f, 10, static_cast<uint32_t>(topics.size()));
  uint32_t off = static_cast<uint32_t>(f.size());
  for (size_t i = 0; i < topics.size(); ++i) {
    size_t e = 100 + 20 * i;
    f.replace(e, topics[i].first.size(), topics[i].first);
    put16(&f, e + 13, off & 0xFFFF);
    put16(&f, e + 15, off >> 16);
    put16(&f, e + 17, static_cast<uint32_t>(topics[i].second.size()));
    off += static_cast<uint32_t>(topics[i].second.size());
  }
  for (const auto& t : topics) {
    for (char c : t.second) f.push_back(static_cast<char>(0 - static_cast<unsigned char>(c)));
  }
  return f;
}

// Puts the help stack back to the start-up state: only the general topic.
inline void reset_help_stack() {
  while (Help > 0) pophelp();
  if (Help < 0) pushhelp("yorlhelp.hlp");
}

}  // namespace yorl::testutil
