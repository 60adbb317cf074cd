// Fixed-width text fields and blank handling; the record codecs go through
// these so padding, truncation and the terminating byte follow the formats.
#include "core/fields.h"

#include <cstdio>
#include <cstring>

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

char* longcomma(char* out, int32_t value) {
  char digits[16];
  long long v = value;
  bool negative = v < 0;
  if (negative) v = -v;
  int n = std::snprintf(digits, sizeof digits, "%lld", v);
  char* d = out;
  if (negative) *d++ = '-';
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) *d++ = ',';
    *d++ = digits[i];
  }
  *d = '\0';
  return out;
}

}  // namespace yorl
