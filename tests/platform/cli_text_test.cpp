// Command-line text in the locale's codeset: messages and listings written
// in UTF-8, ISO-8859-1 and ASCII with visible escapes for control
// characters, text arguments read as CP437 with stand-ins for what code
// page 437 lacks, and the data form of CP437 text that keeps its tabs.
#include "platform/cli_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yorl::platform {
namespace {

struct CodesetGuard {
  explicit CodesetGuard(const char* name) { set_cli_codeset(name); }
  ~CodesetGuard() { set_cli_codeset(""); }
};

TEST(CliText, TextIsWrittenInTheCodesetWithControlsShown) {
  struct Case {
    const char* codeset;
    std::string in;  // UTF-8
    bool layout;
    std::string want;
  } cases[] = {
      {"UTF-8", "Caf\u00e9 \u2591", false, "Caf\u00e9 \u2591"},
      {"ISO-8859-1", "Caf\u00e9 \u2591", false, "Caf\xe9 #"},
      {"ANSI_X3.4-1968", "Caf\u00e9 na\u00efve \u00df", false, "Cafe naive ss"},
      {"ANSI_X3.4-1968", "\u2500\u2502\u03b1", false, "-|a"},  // the screen's stand-ins
      {"ANSI_X3.4-1968", "5 \u20ac \u201cq\u201d", false, "5 EUR \"q\""},
      // Control characters, in every codeset.
      {"UTF-8", "\x1b]0;X\x07", false, "^[]0;X^G"},
      {"ISO-8859-1",
       "a\x7f"
       "b",
       false, "a^?b"},
      {"UTF-8", "\u009b2J", false, "M-^[2J"},  // a C1 CSI
      {"UTF-8", "a\tb\nc\r", false, "a^Ib^Jc^M"},
      {"UTF-8", "a\tb\nc\r", true, "a\tb\nc^M"},
      // Bytes that are no UTF-8.
      {"UTF-8", "C:\\PCB\\CAF\x90", false, "C:\\PCB\\CAF\\x90"},
      {"ISO-8859-1", "\xc3", false, "\\xC3"},
  };
  for (const Case& c : cases) {
    CodesetGuard g(c.codeset);
    EXPECT_EQ(locale_text(c.in, c.layout), c.want) << c.codeset << ": " << c.in;
  }
}

TEST(CliText, ArgumentsAreReadAsCp437WithStandIns) {
  struct Case {
    const char* codeset;
    std::string arg;
    std::string cp437;
    std::vector<std::string> lacking;
  } cases[] = {
      {"UTF-8", "Caf\u00e9 \u2591\u2592\u2593", "Caf\x82 \xb0\xb1\xb2", {}},
      {"ISO-8859-1", "Caf\xe9 na\xefve", "Caf\x82 na\x8bve", {}},
      // The C locale: UTF-8 where the bytes make it, as the screen reads keys.
      {"ANSI_X3.4-1968", "Caf\xc3\xa9", "Caf\x82", {}},
      {"ANSI_X3.4-1968", "Caf\xe9", "Caf?", {"\\xE9 (no character)"}},
      {"UTF-8", "5 \u20ac, \u0151", "5 EUR, o", {"\u20ac (U+20AC)", "\u0151 (U+0151)"}},
      {"ISO-8859-1", "\xa4", "?", {"\u00a4 (U+00A4)"}},  // the currency sign
      // Tab and line feed stay; other controls, and glyphs CP437 keeps at a
      // control code, do not reach PCBoard's files.
      {"UTF-8", "a\tb\nc", "a\tb\nc", {}},
      {"UTF-8", "a\x1b[2Jb", "a?[2Jb", {"^[ (U+001B)"}},
      {"UTF-8", "\u263a\u2022", ":)o", {"\u263a (U+263A)", "\u2022 (U+2022)"}},
      {"UTF-8", "\u20ac\u20ac", "EUREUR", {"\u20ac (U+20AC)"}},  // named once
  };
  for (const Case& c : cases) {
    CodesetGuard g(c.codeset);
    std::vector<std::string> lacking;
    EXPECT_EQ(argument_cp437(c.arg, &lacking), c.cp437) << c.codeset << ": " << c.arg;
    EXPECT_EQ(lacking, c.lacking) << c.codeset << ": " << c.arg;
  }
}

TEST(CliText, ArgumentsInMessagesBecomeUtf8) {
  CodesetGuard g("ISO-8859-1");
  EXPECT_EQ(argument_utf8("--caf\xe9"), "--caf\u00e9");
  EXPECT_EQ(locale_text(argument_utf8("--caf\xe9")), "--caf\xe9");
}

TEST(CliText, DataTextKeepsControlBytes) {
  EXPECT_EQ(cp437_data_utf8("a\tb\x82\x01\x7f\xb0"), "a\tb\u00e9\x01\x7f\u2591");
  EXPECT_EQ(visible_controls("a\tb\x01\n", true), "a\tb^A\n");
}

TEST(CliText, StandIns) {
  struct Case {
    char32_t cp;
    const char* want;
  } cases[] = {
      {U'\u00e9', "e"}, {U'\u0151', "o"}, {U'\u00df', "ss"}, {U'\u20ac', "EUR"}, {U'\u2014', "--"},
      {U'\u2500', "-"}, {U'\u03b1', "a"}, {U'\u4e2d', "?"},  {U'A', "A"},        {U'\u2026', "..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ascii_stand_in(c.cp), c.want) << static_cast<unsigned>(c.cp);
}

}  // namespace
}  // namespace yorl::platform
