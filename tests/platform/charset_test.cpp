// The terminal's character set: every CP437 glyph has a defined output in
// every codeset (its own character, the line-drawing set, or the ASCII
// stand-in, never a control byte), typed 8-bit characters come back as CP437
// codes, and codeset names as the locale and YORL_CHARSET spell them.
#include "platform/charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/cp437.h"

namespace yorl::platform {
namespace {

TerminalCharset open_charset(const char* name) {
  TerminalCharset cs;
  std::string err;
  EXPECT_TRUE(cs.open(name, &err)) << name << ": " << err;
  return cs;
}

TEST(Charset, EveryGlyphHasAnOutputInEveryCodeset) {
  const LineSet with_lines = dec_line_set();
  const LineSet without;
  for (const char* name : {"UTF-8", "cp437", "latin1", "ascii", "KOI8-R", "ISO-8859-15"}) {
    const TerminalCharset cs = open_charset(name);
    for (const LineSet* lines : {&with_lines, &without}) {
      for (int c = 0; c < 256; ++c) {
        const GlyphOut g = glyph_output(cs, *lines, static_cast<uint8_t>(c));
        ASSERT_FALSE(g.bytes.empty()) << name << " " << c;
        if (cs.utf8()) {
          EXPECT_EQ(g.bytes, cp437_glyph_utf8(static_cast<uint8_t>(c))) << c;
          continue;
        }
        ASSERT_EQ(g.bytes.size(), 1u) << name << " " << c;
        const auto b = static_cast<unsigned char>(g.bytes[0]);
        EXPECT_TRUE(b >= 0x20 && b != 0x7F) << name << " " << c << " gives " << int(b);
        if (g.line) {
          EXPECT_FALSE(lines->empty()) << name << " " << c;
          EXPECT_EQ(b, static_cast<unsigned char>(cp437_line_char(static_cast<uint8_t>(c))));
        }
      }
    }
  }
}

TEST(Charset, OutputPerCodeset) {
  const LineSet dec = dec_line_set();
  const LineSet none;
  struct Case {
    const char* charset;
    bool lines;
    uint8_t code;
    std::string bytes;
    bool line;
  } cases[] = {
      {"UTF-8", true, 0xC4, "\u2500", false},
      {"latin1", true, 0x82, "\xe9", false},  // e acute: Latin-1 has it
      {"latin1", true, 0xF8, "\xb0", false},  // degree
      {"latin1", true, 0xFF, "\xa0", false},  // no-break space
      {"latin1", true, 0xC4, "q", true},      // box line: the line set
      {"latin1", true, 0xC9, "l", true},      // double corner drawn single
      {"latin1", true, 0xB1, "a", true},      // shade
      {"latin1", true, 0x01, "o", false},     // smiley: ASCII
      {"latin1", false, 0xC4, "-", false},    // no line set: ASCII
      {"latin1", false, 0xC5, "+", false},
      {"cp437", true, 0xDA, "\xda", false},  // CP437 shows itself
      {"cp437", true, 0x1B, "<", false},     // but no control bytes
      {"cp437", true, 0x04, "`", true},      // the diamond is in the set
      {"cp437", true, 0x7F, "^", false},
      {"ascii", true, 0x82, "e", false},
      {"ascii", true, 0xB3, "x", true},
      {"ascii", false, 0xB3, "|", false},
      {"ascii", false, 0xDB, "#", false},
      {"ascii", false, 0x18, "^", false},
      {"ascii", true, 0x00, " ", false},
      {"KOI8-R", true, 0xDA, "\x82", false},  // KOI8-R has box lines
      {"KOI8-R", true, 0xCD, "\xa0", false},  // and double ones
      {"KOI8-R", true, 0x82, "e", false},
  };
  for (const Case& c : cases) {
    const TerminalCharset cs = open_charset(c.charset);
    const GlyphOut g = glyph_output(cs, c.lines ? dec : none, c.code);
    EXPECT_EQ(g.bytes, c.bytes) << c.charset << " " << int(c.code);
    EXPECT_EQ(g.line, c.line) << c.charset << " " << int(c.code);
  }
}

TEST(Charset, TypedBytesBecomeCp437) {
  struct Case {
    const char* charset;
    uint8_t byte;
    uint8_t code;  // 0: none
  } cases[] = {
      {"latin1", 0xE9, 0x82}, {"latin1", 0xC4, 0x8E}, {"latin1", 0xA3, 0x9C},
      {"latin1", 0x85, 0},  // a C1 control, not a character
      {"latin1", 0xFE, 0},  // thorn: not in CP437
      {"cp437", 0x82, 0x82},  {"cp437", 0xDB, 0xDB},  {"KOI8-R", 0x9C, 0xF8},
      {"KOI8-R", 0x80, 0xC4}, {"KOI8-R", 0xC1, 0},  // a Cyrillic letter
  };
  for (const Case& c : cases) {
    const TerminalCharset cs = open_charset(c.charset);
    EXPECT_FALSE(cs.utf8_input()) << c.charset;
    EXPECT_EQ(cs.typed()[c.byte - 0x80], c.code) << c.charset << " " << int(c.byte);
  }
  // A terminal sending 8-bit bytes under an ASCII locale can only mean UTF-8.
  EXPECT_TRUE(open_charset("ascii").utf8_input());
  EXPECT_TRUE(open_charset("UTF-8").utf8_input());
}

TEST(Charset, CodesetNames) {
  struct Case {
    const char* name;
    bool utf8;
    uint8_t code;  // a code whose byte shows the codeset
    int native;
  } cases[] = {
      {"UTF-8", true, 0, 0},
      {"utf8", true, 0, 0},
      {"ANSI_X3.4-1968", false, 0x82, -1},
      {"POSIX", false, 0x82, -1},
      {"IBM437", false, 0x82, 0x82},
      {"CP437", false, 0x82, 0x82},
      {"ISO-8859-1", false, 0x82, 0xE9},
      {"iso88591", false, 0x82, 0xE9},
  };
  for (const Case& c : cases) {
    const TerminalCharset cs = open_charset(c.name);
    EXPECT_EQ(cs.utf8(), c.utf8) << c.name;
    if (!c.utf8) {
      EXPECT_EQ(cs.native(c.code), c.native) << c.name;
    }
  }
  TerminalCharset cs;
  std::string err;
  EXPECT_FALSE(cs.open("NO-SUCH-CODESET", &err));
  EXPECT_NE(err.find("NO-SUCH-CODESET"), std::string::npos) << err;
  EXPECT_TRUE(cs.utf8());
}

TEST(Charset, YorlCharsetOverridesTheLocale) {
  struct Case {
    const char* value;
    bool ok;
    const char* name;
  } cases[] = {
      {"utf-8", true, "utf-8"}, {"cp437", true, "cp437"},   {"latin1", true, "latin1"},
      {"ascii", true, "ascii"}, {"koi8-r", false, "UTF-8"}, {"C", false, "UTF-8"},
  };
  for (const Case& c : cases) {
    setenv("YORL_CHARSET", c.value, 1);
    TerminalCharset cs;
    std::string err;
    EXPECT_EQ(terminal_charset(&cs, &err), c.ok) << c.value;
    EXPECT_EQ(cs.name(), c.name) << c.value;
    if (!c.ok) {
      EXPECT_NE(err.find("YORL_CHARSET"), std::string::npos) << err;
    }
  }
  unsetenv("YORL_CHARSET");
}

}  // namespace
}  // namespace yorl::platform
