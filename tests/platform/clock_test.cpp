// Tests of the clock: parsing of YORL_CLOCK, the pinned clock, the test hook.
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/fixed_clock.h"

namespace yorl::platform {
namespace {

// Checks how date and time text becomes a DateTime, and which source clock_now takes its answer
// from. An installed clock object comes first, then a well-formed YORL_CLOCK, then the host's
// local time. The installed clock and the environment variable belong to the whole process, so the
// ClockNow tests set both to a known state and clear them before they end.
TEST(ParseClock, AcceptsWellFormedMoments) {
  struct Case {
    const char* text;
    DateTime want;
  } cases[] = {
      {"2026-12-19 10:30:00", {2026, 12, 19, 10, 30, 0}},
      {"1980-01-01 00:00:00", {1980, 1, 1, 0, 0, 0}},
      {"2107-12-31 23:59:59", {2107, 12, 31, 23, 59, 59}},
      {"2024-02-29 12:00:00", {2024, 2, 29, 12, 0, 0}},
      {"2000-02-29 01:02:03", {2000, 2, 29, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    DateTime dt{};
    ASSERT_TRUE(parse_clock(c.text, &dt)) << c.text;
    EXPECT_EQ(dt.year, c.want.year) << c.text;
    EXPECT_EQ(dt.month, c.want.month) << c.text;
    EXPECT_EQ(dt.day, c.want.day) << c.text;
    EXPECT_EQ(dt.hour, c.want.hour) << c.text;
    EXPECT_EQ(dt.minute, c.want.minute) << c.text;
    EXPECT_EQ(dt.second, c.want.second) << c.text;
  }
}

// The separators, the field widths and the total length must all be exact, and the day must exist
// in its month. 1900 has no 29 February because a century year is a leap year only when 400
// divides it; 2000 is accepted above.
TEST(ParseClock, RejectsMalformedOrImpossibleMoments) {
  const char* cases[] = {
      "",
      "2026-12-19",
      "2026-12-19 10:30",
      "2026-12-19 10:30:00 ",
      " 2026-12-19 10:30:00",
      "2026/12/19 10:30:00",
      "2026-12-19T10:30:00",
      "26-12-19 10:30:00",
      "2026-1-19 10:30:00",
      "2026-13-01 00:00:00",
      "2026-00-01 00:00:00",
      "2026-12-00 00:00:00",
      "2026-04-31 00:00:00",
      "2026-02-29 00:00:00",
      "1900-02-29 00:00:00",
      "2026-12-19 24:00:00",
      "2026-12-19 10:60:00",
      "2026-12-19 10:30:60",
      "1979-12-31 23:59:59",
      "2108-01-01 00:00:00",
      "2026-12-19 1a:30:00",
  };
  for (const char* text : cases) {
    // The output starts with recognisable values, so a parser that stored the year before it found
    // the error would be noticed.
    DateTime dt{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(parse_clock(text, &dt)) << '"' << text << '"';
    EXPECT_EQ(dt.year, 1) << "output touched for " << text;
  }
  DateTime dt{};
  EXPECT_FALSE(parse_clock(nullptr, &dt));
}

TEST(ClockNow, FollowsYorlClockAndFallsBackToLocalTime) {
  // An installed clock would outrank YORL_CLOCK, so it is removed first.
  set_clock(nullptr);
  setenv("YORL_CLOCK", "2026-12-19 10:30:00", 1);
  DateTime dt = clock_now();
  EXPECT_EQ(dt.year, 2026);
  EXPECT_EQ(dt.month, 12);
  EXPECT_EQ(dt.day, 19);
  EXPECT_EQ(dt.hour, 10);
  EXPECT_EQ(dt.minute, 30);
  EXPECT_EQ(dt.second, 0);

  // A malformed value is ignored: the host's local time is used.
  setenv("YORL_CLOCK", "yesterday", 1);
  dt = clock_now();
  EXPECT_GE(dt.year, 2024);
  EXPECT_GE(dt.month, 1);
  EXPECT_LE(dt.month, 12);
  unsetenv("YORL_CLOCK");
  dt = clock_now();
  EXPECT_GE(dt.year, 2024);
}

// The clock a test puts in place of the host's.
struct FixedClock : test::FixedClock {
  // 1999 differs from the 2026 set in YORL_CLOCK, so the year alone tells which source answered.
  FixedClock() : test::FixedClock(DateTime{1999, 12, 31, 23, 59, 58}) {}
};

TEST(ClockNow, TestClockReplacesAndIsRestored) {
  setenv("YORL_CLOCK", "2026-12-19 10:30:00", 1);
  // The clock object is handed over by unique_ptr; set_clock(nullptr) below uninstalls it, and
  // YORL_CLOCK counts again.
  set_clock(std::make_unique<FixedClock>());
  EXPECT_EQ(clock_now().year, 1999);
  set_clock(nullptr);
  EXPECT_EQ(clock_now().year, 2026);
  unsetenv("YORL_CLOCK");
}

TEST(MonotonicMs, NeverGoesBack) {
  long long a = monotonic_ms();
  long long b = monotonic_ms();
  // Two calls can fall in the same millisecond, so equal values must pass.
  EXPECT_GE(b, a);
}

}  // namespace
}  // namespace yorl::platform
