// Decoding terminal input into key codes: the sequences of xterm, tmux/screen,
// PuTTY, rxvt and the Linux console, Alt as an ESC prefix, ESC and a digit for
// the function keys, modifiers with the function keys, UTF-8 and single-byte
// text, Control-C, SGR mouse reports, incomplete sequences and keys whose
// bytes come apart across reads.
#include "platform/key_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yorl::platform {
namespace {

// Feeds byte strings to decode_key and checks the three things a caller depends on: the kind of
// input, its value and how many bytes to take off the buffer. Most tests are tables that call it
// once per row, with default options, options set by hand or those key_options_for_term gives. The
// final argument separates bytes that may still grow into a longer sequence from bytes after which
// nothing more came. keys_of puts these pieces together into a read loop, so the last table can
// check whole streams cut at awkward places.
struct KeyCase {
  const char* what;
  std::string bytes;
  int key;
  // How many bytes must be consumed, written out by hand so that it is checked apart from the key.
  int used;
};

// Complete sequences under the default options. An xterm modifier parameter is 1 plus a bit mask
// of Shift 1, Alt 2 and Ctrl 4, so ESC [ 1 ; 5 D is Ctrl with LEFT, key 371 in 6 bytes. Ctrl wins
// over Shift (parameter 6 gives CTRL-F2), and Shift is dropped where a key has no shifted code, as
// with UP.
TEST(DecodeKey, Sequences) {
  // Some literals are split after \x1b because a hex escape takes in every hex digit that follows:
  // "\x1ba" would be one escape, not ESC and a. Letters such as g or n need no split.
  const KeyCase cases[] = {
      // Plain keys and control characters.
      {"a", "a", 'a', 1},
      {"ENTER", "\r", 13, 1},
      {"TAB", "\t", 9, 1},
      {"ALT-UP as ESC then UP", "\x1b\x1b[A", 408, 4},
      {"CTRL-Y", "\x19", 25, 1},
      {"BACKSPACE (DEL byte)", "\x7f", 8, 1},
      {"CTRL-BACKSPACE (BS byte)", "\x08", 127, 1},
      // Cursor keys: normal and application mode, modifiers.
      {"UP", "\x1b[A", 328, 3},
      {"DOWN", "\x1b[B", 336, 3},
      {"RIGHT", "\x1b[C", 333, 3},
      {"LEFT", "\x1b[D", 331, 3},
      {"UP ss3", "\x1bOA", 328, 3},
      {"LEFT ss3", "\x1bOD", 331, 3},
      {"CTRL-LEFT xterm", "\x1b[1;5D", 371, 6},
      {"CTRL-RIGHT xterm", "\x1b[1;5C", 372, 6},
      {"SHIFT-UP is UP", "\x1b[1;2A", 328, 6},
      {"ALT-UP", "\x1b[1;3A", 408, 6},
      {"CTRL-LEFT rxvt", "\x1bOd", 371, 3},
      {"HOME xterm", "\x1b[H", 327, 3},
      {"END xterm", "\x1b[F", 335, 3},
      {"HOME ss3", "\x1bOH", 327, 3},
      {"END ss3", "\x1bOF", 335, 3},
      {"HOME tmux/linux", "\x1b[1~", 327, 4},
      {"END tmux/linux", "\x1b[4~", 335, 4},
      {"HOME rxvt", "\x1b[7~", 327, 4},
      {"END rxvt", "\x1b[8~", 335, 4},
      {"CTRL-HOME", "\x1b[1;5H", 375, 6},
      {"CTRL-END", "\x1b[1;5F", 373, 6},
      {"INS", "\x1b[2~", 338, 4},
      {"DEL", "\x1b[3~", 339, 4},
      {"PGUP", "\x1b[5~", 329, 4},
      {"PGDN", "\x1b[6~", 337, 4},
      {"CTRL-PGUP", "\x1b[5;5~", 388, 6},
      {"CTRL-PGDN", "\x1b[6;5~", 374, 6},
      {"CTRL-DEL xterm", "\x1b[3;5~", 403, 6},
      {"CTRL-DEL rxvt", "\x1b[3^", 403, 4},
      {"SHIFT-TAB", "\x1b[Z", 271, 3},
      {"CTRL-TAB modifyOtherKeys", "\x1b[27;5;9~", 404, 9},
      {"CTRL-TAB CSI u", "\x1b[9;5u", 404, 6},
      {"SHIFT-TAB CSI u", "\x1b[9;2u", 271, 6},
      {"CTRL-BACKSPACE CSI u", "\x1b[127;5u", 127, 8},
      {"CTRL-A modifyOtherKeys", "\x1b[27;5;97~", 1, 10},
      {"ALT-X CSI u", "\x1b[120;3u", 301, 8},
      // Function keys: xterm.
      {"F1 xterm", "\x1bOP", 315, 3},
      {"F2 xterm", "\x1bOQ", 316, 3},
      {"F3 xterm", "\x1bOR", 317, 3},
      {"F4 xterm", "\x1bOS", 318, 3},
      {"F5", "\x1b[15~", 319, 5},
      {"F6", "\x1b[17~", 320, 5},
      {"F7", "\x1b[18~", 321, 5},
      {"F8", "\x1b[19~", 322, 5},
      {"F9", "\x1b[20~", 323, 5},
      {"F10", "\x1b[21~", 324, 5},
      {"F11", "\x1b[23~", 389, 5},
      {"F12", "\x1b[24~", 390, 5},
      {"SHIFT-F1 xterm", "\x1b[1;2P", 340, 6},
      {"CTRL-F1 xterm", "\x1b[1;5P", 350, 6},
      {"ALT-F1 xterm", "\x1b[1;3P", 360, 6},
      {"ALT-F2 xterm", "\x1b[1;3Q", 361, 6},
      {"ALT-F3 xterm", "\x1b[1;3R", 362, 6},
      {"SHIFT-F4 xterm", "\x1b[1;2S", 343, 6},
      {"SHIFT-F5", "\x1b[15;2~", 344, 7},
      {"CTRL-F10", "\x1b[21;5~", 359, 7},
      {"ALT-F7", "\x1b[18;3~", 366, 7},
      {"ALT-F8", "\x1b[19;3~", 367, 7},
      {"ALT-F9", "\x1b[20;3~", 368, 7},
      {"ALT-F10", "\x1b[21;3~", 369, 7},
      {"CTRL-SHIFT-F2 is CTRL-F2", "\x1b[1;6Q", 351, 6},
      {"SHIFT-F11", "\x1b[23;2~", 391, 7},
      {"CTRL-F12", "\x1b[24;5~", 394, 7},
      {"SHIFT-F1 old xterm", "\x1bO2P", 340, 4},
      // Function keys: rxvt, putty, screen.
      {"F1 rxvt", "\x1b[11~", 315, 5},
      {"F4 rxvt", "\x1b[14~", 318, 5},
      {"CTRL-F1 rxvt", "\x1b[11^", 350, 5},
      {"SHIFT-F3 rxvt/linux", "\x1b[25~", 342, 5},
      {"SHIFT-F10 rxvt/linux", "\x1b[34~", 349, 5},
      {"SHIFT-F5 linux", "\x1b[28~", 344, 5},
      {"SHIFT-F7 linux", "\x1b[31~", 346, 5},
      // Linux console F1-F5.
      {"F1 linux", "\x1b[[A", 315, 4},
      {"F3 linux", "\x1b[[C", 317, 4},
      {"F5 linux", "\x1b[[E", 319, 4},
      // Alt-letters (ESC prefix), either case, digits.
      {"ALT-A",
       "\x1b"
       "a",
       286, 2},
      {"ALT-D",
       "\x1b"
       "d",
       288, 2},
      {"ALT-G", "\x1bg", 290, 2},
      {"ALT-I", "\x1bi", 279, 2},
      {"ALT-N", "\x1bn", 305, 2},
      {"ALT-S", "\x1bs", 287, 2},
      {"ALT-Z", "\x1bz", 300, 2},
      {"ALT-Q shifted", "\x1bQ", 272, 2},
      {"ALT-M", "\x1bm", 306, 2},
      {"ESC 1 is F1",
       "\x1b"
       "1",
       315, 2},
      {"ESC 0 is F10",
       "\x1b"
       "0",
       324, 2},
      {"ALT-1 CSI u", "\x1b[49;3u", 376, 7},
      {"ALT-BACKSPACE", "\x1b\x7f", 270, 2},
      // Keypad in application mode.
      {"keypad ENTER", "\x1bOM", 13, 3},
      {"keypad 5", "\x1bOu", '5', 3},
      {"keypad +", "\x1bOk", '+', 3},
      // UTF-8 text in code page 437.
      {"e acute", "\xc3\xa9", 0x82, 2},
      {"box line", "\xe2\x94\x80", 0xC4, 3},
      {"pound", "\xc2\xa3", 0x9C, 2},
  };
  for (const KeyCase& c : cases) {
    // With final false these must still resolve at once, since each sequence is complete and needs
    // no delay.
    const DecodedInput d = decode_key(c.bytes, false);
    EXPECT_EQ(d.kind, DecodedInput::kKey) << c.what;
    EXPECT_EQ(d.key, c.key) << c.what;
    EXPECT_EQ(d.used, c.used) << c.what;
  }
}

// By default 0x7F is BACKSPACE and 0x08 is CTRL-BACKSPACE. Naming 0x08 as the backspace byte swaps
// the two, so both keys stay reachable.
TEST(DecodeKey, BackspaceFollowsTerminfo) {
  KeyDecodeOptions bs;
  bs.backspace_byte = 0x08;
  EXPECT_EQ(decode_key("\x08", false, bs).key, 8);
  EXPECT_EQ(decode_key("\x7f", false, bs).key, 127);
}

// Each row is decoded twice: first it must ask for more, then, with final set, it must settle. A
// bare ESC [ gives up just the ESC and leaves the bracket to be read as text, while a sequence
// already into its parameters, such as ESC [ 1 ; 5, is dropped whole. ESC O becomes ALT-O, because
// the prefix is itself a valid Alt key.
TEST(DecodeKey, IncompleteSequencesWaitThenResolve) {
  struct Case {
    const char* what;
    std::string bytes;
    // Zero marks a row with no key, which works because no row expects key code 0.
    int key_when_final;  // 0: ignored
    int used_when_final;
  } cases[] = {
      {"lone ESC", "\x1b", 27, 1},
      {"ESC [", "\x1b[", 27, 1},
      {"ESC O is ALT-O", "\x1bO", 280, 2},
      {"ESC [ 1 ; 5", "\x1b[1;5", 0, 5},
      {"ESC [ [", "\x1b[[", 0, 3},
      {"ESC ESC", "\x1b\x1b", 27, 2},
      {"ESC ESC [", "\x1b\x1b[", 27, 1},
      {"ESC ESC [ 1 2", "\x1b\x1b[12", 0, 5},
      {"half a UTF-8 character", "\xe2\x94", 0, 2},
      {"SGR mouse cut short", "\x1b[<0;12", 0, 7},
  };
  for (const Case& c : cases) {
    // Asking for more must come before any decision, or a sequence cut between two reads would
    // break up into stray keys.
    EXPECT_EQ(decode_key(c.bytes, false).kind, DecodedInput::kNeedMore) << c.what;
    const DecodedInput d = decode_key(c.bytes, true);
    if (c.key_when_final) {
      EXPECT_EQ(d.kind, DecodedInput::kKey) << c.what;
      EXPECT_EQ(d.key, c.key_when_final) << c.what;
    } else {
      EXPECT_EQ(d.kind, DecodedInput::kIgnored) << c.what;
    }
    // The count is checked for ignored input too, since the caller has to remove those bytes as
    // well.
    EXPECT_EQ(d.used, c.used_when_final) << c.what;
  }
}

// Input that is complete but stands for no key is consumed to its last byte. For ESC [ 9 9 ~ that
// is 5 bytes; taking fewer would let the rest show up as typed text. The NUL row builds its string
// by length because a literal would end at the zero.
TEST(DecodeKey, IgnoredInput) {
  struct Case {
    const char* what;
    std::string bytes;
    int used;
  } cases[] = {
      {"unknown CSI", "\x1b[99~", 5},
      {"focus report", "\x1b[I", 3},
      {"device attributes reply", "\x1b[?1;2c", 7},
      {"character outside code page 437", "\xe2\x82\xac", 3},
      {"stray continuation byte", "\x80", 1},
      {"NUL", std::string(1, '\0'), 1},
      {"bracketed paste start", "\x1b[200~", 6},
      {"unknown SS3",
       "\x1b"
       "Oz",
       3},
      {"unknown CSI final", "\x1b[1;5X", 6},
      {"unknown Linux console key", "\x1b[[Z", 4},
      {"Alt with an unknown CSI", "\x1b\x1b[99~", 6},
      {"Linux console keypad 5", "\x1b[G", 3},
  };
  for (const Case& c : cases) {
    const DecodedInput d = decode_key(c.bytes, false);
    EXPECT_EQ(d.kind, DecodedInput::kIgnored) << c.what;
    EXPECT_EQ(d.used, c.used) << c.what;
  }
}

TEST(DecodeKey, ControlCIsBreak) {
  // The x behind Control-C must stay in the buffer, so one byte is used.
  const DecodedInput d = decode_key("\x03x", false);
  EXPECT_EQ(d.kind, DecodedInput::kBreak);
  EXPECT_EQ(d.used, 1);
}

// A report is ESC [ < code ; column ; row, ended by M for a press and m for a release. In the
// code, 32 marks motion and 16 Ctrl, and neither changes the button: 32 is a drag with button 0
// and 16 a plain left press. Code 64 is the wheel and gives button 4. Positions count from 1 and
// pass through unclipped, as in 200,60.
TEST(DecodeKey, SgrMouseReports) {
  struct Case {
    const char* what;
    std::string bytes;
    int button;
    // A drag sets both flags: the button is down while the pointer moves.
    bool pressed, motion;
    int col, row, used;
  } cases[] = {
      {"left press", "\x1b[<0;12;5M", 0, true, false, 12, 5, 10},
      {"left release", "\x1b[<0;12;5m", 0, false, false, 12, 5, 10},
      {"middle press", "\x1b[<1;80;25M", 1, true, false, 80, 25, 11},
      {"right press", "\x1b[<2;1;1M", 2, true, false, 1, 1, 9},
      {"drag with left", "\x1b[<32;3;4M", 0, true, true, 3, 4, 10},
      {"wheel up", "\x1b[<64;3;4M", 4, true, false, 3, 4, 10},
      {"ctrl left press", "\x1b[<16;3;4M", 0, true, false, 3, 4, 10},
      {"far column", "\x1b[<0;200;60M", 0, true, false, 200, 60, 12},
  };
  for (const Case& c : cases) {
    const DecodedInput d = decode_key(c.bytes, false);
    // ASSERT, because the mouse fields checked below mean nothing for another kind of input.
    ASSERT_EQ(d.kind, DecodedInput::kMouse) << c.what;
    EXPECT_EQ(d.button, c.button) << c.what;
    EXPECT_EQ(d.pressed, c.pressed) << c.what;
    EXPECT_EQ(d.motion, c.motion) << c.what;
    EXPECT_EQ(d.col, c.col) << c.what;
    EXPECT_EQ(d.row, c.row) << c.what;
    EXPECT_EQ(d.used, c.used) << c.what;
  }
}

// The keys of each terminal family as they send them. A row names the
// terminal type (TERM), the key, its bytes and the key code it must give.
TEST(DecodeKey, TerminalFamilies) {
  // The terminal type decides where families disagree about the same bytes: ESC [ 2 3 ~ is
  // SHIFT-F1 (340) under putty but F11 (389) under xterm, and ESC O D is CTRL-LEFT under putty but
  // LEFT by default. A second ESC in front adds Alt, to a sequence or to the digits that stand for
  // function keys: ESC 1 is F1, ESC ESC 1 is ALT-F1.
  struct Case {
    const char* term;
    const char* key;
    std::string bytes;
    int want;
  } cases[] = {
      {"xterm-256color", "F1", "\x1bOP", 315},
      {"xterm-256color", "F11", "\x1b[23~", 389},
      {"xterm-256color", "SHIFT-F1", "\x1b[1;2P", 340},
      {"xterm-256color", "CTRL-F1", "\x1b[1;5P", 350},
      {"xterm-256color", "ALT-F2", "\x1b[1;3Q", 361},
      {"xterm-256color", "ALT-D (metaSendsEscape)",
       "\x1b"
       "d",
       288},
      {"xterm-256color", "CTRL-LEFT", "\x1b[1;5D", 371},
      {"xterm-256color", "UP (application mode)", "\x1bOA", 328},
      {"screen-256color", "HOME", "\x1b[1~", 327},
      {"screen-256color", "END", "\x1b[4~", 335},
      {"tmux-256color", "SHIFT-F1", "\x1b[1;2P", 340},
      {"putty", "F1", "\x1b[11~", 315},
      {"putty", "F4", "\x1b[14~", 318},
      {"putty", "F10", "\x1b[21~", 324},
      {"putty", "SHIFT-F1", "\x1b[23~", 340},
      {"putty-256color", "SHIFT-F2", "\x1b[24~", 341},
      {"putty", "SHIFT-F3", "\x1b[25~", 342},
      {"putty", "SHIFT-F10", "\x1b[34~", 349},
      {"putty", "ALT-F2", "\x1b\x1b[12~", 361},
      {"putty", "ALT-F3", "\x1b\x1b[13~", 362},
      {"putty", "ALT-F7", "\x1b\x1b[18~", 366},
      {"putty", "ALT-F8", "\x1b\x1b[19~", 367},
      {"putty", "ALT-F9", "\x1b\x1b[20~", 368},
      {"putty", "ALT-UP", "\x1b\x1b[A", 408},
      {"putty", "ALT-D",
       "\x1b"
       "d",
       288},
      {"putty", "CTRL-LEFT", "\x1bOD", 371},
      {"putty", "CTRL-RIGHT", "\x1bOC", 372},
      {"putty", "UP", "\x1b[A", 328},
      {"putty", "F5 (VT100+)", "\x1bOT", 319},
      {"putty", "F10 (VT100+)", "\x1bOY", 324},
      {"putty", "SHIFT-F1 (Xterm 216+)", "\x1b[1;2P", 340},
      {"putty", "CTRL-F1 (Xterm 216+)", "\x1b[1;5P", 350},
      {"putty", "ALT-F2 (Xterm 216+)", "\x1b[1;3Q", 361},
      {"xterm", "PuTTY's SHIFT-F1 under TERM=xterm is F11", "\x1b[23~", 389},
      {"xterm", "PuTTY's ALT-F2 under TERM=xterm", "\x1b\x1b[12~", 361},
      {"rxvt-unicode", "F1", "\x1b[11~", 315},
      {"rxvt-unicode", "SHIFT-F3", "\x1b[25~", 342},
      {"rxvt-unicode", "CTRL-F1", "\x1b[11^", 350},
      {"rxvt-unicode", "ALT-F2", "\x1b\x1b[12~", 361},
      {"rxvt-unicode", "SHIFT-UP", "\x1b[a", 328},
      {"rxvt-unicode", "CTRL-UP", "\x1bOa", 397},
      {"rxvt-unicode", "HOME", "\x1b[7~", 327},
      {"rxvt-unicode", "SHIFT-HOME", "\x1b[7$", 327},
      {"rxvt-unicode", "CTRL-HOME", "\x1b[7^", 375},
      {"rxvt-unicode", "SHIFT-F11", "\x1b[23$", 391},
      {"rxvt-unicode", "ALT-X", "\x1bx", 301},
      {"linux", "F1", "\x1b[[A", 315},
      {"linux", "F5", "\x1b[[E", 319},
      {"linux", "F6", "\x1b[17~", 320},
      {"linux", "SHIFT-F3", "\x1b[25~", 342},
      {"linux", "INS", "\x1b[2~", 338},
      {"linux", "ESC 2 is F2",
       "\x1b"
       "2",
       316},
      {"linux", "ESC 0 is F10",
       "\x1b"
       "0",
       324},
      {"linux", "ESC ESC 1 is ALT-F1",
       "\x1b\x1b"
       "1",
       360},
      {"linux", "ESC ESC 2 is ALT-F2",
       "\x1b\x1b"
       "2",
       361},
      {"linux", "ESC ESC 7 is ALT-F7",
       "\x1b\x1b"
       "7",
       366},
      {"linux", "ESC ESC 8 is ALT-F8",
       "\x1b\x1b"
       "8",
       367},
      {"linux", "ESC ESC 9 is ALT-F9",
       "\x1b\x1b"
       "9",
       368},
      {"linux", "ESC ESC 0 is ALT-F10",
       "\x1b\x1b"
       "0",
       369},
      {"vt100", "F4", "\x1bOS", 318},
      {"vt100", "ESC 5 is F5",
       "\x1b"
       "5",
       319},
  };
  for (const Case& c : cases) {
    const DecodedInput d = decode_key(c.bytes, false, key_options_for_term(c.term));
    EXPECT_EQ(d.kind, DecodedInput::kKey) << c.term << " " << c.key;
    EXPECT_EQ(d.key, c.want) << c.term << " " << c.key;
    // The whole string must be used, since a byte left over would come out as an extra key.
    EXPECT_EQ(d.used, static_cast<int>(c.bytes.size())) << c.term << " " << c.key;
  }
}

// Terminal input as the backend meets it: chunks of bytes, and pauses in
// which the ESC delay runs out. Returns the key codes, as names where they
// have one.
std::string keys_of(const std::vector<std::string>& chunks, const std::string& term = "xterm") {
  const KeyDecodeOptions opt = key_options_for_term(term);
  // buf carries undecoded bytes from one chunk to the next, which is what joins a split sequence.
  std::string buf, out;
  // Decodes from the front of buf until it is empty or more bytes are needed. With final set, an
  // unfinished sequence is settled instead of being left to wait.
  auto take = [&](bool final) {
    while (!buf.empty()) {
      const DecodedInput d = decode_key(buf, final, opt);
      if (d.kind == DecodedInput::kNeedMore) return;
      // Removal comes before the kind is looked at, so mouse reports and ignored input leave the
      // buffer too. The loop ends only if each result uses at least one byte.
      buf.erase(0, static_cast<size_t>(d.used));
      // One result can stand for several presses: ESC ESC followed by a pause is a single decode
      // with 2 bytes used, and repeat turns it into two ESC keys.
      for (int i = 0; d.kind == DecodedInput::kKey && i < d.repeat; ++i) {
        if (!out.empty()) out += ' ';
        out += key_name(d.key);
      }
    }
  };
  for (const std::string& c : chunks) {
    // This chunk is a marker for the ESC delay running out, not input.
    if (c == "(pause)") {
      take(true);
    } else {
      buf += c;
      take(false);
    }
  }
  // The end of the input counts as a last pause, so nothing stays behind undecoded.
  take(true);
  return out;
}

// The same bytes give different keys depending on where the pause falls. ESC and d in two reads
// are ALT-D, but with a pause between them the ESC is settled first and d follows as #100, a code
// without a name. ESC ESC x is no Alt key, unlike ESC ESC 0, so it falls apart into ESC, ESC and
// #120. After a pause, ESC [ gives ESC and then the bracket as #91.
TEST(DecodeKey, KeysSplitAcrossReadsAndTheEscDelay) {
  struct Case {
    std::vector<std::string> chunks;
    const char* want;
  } cases[] = {
      {{"\x1b", "(pause)"}, "ESC"},
      {{"\x1b", "[", "A"}, "UP"},  // a slow link: each byte in a read of its own
      {{"\x1b[1", ";5", "D"}, "CTRL-LEFT"},
      {{"\x1b", "d"}, "ALT-D"},
      {{"\x1b", "(pause)", "d"}, "ESC #100"},
      {{"\x1b\x1b", "(pause)"}, "ESC ESC"},
      {{"\x1b", "\x1b", "[12~"}, "ALT-F2"},
      {{"\x1b\x1bx"}, "ESC ESC #120"},
      {{"\x1b\x1b[", "(pause)"}, "ESC ESC #91"},
      {{"\x1b[", "(pause)"}, "ESC #91"},
      {{"\x1bO", "(pause)"}, "ALT-O"},
      {{"\x1b[1;5", "(pause)", "a"}, "#97"},  // cut short: dropped whole
      {{"\x1b", "1"}, "F1"},
      {{"\x1b\x1b", "0"}, "ALT-F10"},
      {{"\x1b[A\x1b[B"}, "UP DOWN"},
      {{"\x1b[99~q"}, "#113"},
      {{"\x1b[<64;10;5M"}, ""},  // the wheel is a mouse report, no key
  };
  for (const Case& c : cases) {
    std::string what;
    // Joins the chunks with bars so that a failure shows where the input was cut.
    for (const std::string& ch : c.chunks) what += (what.empty() ? "" : " | ") + ch;
    EXPECT_EQ(keys_of(c.chunks), c.want) << what;
  }
}

// A single-byte codeset: typed bytes 0x80-0xFF through its table.
TEST(DecodeKey, SingleByteCodesetText) {
  // With utf8 off, a byte from 0x80 up is looked up at its value less 0x80, so 0xE9 uses entry
  // 0x69. The table holds code page 437 characters, and a byte whose entry was not filled in is
  // consumed and ignored.
  KeyDecodeOptions opt;
  opt.utf8 = false;
  opt.high[0xE9 - 0x80] = 0x82;  // Latin-1 e acute
  DecodedInput d = decode_key("\xe9", false, opt);
  EXPECT_EQ(d.kind, DecodedInput::kKey);
  EXPECT_EQ(d.key, 0x82);
  EXPECT_EQ(d.used, 1);
  d = decode_key("\x80", false, opt);  // none in the table
  EXPECT_EQ(d.kind, DecodedInput::kIgnored);
  EXPECT_EQ(d.used, 1);
}

// The wheel has key codes and names although decode_key reports it as a mouse button, so both
// directions of the name lookup are checked here.
TEST(DecodeKey, WheelNames) {
  EXPECT_EQ(key_from_name("WHEEL-UP"), kKeyWheelUp);
  EXPECT_EQ(key_name(kKeyWheelDown), "WHEEL-DOWN");
}

TEST(DecodeKey, AltLetterTable) {
  const char* const row = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // PC scan codes in alphabetical order of the letters. They follow the keyboard rows (Q to P is
  // 16 to 25, A to L 30 to 38, Z to M 44 to 50), which is why they look unordered. With 256 added,
  // A gives 286.
  const int scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (int i = 0; i < 26; ++i) {
    EXPECT_EQ(alt_letter_key(row[i]), 256 + scan[i]) << row[i];
    // The name lookup must agree with alt_letter_key, or a script and a terminal would give
    // different codes for the same key.
    EXPECT_EQ(key_from_name(std::string("ALT-") + row[i]), 256 + scan[i]) << row[i];
  }
  // Zero means that the character is not a letter; digits with Alt have codes of their own, such
  // as 376 for ALT-1.
  EXPECT_EQ(alt_letter_key('1'), 0);
}

}  // namespace
}  // namespace yorl::platform
