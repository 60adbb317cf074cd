// Text of the command-line programs in the user's locale: what they print
// for people (messages, text listings) is written in the locale's codeset,
// with every control character of a name, an argument, a queue line or a
// file shown as a visible escape, never sent raw; the text arguments they
// take (descriptions, area names) are read in that codeset and turned into
// the CP437 bytes the database keeps. JSON and CSV stay UTF-8 whatever the
// locale (cp437_data_utf8).
//
// Inside the programs such text is held as UTF-8 (CP437 text converted with
// cp437_to_utf8, arguments with argument_utf8) until it is printed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yorl::platform {

// The codeset command-line text is written in and arguments are read in:
// the locale's (locale_codeset()), or the one set_cli_codeset gave.
const std::string& cli_codeset();
// For tests: the codeset to use instead of the locale's ("" puts the
// locale's back).
void set_cli_codeset(std::string_view codeset);

// How a control character is shown: ESC as "^[", BEL as "^G", DEL as "^?"
// (the caret notation of `cat -v`), a C1 control U+0080-U+009F as "M-^["
// and so on; tab and line feed too unless `layout` keeps them. A byte that
// is no part of a UTF-8 character is shown as "\xNN". Everything else of
// the UTF-8 text is written in the CLI codeset: as it is for UTF-8; in
// another codeset each character it has as itself and the rest as the
// stand-in of ascii_stand_in.
std::string locale_text(std::string_view utf8, bool layout = false);

// Only the escapes of locale_text, the text left in UTF-8: for data formats
// (CSV) that go to a terminal.
std::string visible_controls(std::string_view utf8, bool layout);

// A command-line argument (in the CLI codeset) as UTF-8, for a message.
// Bytes that are no character of the codeset stay as they are (and
// locale_text shows them as "\xNN").
std::string argument_utf8(std::string_view arg);

// A text argument read in the CLI codeset as CP437 bytes. Under an ASCII
// codeset (the C locale) bytes from 0x80 are read as UTF-8 where they form
// UTF-8 characters, as the screen reads typed keys. A character that CP437
// lacks, a control character other than tab and line feed, and a byte that
// is no character becomes its stand-in (ascii_stand_in, '?' for the
// controls) and is appended to *lacking, once each, when lacking is given:
// as UTF-8 with its code ("€ (U+20AC)", "^[ (U+001B)"), a byte as "\xE9 (no
// character)".
std::string argument_cp437(std::string_view arg, std::vector<std::string>* lacking);

// The ASCII stand-in of a character: the letter without its accent ("ss"
// for the sharp s), a look-alike ("EUR" for the euro sign, '"' for
// typographic quotes), else for a CP437 glyph the screen's ASCII fallback
// for it ('-' for a box line, 'a' for alpha), else "?".
std::string ascii_stand_in(char32_t cp);

// Whether standard output is a terminal (text shown there, not a file).
bool standard_output_is_terminal();

// CP437 text as UTF-8 with the control bytes (0x00-0x1F, 0x7F) kept as
// themselves, not drawn as their glyphs: the text of a data format, where a
// tab stays a tab (JSON writes it as \t).
std::string cp437_data_utf8(std::string_view cp437);

}  // namespace yorl::platform
