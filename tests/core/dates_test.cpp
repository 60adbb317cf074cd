// Tests of packed DOS dates and times and their texts.
#include "core/dates.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/clock.h"
#include "support/fixed_clock.h"

namespace yorl {
namespace {

// Packs the fields as the codecs do: year since 1980 from bit 9, month from bit 5, day from bit 0.
// pack_date(11, 12, 31) is 5632 + 384 + 31 = 6047. Nothing is masked, so an oversized month or day
// would change the field above it.
uint16_t pack_date(unsigned year_field, unsigned month, unsigned day) {
  return static_cast<uint16_t>((year_field << 9) | (month << 5) | day);
}

TEST(CodeDate, ReadsTheThreeNumbers) {
  struct Case {
    const char* text;
    uint16_t want;
  } cases[] = {
      {"12/31/91", pack_date(11, 12, 31)},
      {"01-05-00", pack_date(20, 1, 5)},    // 2000
      {"12-19-26", pack_date(46, 12, 19)},  // 2026, as PCBoard writes it
      {"12/31/79", pack_date(99, 12, 31)},  // 2079
      {"01/01/80", pack_date(0, 1, 1)},
      {"12/31/99", pack_date(19, 12, 31)},
      // Three-digit years count from 1900, as texts written before read.
      {"01/01/100", pack_date(20, 1, 1)},
      {"01/05/100", pack_date(20, 1, 5)},
      {"12/31/127", pack_date(47, 12, 31)},
      {"03/04/181", pack_date(101, 3, 4)},  // 2081
      {" 1/ 2/ 3", pack_date(23, 1, 2)},    // leading blanks skipped
      {"1x/2y/95z", pack_date(15, 1, 2)},   // reading stops at a non-digit
      {"06.15.26", pack_date(46, 6, 15)},
      {"12/31", pack_date(20, 12, 31)},  // no year: 00
      {"", pack_date(20, 0, 0)},
      // Nothing is validated: a day of 32 spills into the month.
      {"01/32/91", static_cast<uint16_t>((1 << 5) + 32 + (11 << 9))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(code_date(c.text), c.want) << '"' << c.text << '"';
    // Both parsers share one table, so they must agree on short, empty and malformed texts too.
    EXPECT_EQ(code_listing_date(c.text), c.want) << '"' << c.text << '"';
  }
}

// The year is written as the field plus 80, reduced to two digits only while the field is below
// 100. Field 46 gives 126 and so "26"; field 100 stays "180".
TEST(DecodeDate, WritesMonthDayAndATwoDigitYear) {
  struct Case {
    uint16_t packed;
    const char* want;
  } cases[] = {
      {pack_date(11, 12, 31), "12/31/91"},
      {pack_date(20, 1, 1), "01/01/00"},
      {pack_date(20, 1, 5), "01/05/00"},
      {pack_date(0, 1, 1), "01/01/80"},
      {pack_date(46, 12, 19), "12/19/26"},
      {pack_date(99, 12, 31), "12/31/79"},
      // Two digits could not tell 2080-2107 from 1980-2007.
      {pack_date(100, 1, 1), "01/01/180"},
      {0xFFFF, "15/31/207"},
      {0, "00/00/80"},
  };
  for (const Case& c : cases) {
    // Nine characters of a three-digit year such as "01/01/180", plus the terminating zero.
    char out[10];
    EXPECT_STREQ(decode_date(out, c.packed), c.want) << c.packed;
  }
}

// Day 31 is tried in every month, February included, because neither direction checks the
// calendar. From field 100 on, the trip works only because the third year digit is kept.
TEST(Dates, EveryDateOf1980To2107RoundTrips) {
  for (unsigned y = 0; y < 128; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      for (unsigned d = 1; d <= 31; ++d) {
        uint16_t packed = pack_date(y, m, d);
        char text[10];
        decode_date(text, packed);
        ASSERT_EQ(code_date(text), packed) << text;
      }
    }
  }
}

// Seconds are stored halved in five bits, so an odd second is lost: 59 becomes 29 and reads back
// as 58.
TEST(Times, CodeAndDecode) {
  struct Case {
    const char* text;
    uint16_t packed;
    const char* back;
  } cases[] = {
      {"23:59:59", static_cast<uint16_t>((23 << 11) | (59 << 5) | 29), "23:59:58"},
      {"00:00:00", 0, "00:00:00"},
      {"10:30:01", static_cast<uint16_t>((10 << 11) | (30 << 5) | 0), "10:30:00"},
      {"12:34:56", static_cast<uint16_t>((12 << 11) | (34 << 5) | 28), "12:34:56"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(code_time(c.text), c.packed) << c.text;
    char out[9];
    EXPECT_STREQ(decode_time(out, c.packed), c.back) << c.text;
  }
  char out[9];
  // With all bits set the fields are 31, 63 and 31, the last doubled to 62; each still fits two
  // digits.
  EXPECT_STREQ(decode_time(out, 0xFFFF), "31:63:62");
}

TEST(Datecode, PacksTheClock) {
  platform::set_clock(
      std::make_unique<test::FixedClock>(platform::DateTime{2026, 12, 19, 10, 30, 59}));
  EXPECT_EQ(datecode(), pack_date(46, 12, 19));
  EXPECT_EQ(datecode() >> 9, 46);
  EXPECT_EQ(timecode(), (10 << 11) | (30 << 5) | 29);
  platform::set_clock(std::make_unique<test::FixedClock>(platform::DateTime{1980, 1, 1, 0, 0, 0}));
  EXPECT_EQ(datecode(), pack_date(0, 1, 1));
  EXPECT_EQ(timecode(), 0);
  // The clock outlives the test, so the fixed one is removed here to keep 1980 out of later tests.
  platform::set_clock(nullptr);
}

TEST(Datecode, FollowsYorlClock) {
  // An installed clock would hide the environment variable, so it is cleared first.
  platform::set_clock(nullptr);
  setenv("YORL_CLOCK", "2026-12-19 10:30:00", 1);
  char text[10];
  EXPECT_STREQ(decode_date(text, datecode()), "12/19/26");
  EXPECT_STREQ(decode_time(text, timecode()), "10:30:00");
  unsetenv("YORL_CLOCK");
}

}  // namespace
}  // namespace yorl
