// Packed DOS dates and times and their texts. Years show with two digits
// from 2000 on, as PCBoard writes them; three-digit years (from 1900), which
// older texts hold, still read back to the same date.
#include "core/dates.h"

#include <cstdio>

#include "platform/clock.h"

namespace yorl {

namespace {

// The decimal number at position pos of text, like atoi on that position
// with 16-bit wrap-around; 0 when the text ends before pos.
uint16_t number_at(const char* text, int pos) {
  for (int i = 0; i < pos; ++i) {
    if (text[i] == '\0') return 0;
  }
  const char* p = text + pos;
  while (*p == ' ') ++p;
  unsigned v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) v = (v * 10 + static_cast<unsigned>(*p - '0')) & 0xFFFFu;
  return static_cast<uint16_t>(v);
}

}  // namespace

uint16_t code_date(const char* text) {
  unsigned month = number_at(text, 0);
  unsigned day = number_at(text, 3);
  unsigned year = number_at(text, 6);
  if (year < 80) year += 100;
  return static_cast<uint16_t>((month << 5) + day + ((year - 80u) << 9));
}

uint16_t code_listing_date(const char* text) { return code_date(text); }

char* decode_date(char* out, uint16_t packed) {
  int year = ((packed >> 9) & 0x7F) + 80;  // from 1900
  if (year < 180) year %= 100;
  std::snprintf(out, 10, "%02i/%02i/%02i", (packed >> 5) & 0x0F, packed & 0x1F, year);
  return out;
}

uint16_t code_time(const char* text) {
  unsigned hours = number_at(text, 0);
  unsigned minutes = number_at(text, 3);
  unsigned seconds = number_at(text, 6);
  return static_cast<uint16_t>((hours << 11) + (minutes << 5) + seconds / 2);
}

char* decode_time(char* out, uint16_t packed) {
  std::snprintf(out, 9, "%02i:%02i:%02i", (packed >> 11) & 0x1F, (packed >> 5) & 0x3F,
                (packed & 0x1F) * 2);
  return out;
}

uint16_t datecode() {
  platform::DateTime now = platform::clock_now();
  return static_cast<uint16_t>((static_cast<unsigned>(now.year - 1980) << 9) +
                               (static_cast<unsigned>(now.month) << 5) +
                               static_cast<unsigned>(now.day));
}

uint16_t timecode() {
  platform::DateTime now = platform::clock_now();
  return static_cast<uint16_t>((static_cast<unsigned>(now.hour) << 11) +
                               (static_cast<unsigned>(now.minute) << 5) +
                               static_cast<unsigned>(now.second) / 2);
}

}  // namespace yorl
