// Fixed-width text fields and blank handling; the record codecs go through
// these so padding, truncation and the terminating byte follow the formats.
#include "core/fields.h"

#include <cstdio>
#include <cstring>

#include "core/area_record.h"

namespace yorl {

int16_t tostruct(char* field, const char* text, int width) {
  if (width < 0) return 0;
  size_t len = text == nullptr ? 0 : std::strlen(text);
  while (len > 0 && text[len - 1] == ' ') --len;
  size_t w = static_cast<size_t>(width);
  if (len > w) len = w;
  if (len > 0) std::memcpy(field, text, len);
  std::memset(field + len, 0, w - len + 1);  // the pad and the byte after the field
  return 0;
}

int16_t fromstruct(char* out, const char* field, int width, int pad) {
  if (width < 0) width = 0;
  size_t w = static_cast<size_t>(width);
  std::memcpy(out, field, w);
  out[w] = '\0';
  size_t len = ::strnlen(out, w);
  if (pad != 0) {
    std::memset(out + len, ' ', w - len);
  } else {
    while (len > 0 && out[len - 1] == ' ') --len;
    out[len] = '\0';
  }
  return 0;
}

char* strip_blanks(char* s, int trailing_only) {
  if (trailing_only != 0) {
    size_t len = std::strlen(s);
    while (len > 0 && s[len - 1] == ' ') --len;
    s[len] = '\0';
  } else {
    char* d = s;
    for (const char* p = s; *p != '\0'; ++p) {
      if (*p != ' ') *d++ = *p;
    }
    *d = '\0';
  }
  return s;
}

char* strip_excess_blanks(char* s) {
  char* d = s;
  const char* p = s;
  char prev = 'x';  // the start counts as a non-blank character
  while (*p != '\0') {
    if (*p != ' ') {
      prev = *p;
      *d++ = *p++;
      continue;
    }
    size_t run = 0;
    while (p[run] == ' ') ++run;
    size_t keep = prev == '.' && run >= 2 ? 2 : 1;
    for (size_t i = 0; i < keep; ++i) *d++ = ' ';
    p += run;
    prev = ' ';
  }
  *d = '\0';
  return s;
}

char* longcomma(char* out, int64_t value) {
  char digits[24];
  const bool negative = value < 0;
  // The magnitude as unsigned, so the most negative value has one too.
  const unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value)
                                        : static_cast<unsigned long long>(value);
  int n = std::snprintf(digits, sizeof digits, "%llu", v);
  char* d = out;
  if (negative) *d++ = '-';
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) *d++ = ',';
    *d++ = digits[i];
  }
  *d = '\0';
  return out;
}

std::string total_bytes_text(uint32_t total) {
  char buf[16];
  longcomma(buf, total);
  std::string out = buf;
  if (total == kTotalBytesFull) out += '+';
  return out;
}

}  // namespace yorl
