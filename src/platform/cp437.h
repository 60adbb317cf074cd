// Code page 437, the character set of every byte the programs show: the table
// from each of the 256 codes to the Unicode glyph the screen draws (control
// codes and 0x7F included, so no byte ever reaches a terminal as a control
// sequence), the reverse lookup for typed characters, and UTF-8 helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace yorl::platform {

// The glyph of a code. 0x00 is drawn as a blank (U+0020); 0x01-0x1F and 0x7F
// are the PC's graphic glyphs (U+263A ... U+2302); 0xFF is U+00A0.
char32_t cp437_to_unicode(uint8_t code);
// The code of a glyph, or -1 when code page 437 has none. U+0020 gives 0x20;
// the ASCII control characters U+0000-U+001F and U+007F give -1 (they are not
// glyphs).
int unicode_to_cp437(char32_t cp);

// Appends the UTF-8 form of a code point.
void append_utf8(char32_t cp, std::string* out);
// The glyph of one code as UTF-8 (1-3 bytes).
std::string cp437_glyph_utf8(uint8_t code);
// A string of codes as UTF-8 glyphs, one glyph per byte.
std::string cp437_to_utf8(std::string_view codes);

// Decodes one UTF-8 character at the start of `s`. Returns the number of
// bytes it takes and sets *cp; returns 0 when `s` holds only the beginning of
// a character (more bytes needed); returns -1 for an invalid byte (one byte
// to skip).
int decode_utf8(std::string_view s, char32_t* cp);

}  // namespace yorl::platform
