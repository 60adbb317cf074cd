// Keyboard input: getkey merges the keystroke buffer, the keyboard and the
// mouse into one stream of key codes and handles the global keys (F1 help,
// ALT-G graphic keypad, ALT-D shell) wherever the program waits; the
// keystroke buffer and macro files; the Print Screen trap (Ctrl-P here).
#include "ui/keys.h"

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/heap.h"
#include "ui/help.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/shell.h"

namespace yorl {

namespace con = platform;

int16_t AutoHelp = 1;
int16_t Help_Off = 0;
int16_t PRTSCR_count = 0;

namespace {

// The keystroke buffer: a ring of 256 codes, head the last written, tail the
// last read; 8-bit indices wrap by themselves.
int16_t ring[256];
uint8_t head = 0, tail = 0;
int16_t playback = 0;

// The graphic keypad covers (1, 1)-(21, 6): 126 cells of 2 bytes.
constexpr int kKeypadBytes = 21 * 6 * 2;
bool keypad_shown = false;
int keypad_set = 0;
void* keypad_save = nullptr;

struct KeypadKey {
  char key;
  int16_t col, row;
  unsigned char glyph[4];  // the character of each set
};

// '/' shares the place of '0' and comes first, so '0' hides it.
const KeypadKey kKeypad[] = {
    {'.', 9, 5, {0xB3, 0xBA, 0xB3, 0xBA}}, {'/', 5, 5, {0xB3, 0xBA, 0xB3, 0xBA}},
    {'0', 5, 5, {0xC4, 0xCD, 0xCD, 0xC4}}, {'1', 5, 4, {0xC0, 0xC8, 0xD4, 0xD3}},
    {'2', 7, 4, {0xC1, 0xCA, 0xCF, 0xD0}}, {'3', 9, 4, {0xD9, 0xBC, 0xBE, 0xBD}},
    {'4', 5, 3, {0xC3, 0xCC, 0xC6, 0xC7}}, {'5', 7, 3, {0xC5, 0xCE, 0xD8, 0xD7}},
    {'6', 9, 3, {0xB4, 0xB9, 0xB5, 0xB6}}, {'7', 5, 2, {0xDA, 0xC9, 0xD5, 0xD6}},
    {'8', 7, 2, {0xC2, 0xCB, 0xD1, 0xD2}}, {'9', 9, 2, {0xBF, 0xBB, 0xB8, 0xB7}},
};

// The Print Screen trap. On a terminal there is no Print Screen key a
// program can see, so Ctrl-P plays its part while the trap is installed.
constexpr int kPrintScreenKey = 16;
bool trap_installed = false;
bool trap_ever_installed = false;

// getkey_scroll is reading: the wheel's notches are wanted.
bool wheel_wanted = false;

// A keyboard key read by keyboard_or_mouse_waiting and not yet returned.
int pending_key = -1;
// keyboard_or_mouse_waiting saw a button down: getkey's own position query
// may already see its release, and the click must not be lost.
bool mouse_seen_down = false;

// How long getkey lets the console wait for input between polls.
constexpr int kIdleMs = 50;

bool keyboard_waiting() { return pending_key >= 0 || con::con_kbhit(); }

int read_keyboard() {
  if (pending_key >= 0) {
    int k = pending_key;
    pending_key = -1;
    return k;
  }
  return con::con_getch();
}

// A keyboard key, or -1 when none is waiting or the trap took it.
int poll_keyboard() {
  if (!keyboard_waiting()) return -1;
  int k = read_keyboard();
  if (k == kPrintScreenKey && trap_installed) {
    ++PRTSCR_count;
    return -1;
  }
  return k;
}

void toggle_keypad() {
  if (keypad_shown) {
    M_puttext(1, 1, 21, 6, keypad_save);
    con::far_free(keypad_save);
    keypad_save = nullptr;
    keypad_shown = false;
    return;
  }
  keypad_save = con::far_malloc(kKeypadBytes);
  if (keypad_save == nullptr) return;
  M_gettext(1, 1, 21, 6, keypad_save);
  keypad_shown = true;
  GraphicKeyRedraw();
}

// Step 4 of getkey: poll keyboard and mouse until a key comes.
int16_t poll_sources() {
  int16_t key = -1;
  while (key == -1) {
    if (con::con_break_pending()) check_break();
    MouseRec pos = MousePosition();
    bool down = pos.buttons != 0 || mouse_seen_down;
    mouse_seen_down = false;
    int k = keyboard_waiting() ? poll_keyboard() : -2;
    // A screen without a list to scroll takes no notice of the wheel.
    if ((k == K_WHEEL_UP || k == K_WHEEL_DOWN) && !wheel_wanted) k = -1;
    if (k >= 0) {
      key = static_cast<int16_t>(k);
    } else if (k == -2 && down) {
      bool left = MouseBPress(0).count > 0;
      bool right = MouseBPress(1).count > 0;
      bool middle = MouseBPress(2).count > 0;
      if ((left && right) || (!left && !right && middle)) {
        lastmousex = MouseX;
        lastmousey = MouseY;
        key = K_MOUSE_MENU;
      } else if (right) {
        key = K_ESC;
      } else if (left) {
        lastmousex = MouseX;
        lastmousey = MouseY;
        key = findkey(pos.col, pos.row);
        if (key == 0) {
          key = K_MOUSE;
          MouseX = pos.col;
          MouseY = pos.row;
        }
      }
    }

    // Holding the left button on an up or down arrow glyph repeats it.
    if (MouseBRelease(0).count == 1) MouseArrows = 0;
    if (MouseArrows != 0) {
      if (MouseArrows == 2) con::con_delay(250);
      if (MouseButton() & 1) {
        con::con_delay(30);
        MouseRec now = MousePosition();
        int16_t repeat = findkey(now.col, now.row);
        // Off the arrow the repeat gives nothing, but a key that came in
        // this poll is kept.
        if (repeat >= 256) key = repeat;
      }
    }
    if (key == -1) {
      // When nothing can come any more (a used-up key script) the console's
      // exhaustion handler decides: it ends the run, or (in tests) returns
      // and the key read gets ESC. Pending clicks are all applied once the
      // position shows no button down.
      con::ConsoleBackend* be = con::console_backend();
      if (be != nullptr && be->exhausted() && !keyboard_waiting()) {
        if (MouseButton() != 0)
          mouse_seen_down = true;
        else
          key = static_cast<int16_t>(con::con_getch());
      } else {
        con::con_idle(kIdleMs);
      }
    }
  }
  return key;
}

}  // namespace

int16_t getkey() {
  for (;;) {
    bool swallow = false;
    memfree();
    int16_t key = -1;
    if (playback == 1) key = popkeybuffer();
    if (key == -1) key = poll_sources();

    if (key == K_F1) {
      if (Help_Off == 0) viewhelp();
      swallow = AutoHelp != 0;
    }
    if (key == K_ALT_G) {
      toggle_keypad();
      continue;
    }
    if (keypad_shown && (key == '+' || key == '-')) {
      keypad_set = key == '+' ? (keypad_set + 1) % 4 : (keypad_set + 3) % 4;
      GraphicKeyRedraw();
      continue;
    }
    if (keypad_shown && key >= '.' && key <= '9') key = kKeypad[key - '.'].glyph[keypad_set];
    if (key == K_ALT_D) {
      dosshell();
      swallow = true;
    }
    if (!swallow) return key;
  }
}

int16_t getkey_scroll() {
  const bool was = wheel_wanted;
  wheel_wanted = true;
  const int16_t key = getkey();
  wheel_wanted = was;
  if (key == K_WHEEL_UP) return K_UP;
  if (key == K_WHEEL_DOWN) return K_DOWN;
  return key;
}

int16_t keyboard_or_mouse_waiting() {
  if (con::con_break_pending()) check_break();
  if (pending_key >= 0) return 1;
  MouseRec pos = MousePosition();
  if (con::con_kbhit()) {
    int k = con::con_getch();
    if (k == kPrintScreenKey && trap_installed) {
      ++PRTSCR_count;
      return 0;
    }
    pending_key = k;
    return 1;
  }
  if (pos.buttons != 0) {
    mouse_seen_down = true;
    return 1;
  }
  // Nothing can come any more: let getkey meet the end of the input.
  con::ConsoleBackend* be = con::console_backend();
  return be != nullptr && be->exhausted() ? 1 : 0;
}

int16_t keyboard_key_waiting() { return keyboard_waiting() ? 1 : 0; }

int16_t pushkeybuffer(int16_t key) {
  if (static_cast<uint8_t>(head + 1) == tail) return -1;
  ++head;
  ring[head] = key;
  enablekeybuff();
  return 0;
}

int16_t popkeybuffer() {
  if (tail == head) {
    disablekeybuff();
    return -1;
  }
  ++tail;
  return ring[tail];
}

void enablekeybuff() {
  if (playback == 0 && head != tail) playback = 1;
}

void disablekeybuff() { playback = 0; }

void clearkeybuff() {
  playback = 0;
  tail = head;
}

int16_t keybuffstatus() { return playback; }

int16_t keybuff_waiting() { return static_cast<int16_t>(static_cast<uint8_t>(head - tail)); }

void GraphicKeyRedraw() {
  if (!con::console_is_open()) return;
  int x = con::con_wherex(), y = con::con_wherey();
  winbox(1, 1, 21, 6, "Graphic Keypad", "+/- change sets", 0x3E, 0x3E, 0x3F);
  for (const KeypadKey& k : kKeypad) {
    const char glyph[2] = {static_cast<char>(k.glyph[keypad_set]), 0};
    const char name[2] = {k.key, 0};
    text(k.col + 8, k.row, glyph);
    text(k.col, k.row, name);
  }
  con::con_gotoxy(x, y);
}

int16_t PRTSCR_onoff(int16_t on) {
  if (on != 0) {
    trap_installed = true;
    trap_ever_installed = true;
    PRTSCR_count = 0;
  } else if (trap_ever_installed) {
    trap_installed = false;
  }
  return on;
}

int16_t loadkeys(const char* name) {
  std::string file = name;
  if (file.find('.') == std::string::npos) file += ".KEY";
  con::DosFile f;
  if (f.open(file, con::kOpenRead, false) != con::kFileOk) {
    error("Error loading keystrokes,,,       Macro file not found       ,", 2000);
    return -1;
  }
  std::string bytes;
  char block[512];
  for (long got; (got = f.read(block, sizeof block)) > 0;)
    bytes.append(block, static_cast<size_t>(got));
  int16_t pushed = 0;
  for (int16_t key : macro_file_keys(bytes))
    if (pushkeybuffer(key) == 0) ++pushed;
  return pushed;
}

std::vector<int16_t> macro_file_keys(std::string_view bytes) {
  std::vector<int16_t> keys;
  keys.reserve(bytes.size() / 2);
  for (size_t at = 0; at + 2 <= bytes.size(); at += 2) {
    const auto lo = static_cast<unsigned char>(bytes[at]);
    const auto hi = static_cast<unsigned char>(bytes[at + 1]);
    keys.push_back(static_cast<int16_t>(lo | hi << 8));
  }
  return keys;
}

void reset_keys_state() {
  head = tail = 0;
  playback = 0;
  if (keypad_save != nullptr) con::far_free(keypad_save);
  keypad_save = nullptr;
  keypad_shown = false;
  keypad_set = 0;
  trap_installed = trap_ever_installed = false;
  PRTSCR_count = 0;
  pending_key = -1;
  mouse_seen_down = false;
  wheel_wanted = false;
  AutoHelp = 1;
  Help_Off = 0;
  no_memfree = 0;
}

int16_t keypad_current_set() { return static_cast<int16_t>(keypad_shown ? keypad_set : -1); }

}  // namespace yorl
