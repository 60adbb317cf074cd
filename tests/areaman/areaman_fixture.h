// Shared by the Area Manager tests: a temporary board that is drive C: (the
// database under C:\YORL, PCBoard's directories under C:\PCB), conference
// records set up by hand, AREAS.LST images built from area records, and the
// program state put back between tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "areaman/area_list.h"
#include "areaman/area_manager.h"
#include "board/session.h"
#include "config/conferences.h"
#include "core/area_record.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/headless_backend.h"
#include "platform/heap.h"
#include "support/adb_builder.h"
#include "support/board_fixture.h"
#include "support/e2e.h"
#include "support/files.h"
#include "support/recording_backend.h"
#include "support/screen_test.h"
#include "ui/help.h"

namespace yorl::amtest {

using test::make_area;

inline std::string image_of(const std::vector<arealist>& list) {
  std::vector<uint8_t> img = encode_area_list(list);
  return std::string(img.begin(), img.end());
}

// n regular areas "Area 1" ... followed by the two upload areas.
inline std::vector<arealist> numbered_list(int regular) {
  std::vector<arealist> list;
  for (int i = 1; i <= regular; ++i) {
    char name[40], desc[80];
    std::snprintf(name, sizeof name, "Area %i", i);
    std::snprintf(desc, sizeof desc, "Description of area %i", i);
    list.push_back(make_area(name, desc, "C:\\FILES\\A", ""));
  }
  list.push_back(make_area("Public Uploads"));
  list.push_back(make_area("Private Uploads"));
  return list;
}

inline conflist make_conf(const std::string& name, int n) {
  conflist c;
  char buf[64];
  c.name = name;
  c.pub_sort = 2;
  std::snprintf(buf, sizeof buf, "C:\\PCB\\UPL%i", n);
  c.pub_dir_file = buf;
  std::snprintf(buf, sizeof buf, "C:\\PCB\\UP%i\\", n);
  c.pub_upload_dir = buf;
  c.priv_sort = 3;
  std::snprintf(buf, sizeof buf, "C:\\PCB\\PRIV%i", n);
  c.priv_dir_file = buf;
  std::snprintf(buf, sizeof buf, "C:\\PCB\\PR%i\\", n);
  c.priv_upload_dir = buf;
  c.dir_lst = "C:\\PCB\\DIR.LST";
  c.dlpath_lst = "C:\\PCB\\DLPATH.LST";
  return c;
}

using test::RecordingBackend;

class BoardTest : public test::ScreenTest, public test::BoardFixture {
 protected:
  void SetUp() override {
    test::ScreenTest::SetUp();
    platform::set_drive_map({platform::Mount{'C', board_.root()}});
    std::snprintf(YORL_Dir, sizeof YORL_Dir, "C:\\YORL");
    board_.mkdirs("YORL/MAIN");
    board_.mkdirs("PCB");
    board_.mkdirs("FILES/A");
    Settings = YorlConfig();
    set_confs({make_conf("Main Board", 0), make_conf("Second", 1), make_conf("Third", 2)});
    Conference = 0;
    PrevConference = -1;
    Move = -1;
    opened_.clear();
    commands_ = AreaManagerCommands();
    commands_.file_manager = [this](int16_t position) { opened_.push_back(position); };
    while (Help > 0) pophelp();
  }
  void TearDown() override {
    release_area_list(s);
    clear_confs();
    test::ScreenTest::TearDown();
  }

  // Opens the headless console with the key script (as ScreenTest::open),
  // keeping the SNAPs in this test's dump file and the screens of timed
  // waits in waits_.
  void open(const std::string& script, int mode = platform::kModeColor80) {
    test::open_recorded_headless(script, mode, dump_file(), &waits_);
    exhausted_ = 0;
    platform::set_console_exhausted_handler([this] { ++exhausted_; });
    test::reset_toolkit();
    first_output();
  }
  std::string dump_file() const { return board_.host("screen.snap"); }
  // The n-th SNAP of the script (golden-file format), or "".
  std::string snap(int n) const { return test::dump_snap(test::read_file(dump_file()), n); }
  ::testing::AssertionResult snap_matches(int n, const std::string& name) const {
    return test::dump_snap_matches_golden(test::read_file(dump_file()), n, "areaman", name);
  }
  // True when a timed wait showed the text.
  bool waited_on(const std::string& text) const { return test::any_screen_has(waits_, text); }

  void set_confs(const std::vector<conflist>& confs) {
    clear_confs();
    for (size_t i = 0; i < confs.size(); ++i) Conf[i] = new conflist(confs[i]);
    Number_Confs = static_cast<int16_t>(confs.size());
  }
  void clear_confs() {
    for (conflist*& c : Conf) {
      delete c;
      c = nullptr;
    }
    Number_Confs = 0;
  }

  // AREAS.LST of a conference, relative to the board root.
  static std::string list_rel(int conference) {
    char buf[64];
    if (conference == 0)
      std::snprintf(buf, sizeof buf, "YORL/MAIN/AREAS.LST");
    else
      std::snprintf(buf, sizeof buf, "YORL/CONF%04i/AREAS.LST", conference);
    return buf;
  }
  void write_list(int conference, const std::vector<arealist>& list) {
    ASSERT_TRUE(board_.write(list_rel(conference), image_of(list)));
  }
  // Loads the list of `conference` with readarealist (the console must be
  // open); fails the test when it does not load.
  void load(int conference) {
    Conference = static_cast<int16_t>(conference);
    ASSERT_GT(readarealist(s), 0);
  }

  // Runs the Area Manager with commands_.
  void run_area_manager() { area_manager(s, commands_); }

  std::vector<std::string> waits_;
  int exhausted_ = 0;
  // The Area Manager's commands in these tests: ENTER records the list
  // position in opened_ instead of opening the File Manager.
  AreaManagerCommands commands_;
  std::vector<int16_t> opened_;
};

}  // namespace yorl::amtest
