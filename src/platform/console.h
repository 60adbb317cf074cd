// The console device: a video buffer of ScreenHeight rows of 80 cells (a CP437
// character and an attribute byte) with a text window, current attribute,
// cursor position and shape, and the video mode; and the backends that show
// it. The tty backend writes the terminal's escape sequences itself (terminfo
// only for capabilities: colours, the Backspace byte, the line-drawing set),
// draws only the cells that changed, in the locale's codeset through a CP437
// table, and decodes keys and mouse reports itself (tty_backend.h). The
// headless backend reads keys from a queue or a script file and captures
// frames, for tests and scripted runs (headless_backend.h). Drawing only
// changes the buffer; the buffer is shown when the program waits for input or
// sleeps. The calls follow the conio model the toolkit was written against.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yorl::platform {

constexpr int kScreenCols = 80;
constexpr int kMaxRows = 50;

// Video modes.
constexpr int kModeColor80 = 3;   // colour 80 x 25
constexpr int kModeColor43 = 64;  // colour 80 x 50 (80 x 43 when the terminal has fewer rows)
constexpr int kModeMono = 7;      // monochrome 80 x 25

struct Cell {
  uint8_t ch;
  uint8_t attr;
};

enum CursorShape { kCursorNone = 0, kCursorNormal = 1, kCursorSolid = 2 };

// The state conio's gettextinfo reports. Window and cursor are 1-based; the
// window is in absolute screen coordinates, the cursor relative to the window.
struct TextInfo {
  int winleft, wintop, winright, winbottom;
  uint8_t attribute;
  int currmode;
  int screenheight;
  int screenwidth;
  int curx, cury;
};

// One input event from a backend.
struct InputEvent {
  // kLeave: the sysop asked to leave from the notice that stands in for a
  // screen the terminal is too small for (ESC or Control-C there).
  enum Kind { kNone, kKey, kMouse, kBreak, kResize, kLeave } kind = kNone;
  int key = 0;           // kKey: plain code 1-255, or 256 + scan code
  int buttons = 0;       // kMouse: button state after the event (bit 0 left, 1 right, 2 middle)
  int col = 0, row = 0;  // kMouse: text cell, 1-based
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Takes the terminal. Returns 0, or -1 with *err set (e.g. a terminal
  // smaller than 80 x 25).
  virtual int start(std::string* err) = 0;
  // Restores the terminal. Idempotent; safe to call from exit handlers.
  virtual void stop() = 0;
  // Mode found at start: 3, or 7 on a monochrome display.
  virtual int initial_mode() = 0;
  // Rows a mode gets: 25 for modes 3 and 7; 50 for mode 64 when the terminal
  // has 50 rows, else 43.
  virtual int rows_for_mode(int mode) = 0;
  // Whether the terminal has the rows and columns a mode needs now.
  virtual bool mode_fits(int /*mode*/) { return true; }
  // Shows the buffer (only what changed, where the backend can tell).
  virtual void present(const Cell* cells, int rows, int mode, int cur_col, int cur_row,
                       CursorShape shape) = 0;
  // Waits up to timeout_ms (0: only looks) for one input event. Returns true
  // and fills *ev when one arrived.
  virtual bool read_input(int timeout_ms, InputEvent* ev) = 0;
  // Sleeps (headless: returns at once).
  virtual void sleep_ms(int ms) = 0;
  // Hands the terminal to a child program and takes it back.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // Hands the terminal over with the last frame left on it (the terminal's
  // own screen is not brought back), the cursor where the frame has it and
  // the colours of the cell under it, for a child that writes below a
  // banner. resume() takes it back as after suspend().
  virtual void suspend_on_screen() { suspend(); }
  // Called when a key is wanted and nothing is waiting or can come any more
  // (headless: the script is used up). Returns false when input may still come.
  virtual bool exhausted() { return false; }
  virtual bool is_headless() const { return false; }
  // Writes the last shown screen as a dump (headless: appends a SNAP to the
  // dump file; used by the default exhaustion handler). Others do nothing.
  virtual void write_final_dump() {}
};

// ---- Opening and closing --------------------------------------------------

// Opens the console: YORL_CONSOLE=headless selects the headless backend
// (YORL_KEYS names its key script, YORL_SCREEN_DUMP its dump file), anything
// else the tty backend. Registers the terminal restore as an exit handler.
// Returns 0, or -1 with *err set.
int console_open(std::string* err);
// Installs a backend (tests) and starts it (a failing start leaves it
// installed anyway). The buffer is reset to the backend's initial mode (mode 3,
// 25 rows, for the headless default).
void console_open_with(std::unique_ptr<ConsoleBackend> backend);
void console_close();
// Writes a line of CP437 text to standard output, for what a program prints
// on the terminal after the console has been closed (the exit banner): the
// glyphs go through the CP437 table, CR, LF and BEL stay what they are.
void print_after_console(std::string_view cp437_text);
bool console_is_open();
ConsoleBackend* console_backend();

// ---- Video mode ------------------------------------------------------------

int con_getmode();
// Switches mode: the buffer gets the mode's rows, is cleared in attribute 7,
// the window becomes the full screen and the cursor goes home.
void con_setmode(int mode);
int con_rows();  // ScreenHeight of the buffer
// Whether the terminal has room for a mode now (a 25-row terminal has none
// for mode 64); true without a console.
bool con_mode_fits(int mode);

// ---- Window, attribute, cursor ---------------------------------------------

// Sets the text window (absolute, 1-based, inclusive). Ignored when it does
// not fit the screen. The cursor moves to (1, 1) of the new window.
void con_window(int left, int top, int right, int bottom);
void con_gettextinfo(TextInfo* ti);
void con_textattr(uint8_t attr);
uint8_t con_getattr();
// Cursor position relative to the window; ignored outside it.
void con_gotoxy(int x, int y);
int con_wherex();
int con_wherey();
void con_setcursortype(CursorShape shape);
CursorShape con_getcursortype();

// ---- Drawing ------------------------------------------------------------------

// Clears the window in the current attribute; cursor to (1, 1).
void con_clrscr();
// Clears from the cursor to the window's right edge.
void con_clreol();
// Writes n bytes at the cursor in the current attribute, advancing the cursor;
// at the window's right edge it continues on the next window row; nothing
// scrolls (bytes past the window's last cell are dropped). '\r' returns to
// column 1, '\n' goes down one row, '\a' is ignored, '\b' moves left; every
// other byte is a glyph.
void con_cputs(const char* s, int n);
void con_cputs(const char* s);
// Direct write: cells at absolute (col, row) onward, index
// (row - 1) * 80 + (col - 1) + i, not stopping at the window's edge (only at
// the end of the screen).
void con_direct_write(int col, int row, const char* s, int n, uint8_t attr);
Cell con_readcell(int col, int row);  // absolute; {0,0} outside the screen

// Copy the absolute rectangle (inclusive) into buf (2 bytes a cell: character,
// attribute; row by row) or from buf onto the screen. 1 on success, 0 when
// the rectangle lies outside the screen (nothing copied).
int con_gettext(int left, int top, int right, int bottom, void* buf);
int con_puttext(int left, int top, int right, int bottom, const void* buf);

// Whole buffer, row-major, con_rows() * 80 cells.
const Cell* con_buffer();

// ---- Showing and input ---------------------------------------------------------

// Shows the buffer now.
void con_refresh();
// True when a key is waiting (does not wait; headless: the next script token is
// a key). Mouse events met on the way are passed to the mouse driver.
bool con_kbhit();
// Reads one key code (plain 1-255, or 256 + scan code), waiting for it. When
// no key can come any more (headless script used up) the exhaustion handler
// runs (see below).
int con_getch();
// Waits up to ms for input of any kind (key, mouse, break) and shows the
// buffer first. Used by polling loops so they do not spin. When nothing can
// come any more the exhaustion handler runs.
void con_idle(int ms);
// Shows the buffer and sleeps ms (headless: no real time passes).
void con_delay(int ms);

// Control-Break: set by byte 3 from the keyboard, by SIGINT, and by the
// headless BREAK token; the toolkit polls it.
bool con_break_pending();
void con_clear_break();
void con_raise_break();

// Runs when a key is wanted and none can come. The default writes the
// headless dump of the screen and ends the program with status 99 without
// saving anything. Tests may install their own (it must not return for the
// default behaviour; when it returns, con_getch returns 27).
void set_console_exhausted_handler(std::function<void()> fn);

// Runs when the sysop asks to leave from the notice shown in place of a
// screen the terminal is too small for. The default closes the console
// (restoring the terminal) and ends the program with status 1 without saving;
// a program may install its own (it must not return).
void set_console_leave_handler(std::function<void()> fn);

// Hand the terminal to a child program (shell, interactive viewer) and back.
void con_suspend();
void con_resume();
// As con_suspend, but the buffer is shown first and left on the terminal for
// the child: the shell starts on the program's cleared screen below its
// banner, in the colours of the cell under the cursor.
void con_suspend_on_screen();

// ---- Mouse driver ---------------------------------------------------------------
// The mouse as a DOS mouse driver reports it. Positions are text cells, 1-based.
// Events from the backend queue up; a position query applies pending events up
// to and including the next button press, so a press is always seen "down" by
// one query before its release is applied, as a polling DOS program sees it.

struct MouseRecord {
  int buttons;  // bit 0 left, bit 1 right, bit 2 middle
  int count;    // presses or releases since the last query of that button
  int col, row;
};

bool mouse_present();
void mouse_reset();
void mouse_show();
void mouse_hide();
bool mouse_shown();
MouseRecord mouse_position();                // count unused
MouseRecord mouse_press_info(int button);    // 0 left, 1 right, 2 middle; clears the count
MouseRecord mouse_release_info(int button);  // clears the count
void mouse_move_to(int col, int row);
void mouse_limits(int min_col, int max_col, int min_row, int max_row);
// Queues an event as if the backend had reported it (tests, headless).
void mouse_inject(int buttons, int col, int row);

// ---- Screen dumps ----------------------------------------------------------------

// The screen as text (one UTF-8 line of 80 glyphs a row through the CP437
// table) and as attributes (160 hex digits a row).
std::vector<std::string> con_dump_text();
std::vector<std::string> con_dump_attr();

}  // namespace yorl::platform
