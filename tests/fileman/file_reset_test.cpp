// The Reset All File Attributes form: its layout, F9 and F10 giving every
// entry today's date (comment lines too, which do not carry it into the
// database), a typed date, an empty date changing nothing, ESC changing
// nothing, and the File Manager's command counting the listing as changed.
#include "fileman/file_reset.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/dates.h"
#include "fm_fixture.h"
#include "platform/clock.h"
#include "support/fixed_clock.h"
#include "ui/forms.h"
#include "ui/help.h"
#include "ui/keys.h"

namespace yorl::fmtest {
namespace {

constexpr unsigned kOld = dos_date(1995, 3, 15);
constexpr unsigned kToday = dos_date(2026, 12, 19);

class FileResetTest : public FmTest {
 protected:
  void SetUp() override {
    FmTest::SetUp();
    // The stack's bottom topic stays (as the Area Manager's does), so a
    // screen's push and pop can be seen.
    while (Help > 0) pophelp();
    if (Help < 0) pushhelp("areaman.hlp");
    platform::set_clock(std::make_unique<test::FixedClock>());
    write_db(0, file_entry(0, "ALPHA", "ZIP", 100, kOld, "First") + pct_line(1, "Heading") +
                    file_entry(2, "BETA", "TXT", 200, dos_date(1999, 1, 2), "Second") +
                    text_lines(3, "A comment line"));
    ASSERT_EQ(readfilelist(s, 0, 0), 4);
  }
  static std::vector<unsigned> dates() {
    std::vector<unsigned> out;
    for (int i = 0; i < Number_Files; ++i) out.push_back(file[i]->date);
    return out;
  }
};

TEST_F(FileResetTest, Cases) {
  const int16_t help_before = Help;
  struct Case {
    const char* name;
    const char* script;
    int16_t key;
    bool all_set;
    unsigned date;
  } cases[] = {
      {"F9 and F10 give today's date", "F9 F10", K_F10, true, kToday},
      {"a typed date", "ENTER \"07/04/96\" F10", K_F10, true, dos_date(1996, 7, 4)},
      {"F10 with the field empty", "F10", K_F10, false, 0},
      {"F10 with the field blank", "ENTER \"   \" F10", K_F10, false, 0},
      {"ESC after F9", "F9 ESC", K_ESC, false, 0},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < Number_Files; ++i) file[i]->date = static_cast<uint16_t>(1000 + i);
    const std::vector<unsigned> before = dates();
    open(c.script);
    EXPECT_EQ(setfile(), c.key) << c.name;
    if (c.all_set)
      EXPECT_EQ(dates(), std::vector<unsigned>(4, c.date)) << c.name;
    else
      EXPECT_EQ(dates(), before) << c.name;
    EXPECT_EQ(Set_Date_Time, 0) << c.name;
    EXPECT_EQ(Help, help_before) << c.name;
  }
}

TEST_F(FileResetTest, FormAndSavedDates) {
  open("SNAP F9 SNAP F10");
  EXPECT_EQ(setfile(), K_F10);
  EXPECT_TRUE(snap_matches(1, "setfile_open"));
  EXPECT_TRUE(snap_matches(2, "setfile_today"));
  // The file entries carry the date into the database; the comment lines
  // hold none (reloaded, their records' dates are 0).
  Areanumber = 0;
  ASSERT_EQ(savefilelist(s, 0), 0);
  const std::string db = read_db(0);
  EXPECT_NE(db.find(test::hdr_line(0, "ALPHA", "ZIP", 100, kToday).substr(3)), std::string::npos);
  EXPECT_NE(db.find(test::hdr_line(0, "BETA", "TXT", 200, kToday).substr(3)), std::string::npos);
  ASSERT_EQ(readfilelist(s, 0, 0), 4);
  for (int i = 0; i < Number_Files; ++i)
    EXPECT_EQ(file[i]->date, file[i]->type == kEntryFile ? kToday : 0u) << test::label(s, i);
}

TEST_F(FileResetTest, CommandCountsTheListingAsChanged) {
  open("F10");
  EXPECT_EQ(setfile_command(), K_F10);
  EXPECT_EQ(fm_state().changed, 0);
  open("F9 F10");
  EXPECT_EQ(setfile_command(), K_F10);
  EXPECT_EQ(fm_state().changed, 1);
  // A listing that must be saved stays so.
  fm_state().changed = -1;
  open("F9 F10");
  setfile_command();
  EXPECT_EQ(fm_state().changed, -1);
}

}  // namespace
}  // namespace yorl::fmtest
