// Command-line text in the locale's codeset: the conversions through iconv,
// the visible escapes of control characters and the ASCII stand-ins.
#include "platform/cli_text.h"

#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/charset.h"
#include "platform/cp437.h"

namespace yorl::platform {
namespace {

std::string& codeset_override() {
  static std::string s;
  return s;
}

enum class Kind { kUtf8, kAscii, kOther };

Kind kind_of(const std::string& codeset) {
  TerminalCharset cs;
  std::string err;
  if (!cs.open(codeset, &err)) return Kind::kAscii;  // unknown to iconv: ASCII shows
  if (cs.utf8()) return Kind::kUtf8;
  return cs.utf8_input() ? Kind::kAscii : Kind::kOther;
}

struct Codeset {
  std::string name;
  Kind kind = Kind::kUtf8;
};

// The CLI codeset and its kind, looked up again when the codeset changes.
const Codeset& current() {
  static Codeset c;
  static bool known = false;
  const std::string& name = cli_codeset();
  if (!known || c.name != name) {
    c.name = name;
    c.kind = kind_of(name);
    known = true;
  }
  return c;
}

bool is_control(char32_t cp) { return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0); }

void append_escape(char32_t cp, std::string* out) {
  if (cp >= 0x80) {
    *out += "M-";
    cp -= 0x80;
  }
  *out += '^';
  *out += cp == 0x7F ? '?' : static_cast<char>(cp + 0x40);
}

void append_byte_escape(unsigned char b, std::string* out) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", b);
  *out += buf;
}

// Runs one conversion through iconv; false when it does not go through
// whole.
bool convert(const char* to, const char* from, std::string_view in, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out->clear();
  char* ip = const_cast<char*>(in.data());
  size_t il = in.size();
  bool ok = true;
  char buf[256];
  while (il > 0) {
    char* op = buf;
    size_t ol = sizeof buf;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    const int e = errno;
    out->append(buf, static_cast<size_t>(op - buf));
    if (r == static_cast<size_t>(-1) && e != E2BIG) {
      ok = false;
      break;
    }
  }
  if (ok) {
    char* op = buf;
    size_t ol = sizeof buf;
    if (iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) ok = false;
    out->append(buf, static_cast<size_t>(op - buf));
  }
  iconv_close(cd);
  return ok;
}

std::string utf32le(char32_t cp) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((cp >> (8 * i)) & 0xFF);
  return s;
}

// One character in the CLI codeset, or "" when it has none (cached).
std::string in_codeset(char32_t cp) {
  static std::mutex m;
  static std::map<std::pair<std::string, char32_t>, std::string> cache;
  const std::string& name = current().name;
  std::lock_guard<std::mutex> lock(m);
  const auto key = std::make_pair(name, cp);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::string out;
  if (!convert(name.c_str(), "UTF-32LE", utf32le(cp), &out)) out.clear();
  // A codeset that writes a character as a control byte has it not.
  for (char c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) out.clear();
  cache.emplace(key, out);
  return out;
}

// Decodes the CLI codeset's text into code points; bytes that are no
// character come back as -1 - byte.
std::vector<long> code_points(std::string_view text) {
  std::vector<long> out;
  const Kind k = current().kind;
  if (k == Kind::kOther) {
    for (size_t i = 0; i < text.size();) {
      // The longest run of bytes (up to 4) that makes one character.
      bool done = false;
      for (size_t n = 1; n <= 4 && i + n <= text.size() && !done; ++n) {
        std::string u;
        if (convert("UTF-32LE", current().name.c_str(), text.substr(i, n), &u) && u.size() == 4) {
          const auto* b = reinterpret_cast<const unsigned char*>(u.data());
          out.push_back(static_cast<long>(b[0] | b[1] << 8 | b[2] << 16 |
                                          static_cast<unsigned long>(b[3]) << 24));
          i += n;
          done = true;
        }
      }
      if (!done) out.push_back(-1 - static_cast<unsigned char>(text[i++]));
    }
    return out;
  }
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const int n = decode_utf8(text.substr(i), &cp);
    if (n <= 0) {
      out.push_back(-1 - static_cast<unsigned char>(text[i++]));
      continue;
    }
    out.push_back(static_cast<long>(cp));
    i += static_cast<size_t>(n);
  }
  return out;
}

}  // namespace

const std::string& cli_codeset() {
  const std::string& o = codeset_override();
  return o.empty() ? locale_codeset() : o;
}

void set_cli_codeset(std::string_view codeset) { codeset_override() = std::string(codeset); }

std::string ascii_stand_in(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return std::string(1, static_cast<char>(cp));
  static std::mutex m;
  static std::map<char32_t, std::string> cache;
  std::lock_guard<std::mutex> lock(m);
  auto it = cache.find(cp);
  if (it != cache.end()) return it->second;
  // The C library's transliteration, which drops accents and knows
  // look-alikes, under a UTF-8 locale that has its tables; then the
  // screen's stand-in of a CP437 glyph (box lines, Greek letters).
  std::string out;
  // The programs keep LC_CTYPE at "C" (locale_codeset); it is C.UTF-8 for
  // the moment of the conversion. (newlocale would do without touching the
  // process's locale, but it leaks inside the C library when LOCPATH is set.)
  const char* now = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = now != nullptr ? now : "C";
  if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr || std::setlocale(LC_CTYPE, "C.utf8"))
    if (!convert("ASCII//TRANSLIT", "UTF-32LE", utf32le(cp), &out)) out.clear();
  std::setlocale(LC_CTYPE, saved.c_str());
  for (char c : out)
    if (c < 0x20 || c >= 0x7F) out.clear();
  if (out.empty() || out == "?") {
    const int code = unicode_to_cp437(cp);
    out = code >= 0 ? std::string(1, cp437_ascii(static_cast<uint8_t>(code))) : "?";
  }
  cache.emplace(cp, out);
  return out;
}

std::string visible_controls(std::string_view utf8, bool layout) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const int n = decode_utf8(utf8.substr(i), &cp);
    if (n <= 0) {
      append_byte_escape(static_cast<unsigned char>(utf8[i++]), &out);
      continue;
    }
    if (is_control(cp) && !(layout && (cp == '\n' || cp == '\t')))
      append_escape(cp, &out);
    else
      out.append(utf8.substr(i, static_cast<size_t>(n)));
    i += static_cast<size_t>(n);
  }
  return out;
}

std::string locale_text(std::string_view utf8, bool layout) {
  if (current().kind == Kind::kUtf8) return visible_controls(utf8, layout);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const int n = decode_utf8(utf8.substr(i), &cp);
    if (n <= 0) {
      append_byte_escape(static_cast<unsigned char>(utf8[i++]), &out);
      continue;
    }
    i += static_cast<size_t>(n);
    if (is_control(cp) && !(layout && (cp == '\n' || cp == '\t'))) {
      append_escape(cp, &out);
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      const std::string native = in_codeset(cp);
      out += native.empty() ? ascii_stand_in(cp) : native;
    }
  }
  return out;
}

std::string argument_utf8(std::string_view arg) {
  if (current().kind != Kind::kOther) return std::string(arg);
  std::string out;
  for (long cp : code_points(arg)) {
    if (cp < 0)
      out += static_cast<char>(-1 - cp);
    else
      append_utf8(static_cast<char32_t>(cp), &out);
  }
  return out;
}

std::string argument_cp437(std::string_view arg, std::vector<std::string>* lacking) {
  std::string out;
  auto lack = [&](const std::string& what) {
    if (lacking == nullptr) return;
    for (const std::string& l : *lacking)
      if (l == what) return;
    lacking->push_back(what);
  };
  auto named = [](std::string shown, char32_t cp) {
    char code[16];
    std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(cp));
    return shown + code;
  };
  for (long v : code_points(arg)) {
    if (v < 0) {
      std::string shown;
      append_byte_escape(static_cast<unsigned char>(-1 - v), &shown);
      lack(shown + " (no character)");
      out += '?';
      continue;
    }
    const auto cp = static_cast<char32_t>(v);
    if (cp == '\n' || cp == '\t') {
      out += static_cast<char>(cp);
      continue;
    }
    if (is_control(cp)) {
      std::string shown;
      append_escape(cp, &shown);
      lack(named(shown, cp));
      out += '?';
      continue;
    }
    const int code = unicode_to_cp437(cp);
    // A glyph CP437 keeps at a control code (a smiley, a bullet) would be a
    // control byte in PCBoard's files.
    if (code >= 0x20 && code != 0x7F) {
      out += static_cast<char>(code);
      continue;
    }
    std::string shown;
    append_utf8(cp, &shown);
    lack(named(shown, cp));
    out += ascii_stand_in(cp);
  }
  return out;
}

bool standard_output_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

std::string cp437_data_utf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F)
      out += c;
    else
      append_utf8(cp437_to_unicode(b), &out);
  }
  return out;
}

}  // namespace yorl::platform
