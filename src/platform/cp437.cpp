// Code page 437 to Unicode and back, and the UTF-8 coding of glyphs.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace yorl::platform {
namespace {

// Glyphs of the codes 0x00-0x1F, 0x7F and 0x80-0xFF; 0x20-0x7E are ASCII.
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};
// Code 0x7F falls between ASCII and kHigh, which starts at 0x80, so it needs an entry of its own.
constexpr char16_t kDel = 0x2302;
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Look-alike characters people type for a few glyphs (German sharp s is the
// PC's beta, the Ohm sign its Omega, and so on).
constexpr std::pair<char16_t, uint8_t> kAliases[] = {
    {0x03B2, 0xE1}, {0x2126, 0xEA}, {0x2211, 0xE4}, {0x03D5, 0xED}, {0x2205, 0xED}, {0x2208, 0xEE},
};

using Reverse = std::array<std::pair<char16_t, uint8_t>, 256 - 95 - 1 + std::size(kAliases)>;

// Every non-ASCII glyph with its code, sorted by code point.
const Reverse& reverse_table() {
  // Built on the first call and only read after that; the language makes the set-up of a local
  // static happen once even when threads race to it.
  static const Reverse table = [] {
    Reverse t{};
    size_t n = 0;
    // Starts at 1: code 0 is drawn as U+0020, which must map back to 0x20 and not to 0. The size
    // of Reverse counts on this: 31 low codes, 0x7F and 128 high ones make 160, which is 256 - 95
    // - 1, and the aliases come on top.
    for (int c = 1; c < 32; ++c) t[n++] = {kLow[c], static_cast<uint8_t>(c)};
    t[n++] = {kDel, 0x7F};
    for (int c = 0; c < 128; ++c) t[n++] = {kHigh[c], static_cast<uint8_t>(0x80 + c)};
    for (const auto& a : kAliases) t[n++] = a;
    std::sort(t.begin(), t.begin() + n);
    return t;
  }();
  return table;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t code) {
  if (code < 0x20) return kLow[code];
  if (code < 0x7F) return code;
  if (code == 0x7F) return kDel;
  // Only 0x80-0xFF get here, so the index stays within 0-127: 0xE1 reads kHigh[0x61], U+00DF.
  return kHigh[code - 0x80];
}

int unicode_to_cp437(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  // What is below 0x80 here is a control character, and what is above 0xFFFF does not fit the
  // table's char16_t keys.
  if (cp < 0x80 || cp > 0xFFFF) return -1;
  const Reverse& t = reverse_table();
  // Paired with code 0, the search lands on the first entry of this code point, or on a later one
  // when there is none, hence the second check. An alias does not survive the way back: U+03B2
  // gives 0xE1, which is shown as U+00DF.
  auto it = std::lower_bound(t.begin(), t.end(), std::pair<char16_t, uint8_t>(cp, 0));
  if (it != t.end() && it->first == cp) return it->second;
  return -1;
}

// The lead byte carries the length and the top bits, and each byte after it six more bits. U+2588
// takes the third branch and becomes E2 96 88.
void append_utf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string cp437_glyph_utf8(uint8_t code) {
  std::string s;
  append_utf8(cp437_to_unicode(code), &s);
  return s;
}

std::string cp437_to_utf8(std::string_view codes) {
  std::string s;
  // Only a first estimate, between one byte for ASCII and three for the box-drawing glyphs; the
  // string grows when it needs more.
  s.reserve(codes.size() * 2);
  for (char c : codes) append_utf8(cp437_to_unicode(static_cast<uint8_t>(c)), &s);
  return s;
}

// The first byte settles the length and gives the top bits, then the loop shifts in six bits a
// byte. *cp is written only when a whole valid character was found.
int decode_utf8(std::string_view s, char32_t* cp) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<uint8_t>(s[0]);
  int len;
  char32_t v;
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    v = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    v = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    v = b0 & 0x07;
  } else {
    // Continuation bytes without a lead (80-BF), C0 and C1, which could only begin overlong ASCII,
    // and F5-FF, which would go past U+10FFFF.
    return -1;
  }
  for (int i = 1; i < len; ++i) {
    // The bytes at hand are checked before more are asked for: E2 96 gives 0, but E2 41 gives -1
    // at once. The range check below needs the whole character, so E0 80 alone still gives 0.
    if (i >= static_cast<int>(s.size())) return 0;
    const auto b = static_cast<uint8_t>(s[i]);
    if ((b & 0xC0) != 0x80) return -1;
    v = (v << 6) | (b & 0x3F);
  }
  // Overlong forms and surrogates are not characters.
  if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) ||
      (v >= 0xD800 && v <= 0xDFFF)) {
    return -1;
  }
  *cp = v;
  return len;
}

}  // namespace yorl::platform
