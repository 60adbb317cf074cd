// The DIR Format Configuration screen: its layout, editing the header name
// and the width, type and text of the records (typed widths read as numbers
// and clamped, the text column passed over unless the record is Text with a
// width), ESC keeping the edits, the warning about a missing header file,
// and the normalisation of the records when they are saved.
#include "screens/dir_format_form.h"

#include <gtest/gtest.h>

#include "core/areainfo.h"
#include "listing/dir_format.h"
#include "listing/listing_fixture.h"
#include "ui/help.h"

namespace yorl::listtest {
namespace {

class SetdirTest : public ListingTest {};

TEST(DirWidth, TypedTexts) {
  struct Case {
    const char* typed;
    int want;
  } cases[] = {{"abc", 0}, {"-5", -5}, {"150", 70}, {"-99", -70},
               {"70", 70}, {"", 0},    {"12x", 12}, {" 7", 7}};
  for (const auto& c : cases) EXPECT_EQ(parse_dir_width(c.typed), c.want) << c.typed;
}

TEST(DirFormat, OptionsAndLabels) {
  EXPECT_STREQ(kDirFieldOptions,
               "(None)          ,Text            ,Area Number    ,Area Name       ,"
               "Area Description,Number Files    ,Total Bytes     ,Last Date       ,"
               "Newline (\\n)    ");
  EXPECT_STREQ(kDirFieldLabels[0], "");
  EXPECT_STREQ(kDirFieldLabels[8], "Newline (\\n)");
}

TEST(DirFormat, NormalisedWhenSaved) {
  Session& s = program_session();
  std::memset(dirinfo, 0, sizeof dirinfo);
  // Text of width -3 keeps 3 characters; a record of another type loses its
  // text; Text of width 0 loses it too.
  dirinfo[0][0] = static_cast<uint8_t>(-3);
  dirinfo[0][1] = kDirText;
  std::memcpy(&dirinfo[0][2], "abcdef", 6);
  dirinfo[1][0] = 5;
  dirinfo[1][1] = kDirAreaName;
  std::memcpy(&dirinfo[1][2], "left", 4);
  dirinfo[2][1] = kDirText;
  std::memcpy(&dirinfo[2][2], "gone", 4);
  normalise_dirinfo_table(s);
  EXPECT_EQ(dir_text(s, 0), "abc");
  EXPECT_EQ(dir_text(s, 1), "");
  EXPECT_EQ(dir_text(s, 2), "");
  for (int b = 2; b < 50; ++b) EXPECT_EQ(dirinfo[1][b], 0) << b;
}

TEST_F(SetdirTest, ScreenAndEdits) {
  // A field filled to its last cell ends by itself. Row 1 becomes Text "hello" of width -5; row 2's
  // typed "abc" stores 0 and its text is passed over; row 3's 150 becomes 70. ESC keeps it all.
  dirinfo[0][0] = 3;
  dirinfo[0][1] = kDirAreaNumber;
  dirinfo[1][0] = 20;
  dirinfo[1][1] = kDirAreaName;
  std::memcpy(&dirinfo[1][2], "stale", 5);
  std::snprintf(ConfDirHeader, sizeof ConfDirHeader, "C:\\PCB\\OLD.TXT");
  open(
      "SNAP \"C:\\\\PCB\\\\HDR.TXT\" ENTER SNAP "
      "DOWN DOWN ENTER \"-5\" ENTER SPACE SPACE SPACE SPACE SPACE SPACE SPACE ENTER \"hello\" "
      "DOWN ENTER \"abc\" SPACE ENTER "
      "DOWN ENTER \"150\" ENTER "
      "SNAP ESC");
  EXPECT_EQ(setdir(s), 0);
  EXPECT_TRUE(test::snap_matches_golden(1, "listing", "setdir_open"));
  EXPECT_TRUE(test::snap_matches_golden(3, "listing", "setdir_edited"));
  EXPECT_STREQ(ConfDirHeader, "C:\\PCB\\HDR.TXT");
  EXPECT_EQ(dir_width(s, 1), -5);
  EXPECT_EQ(dir_type(s, 1), kDirText);
  EXPECT_EQ(dir_text(s, 1), "hello");
  EXPECT_EQ(dir_width(s, 2), 0);
  EXPECT_EQ(dir_type(s, 2), kDirText);
  EXPECT_EQ(dir_text(s, 2), "");
  EXPECT_EQ(dir_width(s, 3), 70);
  // The help topic was pushed for the screen and popped afterwards.
  EXPECT_EQ(Help, 0);
}

}  // namespace
}  // namespace yorl::listtest
