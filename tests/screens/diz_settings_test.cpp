// The DIZ/SDI Configuration screen: its layout, the path, extensions kept
// in capitals, an emptied extension keeping its command line, a command
// line held to the 44 characters its record has, and ESC keeping the edits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/session.h"
#include "config/conf_config.h"
#include "core/yorl_cfg.h"
#include "screens/diz.h"
#include "support/screen_test.h"
#include "ui/help.h"
#include "ui/tablemenu.h"

namespace yorl {
namespace {

class DizSettingsTest : public test::ScreenTest {
 protected:
  Session& s = program_session();

 protected:
  void SetUp() override {
    test::ScreenTest::SetUp();
    Settings = YorlConfig();
    std::memset(DizPath, 0, sizeof DizPath);
    // The stack's bottom topic stays (as the Area Manager's does), so a
    // screen's push and pop can be seen.
    while (Help > 0) pophelp();
    if (Help < 0) pushhelp("areaman.hlp");
  }
};

TEST_F(DizSettingsTest, ScreenAndEdits) {
  const int16_t help_before = Help;
  // The table a board brought from DOS has.
  Settings.diz = DizTable();
  Settings.diz.set_entry(0, "ZIP", "PKUNZIP.EXE");
  std::snprintf(DizPath, sizeof DizPath, "C:\\OLD");
  const std::string long_command(44, 'c');
  // The path; row 0's extension blanked (its command kept); row 1 "zip"
  // with a command line; row 2 a command line filled to its last cell.
  open(
      "SNAP ENTER \"C:\\\\PCB\\\\UPLOAD\" SPACE SPACE SPACE SPACE SPACE ENTER "
      "DOWN ENTER SPACE SPACE SPACE ENTER "
      "DOWN ENTER \"zip\" \"unzip -o -C -j\" ENTER "
      "DOWN ENTER \"arj\" \"" +
      long_command + "\" SNAP ESC");
  EXPECT_EQ(setdiz(s), 0);
  EXPECT_TRUE(test::snap_matches_golden(1, "tools", "setdiz_open"));
  EXPECT_TRUE(test::snap_matches_golden(2, "tools", "setdiz_edited"));
  EXPECT_STREQ(DizPath, "C:\\PCB\\UPLOAD");
  EXPECT_EQ(Settings.diz.extension(0), "");
  EXPECT_EQ(Settings.diz.command(0), "PKUNZIP.EXE");
  EXPECT_EQ(Settings.diz.extension(1), "ZIP");
  EXPECT_EQ(Settings.diz.command(1), "unzip -o -C -j");
  EXPECT_EQ(Settings.diz.extension(2), "ARJ");
  EXPECT_EQ(Settings.diz.command(2), long_command);
  // The terminator stays inside the 50-byte entry.
  EXPECT_EQ(Settings.diz.bytes[2 * kDizEntrySize + kDizEntrySize - 1], 0);
  EXPECT_EQ(Help, help_before);
  EXPECT_STREQ(setmenustring, "                      Select record to edit                      ");
}

TEST_F(DizSettingsTest, EveryRowTheScreenEditsSurvivesARestart) {
  // YORL.CFG keeps five archive types: the screen offers exactly those. A
  // DOWN from the fifth row goes back to the path (there is no sixth).
  Settings.diz = DizTable();
  std::string script;
  for (int r = 0; r < kDizStoredEntries; ++r)
    script +=
        "DOWN ENTER \"ex" + std::to_string(r) + "\" \"command " + std::to_string(r) + "\" ENTER ";
  script += "DOWN ENTER \"D:\\\\DIZ\" ENTER ESC";
  open(script);
  EXPECT_EQ(setdiz(s), 0);
  EXPECT_STREQ(DizPath, "D:\\DIZ");

  const auto image = encode_yorl_cfg(Settings, "test");
  YorlConfig restarted;
  ASSERT_EQ(decode_yorl_cfg(image, &restarted), 0);
  for (int r = 0; r < kDizStoredEntries; ++r) {
    EXPECT_EQ(restarted.diz.extension(r), "EX" + std::to_string(r)) << "row " << r;
    EXPECT_EQ(restarted.diz.command(r), "command " + std::to_string(r)) << "row " << r;
  }
  // Nothing was typed where YORL.CFG has no room.
  for (int r = kDizStoredEntries; r < kDizEntries; ++r) {
    EXPECT_EQ(Settings.diz.extension(r), "") << "row " << r;
    EXPECT_EQ(Settings.diz.command(r), "") << "row " << r;
  }
}

// A new configuration shows the Linux table of Debian's de-archivers.
TEST_F(DizSettingsTest, F10KeepsEditsToo) {
  open("ENTER \"D:\\\\DIZ\" ENTER SNAP F10");
  EXPECT_EQ(setdiz(s), 0);
  EXPECT_TRUE(test::snap_matches_golden(1, "tools", "setdiz_linux"));
  EXPECT_STREQ(DizPath, "D:\\DIZ");
  EXPECT_EQ(Settings.diz.extension(0), "ZIP");
}

}  // namespace
}  // namespace yorl
