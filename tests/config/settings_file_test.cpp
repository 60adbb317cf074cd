// YORL.CFG read into and written from a session, with no screen: what each
// kind of file gives, and the exact bytes written.
#include "config/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/version.h"
#include "core/yorl_cfg.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "support/board_fixture.h"
#include "support/recording_reporter.h"

namespace yorl {
namespace {

// Runs the settings reader and writer on a session whose board is a temporary directory, and
// compares the session's settings, the bytes of YORL.CFG and the errors reported. sample()
// supplies settings with distinct values and image_of() the bytes they encode to, so one pair
// serves as input for reading and as the expected result of writing. The session reports to
// report_ from SetUp until TearDown.
class SettingsFileTest : public ::testing::Test, public test::BoardFixture {
 protected:
  void SetUp() override {
    mount_board();
    // Needs the board mounted first. The read and write calls are given no path, and the tests
    // look for YORL.CFG in the board's root.
    ASSERT_EQ(platform::set_current_dir("C:\\"), 0);
    s.set_report(&report_);
  }
  void TearDown() override {
    // Done here as well as by no test itself: a forced write failure would otherwise carry over
    // into the next test.
    platform::safe_writer_fail_after(-1);
    // report_ is destroyed before the base classes, so the session must let go of it first.
    s.set_report(nullptr);
    s.Settings = YorlConfig{};
  }

  static YorlConfig sample() {
    YorlConfig c;
    c.ListingName = "C:\\PCB\\LISTING.TXT";
    c.Def_Desc = "Uploaded file";
    c.Def_Op1 = 2;
    c.LastVideoMode = 3;
    c.DirectVideoWrites = 1;
    c.Conference = 4;
    return c;
  }
  static std::string image_of(const YorlConfig& c) {
    const auto bytes = encode_yorl_cfg(c, kVersionText);
    return std::string(bytes.begin(), bytes.end());
  }

  test::RecordingReporter report_;
};

TEST_F(SettingsFileTest, WhatEachFileGives) {
  struct Case {
    const char* name;
    bool write;
    std::string bytes;
    // -1 leaves the file's value in place, while 0 is a value of its own: with 7 and 0 passed, the
    // file's 3 and 1 become 7 and 0.
    int16_t video_mode, direct_writes;
    SettingsRead want;
    bool taken;  // the settings became the file's
    int16_t want_mode, want_direct;
  };
  const std::string other(600, 'x');
  // The order matters: the cases share one board, so "no file" has to run before a case writes
  // YORL.CFG.
  const Case cases[] = {
      {"no file", false, "", -1, -1, SettingsRead::kMissing, false, 0, 0},
      {"another layout", true, other, -1, -1, SettingsRead::kOtherLayout, false, 0, 0},
      {"the file's video state", true, image_of(sample()), -1, -1, SettingsRead::kRead, true, 3, 1},
      {"the command line's video state", true, image_of(sample()), 7, 0, SettingsRead::kRead, true,
       7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.write) {
      ASSERT_TRUE(board_.write("YORL.CFG", c.bytes));
    }
    YorlConfig before;
    // A name that sample() does not have, so settings left alone can be told from settings taken
    // from the file.
    before.ListingName = "KEPT.TXT";
    s.Settings = before;
    EXPECT_EQ(read_settings_file(s, c.video_mode, c.direct_writes), c.want);
    if (c.taken) {
      YorlConfig want = sample();
      want.LastVideoMode = c.want_mode;
      want.DirectVideoWrites = c.want_direct;
      EXPECT_EQ(s.Settings, want);
    } else {
      EXPECT_EQ(s.Settings, before) << "nothing changed";
    }
    if (c.write) {
      EXPECT_EQ(board_.read("YORL.CFG"), c.bytes) << "reading changed the file";
    }
    EXPECT_TRUE(report_.errors().empty());
  }
}

TEST_F(SettingsFileTest, WritesTheSettingsAndAFailedWriteKeepsTheOldFile) {
  s.Settings = sample();
  ASSERT_EQ(write_settings_file(s), 1);
  EXPECT_EQ(board_.read("YORL.CFG"), image_of(sample()));
  EXPECT_TRUE(report_.errors().empty());

  // Makes the session differ from the file, so that the bytes compared below show the old contents
  // and not a second write.
  s.Settings.Def_Desc = "Another text";
  platform::safe_writer_fail_after(0);
  EXPECT_EQ(write_settings_file(s), 0);
  EXPECT_EQ(board_.read("YORL.CFG"), image_of(sample())) << "the old file stays whole";
  ASSERT_EQ(report_.errors().size(), 1u);
  EXPECT_NE(report_.errors()[0].find("YORL could not save its settings"), std::string::npos)
      << report_.errors()[0];
}

}  // namespace
}  // namespace yorl
