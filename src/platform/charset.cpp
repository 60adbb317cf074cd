// The terminal's character set: the codeset chosen from the locale or
// YORL_CHARSET, the table from CP437 glyphs to its bytes (built once through
// iconv, except for the codesets every system has), the line-drawing and ASCII
// stand-ins, and the decoding of typed 8-bit characters.
#include "platform/charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"

namespace yorl::platform {
namespace {

// The ASCII stand-ins, 32 codes a row.
constexpr char kAscii[] =
    " oo*****#o#mfdd*><|!PS-|^v><L-^v"   // 00-1F
    " !\"#$%&'()*+,-./0123456789:;<=>?"  // 20-3F
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"  // 40-5F
    "`abcdefghijklmnopqrstuvwxyz{|}~^"   // 60-7F
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 80-9F
    "aiounNao?--//!<>###|++++++|+++++"   // A0-BF
    "++++-++++++++=+++++++++++++#_||-"   // C0-DF
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";  // E0-FF
static_assert(sizeof kAscii == 257);

// CP437 glyph -> VT100 line-drawing character.
constexpr struct {
  uint8_t code;
  char line;
} kLines[] = {
    {0xC4, 'q'}, {0xCD, 'q'}, {0xB3, 'x'}, {0xBA, 'x'},  // lines
    {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},  // top-left
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB8, 'k'}, {0xB7, 'k'},  // top-right
    {0xC0, 'm'}, {0xC8, 'm'}, {0xD4, 'm'}, {0xD3, 'm'},  // bottom-left
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBE, 'j'}, {0xBD, 'j'},  // bottom-right
    {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},  // left tee
    {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},  // right tee
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},  // top tee
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},  // bottom tee
    {0xC5, 'n'}, {0xCE, 'n'}, {0xD8, 'n'}, {0xD7, 'n'},  // cross
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xDB, '0'},  // shades, block
    {0x1A, '+'}, {0x10, '+'}, {0x1B, ','}, {0x11, ','},  // right, left
    {0x18, '-'}, {0x1E, '-'}, {0x19, '.'}, {0x1F, '.'},  // up, down
    {0x04, '`'}, {0xF8, 'f'}, {0xF1, 'g'}, {0x07, '~'},  // symbols
    {0xF9, '~'}, {0xFA, '~'}, {0xF3, 'y'}, {0xF2, 'z'}, {0xE3, '{'}, {0x9C, '}'},
};

// The name with case, '-' and '_' taken out.
std::string squeeze(std::string_view name) {
  std::string s;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return s;
}

enum class Known { kUtf8, kCp437, kLatin1, kAscii, kOther };

Known known(std::string_view name) {
  const std::string s = squeeze(name);
  if (s == "utf8") return Known::kUtf8;
  if (s == "cp437" || s == "ibm437" || s == "437") return Known::kCp437;
  if (s == "latin1" || s == "iso88591" || s == "l1" || s == "iso885911987") return Known::kLatin1;
  if (s == "ascii" || s == "usascii" || s == "ansix3.41968" || s == "ansix3.41986" || s == "c" ||
      s == "posix" || s == "646" || s.empty())
    return Known::kAscii;
  return Known::kOther;
}

// A printable byte a codeset may show: no C0 control, no DEL.
bool printable(int b) { return b >= 0x20 && b != 0x7F; }

// One character through iconv; false when it has no single-byte form.
bool iconv_one(iconv_t cd, const char* in, size_t in_len, char* out, size_t out_size,
               size_t* out_len) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(in);
  char* op = out;
  size_t il = in_len, ol = out_size;
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return false;
  // Codesets with shift states close them with a final call.
  if (iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return false;
  *out_len = out_size - ol;
  return true;
}

}  // namespace

bool TerminalCharset::open(std::string_view name, std::string* err) {
  *this = TerminalCharset();
  name_ = std::string(name);
  native_.fill(-1);
  typed_.fill(0);
  const Known k = known(name);
  if (k == Known::kUtf8) return true;
  utf8_ = false;
  utf8_input_ = false;
  // ASCII for every code point below 0x80 that is a glyph.
  for (int c = 0; c < 256; ++c) {
    const char32_t cp = cp437_to_unicode(static_cast<uint8_t>(c));
    if (cp < 0x80 && printable(static_cast<int>(cp))) native_[c] = static_cast<int16_t>(cp);
  }
  switch (k) {
    case Known::kCp437:
      for (int c = 0x80; c < 0x100; ++c) {
        native_[c] = static_cast<int16_t>(c);
        typed_[c - 0x80] = static_cast<uint8_t>(c);
      }
      return true;
    case Known::kLatin1:
      for (int c = 0x80; c < 0x100; ++c) {
        const char32_t cp = cp437_to_unicode(static_cast<uint8_t>(c));
        if (cp >= 0xA0 && cp <= 0xFF) native_[c] = static_cast<int16_t>(cp);
        const int code = unicode_to_cp437(static_cast<char32_t>(c));
        typed_[c - 0x80] = static_cast<uint8_t>(code > 0 && c >= 0xA0 ? code : 0);
      }
      return true;
    case Known::kAscii:
      utf8_input_ = true;
      return true;
    default:
      break;
  }
  iconv_t to = iconv_open(name_.c_str(), "UTF-32LE");
  iconv_t from = iconv_open("UTF-32LE", name_.c_str());
  if (to == reinterpret_cast<iconv_t>(-1) || from == reinterpret_cast<iconv_t>(-1)) {
    if (to != reinterpret_cast<iconv_t>(-1)) iconv_close(to);
    if (from != reinterpret_cast<iconv_t>(-1)) iconv_close(from);
    *err = "the character set \"" + name_ + "\" is not known to this system";
    *this = TerminalCharset();
    return false;
  }
  // The codes 0x80-0xFF, and the control-code glyphs (smileys, arrows) too,
  // where the codeset has them.
  for (int c = 0; c < 0x100; ++c) {
    if (c >= 0x20 && c < 0x80) continue;  // 0x20-0x7F: as set above
    const char32_t cp = cp437_to_unicode(static_cast<uint8_t>(c));
    if (cp < 0x80) continue;
    const char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF),
                        static_cast<char>((cp >> 16) & 0xFF), 0};
    char out[8];
    size_t n = 0;
    if (iconv_one(to, in, 4, out, sizeof out, &n) && n == 1 &&
        printable(static_cast<unsigned char>(out[0])))
      native_[c] = static_cast<unsigned char>(out[0]);
  }
  for (int b = 0x80; b < 0x100; ++b) {
    const char in = static_cast<char>(b);
    char out[8];
    size_t n = 0;
    if (!iconv_one(from, &in, 1, out, sizeof out, &n) || n != 4) continue;
    const char32_t cp = static_cast<unsigned char>(out[0]) |
                        static_cast<char32_t>(static_cast<unsigned char>(out[1])) << 8 |
                        static_cast<char32_t>(static_cast<unsigned char>(out[2])) << 16;
    const int code = unicode_to_cp437(cp);
    typed_[b - 0x80] = static_cast<uint8_t>(code > 0 ? code : 0);
  }
  iconv_close(to);
  iconv_close(from);
  return true;
}

std::string TerminalCharset::plain(uint8_t code) const {
  if (utf8_) return cp437_glyph_utf8(code);
  const int b = native_[code];
  return std::string(1, b >= 0 ? static_cast<char>(b) : cp437_ascii(code));
}

LineSet line_set(const std::string& acsc, const std::string& smacs, const std::string& rmacs) {
  LineSet set;
  if (smacs.empty() || rmacs.empty()) return set;
  set.on = smacs;
  set.off = rmacs;
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    const auto from = static_cast<unsigned char>(acsc[i]);
    const auto to = static_cast<unsigned char>(acsc[i + 1]);
    if (from < 128 && to >= 0x20 && to < 0x7F) set.map[from] = static_cast<char>(to);
  }
  return set;
}

LineSet dec_line_set() {
  return line_set("``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1b(0", "\x1b(B");
}

GlyphOut glyph_output(const TerminalCharset& cs, const LineSet& lines, uint8_t code) {
  GlyphOut g;
  if (cs.utf8()) {
    g.bytes = cp437_glyph_utf8(code);
    return g;
  }
  if (cs.native(code) >= 0) {
    g.bytes = std::string(1, static_cast<char>(cs.native(code)));
    return g;
  }
  const auto l = static_cast<unsigned char>(cp437_line_char(code));
  if (l != 0 && !lines.empty() && lines.map[l] != 0) {
    g.bytes = std::string(1, lines.map[l]);
    g.line = true;
    return g;
  }
  g.bytes = std::string(1, cp437_ascii(code));
  return g;
}

char cp437_line_char(uint8_t code) {
  for (const auto& l : kLines) {
    if (l.code == code) return l.line;
  }
  return 0;
}

char cp437_ascii(uint8_t code) { return kAscii[code]; }

const std::string& locale_codeset() {
  static const std::string codeset = [] {
    std::setlocale(LC_ALL, "");
    std::string cs = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    std::setlocale(LC_COLLATE, "C");
    std::setlocale(LC_NUMERIC, "C");
    return cs;
  }();
  return codeset;
}

bool terminal_charset(TerminalCharset* out, std::string* err) {
  const char* forced = std::getenv("YORL_CHARSET");
  if (forced != nullptr && *forced != '\0') {
    const Known k = known(forced);
    if (k == Known::kOther || squeeze(forced) == "c" || squeeze(forced) == "posix") {
      *err = std::string("YORL_CHARSET: unknown character set \"") + forced +
             "\"; expected utf-8, cp437, latin1 or ascii";
      std::string ignored;
      out->open("UTF-8", &ignored);
      return false;
    }
    return out->open(forced, err);
  }
  if (out->open(locale_codeset(), err)) return true;
  // A codeset iconv cannot convert: box lines and ASCII still show.
  std::string ignored;
  return out->open("ascii", &ignored);
}

}  // namespace yorl::platform
