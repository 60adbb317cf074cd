// Small helpers for building DOS-side test data: CR LF text and packed dates.
#pragma once

#include <cstdint>
#include <string>

namespace yorl::test {

// DOS text: every LF as CR LF.
inline std::string crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Packed DOS date of a calendar date.
constexpr uint16_t dos_date(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

}  // namespace yorl::test
