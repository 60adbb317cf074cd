// The Reset All Area Attributes form: its layout, the choices mapped onto
// the area sort keys, F10 over a range of areas (the rest untouched), No
// Change keeping each area's own setting, changed areas flagged for the
// re-sort pass, and ESC changing nothing.
#include "screens/area_reset.h"

#include <gtest/gtest.h>

#include <cstring>

#include "config/conferences.h"
#include "tools/tools_fixture.h"
#include "ui/forms.h"
#include "ui/help.h"
#include "ui/keys.h"

namespace yorl::tooltest {
namespace {

class AreaResetTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    // The stack's bottom topic stays (as the Area Manager's does), so a
    // screen's push and pop can be seen.
    while (Help > 0) pophelp();
    if (Help < 0) pushhelp("areaman.hlp");
    std::snprintf(SysOp, sizeof SysOp, "Joe Sysop");
    // Five areas, each with settings of its own: key1 = a % 5, order1 0,
    // key2 = 4 - a % 5, order2 1.
    for (int a = 0; a < 5; ++a) {
      arealist rec = make_area("Area " + std::to_string(a));
      rec.set_sort(a % 5, 0, 4 - a % 5, 1);
      rec.set_update_flag(kAreaUpToDate);
      add_area(rec);
    }
  }
  struct Sort {
    int k1, o1, k2, o2, flag;
    bool operator==(const Sort&) const = default;
  };
  static Sort sort_of(int a) {
    return {area[a]->sort_key1(), area[a]->sort_order1(), area[a]->sort_key2(),
            area[a]->sort_order2(), area[a]->update_flag()};
  }
};

TEST(ResetSortKey, ChoicesMapOntoAreaKeys) {
  struct Case {
    int16_t choice;
    int want;
  } cases[] = {{0, kSortFilename},
               {1, kSortExtension},
               {2, kSortDescription},
               {3, kSortDate},
               {4, kSortNone},
               {5, kSortNone},
               {6, kSortNone},
               {7, -1},
               {-1, -1},
               {8, -1}};
  for (const auto& c : cases) EXPECT_EQ(reset_sort_key(c.choice), c.want) << c.choice;
}

TEST_F(AreaResetTest, NoChangeEverywhereChangesNothing) {
  const int16_t help_before = Help;
  open("SNAP F10");
  EXPECT_EQ(setarea(s, 5), K_F10);
  EXPECT_TRUE(test::snap_matches_golden(1, "tools", "setarea_open"));
  for (int a = 0; a < 5; ++a)
    EXPECT_EQ(sort_of(a), (Sort{a % 5, 0, 4 - a % 5, 1, kAreaUpToDate})) << a;
  EXPECT_EQ(Set_Date_Time, 0);
  EXPECT_EQ(Help, help_before);
}

TEST_F(AreaResetTest, PrimaryOrderOnlyOverARange) {
  // Primary Sort stays on No Change; its Order goes No Change -> Ascending
  // -> Descending. Areas 0-2 change; 3 and 4 lie outside the range.
  open("ENTER SPACE SPACE F10");
  EXPECT_EQ(setarea(s, 3), K_F10);
  for (int a = 0; a < 3; ++a)
    EXPECT_EQ(sort_of(a), (Sort{a % 5, 1, 4 - a % 5, 1, kAreaNeedsSort})) << a;
  for (int a = 3; a < 5; ++a)
    EXPECT_EQ(sort_of(a), (Sort{a % 5, 0, 4 - a % 5, 1, kAreaUpToDate})) << a;
}

TEST_F(AreaResetTest, KeysMappedAndAreasAlreadySoLeftAlone) {
  // Primary Sort: No Change -> Filename -> Extension -> Description;
  // Secondary Sort: No Change -> Filename ... Uploader (the key None).
  area[2]->set_sort(kSortDescription, 0, kSortNone, 1);
  open("SPACE SPACE SPACE TAB TAB SPACE SPACE SPACE SPACE SPACE F10");
  EXPECT_EQ(setarea(s, 5), K_F10);
  for (int a = 0; a < 5; ++a) {
    const int flag = a == 2 ? kAreaUpToDate : kAreaNeedsSort;
    EXPECT_EQ(sort_of(a), (Sort{kSortDescription, 0, kSortNone, 1, flag})) << a;
  }
}

TEST_F(AreaResetTest, EscAfterChoosingChangesNothing) {
  // F9 puts today's date into Created on; nothing of it is applied.
  open("SPACE SPACE ENTER SPACE F9 SNAP ESC");
  EXPECT_EQ(setarea(s, 5), K_ESC);
  EXPECT_TRUE(test::snap_matches_golden(1, "tools", "setarea_chosen"));
  for (int a = 0; a < 5; ++a)
    EXPECT_EQ(sort_of(a), (Sort{a % 5, 0, 4 - a % 5, 1, kAreaUpToDate})) << a;
}

TEST_F(AreaResetTest, CountBeyondTheListStopsAtItsEnd) {
  open("ENTER SPACE F10");
  EXPECT_EQ(setarea(s, 40), K_F10);
  for (int a = 0; a < 5; ++a) EXPECT_EQ(sort_of(a).o1, 0) << a;
  for (int a = 0; a < 5; ++a) EXPECT_EQ(sort_of(a).flag, kAreaUpToDate) << a;
}

}  // namespace
}  // namespace yorl::tooltest
