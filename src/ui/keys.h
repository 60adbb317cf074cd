// Keyboard input: getkey merges the keystroke buffer, the keyboard and the
// mouse into one stream of key codes and handles the global keys (F1 help,
// ALT-G graphic keypad, ALT-D shell); keystroke macro files; the Print Screen
// trap.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace yorl {

// Key codes, grouped as the keyboard groups them.
// clang-format off
enum : int16_t {
  K_BACKSPACE = 8, K_TAB = 9, K_ENTER = 13, K_ESC = 27, K_SPACE = 32, K_CTRL_BACKSPACE = 127,
  K_F1 = 315, K_F2, K_F3, K_F4, K_F5, K_F6, K_F7, K_F8, K_F9, K_F10,
  K_HOME = 327, K_UP = 328, K_PGUP = 329, K_LEFT = 331, K_RIGHT = 333, K_END = 335,
  K_DOWN = 336, K_PGDN = 337, K_INS = 338, K_DEL = 339,
  K_SHIFT_TAB = 271, K_SHIFT_F1 = 340, K_CTRL_F1 = 350, K_ALT_F1 = 360,
  K_ALT_F2 = 361, K_ALT_F3 = 362, K_ALT_F7 = 366, K_ALT_F8 = 367, K_ALT_F9 = 368,
  K_ALT_D = 288, K_ALT_G = 290, K_ALT_I = 279, K_ALT_N = 305, K_ALT_S = 287,
  K_F11 = 389, K_F12 = 390, K_CTRL_DEL = 403, K_CTRL_TAB = 404,
  K_MOUSE = 512, K_MOUSE_MENU = 513,
  K_WHEEL_UP = 514, K_WHEEL_DOWN = 515,  // wheel notches: getkey_scroll only
};
// clang-format on

extern int16_t AutoHelp;  // 1: F1 is used up by help
extern int16_t Help_Off;  // non-zero while the help viewer is open
extern int16_t PRTSCR_count;
extern int16_t no_memfree;  // the free-memory indicator does not refresh while set

int16_t getkey();
int16_t pushkeybuffer(int16_t key);
int16_t popkeybuffer();
void enablekeybuff();
void disablekeybuff();
void clearkeybuff();
int16_t keybuffstatus();
void GraphicKeyRedraw();
int16_t PRTSCR_onoff(int16_t on);
// Loads a keystroke macro file (the command-line option F): ".KEY" appended
// when the name holds no '.'. Returns the number of keys pushed, -1 when the
// file cannot be opened (after the "Error loading keystrokes" popup).
int16_t loadkeys(const char* name);
// The key codes of a macro file's bytes: one 16-bit little-endian code per
// two bytes; a trailing odd byte is not a key code and is left out.
std::vector<int16_t> macro_file_keys(std::string_view bytes);

// The browse window's wait: polls keyboard and mouse once (keys in the
// keystroke buffer do not count). Returns 1 when a keyboard key is waiting
// (getkey returns it next) or a mouse button is down, else 0. A Ctrl-P read
// while the Print Screen trap is installed is counted in PRTSCR_count and
// used up. Also 1 when no input can come any more (a used-up key script), so
// the caller's getkey meets the end of the input. Callers loop with
// platform::con_idle between polls.
int16_t keyboard_or_mouse_waiting();
// 1 when a keyboard key is waiting (not the keystroke buffer), else 0.
int16_t keyboard_key_waiting();
// Number of keys waiting in the keystroke buffer (0-255).
int16_t keybuff_waiting();
// The graphic keypad's set (0-3) while it is shown, -1 while hidden.
int16_t keypad_current_set();
// Puts the keystroke buffer, the keypad, the trap and the help switches back
// to their start values (tests).
void reset_keys_state();

// getkey for the screens with a scrolling list (the Area Manager, the File
// Manager, the chooser, the browse window): a notch of the mouse wheel comes
// back as UP or DOWN, one row per notch.
int16_t getkey_scroll();

// The free-memory indicator on row 3 of the main screens: drawn only where
// row 3 holds a frame's top border (a horizontal line at column 78 and the
// top-right corner at column 80).
void memfree();
// The description store installs the free expanded memory query: the free
// expanded memory in KB while the store runs in expanded memory, -1
// otherwise. Without one the indicator shows no EMS figure.
void set_memfree_ems(std::function<int32_t()> free_kb);
// Forgets what the indicator shows and the query, as at start-up.
void reset_memfree_state();

}  // namespace yorl
