// Test support of the database layer: a temporary board as drive C: with
// the database root C:\YORL, an area list made in memory, the headless
// console for the popups, and builders of database lines written by hand
// (byte by byte, independent of the line codec).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <utime.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "board/session.h"
#include "core/area_record.h"
#include "db/area_db.h"
#include "db/desc_store.h"
#include "db/file_table.h"
#include "platform/dos_path.h"
#include "platform/ems.h"
#include "platform/heap.h"
#include "support/board_fixture.h"
#include "support/dos_text.h"
#include "support/e2e.h"
#include "support/entry_table.h"
#include "support/screen_test.h"

namespace yorl::test {

// ---- Lines by hand -------------------------------------------------------

inline std::string le16(unsigned v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
inline std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A 50-byte line: type, sequence, then `body` from byte 3, zero-padded.
inline std::string raw_line(int type, unsigned seq, const std::string& body) {
  std::string l(50, '\0');
  l[0] = static_cast<char>(type);
  l.replace(1, 2, le16(seq));
  l.replace(3, body.size() < 47 ? body.size() : 47, body.substr(0, 47));
  return l;
}
inline std::string pad(const std::string& s, size_t n) {
  std::string r = s.substr(0, n);
  r.resize(n, '\0');
  return r;
}
inline std::string hdr_line(unsigned seq, const std::string& name, const std::string& ext,
                            uint32_t size, unsigned date) {
  return raw_line(0, seq, pad(name, 9) + pad(ext, 4) + le32(size) + le16(date));
}
inline std::string desc_line(unsigned seq, int k, const std::string& text) {
  return raw_line(1, seq, std::string(1, static_cast<char>(k)) + text);
}
inline std::string pct_line(unsigned seq, const std::string& after) {
  return raw_line(2, seq, after);
}
inline std::string text_lines(unsigned seq, const std::string& text) {
  std::string a = text.substr(0, 39);
  std::string b = text.size() > 39 ? text.substr(39, 39) : "";
  return raw_line(3, seq, std::string(1, '\0') + pad(a, 39)) +
         raw_line(3, seq, std::string(1, '\1') + pad(b, 39));
}
// A file entry: header and one description line per piece of desc (split
// at LF).
inline std::string file_entry(unsigned seq, const std::string& name, const std::string& ext,
                              uint32_t size, unsigned date, const std::string& desc) {
  std::string out = hdr_line(seq, name, ext, size, date);
  size_t pos = 0;
  for (int k = 0;; ++k) {
    size_t lf = desc.find('\n', pos);
    out += desc_line(seq, k, desc.substr(pos, lf == std::string::npos ? lf : lf - pos));
    if (lf == std::string::npos) break;
    pos = lf + 1;
  }
  return out;
}

// ---- Records in memory -----------------------------------------------------

// add_entry, text_of, label and labels: support/entry_table.h.

// ---- The fixture ----------------------------------------------------------

class DbTest : public ::testing::Test, public BoardFixture {
 protected:
  void SetUp() override {
    reset_toolkit();
    open_headless("");
    mount_board();
    s.Conference = 0;
    s.Number_Areas = 0;
  }
  void TearDown() override { release_board(); }

  // Appends an area (sort settings None / None unless given) with download
  // paths (DOS paths). Returns its number.
  int add_area(const std::string& name, const std::string& p1 = "", const std::string& p2 = "",
               const std::string& p3 = "", int key1 = 5, int or1 = 0, int key2 = 5, int or2 = 0) {
    return append_area(name, p1, p2, p3, key1, or1, key2, or2);
  }

  static std::string db_rel(int a, int conf = 0) {
    char buf[60];
    if (conf == 0)
      std::snprintf(buf, sizeof buf, "YORL/MAIN/DIR%04d.ADB", a);
    else
      std::snprintf(buf, sizeof buf, "YORL/CONF%04d/DIR%04d.ADB", conf, a);
    return buf;
  }
  // A host file with a given size and packed DOS date.
  void disk_file(const std::string& rel, size_t size, unsigned date) {
    ASSERT_TRUE(board_.write(rel, std::string(size, 'x'))) << rel;
    ASSERT_TRUE(board_.set_dos_date(rel, date)) << rel;
  }

  // Names in a directory of the board.
  std::vector<std::string> list(const std::string& rel) const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(board_.host(rel)))
      out.push_back(e.path().filename().string());
    return out;
  }
};

}  // namespace yorl::test
