// The code page 437 table: round trip, control glyphs, 0x7F, UTF-8 coding.
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace yorl::platform {
namespace {

// Checks the mapping between CP437 codes and Unicode in both directions, and the UTF-8 coding
// built around it. Every code gives a printable character, but the way back can fail and then
// answers -1. Code 0 is left out of the round trip because it shows as a blank, and the blank
// belongs to code 0x20.
TEST(Cp437, EveryCodeButZeroRoundTrips) {
  for (int c = 1; c < 256; ++c) {
    const char32_t u = cp437_to_unicode(static_cast<uint8_t>(c));
    EXPECT_EQ(unicode_to_cp437(u), c) << "code 0x" << std::hex << c;
  }
}

TEST(Cp437, ZeroIsBlankAndNoGlyphIsAControlCharacter) {
  EXPECT_EQ(cp437_to_unicode(0), U' ');
  for (int c = 0; c < 256; ++c) {
    const char32_t u = cp437_to_unicode(static_cast<uint8_t>(c));
    // Three ranges are ruled out: below 0x20, 0x7F itself, and 0x80 to 0x9F.
    EXPECT_TRUE(u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0)) << "code " << c;
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    uint8_t code;
    const char* utf8;
  } cases[] = {
      {0x01, "\u263A"}, {0x07, "\u2022"}, {0x0A, "\u25D9"}, {0x1B, "\u2190"}, {0x1E, "\u25B2"},
      {0x1F, "\u25BC"}, {0x18, "\u2191"}, {0x19, "\u2193"}, {0x7F, "\u2302"}, {0x80, "\u00C7"},
      {0xB3, "\u2502"}, {0xC4, "\u2500"}, {0xDA, "\u250C"}, {0xD9, "\u2518"}, {0xE1, "\u00DF"},
      {0xFF, "\u00A0"}, {'A', "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437_glyph_utf8(c.code), c.utf8) << int(c.code);
}

TEST(Cp437, TypedCharactersWithoutAGlyphAndControlsGiveMinusOne) {
  // Code 0x1B has an arrow glyph, but a typed U+001B is the Escape control and must not turn into
  // that arrow.
  for (char32_t u : {U'\0', U'\x1b', U'\x7f', U'\u20AC', U'\u0100', U'\U0001F600'}) {
    EXPECT_EQ(unicode_to_cp437(u), -1) << static_cast<unsigned>(u);
  }
  EXPECT_EQ(unicode_to_cp437(U'\u03B2'), 0xE1);  // beta typed for the sharp s glyph
}

TEST(Cp437, StringToUtf8) {
  // The length of 6 keeps the final zero byte, which comes out as a blank.
  EXPECT_EQ(cp437_to_utf8(std::string("\xDA\xC4\xBF a\x00", 6)), "\u250C\u2500\u2510 a ");
}

TEST(Cp437, DecodeUtf8) {
  struct Case {
    std::string in;
    int used;
    // A positive result is the number of bytes used, 0 means the sequence is still incomplete, and
    // -1 means it can never become valid. Overlong forms such as C0 AF and the surrogate ED A0 80
    // belong to the last group.
    char32_t cp;
  } cases[] = {
      {"A", 1, U'A'},
      {"\xC3\xA9x", 2, U'\u00E9'},
      {"\xE2\x94\x80", 3, U'\u2500'},
      {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"\xC3", 0, 0},
      {"\xE2\x94", 0, 0},
      {"\x80", -1, 0},
      {"\xC0\xAF", -1, 0},
      {"\xE0\x80\xAF", -1, 0},
      {"\xED\xA0\x80", -1, 0},
      {"\xC3(", -1, 0},
  };
  for (const Case& c : cases) {
    char32_t cp = 0;
    EXPECT_EQ(decode_utf8(c.in, &cp), c.used) << testing::PrintToString(c.in);
    if (c.used > 0) {
      EXPECT_EQ(cp, c.cp) << testing::PrintToString(c.in);
    }
  }
}

}  // namespace
}  // namespace yorl::platform
