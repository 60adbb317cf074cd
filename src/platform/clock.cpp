// The one clock of the programs: local time of day, or the fixed moment that
// YORL_CLOCK pins so tests and scripted runs see the same dates every time.
#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/console.h"

namespace yorl::platform {

namespace {

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// Reads exactly `n` decimal digits at *p and advances past them.
bool digits(const char*& p, int n, int* out) {
  int v = 0;
  for (int i = 0; i < n; ++i, ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
  }
  *out = v;
  return true;
}

bool expect(const char*& p, char c) {
  if (*p != c) return false;
  ++p;
  return true;
}

// The host's local time; YORL_CLOCK is looked at on every call so that a
// test can set or clear it between calls.
class HostClock : public Clock {
 public:
  DateTime now() override {
    DateTime dt;
    const char* pinned = std::getenv("YORL_CLOCK");
    if (pinned != nullptr && parse_clock(pinned, &dt)) return dt;
    time_t t = time(nullptr);
    struct tm tm {};
    localtime_r(&t, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                    tm.tm_hour,        tm.tm_min,     tm.tm_sec > 59 ? 59 : tm.tm_sec};
  }
};

std::mutex g_mu;
std::unique_ptr<Clock> g_clock;

}  // namespace

bool parse_clock(const char* text, DateTime* out) {
  if (text == nullptr) return false;
  const char* p = text;
  DateTime dt{};
  if (!digits(p, 4, &dt.year) || !expect(p, '-') || !digits(p, 2, &dt.month) || !expect(p, '-') ||
      !digits(p, 2, &dt.day) || !expect(p, ' ') || !digits(p, 2, &dt.hour) || !expect(p, ':') ||
      !digits(p, 2, &dt.minute) || !expect(p, ':') || !digits(p, 2, &dt.second) || *p != '\0') {
    return false;
  }
  // Packed DOS dates hold the years 1980-2107 only.
  if (dt.year < 1980 || dt.year > 2107 || dt.month < 1 || dt.month > 12 || dt.day < 1 ||
      dt.day > days_in_month(dt.year, dt.month) || dt.hour > 23 || dt.minute > 59 ||
      dt.second > 59) {
    return false;
  }
  *out = dt;
  return true;
}

DateTime clock_now() {
  std::lock_guard<std::mutex> lock(g_mu);
  if (!g_clock) g_clock = std::make_unique<HostClock>();
  return g_clock->now();
}

void set_clock(std::unique_ptr<Clock> clock) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_clock = std::move(clock);
}

long long monotonic_ms() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void sleep_ms(int ms) {
  if (ms <= 0) return;
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void pause_ms(int ms) {
  if (ms <= 0) return;
  if (console_is_open()) {
    con_delay(ms);
    return;
  }
  sleep_ms(ms);
}

}  // namespace yorl::platform
