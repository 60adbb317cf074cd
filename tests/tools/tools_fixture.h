// Shared by the tests of the area tools: a temporary board that is drive C:
// and the current directory (so the report YORL.TMP lands in its root), the
// database under C:\YORL, area records put straight into the loaded table,
// area databases built line by line with the line encoders, a pinned
// clock, and the tools' state put back between tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/session.h"
#include "config/conf_config.h"
#include "core/adb_line.h"
#include "core/area_record.h"
#include "db/area_db.h"
#include "db/desc_store.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "support/adb_builder.h"
#include "support/board_fixture.h"
#include "support/dos_text.h"
#include "support/e2e.h"
#include "support/fixed_clock.h"
#include "support/screen_test.h"
#include "tools/dupfind.h"
#include "tools/search.h"

namespace yorl::tooltest {

using test::crlf;
using test::dos_date;
using Db = test::AdbBuilder;

using test::FixedClock;

inline arealist make_area(const std::string& name, const std::string& desc = "",
                          const std::string& path1 = "", uint16_t newest = 0) {
  arealist a;
  a.set_text(AreaField::kName, name);
  a.set_text(AreaField::kDescription, desc);
  a.set_text(AreaField::kPath1, path1);
  a.set_newest_date(newest);
  return a;
}

class ToolsTest : public test::ScreenTest, public test::BoardFixture {
 protected:
  void SetUp() override {
    test::ScreenTest::SetUp();
    open("");
    std::filesystem::current_path(board_.root());
    platform::set_drive_map({platform::Mount{'C', board_.root()}});
    platform::set_current_dir("C:\\");
    std::snprintf(YORL_Dir, sizeof YORL_Dir, "C:\\YORL");
    board_.mkdirs("YORL/MAIN");
    set_today(2026, 12, 19);
    clear_tables();
    Conference = 0;
    LastScanDate = 0;
    Settings.LastDuplMode = 0;
    ClearDuplName(s);
    Search_Text[0] = 0;
    Search_Area = -1;
  }
  void TearDown() override {
    freefilelist(s);
    clear_tables();
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    test::ScreenTest::TearDown();
  }
  void set_today(int y, int m, int d) {
    platform::set_clock(std::make_unique<FixedClock>(platform::DateTime{y, m, d, 10, 30, 0}));
  }
  void clear_tables() {
    for (int i = 0; i < Number_Areas; ++i) {
      delete area[i];
      area[i] = nullptr;
    }
    Number_Areas = 0;
  }
  // Appends an area to the loaded list; returns its position.
  int add_area(const arealist& rec) {
    area[Number_Areas] = new arealist(rec);
    return Number_Areas++;
  }
  // The regular areas given, then the two upload areas.
  void set_areas(const std::vector<arealist>& regular) {
    for (const auto& a : regular) add_area(a);
    add_area(make_area("Public Uploads"));
    add_area(make_area("Private Uploads"));
  }
  static std::string db_rel(int position) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "YORL/MAIN/DIR%04i.ADB", position);
    return buf;
  }
  void write_db(int position, const Db& db) {
    ASSERT_TRUE(board_.write(db_rel(position), db.bytes()));
  }
  std::string report() const { return board_.read("YORL.TMP"); }
  // The reference list as "NAME.EXT a,f" lines.
  std::vector<std::string> refs() const {
    std::vector<std::string> out;
    for (int k = 0; k < checkfile_count; ++k) {
      const DuplEntry e = checkfile_entry(s, k);
      out.push_back(std::string(e.name) + " " + std::to_string(e.area) + "," +
                    std::to_string(e.file));
    }
    return out;
  }
};

}  // namespace yorl::tooltest
