// Shared by the listing tests: a temporary board that is drive C: (the
// database under C:\YORL, PCBoard's files under C:\PCB), one conference
// record set up by hand, area records put straight into the loaded table,
// area databases built line by line with the line encoders, and the
// program state put back between tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/session.h"
#include "config/conf_config.h"
#include "config/conferences.h"
#include "core/adb_line.h"
#include "core/area_record.h"
#include "core/written_list.h"
#include "listing/pcb_files.h"
#include "platform/dos_path.h"
#include "support/adb_builder.h"
#include "support/board_fixture.h"
#include "support/dos_text.h"
#include "support/e2e.h"
#include "support/screen_test.h"

namespace yorl::listtest {

using test::crlf;
using test::dos_date;
using test::make_area;
using Db = test::AdbBuilder;

class ListingTest : public test::ScreenTest, public test::BoardFixture {
 protected:
  void SetUp() override {
    test::ScreenTest::SetUp();
    open("");
    platform::set_drive_map({platform::Mount{'C', board_.root()}});
    std::snprintf(YORL_Dir, sizeof YORL_Dir, "C:\\YORL");
    board_.mkdirs("YORL/MAIN");
    board_.mkdirs("PCB");
    clear_tables();
    auto* c = new conflist();
    c->name = "Main Board";
    c->conf_dir_file = "C:\\PCB\\DIR";
    c->dir_lst = "C:\\PCB\\DIR.LST";
    c->dlpath_lst = "C:\\PCB\\DLPATH.LST";
    Conf[0] = c;
    Number_Confs = 1;
    Conference = 0;
    Exclude_DLPATH = 0;
    std::memset(dlpathlist, 0, sizeof dlpathlist);
    std::memset(dirinfo, 0, sizeof dirinfo);
    std::memset(keyword, 0, sizeof keyword);
    ConfDirHeader[0] = 0;
    ConfHeaderName[0] = 0;
    ConfListingName[0] = 0;
    listmin = 1;
    listmax = 500;
    set_listing_retry_hook(nullptr);
  }
  void TearDown() override {
    clear_tables();
    test::ScreenTest::TearDown();
  }
  void clear_tables() {
    for (int i = 0; i < Number_Areas; ++i) {
      delete area[i];
      area[i] = nullptr;
    }
    Number_Areas = 0;
    for (conflist*& c : Conf) {
      delete c;
      c = nullptr;
    }
    Number_Confs = 0;
  }
  conflist& conf() { return *Conf[0]; }

  // Writes a PCBoard file and records it as YORL's own (WRITTEN.LST), as
  // after an earlier run, so the safety net lets the writers replace it.
  bool write_as_yorl(const std::string& rel, const std::string& bytes) {
    if (!board_.write(rel, bytes)) return false;
    std::string dos = "C:\\" + rel;
    for (char& ch : dos)
      if (ch == '/') ch = '\\';
    WrittenList w;
    w.load(YORL_Dir);
    w.set(dos, bytes);
    return w.save() == 0;
  }

  // Appends an area to the loaded list; returns its position.
  int add_area(const arealist& rec) {
    area[Number_Areas] = new arealist(rec);
    return Number_Areas++;
  }
  // The regular areas given, then the two upload areas.
  void set_areas(const std::vector<arealist>& regular) {
    for (const auto& a : regular) add_area(a);
    add_area(make_area("Public Uploads", "", "C:\\PCB\\UP", "C:\\PCB\\UPLOAD"));
    add_area(make_area("Private Uploads", "", "C:\\PCB\\PRIV", "C:\\PCB\\PRIVUPL"));
  }
  static std::string db_rel(int area_no) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "YORL/MAIN/DIR%04i.ADB", area_no);
    return buf;
  }
  void write_db(int area_no, const Db& db) {
    ASSERT_TRUE(board_.write(db_rel(area_no), db.bytes()));
  }

  // Runs makedir into a file and returns its bytes.
  std::string makedir_bytes(int area_no, int pcbmode, int16_t* result = nullptr) {
    platform::DosFile out;
    EXPECT_EQ(out.open("C:\\OUT.TXT", platform::kOpenWrite, true), 0);
    MakeFilePtr = &out;
    const int16_t r = makedir(s, 0, static_cast<int16_t>(area_no), static_cast<int16_t>(pcbmode));
    if (result != nullptr) *result = r;
    MakeFilePtr = nullptr;
    out.close();
    return board_.read("OUT.TXT");
  }
};

}  // namespace yorl::listtest
