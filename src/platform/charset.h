// The terminal's character set: which codeset the screen is written in (the
// locale's, or YORL_CHARSET), how each CP437 glyph is written in it, and how
// typed 8-bit characters of that codeset become CP437 codes. Output per glyph
// is, in this order: the codeset's own character for it; the terminal's
// line-drawing set (box lines, shades, arrows) where the codeset has none; the
// stated ASCII stand-in (cp437_ascii) for the rest.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace yorl::platform {

class TerminalCharset {
 public:
  // UTF-8 until opened.
  TerminalCharset() = default;

  // Opens a codeset by name: UTF-8, CP437 (IBM437), ISO-8859-1 (latin1),
  // ASCII (ANSI_X3.4-1968, POSIX, C), as nl_langinfo or YORL_CHARSET spell
  // them, in any case and with or without '-' and '_'; any other name is
  // looked up with iconv (ISO-8859-x, KOI8-R, CP1251, ...). Returns false with
  // *err set when iconv does not know the name.
  bool open(std::string_view name, std::string* err);

  bool utf8() const { return utf8_; }
  const std::string& name() const { return name_; }
  // Single-byte codesets: the codeset's byte for the glyph of a CP437 code,
  // or -1 when it has none. Never a control byte.
  int native(uint8_t code) const { return native_[code]; }
  // Typed input: UTF-8 (utf8 true: UTF-8 codesets, and ASCII, where a
  // terminal sending 8-bit bytes can only mean UTF-8), else high[byte - 0x80]
  // is the CP437 code of a typed byte 0x80-0xFF (0: none).
  bool utf8_input() const { return utf8_input_; }
  const std::array<uint8_t, 128>& typed() const { return typed_; }

  // The glyph as the codeset writes it, or the ASCII stand-in: for text
  // printed outside the screen (the exit banner), where no line-drawing set
  // is switched on.
  std::string plain(uint8_t code) const;

 private:
  std::string name_ = "UTF-8";
  bool utf8_ = true;
  bool utf8_input_ = true;
  std::array<int16_t, 256> native_{};
  std::array<uint8_t, 128> typed_{};
};

// A terminal's line-drawing set: for each VT100 line-drawing character the
// byte the terminal shows it for (terminfo acsc pairs), 0 where it has none,
// and the strings that switch the set on and off.
struct LineSet {
  char map[128] = {};
  std::string on, off;
  bool empty() const { return on.empty() || off.empty(); }
};
// The set of terminfo's acsc, smacs and rmacs (none without smacs or rmacs).
LineSet line_set(const std::string& acsc, const std::string& smacs, const std::string& rmacs);
// DEC special graphics (ESC ( 0 / ESC ( B), for terminals terminfo does not
// know.
LineSet dec_line_set();

// How one CP437 code goes to the terminal: UTF-8; else the codeset's own
// byte, the line-drawing set's (line true: it must be switched on), or the
// ASCII stand-in.
struct GlyphOut {
  std::string bytes;
  bool line = false;
};
GlyphOut glyph_output(const TerminalCharset& cs, const LineSet& lines, uint8_t code);

// The VT100 line-drawing character (DEC special graphics, the first of each
// pair in terminfo's acsc) that draws a CP437 glyph, or 0 when none does:
// single and double box lines (double lines drawn single), shades and the
// block, arrows and triangles, and a few symbols (diamond, degree, plus-minus,
// bullet, less/greater-or-equal, pi, pound).
char cp437_line_char(uint8_t code);
// The ASCII stand-in of every CP437 glyph: itself for 0x20-0x7E; the letter
// without its accent, '-', '|' and '+' for box lines, '#' for shades and
// blocks, '^' 'v' '<' '>' for arrows, a look-alike for the rest.
char cp437_ascii(uint8_t code);

// The codeset of the user's locale (nl_langinfo(CODESET)). The first call
// runs setlocale(LC_ALL, "") and then puts LC_CTYPE, LC_COLLATE and
// LC_NUMERIC back to "C": the programs' text is CP437 bytes and files have
// fixed formats, whatever the locale.
const std::string& locale_codeset();

// The codeset the terminal gets: YORL_CHARSET when set (utf-8, cp437, latin1
// or ascii), else the locale's. Returns false with *err set for any other
// YORL_CHARSET value (out is then UTF-8).
bool terminal_charset(TerminalCharset* out, std::string* err);

}  // namespace yorl::platform
