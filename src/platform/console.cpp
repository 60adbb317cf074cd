// The console device: the video buffer and its conio-style calls, the input
// dispatch from the backend (keys, mouse events, Control-Break), the mouse
// driver, and the choice and lifetime of the backend.
#include "platform/console.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

#include "platform/charset.h"
#include "platform/cp437.h"
#include "platform/headless_backend.h"
#include "platform/host_log.h"
#include "platform/process.h"
#include "platform/tty_backend.h"

namespace yorl::platform {
namespace {

// Consecutive con_kbhit calls that find nothing while the headless script is
// used up, after which a program that only polls is taken to wait for a key.
constexpr long kExhaustedPolls = 1000000;

// Events wait in the queue until mouse_position applies them, so buttons, col, row and the counts
// describe the last applied event, not the newest reported one. The arrays are indexed by button
// bit, 0 to 2.
struct Mouse {
  std::deque<InputEvent> queue;  // reported, not yet applied
  int buttons = 0;
  int col = 1, row = 1;
  int press_count[3] = {0, 0, 0};
  int release_count[3] = {0, 0, 0};
  int press_col[3] = {0, 0, 0}, press_row[3] = {0, 0, 0};
  int release_col[3] = {0, 0, 0}, release_row[3] = {0, 0, 0};
  bool shown = false;
  int min_col = 1, max_col = kScreenCols, min_row = 1, max_row = kMaxRows;
};

// All state of the device in one place. The con_ calls change only this buffer, and present()
// hands it to the backend. Without a backend, drawing still works on the buffer.
struct State {
  std::unique_ptr<ConsoleBackend> backend;
  Cell cells[kMaxRows * kScreenCols];
  int rows = 25;
  int mode = kModeColor80;
  int wl = 1, wt = 1, wr = kScreenCols, wb = 25;  // window, absolute, inclusive
  uint8_t attr = 7;
  int cx = 1, cy = 1;  // cursor relative to the window; cy may pass the bottom
  CursorShape shape = kCursorNormal;
  std::deque<int> keys;
  std::function<void()> exhausted_handler;
  std::function<void()> leave_handler;
  // Counts con_kbhit calls that found nothing on an exhausted backend. Any event read by pump()
  // sets it back to 0.
  long empty_polls = 0;
  bool exit_handler_registered = false;
  std::chrono::steady_clock::time_point last_break_look;
  Mouse mouse;
};

// Never destroyed: exit handlers and atexit may use it after static
// destruction has begun.
State& S() {
  static State* s = [] {
    auto* st = new State;
    for (Cell& c : st->cells) c = {' ', 7};
    return st;
  }();
  return *s;
}

// Of a type that a signal handler may set. It stays 1 until con_clear_break or the installation of
// a new backend.
volatile std::sig_atomic_t g_break = 0;

int win_width() { return S().wr - S().wl + 1; }
int win_height() { return S().wb - S().wt + 1; }

// Blanks the buffer and puts window, cursor and attribute back to their defaults. The row count
// comes from the backend if there is one, so s.backend must be set before this is called.
void reset_buffer(int mode) {
  State& s = S();
  s.mode = mode;
  int rows = 25;
  if (s.backend) {
    rows = s.backend->rows_for_mode(mode);
  } else if (mode == kModeColor43) {
    rows = 50;
  }
  s.rows = std::clamp(rows, 25, kMaxRows);
  for (Cell& c : s.cells) c = {' ', 7};
  s.wl = 1;
  s.wt = 1;
  s.wr = kScreenCols;
  s.wb = s.rows;
  s.cx = s.cy = 1;
  s.attr = 7;
  // Keeps the pointer's lower limit on the screen. This can leave max_row below min_row, which is
  // why the clamps of the pointer position take the larger of the two as upper bound.
  s.mouse.max_row = std::min(s.mouse.max_row, s.rows);
}

// The cursor may stand one line below the window after its last cell was written, so it is clamped
// for display. In a window of rows 5 to 10, cy = 7 is shown on row 10.
void present() {
  State& s = S();
  if (!s.backend) return;
  const int col = s.wl + std::clamp(s.cx, 1, win_width()) - 1;
  const int row = s.wt + std::clamp(s.cy, 1, win_height()) - 1;
  s.backend->present(s.cells, s.rows, s.mode, col, row, s.shape);
}

// Reads one event from the backend (waiting up to timeout_ms) and files it.
bool pump(int timeout_ms) {
  State& s = S();
  if (!s.backend) return false;
  // The screen is brought up to date before the wait, so the user sees what the program drew
  // before it asked for input.
  present();
  InputEvent ev;
  if (!s.backend->read_input(timeout_ms, &ev)) return false;
  switch (ev.kind) {
    case InputEvent::kKey:
      s.keys.push_back(ev.key);
      break;
    case InputEvent::kMouse:
      s.mouse.queue.push_back(ev);
      break;
    case InputEvent::kBreak:
      g_break = 1;
      break;
    case InputEvent::kLeave:
      // The handler runs while the console is still open. The console is closed before the exit so
      // that the terminal is restored first.
      if (s.leave_handler) s.leave_handler();
      console_close();
      program_exit(1);
    case InputEvent::kResize:
    case InputEvent::kNone:
      break;
  }
  s.empty_polls = 0;
  return true;
}

// Called when a key is wanted and none can come. With a handler set it returns, so callers must
// check the key queue again. Otherwise it writes the final dump and ends the program with status
// 99.
void run_exhausted() {
  State& s = S();
  if (s.exhausted_handler) {
    s.exhausted_handler();
    return;
  }
  present();
  if (s.backend) s.backend->write_final_dump();
  program_exit(99);
}

bool nothing_can_come() {
  State& s = S();
  return !s.backend || s.backend->exhausted();
}

// Registered both as exit handler and with atexit, so stop() can be called more than once on the
// same backend. After console_close there is nothing left to stop.
void restore_terminal() {
  State& s = S();
  if (s.backend) s.backend->stop();
}

// Takes ownership of the backend and drops all input left from the previous one. It does not start
// the backend. The exhausted and leave handlers stay in force.
void install(std::unique_ptr<ConsoleBackend> b) {
  State& s = S();
  if (s.backend) s.backend->stop();
  s.backend = std::move(b);
  s.keys.clear();
  s.mouse = Mouse();
  s.empty_polls = 0;
  s.shape = kCursorNormal;
  g_break = 0;
  reset_buffer(s.backend->initial_mode());
  // The handlers are registered once per process, however often a console is opened, because
  // restore_terminal looks up the current backend itself.
  if (!s.exit_handler_registered) {
    s.exit_handler_registered = true;
    add_exit_handler(restore_terminal);
    std::atexit(restore_terminal);
  }
}

// Applies one mouse event to the driver state; true when a button went down.
bool apply_mouse(const InputEvent& ev) {
  Mouse& m = S().mouse;
  m.col = std::clamp(ev.col, m.min_col, std::max(m.min_col, m.max_col));
  m.row = std::clamp(ev.row, m.min_row, std::max(m.min_row, m.max_row));
  bool press = false;
  // Compares old and new button bits. From buttons 1 to 3, bit 0 is unchanged and bit 1 is new, so
  // only press_count[1] goes up. Plain movement changes no count.
  for (int b = 0; b < 3; ++b) {
    const bool was = (m.buttons >> b) & 1;
    const bool now = (ev.buttons >> b) & 1;
    if (now && !was) {
      ++m.press_count[b];
      m.press_col[b] = m.col;
      m.press_row[b] = m.row;
      press = true;
    } else if (was && !now) {
      ++m.release_count[b];
      m.release_col[b] = m.col;
      m.release_row[b] = m.row;
    }
  }
  m.buttons = ev.buttons & 7;
  return press;
}

}  // namespace

// ---- Opening and closing ----------------------------------------------------

int console_open(std::string* err) {
  State& s = S();
  // Opening an open console succeeds and changes nothing: screen, queued keys and backend stay.
  if (s.backend) return 0;
  const char* kind = std::getenv("YORL_CONSOLE");
  if (kind && std::strcmp(kind, "headless") == 0) {
    std::string script;
    const char* keys = std::getenv("YORL_KEYS");
    // An unset or empty YORL_KEYS gives an empty script, while a named file that cannot be opened
    // ends the program with status 2.
    if (keys && *keys) {
      std::ifstream in(keys, std::ios::binary);
      if (!in) {
        print_error_line(program_name() + ": YORL_KEYS=" + keys +
                         ": the key script cannot be read: " + std::strerror(errno));
        program_exit(2);
      }
      std::ostringstream ss;
      ss << in.rdbuf();
      script = ss.str();
    }
    HeadlessOptions opt;
    if (const char* dump = std::getenv("YORL_SCREEN_DUMP")) opt.dump_file = dump;
    std::string bad;
    auto b = headless_backend_from_script(script, opt, &bad);
    if (!b) {
      print_error_line(program_name() + ": YORL_KEYS=" + std::string(keys ? keys : "") +
                       ": the key script holds a token that is no key: " + bad);
      program_exit(2);
    }
    install(std::move(b));
    return 0;
  }
  auto b = tty_backend();
  std::string e;
  // On failure nothing has been installed, so the state is as before the call. The message is
  // passed on only if the caller gave a place for it.
  if (b->start(&e) != 0) {
    if (err) *err = e;
    return -1;
  }
  install(std::move(b));
  return 0;
}

void console_open_with(std::unique_ptr<ConsoleBackend> backend) {
  std::string err;
  backend->start(&err);
  install(std::move(backend));
}

// Only the backend goes. Cells, mode and queued keys stay, so the dump functions can still read
// the last screen.
void console_close() {
  State& s = S();
  if (!s.backend) return;
  s.backend->stop();
  s.backend.reset();
}

void print_after_console(std::string_view cp437_text) {
  TerminalCharset cs;
  std::string ignored;
  terminal_charset(&cs, &ignored);
  std::string out;
  for (char ch : cp437_text) {
    // Line ends and the bell go out as control bytes. Every other byte is taken as a CP437
    // character and written through the terminal's charset.
    if (ch == '\r' || ch == '\n' || ch == '\a')
      out += ch;
    else
      out += cs.plain(static_cast<uint8_t>(ch));
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

bool console_is_open() { return S().backend != nullptr; }
ConsoleBackend* console_backend() { return S().backend.get(); }

// ---- Video mode ---------------------------------------------------------------

int con_getmode() { return S().mode; }

void con_setmode(int mode) {
  // An unknown mode is ignored. A known one clears the screen even if it is already in force.
  if (mode != kModeColor80 && mode != kModeColor43 && mode != kModeMono) return;
  reset_buffer(mode);
}

int con_rows() { return S().rows; }

bool con_mode_fits(int mode) { return !S().backend || S().backend->mode_fits(mode); }

// ---- Window, attribute, cursor --------------------------------------------------

void con_window(int left, int top, int right, int bottom) {
  State& s = S();
  // Coordinates are absolute, not relative to the current window. A window that does not fit
  // leaves both window and cursor as they were.
  if (left < 1 || top < 1 || right > kScreenCols || bottom > s.rows || left > right ||
      top > bottom) {
    return;
  }
  s.wl = left;
  s.wt = top;
  s.wr = right;
  s.wb = bottom;
  s.cx = s.cy = 1;
}

void con_gettextinfo(TextInfo* ti) {
  State& s = S();
  ti->winleft = s.wl;
  ti->wintop = s.wt;
  ti->winright = s.wr;
  ti->winbottom = s.wb;
  ti->attribute = s.attr;
  ti->currmode = s.mode;
  ti->screenheight = s.rows;
  ti->screenwidth = kScreenCols;
  ti->curx = con_wherex();
  ti->cury = con_wherey();
}

void con_textattr(uint8_t attr) { S().attr = attr; }
uint8_t con_getattr() { return S().attr; }

void con_gotoxy(int x, int y) {
  // Positions count from the window's corner. In a window of columns 10 to 20 the width is 11, so
  // x = 12 is ignored and the cursor stays.
  if (x < 1 || y < 1 || x > win_width() || y > win_height()) return;
  S().cx = x;
  S().cy = y;
}

// After the last cell of a 25-line window is written, cy is 26 and con_wherey reports 25.
int con_wherex() { return std::clamp(S().cx, 1, win_width()); }
int con_wherey() { return std::clamp(S().cy, 1, win_height()); }

void con_setcursortype(CursorShape shape) { S().shape = shape; }
CursorShape con_getcursortype() { return S().shape; }

// ---- Drawing ---------------------------------------------------------------------

void con_clrscr() {
  State& s = S();
  for (int r = s.wt; r <= s.wb; ++r) {
    for (int c = s.wl; c <= s.wr; ++c) s.cells[(r - 1) * kScreenCols + c - 1] = {' ', s.attr};
  }
  s.cx = s.cy = 1;
}

void con_clreol() {
  State& s = S();
  // With the cursor past the bottom, the loop would otherwise clear cells of the row below the
  // window.
  if (s.cy > win_height()) return;
  const int r = s.wt + s.cy - 1;
  for (int c = s.wl + s.cx - 1; c <= s.wr; ++c)
    s.cells[(r - 1) * kScreenCols + c - 1] = {' ', s.attr};
}

// Writes at the cursor, inside the window, and never scrolls. A line feed keeps the column, so a
// new line needs "\r\n". The bell byte is swallowed.
void con_cputs(const char* str, int n) {
  State& s = S();
  const int w = win_width(), h = win_height();
  for (int i = 0; i < n; ++i) {
    const auto ch = static_cast<unsigned char>(str[i]);
    switch (ch) {
      case '\r':
        s.cx = 1;
        break;
      case '\n':
        // The limit keeps cy at no more than h + 1, the one position that means past the end.
        if (s.cy <= h) ++s.cy;
        break;
      case '\a':
        break;
      case '\b':
        if (s.cx > 1) --s.cx;
        break;
      default:
        if (s.cy > h) break;  // past the window's last cell: dropped
        // Window and cursor both count from 1, hence the two subtractions of 2. With the window at
        // column 10, row 5 and the cursor at 1,1, this is row index 4, column index 9.
        s.cells[(s.wt + s.cy - 2) * kScreenCols + s.wl + s.cx - 2] = {ch, s.attr};
        // The wrap happens as soon as the last column is filled, so cx stays within 1 to w.
        if (++s.cx > w) {
          s.cx = 1;
          ++s.cy;
        }
    }
  }
}

void con_cputs(const char* str) { con_cputs(str, static_cast<int>(std::strlen(str))); }

// Ignores window and cursor, and stores control bytes as characters. Text running past the right
// edge goes on in the next row.
void con_direct_write(int col, int row, const char* str, int n, uint8_t attr) {
  State& s = S();
  const long base = static_cast<long>(row - 1) * kScreenCols + (col - 1);
  const long end = static_cast<long>(s.rows) * kScreenCols;
  for (int i = 0; i < n; ++i) {
    const long at = base + i;
    // A start before the first cell loses only its leading characters: column 0 of row 1 gives
    // base -1, so str[0] is skipped and str[1] lands in column 1.
    if (at < 0) continue;
    if (at >= end) break;
    s.cells[at] = {static_cast<uint8_t>(str[i]), attr};
  }
}

Cell con_readcell(int col, int row) {
  State& s = S();
  if (col < 1 || col > kScreenCols || row < 1 || row > s.rows) return {0, 0};
  return s.cells[(row - 1) * kScreenCols + col - 1];
}

namespace {
// Checks against the whole screen, not the window, since block copies use absolute coordinates.
bool rect_ok(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= kScreenCols && bottom <= S().rows && left <= right &&
         top <= bottom;
}
}  // namespace

// Writes two bytes per cell, character then attribute, row by row. A block of 10 by 3 cells needs
// a buffer of 60 bytes. On a bad rectangle it returns 0 and leaves the buffer untouched.
int con_gettext(int left, int top, int right, int bottom, void* buf) {
  if (!rect_ok(left, top, right, bottom)) return 0;
  auto* out = static_cast<uint8_t*>(buf);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      const Cell& cell = S().cells[(r - 1) * kScreenCols + c - 1];
      *out++ = cell.ch;
      *out++ = cell.attr;
    }
  }
  return 1;
}

// Reads the layout con_gettext writes, so a saved block can be put back at another place of the
// same size.
int con_puttext(int left, int top, int right, int bottom, const void* buf) {
  if (!rect_ok(left, top, right, bottom)) return 0;
  const auto* in = static_cast<const uint8_t*>(buf);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      Cell& cell = S().cells[(r - 1) * kScreenCols + c - 1];
      cell.ch = *in++;
      cell.attr = *in++;
    }
  }
  return 1;
}

// The pointer stays valid for the life of the process, as the state is never freed, but the cells
// change with later drawing.
const Cell* con_buffer() { return S().cells; }

// ---- Showing and input ------------------------------------------------------------

void con_refresh() { present(); }

bool con_kbhit() {
  State& s = S();
  if (!s.keys.empty()) return true;
  if (!s.backend) return false;
  // Mouse events still waiting to be seen by a position query come first:
  // reading past them would let a key typed after a click overtake it.
  if (!s.mouse.queue.empty()) return false;
  pump(0);
  if (!s.keys.empty()) return true;
  // One empty poll is no proof that the program waits for a key, so only a long unbroken run of
  // them counts.
  if (s.mouse.queue.empty() && s.backend->exhausted() && ++s.empty_polls > kExhaustedPolls) {
    s.empty_polls = 0;
    run_exhausted();
  }
  return !s.keys.empty();
}

int con_getch() {
  State& s = S();
  for (;;) {
    if (!s.keys.empty()) {
      const int k = s.keys.front();
      s.keys.pop_front();
      return k;
    }
    if (nothing_can_come()) {
      run_exhausted();
      if (!s.keys.empty()) continue;
      // The handler returned and there is still no key. Returning ESC keeps the caller from
      // waiting forever.
      return 27;
    }
    // Short waits so that a Control-Break from a signal is not held up.
    pump(250);
  }
}

void con_idle(int ms) {
  State& s = S();
  present();
  // Returns at once if input or a break is already waiting. Otherwise at most one event is read,
  // and it is queued for the caller to fetch.
  if (!s.keys.empty() || !s.mouse.queue.empty() || g_break) return;
  if (nothing_can_come()) {
    run_exhausted();
    return;
  }
  pump(ms);
}

void con_delay(int ms) {
  present();
  // The backend decides how the wait is done. Without one there is no wait at all.
  if (S().backend) S().backend->sleep_ms(ms);
}

bool con_break_pending() {
  // A Control-C typed on the terminal is a byte of input: look for it now and
  // then, so that long operations that only poll the flag still see it.
  State& s = S();
  if (!g_break && s.backend && !s.backend->is_headless()) {
    const auto now = std::chrono::steady_clock::now();
    // At most one look in 50 ms keeps tight loops cheap. Keys and mouse events found on the way
    // are queued, not lost.
    if (now - s.last_break_look >= std::chrono::milliseconds(50)) {
      s.last_break_look = now;
      pump(0);
    }
  }
  return g_break != 0;
}
void con_clear_break() { g_break = 0; }
void con_raise_break() { g_break = 1; }

void set_console_exhausted_handler(std::function<void()> fn) {
  S().exhausted_handler = std::move(fn);
}

void set_console_leave_handler(std::function<void()> fn) { S().leave_handler = std::move(fn); }

void con_suspend() {
  if (S().backend) S().backend->suspend();
}

void con_suspend_on_screen() {
  if (!S().backend) return;
  // The buffer is shown first, so that the screen left standing includes the latest drawing.
  present();
  S().backend->suspend_on_screen();
}

void con_resume() {
  if (S().backend) {
    S().backend->resume();
    present();
  }
}

// ---- Mouse driver --------------------------------------------------------------------

bool mouse_present() { return S().backend != nullptr; }

// Drops queued events and counts, hides the pointer, opens the limits to the whole screen and
// centres the pointer, at row 12 of 25.
void mouse_reset() {
  Mouse& m = S().mouse;
  m = Mouse();
  m.max_row = S().rows;
  m.col = kScreenCols / 2;
  m.row = S().rows / 2;
}

void mouse_show() { S().mouse.shown = true; }
void mouse_hide() { S().mouse.shown = false; }
bool mouse_shown() { return S().mouse.shown; }

MouseRecord mouse_position() {
  State& s = S();
  // The terminal reports clicks only with other input: look for it without
  // waiting. The headless script is read only where a key is wanted, so its
  // SNAPs land where the program waits.
  if (s.mouse.queue.empty() && s.keys.empty() && s.backend && !s.backend->is_headless()) pump(0);
  // Stops after a press so that a quick click is not missed. With press and release both queued,
  // the first call reports the button down and the next one reports it up.
  while (!s.mouse.queue.empty()) {
    const InputEvent ev = s.mouse.queue.front();
    s.mouse.queue.pop_front();
    if (apply_mouse(ev)) break;
  }
  return {s.mouse.buttons, 0, s.mouse.col, s.mouse.row};
}

MouseRecord mouse_press_info(int button) {
  Mouse& m = S().mouse;
  if (button < 0 || button > 2) return {m.buttons, 0, m.col, m.row};
  MouseRecord r{m.buttons, m.press_count[button], m.press_col[button], m.press_row[button]};
  // Reading the count clears it, so each call tells the presses since the last one. The position
  // of the last press is kept.
  m.press_count[button] = 0;
  return r;
}

MouseRecord mouse_release_info(int button) {
  Mouse& m = S().mouse;
  if (button < 0 || button > 2) return {m.buttons, 0, m.col, m.row};
  MouseRecord r{m.buttons, m.release_count[button], m.release_col[button], m.release_row[button]};
  m.release_count[button] = 0;
  return r;
}

void mouse_move_to(int col, int row) {
  Mouse& m = S().mouse;
  m.col = std::clamp(col, m.min_col, std::max(m.min_col, m.max_col));
  m.row = std::clamp(row, m.min_row, std::max(m.min_row, m.max_row));
}

void mouse_limits(int min_col, int max_col, int min_row, int max_row) {
  Mouse& m = S().mouse;
  // Limits given in the wrong order are swapped, and each is kept within the largest screen, not
  // the current one.
  m.min_col = std::clamp(std::min(min_col, max_col), 1, kScreenCols);
  m.max_col = std::clamp(std::max(min_col, max_col), 1, kScreenCols);
  m.min_row = std::clamp(std::min(min_row, max_row), 1, kMaxRows);
  m.max_row = std::clamp(std::max(min_row, max_row), 1, kMaxRows);
  mouse_move_to(m.col, m.row);
}

// The event joins the end of the queue and takes effect only when mouse_position reaches it,
// limits included.
void mouse_inject(int buttons, int col, int row) {
  InputEvent ev;
  ev.kind = InputEvent::kMouse;
  ev.buttons = buttons & 7;
  ev.col = col;
  ev.row = row;
  S().mouse.queue.push_back(ev);
}

// ---- Screen dumps ---------------------------------------------------------------------

std::vector<std::string> con_dump_text() {
  State& s = S();
  std::vector<std::string> out;
  for (int r = 0; r < s.rows; ++r) {
    std::string line;
    for (int c = 0; c < kScreenCols; ++c)
      append_utf8(cp437_to_unicode(s.cells[r * 80 + c].ch), &line);
    out.push_back(std::move(line));
  }
  return out;
}

std::vector<std::string> con_dump_attr() {
  static const char kHex[] = "0123456789abcdef";
  State& s = S();
  std::vector<std::string> out;
  for (int r = 0; r < s.rows; ++r) {
    std::string line;
    for (int c = 0; c < kScreenCols; ++c) {
      const uint8_t a = s.cells[r * 80 + c].attr;
      // Each cell gives two digits, high half first: attribute 7 becomes "07". Column c therefore
      // starts at offset 2 * (c - 1) when columns count from 1.
      line += kHex[a >> 4];
      line += kHex[a & 15];
    }
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace yorl::platform
