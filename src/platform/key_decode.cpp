// Key names and the decoding of terminal input into the programs' key codes.
// A plain key is its CP437 code; an extended key is 256 + its PC BIOS scan
// code, whatever sequence the terminal used for it.
#include "platform/key_decode.h"

#include <array>
#include <cstdio>
#include <vector>

#include "platform/cp437.h"

namespace yorl::platform {
namespace {

constexpr unsigned char kEsc = 0x1B;

// Scan codes of the letter keys A..Z.
constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Modifier bits as xterm encodes them (parameter value - 1).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// The cursor and editing keys with their codes plain, with Ctrl and with Alt
// (Shift gives the plain code, as on the PC).
enum EditKey { kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel, kEditKeys };
constexpr int kEditCodes[kEditKeys][3] = {
    {327, 375, 407},  // HOME
    {328, 397, 408},  // UP
    {329, 388, 409},  // PGUP
    {331, 371, 411},  // LEFT
    {333, 372, 413},  // RIGHT
    {335, 373, 415},  // END
    {336, 401, 416},  // DOWN
    {337, 374, 417},  // PGDN
    {338, 402, 418},  // INS
    {339, 403, 419},  // DEL
};

int edit_key(EditKey k, int mods) {
  if (mods & kAlt) return kEditCodes[k][2];
  if (mods & kCtrl) return kEditCodes[k][1];
  return kEditCodes[k][0];
}

// Function key n (1-12) with modifiers.
int function_key(int n, int mods) {
  if (n >= 11) {
    const int i = n - 11;
    if (mods & kAlt) return 256 + 139 + i;
    if (mods & kCtrl) return 256 + 137 + i;
    if (mods & kShift) return 256 + 135 + i;
    return 256 + 133 + i;
  }
  const int i = n - 1;
  if (mods & kAlt) return kKeyAltF1 + i;
  if (mods & kCtrl) return kKeyCtrlF1 + i;
  if (mods & kShift) return kKeyShiftF1 + i;
  return kKeyF1 + i;
}

int tab_key(int mods) {
  if (mods & kAlt) return 256 + 165;
  if (mods & kCtrl) return kKeyCtrlTab;
  if (mods & kShift) return kKeyShiftTab;
  return 9;
}

// Alt with a typed character: letters, digits, '-', '=', Backspace, Enter,
// Tab.
int alt_char_key(unsigned char c, const KeyDecodeOptions& opt) {
  if (int k = alt_letter_key(static_cast<char>(c))) return k;
  if (c >= '1' && c <= '9') return 256 + 120 + (c - '1');
  if (c == '0') return 256 + 129;
  if (c == '-') return 256 + 130;
  if (c == '=') return 256 + 131;
  if (c == 0x7F || c == 0x08) return c == opt.backspace_byte ? 256 + 14 : 0;
  if (c == '\r') return 256 + 28;
  if (c == '\t') return tab_key(kAlt);
  return 0;
}

// A character code point with modifiers (CSI u and modifyOtherKeys reports).
int char_with_mods(long cp, int mods, const KeyDecodeOptions& opt) {
  if (cp == 9) return tab_key(mods);
  if (cp == 127 || cp == 8) return (mods & kCtrl) ? kKeyCtrlBackspace : 8;
  if (cp == 13) return (mods & kAlt) ? 256 + 28 : 13;
  if (cp == 27) return 27;
  if (mods & kAlt) {
    if (cp < 128) return alt_char_key(static_cast<unsigned char>(cp), opt);
    return 0;
  }
  if (mods & kCtrl) {
    if (cp >= 'a' && cp <= 'z') return static_cast<int>(cp - 'a' + 1);
    if (cp >= 'A' && cp <= 'Z') return static_cast<int>(cp - 'A' + 1);
    if (cp >= '@' && cp <= '_') return static_cast<int>(cp - '@');
  }
  if (cp >= 32) {
    int c = unicode_to_cp437(static_cast<char32_t>(cp));
    return c > 0 ? c : 0;
  }
  return 0;
}

DecodedInput key(int code, int used, int repeat = 1) {
  DecodedInput d;
  d.used = used;
  if (code > 0) {
    d.kind = DecodedInput::kKey;
    d.key = code;
    d.repeat = repeat;
  } else {
    d.kind = DecodedInput::kIgnored;
  }
  return d;
}

DecodedInput need_more() { return DecodedInput(); }

// F1-F10 for the digits 1-9, 0 (after ESC, or ESC ESC with Alt).
int digit_function_key(unsigned char c, int mods) {
  return function_key(c == '0' ? 10 : c - '0', mods);
}

// The codes of "CSI n ~" (and rxvt's "CSI n ^", "CSI n $", "CSI n @").
int tilde_key(int n, int mods, const KeyDecodeOptions& opt) {
  switch (n) {
    case 1:
    case 7:
      return edit_key(kHome, mods);
    case 2:
      return edit_key(kIns, mods);
    case 3:
      return edit_key(kDel, mods);
    case 4:
    case 8:
      return edit_key(kEnd, mods);
    case 5:
      return edit_key(kPgUp, mods);
    case 6:
      return edit_key(kPgDn, mods);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return function_key(n - 10, mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return function_key(n - 11, mods);
    // PuTTY's default function keys shift F1 and F2 into the codes F11 and
    // F12 have elsewhere.
    case 23:
    case 24:
      return opt.putty ? function_key(n - 22, mods | kShift) : function_key(n - 12, mods);
    // Linux console, rxvt and PuTTY: Shift-F3 .. Shift-F10 are F13 .. F20.
    case 25:
    case 26:
      return function_key(n - 22, mods | kShift);
    case 28:
    case 29:
      return function_key(n - 23, mods | kShift);
    case 31:
    case 32:
    case 33:
    case 34:
      return function_key(n - 24, mods | kShift);
    default:
      return 0;
  }
}

// Final letters common to CSI and SS3: cursor keys, Home, End, F1-F4.
int letter_key(char f, int mods) {
  switch (f) {
    case 'A':
      return edit_key(kUp, mods);
    case 'B':
      return edit_key(kDown, mods);
    case 'C':
      return edit_key(kRight, mods);
    case 'D':
      return edit_key(kLeft, mods);
    case 'H':
      return edit_key(kHome, mods);
    case 'F':
      return edit_key(kEnd, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function_key(f - 'P' + 1, mods);
    default:
      return 0;
  }
}

// Modifier bits from an xterm modifier parameter (1 + bits); 0 when absent.
int mods_of(long p) { return p >= 2 && p <= 16 ? static_cast<int>((p - 1) & 7) : 0; }

// A CSI sequence (b starts with ESC '['), with `extra` modifiers (Alt when an
// ESC came before it). kNeedMore while it is incomplete, whatever follows.
DecodedInput decode_csi(std::string_view b, int extra, const KeyDecodeOptions& opt) {
  if (b.size() < 3) return need_more();
  // Linux console F1-F5: ESC [ [ A .. E.
  if (b[2] == '[') {
    if (b.size() < 4) return need_more();
    if (b[3] >= 'A' && b[3] <= 'E') return key(function_key(b[3] - 'A' + 1, extra), 4);
    return key(0, 4);
  }
  // X10 mouse report (not asked for, but skip it whole if it comes).
  if (b[2] == 'M') {
    if (b.size() < 6) return need_more();
    return key(0, 6);
  }
  char priv = 0;
  size_t i = 2;
  if (b[i] == '<' || b[i] == '?' || b[i] == '>' || b[i] == '=') priv = b[i++];
  std::vector<long> params;
  long cur = -1;
  constexpr size_t kMaxLen = 40;
  for (;; ++i) {
    if (i >= kMaxLen) return key(0, static_cast<int>(i));  // garbage: drop it
    if (i >= b.size()) return need_more();
    const auto c = static_cast<unsigned char>(b[i]);
    if (c >= '0' && c <= '9') {
      cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      if (cur > 100000) cur = 100000;
    } else if (c == ';' || c == ':') {
      params.push_back(cur);
      cur = -1;
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else if (c == '$') {
      break;  // rxvt's Shift final
    } else if (c >= 0x20 && c <= 0x2F) {
      continue;  // intermediate bytes: ignored
    } else {
      // A control byte inside a sequence: the sequence was cut; drop it up to
      // here and let the byte be read on its own.
      return key(0, static_cast<int>(i));
    }
  }
  params.push_back(cur);
  const int used = static_cast<int>(i + 1);
  const char f = b[i];
  auto param = [&](size_t k, long def) {
    return k < params.size() && params[k] >= 0 ? params[k] : def;
  };

  if (priv == '<') {
    if (f != 'M' && f != 'm') return key(0, used);
    DecodedInput d;
    d.kind = DecodedInput::kMouse;
    d.used = used;
    const long bt = param(0, 0);
    d.col = static_cast<int>(param(1, 1));
    d.row = static_cast<int>(param(2, 1));
    d.motion = (bt & 32) != 0;
    if (bt & 64) {
      d.button = 4 + static_cast<int>(bt & 1);
    } else {
      d.button = static_cast<int>(bt & 3);
    }
    d.pressed = f == 'M';
    return d;
  }
  if (priv != 0) return key(0, used);  // reports we did not ask for

  const int mods = mods_of(param(1, 1)) | extra;
  const int n = static_cast<int>(param(0, 0));
  switch (f) {
    case '~':
      if (n == 27) return key(char_with_mods(param(2, 0), mods, opt), used);
      return key(tilde_key(n, mods, opt), used);
    case '^':
      return key(tilde_key(n, mods | kCtrl, opt), used);
    case '$':
      return key(tilde_key(n, mods | kShift, opt), used);
    case '@':
      return key(tilde_key(n, mods | kCtrl | kShift, opt), used);
    case 'Z':
      return key(tab_key(mods | kShift), used);
    case 'u':
      return key(char_with_mods(param(0, 0), mods, opt), used);
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt Shift-arrows
      return key(letter_key(static_cast<char>(f - 'a' + 'A'), mods | kShift), used);
    default:
      return key(letter_key(f, mods), used);
  }
}

// An SS3 sequence (b starts with ESC 'O'), as decode_csi.
DecodedInput decode_ss3(std::string_view b, int extra, const KeyDecodeOptions& opt) {
  size_t i = 2;
  int mods = extra;
  if (i < b.size() && b[i] >= '2' && b[i] <= '9') mods |= mods_of(b[i++] - '0');
  if (i >= b.size()) return need_more();
  const char f = b[i];
  const int used = static_cast<int>(i + 1);
  if (f >= 'a' && f <= 'd')
    return key(letter_key(static_cast<char>(f - 'a' + 'A'), mods | kCtrl), used);
  if (f == 'M') return key(13, used);
  // PuTTY sends the Ctrl-cursor keys in the other cursor mode, and F5-F10
  // as ESC O T..Y in its VT100+ mode.
  if (opt.putty && f >= 'A' && f <= 'D') return key(letter_key(f, mods | kCtrl), used);
  if (opt.putty && f >= 'T' && f <= 'Y') return key(function_key(f - 'T' + 5, mods), used);
  // Keypad in application mode: ESC O j .. y are * + , - . / 0 .. 9.
  if (f >= 'j' && f <= 'y') return key("*+,-./0123456789"[f - 'j'], used);
  if (f == 'X') return key('=', used);
  return key(letter_key(f, mods), used);
}

// ESC [ or ESC O and what follows, with `extra` modifiers. With `final`, a
// sequence cut short is dropped whole; ESC [ and ESC O alone are the ESC key
// followed by that character and ALT-O.
DecodedInput decode_sequence(std::string_view b, bool final, int extra,
                             const KeyDecodeOptions& opt) {
  DecodedInput d = b[1] == '[' ? decode_csi(b, extra, opt) : decode_ss3(b, extra, opt);
  if (d.kind != DecodedInput::kNeedMore || !final) return d;
  if (b.size() == 2) return b[1] == '[' ? key(27, 1) : key(alt_letter_key('O'), 2);
  return key(0, static_cast<int>(b.size()));
}

// ESC ESC and what follows: Alt with the sequence or digit after it, else two
// ESC presses.
DecodedInput decode_esc_esc(std::string_view b, bool final, const KeyDecodeOptions& opt) {
  if (b.size() == 2) return final ? key(27, 2, 2) : need_more();
  const auto c2 = static_cast<unsigned char>(b[2]);
  if (c2 >= '0' && c2 <= '9') return key(digit_function_key(c2, kAlt), 3);
  if (c2 != '[' && c2 != 'O') return key(27, 2, 2);
  const std::string_view rest = b.substr(1);
  DecodedInput d = decode_sequence(rest, false, kAlt, opt);
  if (d.kind == DecodedInput::kNeedMore) {
    if (!final) return d;
    // ESC ESC [ (or O) and nothing more: the first ESC on its own; the rest
    // reads as ESC [ (or ESC O) does. A longer sequence cut short is dropped.
    if (rest.size() == 2) return key(27, 1);
    return key(0, static_cast<int>(b.size()));
  }
  d.used += 1;
  return d;
}

struct NamedKey {
  std::string name;
  int code;
};

const std::vector<NamedKey>& name_table() {
  static const std::vector<NamedKey> table = [] {
    std::vector<NamedKey> t = {
        {"ESC", 27},
        {"ENTER", 13},
        {"TAB", 9},
        {"SHIFT-TAB", 271},
        {"BACKSPACE", 8},
        {"CTRL-BACKSPACE", 127},
        {"SPACE", 32},
        {"UP", kKeyUp},
        {"DOWN", kKeyDown},
        {"LEFT", kKeyLeft},
        {"RIGHT", kKeyRight},
        {"HOME", kKeyHome},
        {"END", kKeyEnd},
        {"PGUP", kKeyPgUp},
        {"PGDN", kKeyPgDn},
        {"INS", kKeyIns},
        {"DEL", kKeyDel},
        {"CTRL-DEL", kKeyCtrlDel},
        {"CTRL-TAB", kKeyCtrlTab},
        {"F11", kKeyF11},
        {"F12", kKeyF12},
        {"CTRL-LEFT", 371},
        {"CTRL-RIGHT", 372},
        {"CTRL-HOME", 375},
        {"CTRL-END", 373},
        {"CTRL-PGUP", 388},
        {"CTRL-PGDN", 374},
        {"WHEEL-UP", kKeyWheelUp},
        {"WHEEL-DOWN", kKeyWheelDown},
    };
    static const char* const kFNames[] = {"F1", "F2", "F3", "F4", "F5",
                                          "F6", "F7", "F8", "F9", "F10"};
    for (int i = 0; i < 10; ++i) t.push_back({kFNames[i], kKeyF1 + i});
    const char* const prefixes[] = {"SHIFT-", "CTRL-", "ALT-"};
    const int bases[] = {kKeyShiftF1, kKeyCtrlF1, kKeyAltF1};
    for (int p = 0; p < 3; ++p) {
      for (int i = 0; i < 10; ++i) {
        t.push_back({std::string(prefixes[p]) + kFNames[i], bases[p] + i});
      }
    }
    for (int i = 0; i < 26; ++i) {
      t.push_back({std::string("ALT-") + static_cast<char>('A' + i), 256 + kLetterScan[i]});
    }
    for (int i = 0; i < 26; ++i) {
      t.push_back({std::string("CTRL-") + static_cast<char>('A' + i), i + 1});
    }
    return t;
  }();
  return table;
}

}  // namespace

int alt_letter_key(char letter) {
  if (letter >= 'a' && letter <= 'z') return 256 + kLetterScan[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return 256 + kLetterScan[letter - 'A'];
  return 0;
}

int key_from_name(std::string_view name) {
  for (const NamedKey& k : name_table()) {
    if (name == k.name) return k.code;
  }
  return 0;
}

std::string key_name(int code) {
  // The first name of a code wins (ENTER rather than CTRL-M, TAB rather than
  // CTRL-I, BACKSPACE rather than CTRL-H).
  for (const NamedKey& k : name_table()) {
    if (k.code == code) return k.name;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%d", code);
  return buf;
}

KeyDecodeOptions key_options_for_term(std::string_view term) {
  KeyDecodeOptions opt;
  opt.putty = term.substr(0, 5) == "putty";
  return opt;
}

DecodedInput decode_key(std::string_view b, bool final, const KeyDecodeOptions& opt) {
  const auto c0 = static_cast<unsigned char>(b[0]);
  if (c0 != kEsc) {
    if (c0 == 3) {
      DecodedInput d;
      d.kind = DecodedInput::kBreak;
      d.used = 1;
      return d;
    }
    if (c0 == 0x7F || c0 == 0x08) return key(c0 == opt.backspace_byte ? 8 : kKeyCtrlBackspace, 1);
    if (c0 == 0) return key(0, 1);
    if (c0 < 0x80) return key(c0, 1);
    if (!opt.utf8) return key(opt.high[c0 - 0x80], 1);
    char32_t cp = 0;
    const int n = decode_utf8(b, &cp);
    if (n == 0) return final ? key(0, static_cast<int>(b.size())) : need_more();
    if (n < 0) return key(0, 1);
    const int code = unicode_to_cp437(cp);
    return key(code > 0 ? code : 0, n);
  }
  if (b.size() == 1) return final ? key(27, 1) : need_more();
  const auto c1 = static_cast<unsigned char>(b[1]);
  if (c1 == '[' || c1 == 'O') return decode_sequence(b, final, 0, opt);
  if (c1 == kEsc) return decode_esc_esc(b, final, opt);
  if (c1 >= '0' && c1 <= '9') return key(digit_function_key(c1, 0), 2);
  if (int k = alt_char_key(c1, opt)) return key(k, 2);
  return key(27, 1);  // ESC followed by a key with no Alt code: ESC, then that
}

}  // namespace yorl::platform
