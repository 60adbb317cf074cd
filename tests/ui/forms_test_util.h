// Shared by the field, form, chooser, table editor and viewer tests: the
// headless console driven by a key script, reading cells and rows back,
// SNAP dumps, golden screens under tests/golden/forms, and a temporary
// directory that is drive C: and the current directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/headless_backend.h"
#include "support/screen_test.h"
#include "support/script_screen.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl::formtest {

using test::read_file;
using test::read_snaps;
using test::Snap;
using test::TempDrive;
using test::write_file;

// The headless console playing a key script, with the toolkit put back to
// its start-up state.
class Screen : public test::ScriptScreen {
 public:
  explicit Screen(const std::string& script) : test::ScriptScreen(script) {
    reset_keys_state();
    // The free-memory indicator's numbers change from run to run; golden
    // screens leave it out.
    no_memfree = 1;
    // The help stack as start-up leaves it: only the general topic.
    while (Help > 0) pophelp();
    if (Help < 0) pushhelp("yorlhelp.hlp");
    first_output();
    platform::con_window(1, 1, 80, 25);
  }
  ~Screen() { no_memfree = 0; }
};

// Row r (1-based) of the screen as UTF-8 text.
inline std::string row(int r) { return platform::con_dump_text()[static_cast<size_t>(r - 1)]; }

// n characters of the screen from absolute (col, row) as code page 437 bytes.
inline std::string cells(int col, int r, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(platform::con_readcell(col + i, r).ch);
  return s;
}
inline uint8_t attr_at(int col, int r) { return platform::con_readcell(col, r).attr; }

// Writes text at absolute (col, row) in attr (a field's initial contents).
inline void put(int col, int r, const std::string& s, uint8_t attr) {
  platform::con_direct_write(col, r, s.data(), static_cast<int>(s.size()), attr);
}

// The glyphs of a UTF-8 screen row, one per column.
inline std::u32string glyphs(const std::string& row) {
  std::u32string u;
  size_t i = 0;
  while (i < row.size()) {
    char32_t cp = 0;
    const int n = platform::decode_utf8(std::string_view(row).substr(i), &cp);
    if (n <= 0) break;
    u.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return u;
}

// n columns of a UTF-8 row from col (1-based); glyphs outside ASCII read '?'.
inline std::string ascii_at(const std::string& row, int col, int n) {
  const std::u32string u = glyphs(row);
  std::string s;
  for (int i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(col - 1 + i);
    const char32_t c = k < u.size() ? u[k] : U' ';
    s += c < 128 ? static_cast<char>(c) : '?';
  }
  return s;
}

inline std::string snap_text(const Snap& s) {
  std::string got = "cursor " + s.cursor + "\n";
  for (const auto& l : s.text) got += l + "\n";
  got += "--- attr\n";
  for (const auto& l : s.attr) got += l + "\n";
  return got;
}

// The screen now, in the same form as a snap.
inline Snap current_screen() {
  Snap s;
  s.text = platform::con_dump_text();
  s.attr = platform::con_dump_attr();
  s.cursor = "-";
  return s;
}

// Compares a screen with tests/golden/forms/<name>.txt; YORL_UPDATE_GOLDEN=1
// writes the file instead.
inline void expect_golden(const Snap& s, const std::string& name) {
  EXPECT_TRUE(test::text_matches_file(snap_text(s),
                                      std::string(YORL_GOLDEN_DIR) + "/forms/" + name + ".txt"));
}

}  // namespace yorl::formtest
