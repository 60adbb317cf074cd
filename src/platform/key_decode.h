// Key codes of the programs and their sources: the names used in key scripts
// (ESC, F10, ALT-D, ...), and the decoding of the bytes a terminal sends
// (xterm, tmux/screen, rxvt and the Linux console escape sequences, SGR mouse
// reports, UTF-8 text) into those codes. Pure functions, testable from strings.
#pragma once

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

// ALT-letter: 256 + the letter key's scan code (ALT-A 286, ALT-D 288, ...).
// `letter` is 'A'..'Z' or 'a'..'z'; returns 0 for anything else.
int alt_letter_key(char letter);

// The key code of a script key name (see the table in key_decode.cpp: ESC,
// ENTER, TAB, SHIFT-TAB, BACKSPACE, CTRL-BACKSPACE, SPACE, the cursor keys,
// INS, DEL, CTRL-DEL, CTRL-TAB, F1-F12, SHIFT-/CTRL-/ALT-F1..F10, ALT-A..Z,
// CTRL-A..Z), or 0 when the name is unknown. Names are upper case.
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
};

// Decodes the item at the start of `bytes`. `final` says no more bytes will
// follow soon (the short wait after a lone ESC ran out): a prefix is then
// decoded as far as it goes (a lone ESC is the ESC key). With `final` false a
// prefix of a known sequence gives kNeedMore. `bytes` must not be empty.
DecodedInput decode_key(std::string_view bytes, bool final,
                        const KeyDecodeOptions& opt = KeyDecodeOptions());

}  // namespace yorl::platform
