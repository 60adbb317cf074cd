// Key codes of the programs and their sources: the names used in key scripts
// (ESC, F10, ALT-D, ...), and the decoding of the bytes a terminal sends
// (xterm, tmux/screen, PuTTY, rxvt and the Linux console escape sequences,
// Alt as an ESC prefix, SGR mouse reports, UTF-8 or single-byte text) into
// those codes. Pure functions, testable from strings.
//
// The rules a sysop can rely on whatever the terminal:
// - ESC followed by a key within the ESC delay is Alt with that key (ESC d is
//   ALT-D, ESC ESC [12~ is ALT-F2): xterm's metaSendsEscape, PuTTY, rxvt and
//   the Linux console send Alt that way.
// - ESC followed by a digit 1-9, 0 is F1-F10, and ESC ESC followed by a digit
//   is ALT-F1..F10, for terminals where those keys cannot arrive (the Linux
//   console keeps Alt-Fn for switching consoles). ESC ESC followed by anything
//   else is two ESC presses.
// - A sequence the decoder does not know is dropped whole.
// - Where two terminals send the same bytes for different keys, TERM decides:
//   on putty* terminals ESC [23~ and ESC [24~ are SHIFT-F1 and SHIFT-F2 (F11
//   and F12 elsewhere) and ESC O A-D are the Ctrl-cursor keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace yorl::platform {

// Extended key codes: 256 + the PC BIOS scan code.
constexpr int kKeyF1 = 315;  // F1..F10 = 315..324
constexpr int kKeyShiftF1 = 340;
constexpr int kKeyCtrlF1 = 350;
constexpr int kKeyAltF1 = 360;
constexpr int kKeyF11 = 389;
constexpr int kKeyF12 = 390;
constexpr int kKeyHome = 327;
constexpr int kKeyUp = 328;
constexpr int kKeyPgUp = 329;
constexpr int kKeyLeft = 331;
constexpr int kKeyRight = 333;
constexpr int kKeyEnd = 335;
constexpr int kKeyDown = 336;
constexpr int kKeyPgDn = 337;
constexpr int kKeyIns = 338;
constexpr int kKeyDel = 339;
constexpr int kKeyShiftTab = 271;
constexpr int kKeyCtrlDel = 403;
constexpr int kKeyCtrlTab = 404;
constexpr int kKeyCtrlBackspace = 127;
// One notch of the mouse wheel. Beyond the mouse event codes 512 and 513;
// the screens with scrolling lists read them (as UP and DOWN).
constexpr int kKeyWheelUp = 514;
constexpr int kKeyWheelDown = 515;

// ALT-letter: 256 + the letter key's scan code (ALT-A 286, ALT-D 288, ...).
// `letter` is 'A'..'Z' or 'a'..'z'; returns 0 for anything else.
int alt_letter_key(char letter);

// The key code of a script key name (see the table in key_decode.cpp: ESC,
// ENTER, TAB, SHIFT-TAB, BACKSPACE, CTRL-BACKSPACE, SPACE, the cursor keys,
// INS, DEL, CTRL-DEL, CTRL-TAB, F1-F12, SHIFT-/CTRL-/ALT-F1..F10, ALT-A..Z,
// CTRL-A..Z, WHEEL-UP, WHEEL-DOWN), or 0 when the name is unknown. Names are
// upper case.
int key_from_name(std::string_view name);
// The script name of a key code, or "#code" when it has none.
std::string key_name(int key);

// One decoded item of terminal input.
struct DecodedInput {
  enum Kind {
    kNeedMore,  // the bytes are the beginning of a sequence: wait for more
    kKey,       // key holds the key code
    kBreak,     // Control-C (byte 3): Control-Break
    kMouse,     // an SGR mouse report
    kIgnored,   // a sequence or character that means nothing here
  } kind = kNeedMore;
  int used = 0;  // bytes taken from the input
  int key = 0;
  int repeat = 1;  // kKey: the key arrives this many times (ESC ESC: two ESCs)
  // kMouse: button 0 left, 1 middle, 2 right (as the terminal numbers them),
  // 3 none (motion without a button), 4 wheel up, 5 wheel down; pressed true
  // for a press or a motion with the button held, false for a release.
  int button = 0;
  bool pressed = false;
  bool motion = false;
  int col = 0, row = 0;  // 1-based text cell
};

struct KeyDecodeOptions {
  // The byte the terminal's Backspace key sends (terminfo kbs): that byte is
  // BACKSPACE (8), the other of 0x08 / 0x7F is CTRL-BACKSPACE (127).
  unsigned char backspace_byte = 0x7F;
  // A putty* terminal: its meaning for the bytes other terminals use for
  // other keys (see the rules above), and its VT100+ F5-F10 (ESC O T..Y).
  bool putty = false;
  // Typed bytes 0x80-0xFF: UTF-8 when utf8 is set, else one character each of
  // a single-byte codeset, high[byte - 0x80] its CP437 code (0: none).
  bool utf8 = true;
  std::array<uint8_t, 128> high{};
};

// The options a terminal type implies (putty for putty*); the rest default.
KeyDecodeOptions key_options_for_term(std::string_view term);

// Decodes the item at the start of `bytes`. `final` says no more bytes will
// follow soon (the ESC delay after the last byte ran out): a prefix is then
// decoded as far as it goes (a lone ESC is the ESC key, ESC ESC two of them,
// a sequence cut short is dropped). With `final` false a prefix of a known
// sequence, and ESC or ESC ESC alone, give kNeedMore. `bytes` must not be
// empty.
DecodedInput decode_key(std::string_view bytes, bool final,
                        const KeyDecodeOptions& opt = KeyDecodeOptions());

}  // namespace yorl::platform
