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
#include "support/script_screen.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl::testutil {

using test::read_file;
using test::read_snaps;
using test::Snap;
using test::TempDrive;
using test::write_file;

// The headless console with a key script, the toolkit reset and the first
// output done.
class Screen : public test::ScriptScreen {
 public:
  explicit Screen(const std::string& script, int mode = platform::kModeColor80)
      : test::ScriptScreen(script, mode) {
    test::reset_toolkit();
    first_output();
  }
};

// Compares a snap with tests/golden/help/<name>.txt, a screen in the SNAP
// format numbered 1. YORL_UPDATE_GOLDEN=1 writes the file.
inline void expect_golden(const Snap& s, const std::string& name) {
  std::string got = "=== snap 1 cursor " + s.cursor + "\n";
  for (const auto& l : s.text) got += l + "\n";
  got += "=== attr 1\n";
  for (const auto& l : s.attr) got += l + "\n";
  EXPECT_TRUE(
      test::text_matches_file(got, std::string(YORL_GOLDEN_DIR) + "/help/" + name + ".txt"));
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
