// The one clock of the programs: date and time of day, pinned by
// YORL_CLOCK="YYYY-MM-DD HH:MM:SS" for tests and scripted runs; and the wait
// between retries.
#pragma once

#include <memory>

namespace yorl::platform {

struct DateTime {
  int year;    // e.g. 2026
  int month;   // 1-12
  int day;     // 1-31
  int hour;    // 0-23
  int minute;  // 0-59
  int second;  // 0-59
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() = 0;
};

// The clock in force: YORL_CLOCK when set and well-formed, else local time.
DateTime clock_now();
// Replaces the clock (tests); nullptr restores the default.
void set_clock(std::unique_ptr<Clock> clock);
// Parses "YYYY-MM-DD HH:MM:SS"; false when malformed or not a real moment
// of the years 1980-2107 (the years a packed DOS date holds).
bool parse_clock(const char* text, DateTime* out);

// Milliseconds since an arbitrary start, for time-outs.
long long monotonic_ms();

// Sleeps ms milliseconds whatever the console, resumed after a signal: the
// short waits of the host layer's own polling loops.
void sleep_ms(int ms);

// Waits ms milliseconds between two attempts of a retry loop: with a console
// open as con_delay waits (the screen shown first; a headless run does not
// wait), without one by sleeping.
void pause_ms(int ms);

}  // namespace yorl::platform
