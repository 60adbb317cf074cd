// Shared by the configuration tests: a temporary board that is drive C: and
// the current directory (with drive D: for PCBoard's own tree), the
// configuration globals put back to their start values, a pinned clock, and
// small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "board/session.h"
#include "config/conf_config.h"
#include "config/conferences.h"
#include "core/area_record.h"
#include "core/yorl_cfg.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/heap.h"
#include "screens/yorl_config.h"
#include "support/board_fixture.h"
#include "support/e2e.h"
#include "support/fixed_clock.h"
#include "support/screen_test.h"
#include "ui/help.h"
#include "ui/viewer.h"

namespace yorl::cfgtest {

using test::FixedClock;
// 12/19/26 packed.
inline constexpr uint16_t kToday = ((2026 - 1980) << 9) | (12 << 5) | 19;

inline std::string bytes_of(const std::vector<uint8_t>& v) {
  return std::string(v.begin(), v.end());
}
template <size_t N>
std::string bytes_of(const std::array<uint8_t, N>& a) {
  return std::string(a.begin(), a.end());
}

// Puts what the configuration layer reads or writes back to its start
// value (areas and conference records released).
inline void reset_config_state(Session& s) {
  freeconf(s);  // writes nothing without conferences; releases records
  for (auto*& a : area) {
    delete a;
    a = nullptr;
  }
  Number_Areas = 0;
}

// A screen test on a temporary board: C: is the board root and the current
// directory, YORL_Dir is C:\YORL, D: is the board's "pcb" folder.
class ConfigTest : public test::ScreenTest, public test::BoardFixture {
 protected:
  void SetUp() override {
    test::ScreenTest::SetUp();
    board_.mkdirs("YORL/MAIN");
    board_.mkdirs("pcb");
    platform::set_drive_map({{'C', board_.root()}, {'D', board_.host("pcb")}});
    ASSERT_EQ(platform::set_current_dir("C:\\"), 0);
    std::strcpy(YORL_Dir, "C:\\YORL");
    platform::set_clock(std::make_unique<FixedClock>());
    reset_config_state(s);
    // The general topic the program pushes at start-up, which stays.
    if (Help < 0) pushhelp("yorlhelp.hlp");
    help_depth_ = Help;
  }
  void TearDown() override {
    EXPECT_EQ(Help, help_depth_) << "the help stack was left changed";
    reset_config_state(s);
    test::ScreenTest::TearDown();
  }

  // Conferences 0 .. n-1 with the given names, as readconf would leave them.
  void make_confs(int n) {
    for (int i = 0; i < n; ++i) {
      void* p = platform::far_malloc(sizeof(conflist));
      Conf[i] = new (p) conflist();
      Conf[i]->name = "Conf " + std::to_string(i);
    }
    Number_Confs = static_cast<int16_t>(n);
  }
  // An area list of n records; the last two are upload areas.
  void make_areas(int n) {
    for (int i = 0; i < n; ++i) {
      area[i] = new arealist();
      blankarea(area[i], sort_defaults());
      area[i]->set_text(AreaField::kName, "Area " + std::to_string(i + 1));
      area[i]->set_text(AreaField::kDescription, "Files of area " + std::to_string(i + 1));
    }
    Number_Areas = static_cast<int16_t>(n);
  }

  int16_t help_depth_ = 0;
};

}  // namespace yorl::cfgtest
