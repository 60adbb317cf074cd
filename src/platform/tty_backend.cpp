// The terminal console backend. Output is written by hand with plain
// ECMA-48 / xterm sequences (cursor position, SGR colours, DEC private modes)
// so that exactly the changed cells are sent; terminfo is asked only for the
// colour count, the Backspace byte, the line-drawing set, whether the
// terminal takes ANSI cursor addressing, and whether it has a scroll region
// with line insert and delete and character erase in their ECMA-48 forms: a
// list that moves by a row is then scrolled on the terminal instead of drawn
// again, and a run of blanks is erased rather than written (where erasing
// fills with the background colour). The strings terminfo gives for output
// are written as its tputs expands them (terminfo_caps.h). Glyphs go out in
// the terminal's codeset (charset.h). Input is read raw and decoded by
// decode_key, so that every sequence of xterm, tmux/screen, PuTTY, rxvt and the
// Linux console is handled the same way and a lone ESC is known once the ESC
// delay has passed without another byte.
#include "platform/tty_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/key_decode.h"
#include "platform/terminfo_caps.h"

namespace yorl::platform {
namespace {

// ---- State shared with the signal handlers (async-signal-safe use only) ----

volatile std::sig_atomic_t g_winch = 0;
volatile std::sig_atomic_t g_cont = 0;
// The terminal to restore on a fatal signal.
int g_restore_fd = -1;
int g_restore_in_fd = -1;
struct termios g_restore_termios;
char g_restore_seq[256];
size_t g_restore_len = 0;
volatile std::sig_atomic_t g_restore_armed = 0;

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS,
                                 SIGFPE,  SIGILL, SIGABRT, SIGPIPE};
constexpr int kNumFatal = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
struct sigaction g_old_fatal[kNumFatal];
bool g_fatal_installed[kNumFatal];
struct sigaction g_old_int, g_old_winch, g_old_cont;
bool g_signals_installed = false;

void restore_now() {
  if (!g_restore_armed) return;
  g_restore_armed = 0;
  size_t off = 0;
  while (off < g_restore_len) {
    ssize_t n = write(g_restore_fd, g_restore_seq + off, g_restore_len - off);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    off += static_cast<size_t>(n);
  }
  tcsetattr(g_restore_in_fd, TCSANOW, &g_restore_termios);
}

void on_fatal(int sig) {
  const int saved_errno = errno;
  restore_now();
  // Hand the signal on to whoever had it before (the default action ends the
  // program; another handler runs the exit handlers).
  for (int i = 0; i < kNumFatal; ++i) {
    if (kFatalSignals[i] == sig && g_fatal_installed[i]) {
      sigaction(sig, &g_old_fatal[i], nullptr);
      g_fatal_installed[i] = false;
    }
  }
  errno = saved_errno;
  raise(sig);
}

void on_int(int) { con_raise_break(); }
void on_winch(int) { g_winch = 1; }
void on_cont(int) { g_cont = 1; }

void install_signals() {
  if (g_signals_installed) return;
  g_signals_installed = true;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_int;
  sigaction(SIGINT, &sa, &g_old_int);
  sa.sa_handler = on_winch;
  sigaction(SIGWINCH, &sa, &g_old_winch);
  sa.sa_handler = on_cont;
  sigaction(SIGCONT, &sa, &g_old_cont);
  for (int i = 0; i < kNumFatal; ++i) {
    struct sigaction old;
    sigaction(kFatalSignals[i], nullptr, &old);
    // A signal the parent chose to ignore (nohup) stays ignored.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
    sa.sa_handler = on_fatal;
    sigaction(kFatalSignals[i], &sa, &g_old_fatal[i]);
    g_fatal_installed[i] = true;
  }
}

void uninstall_signals() {
  if (!g_signals_installed) return;
  g_signals_installed = false;
  sigaction(SIGINT, &g_old_int, nullptr);
  sigaction(SIGWINCH, &g_old_winch, nullptr);
  sigaction(SIGCONT, &g_old_cont, nullptr);
  for (int i = 0; i < kNumFatal; ++i) {
    if (g_fatal_installed[i]) sigaction(kFatalSignals[i], &g_old_fatal[i], nullptr);
    g_fatal_installed[i] = false;
  }
}

// DOS colour number (0-7) to the ANSI colour number.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The look of a cell as SGR parameters.
struct Look {
  int fg = -1, bg = -1;  // 0-15, -1 the terminal's default
  bool bold = false, underline = false, reverse = false;
  bool operator==(const Look&) const = default;
};

class TtyBackend : public ConsoleBackend {
 public:
  explicit TtyBackend(TtyOptions opt) : opt_(std::move(opt)) {}
  ~TtyBackend() override { stop(); }

  int start(std::string* err) override {
    in_ = opt_.in_fd >= 0 ? opt_.in_fd : STDIN_FILENO;
    out_ = opt_.out_fd >= 0 ? opt_.out_fd : STDOUT_FILENO;
    if (!isatty(in_) || !isatty(out_)) {
      *err = "The screen needs a terminal: standard input and output are not a terminal.";
      return -1;
    }
    query_size();
    if (cols_ < kScreenCols || rows_ < 25) {
      char buf[160];
      std::snprintf(buf, sizeof buf,
                    "The terminal is %d columns by %d rows; the program needs at least 80 by 25.",
                    cols_, rows_);
      *err = buf;
      return -1;
    }
    std::string term = opt_.term;
    if (term.empty()) {
      const char* t = std::getenv("TERM");
      term = t && *t ? t : "xterm";
    }
    linux_ = term.rfind("linux", 0) == 0;
    xterm_ = term.rfind("xterm", 0) == 0 || term.rfind("tmux", 0) == 0;
    const TermCaps caps = terminfo_caps(term, out_);
    if (caps.known && !ansi_cursor_addressing(caps)) {
      *err = "The terminal type \"" + term +
             "\" (TERM) cannot position the cursor as the screen needs (terminfo has no ANSI "
             "cursor addressing for it); set TERM to the terminal's own type, such as xterm, "
             "linux, screen or vt100.";
      return -1;
    }
    if (caps.known) {
      colors_ = caps.colors >= 16 ? 16 : caps.colors >= 8 ? 8 : 0;
    } else {
      colors_ = term.find("256color") != std::string::npos || xterm_ ? 16 : 8;
    }
    // The terminal's own forms must be the ones written here.
    scroll_ok_ =
        caps.csr == "\x1b[%i%p1%d;%p2%dr" && caps.dl == "\x1b[%p1%dM" && caps.il == "\x1b[%p1%dL";
    bce_ = caps.bce;
    erase_ok_ = bce_ && caps.ech == "\x1b[%p1%dX";
    kopt_ = key_options_for_term(term);
    if (caps.kbs == "\x08") kopt_.backspace_byte = 0x08;
    std::string cs_err;
    const bool cs_ok = opt_.charset.empty() ? terminal_charset(&charset_, &cs_err)
                                            : charset_.open(opt_.charset, &cs_err);
    if (!cs_ok) {
      *err = cs_err;
      return -1;
    }
    kopt_.utf8 = charset_.utf8_input();
    kopt_.high = charset_.typed();
    build_glyphs(caps);
    if (tcgetattr(in_, &saved_) != 0) {
      *err = std::string("The terminal settings cannot be read: ") + std::strerror(errno);
      return -1;
    }
    build_restore_sequence();
    take_terminal();
    if (opt_.install_signals) install_signals();
    return 0;
  }

  void stop() override {
    if (!active_) return;
    give_back_terminal();
    if (opt_.install_signals) uninstall_signals();
  }

  int initial_mode() override { return colors_ == 0 ? kModeMono : kModeColor80; }

  int rows_for_mode(int mode) override {
    if (mode == kModeColor43) return rows_ >= 50 ? 50 : 43;
    return 25;
  }

  bool mode_fits(int mode) override {
    query_size();
    return cols_ >= kScreenCols && rows_ >= rows_for_mode(mode);
  }

  void present(const Cell* cells, int rows, int mode, int cur_col, int cur_row,
               CursorShape shape) override {
    if (!active_) return;
    check_signals();
    // Asked on every frame as well, so a resize whose signal went to another
    // handler (or was never sent) is still seen.
    const int old_cols = cols_, old_rows = rows_;
    query_size();
    if (cols_ != old_cols || rows_ != old_rows) full_redraw_ = true;
    out_buf_.clear();
    // A 43/50-line screen needs that many rows: cut to a shorter terminal
    // its status and key lines would be lost without a word.
    need_rows_ = rows > 25 ? rows : 25;
    if (too_small()) {
      show_too_small();
      return;
    }
    too_small_shown_ = false;
    set_blank_keys(mode);
    if (full_redraw_ || rows != shown_rows_ || mode != shown_mode_) {
      out_buf_ += "\x1b[0m\x1b[H\x1b[2J";
      line_on_ = false;
      look_valid_ = false;
      look_ = Look();
      look_valid_ = true;
      tcol_ = trow_ = 1;
      for (int i = 0; i < kMaxRows * kScreenCols; ++i) dirty_all_[i] = true;
      full_redraw_ = false;
      shown_rows_ = rows;
      shown_mode_ = mode;
    } else {
      bool unknown[kMaxRows] = {};
      if (scroll_ok_) scroll_rows(cells, rows < rows_ ? rows : rows_, mode, unknown);
      for (int i = 0; i < rows * kScreenCols; ++i) {
        dirty_all_[i] = unknown[i / kScreenCols] || !looks_same(cells[i], shown_[i]);
      }
    }
    const int draw_rows = rows < rows_ ? rows : rows_;
    const int draw_cols = kScreenCols < cols_ ? kScreenCols : cols_;
    for (int r = 0; r < draw_rows; ++r) {
      const bool* dirty = dirty_all_ + r * kScreenCols;
      int c = 0;
      while (c < draw_cols) {
        if (!dirty[c]) {
          ++c;
          continue;
        }
        // A run of changed cells; short gaps of unchanged cells are written
        // again rather than paying for a cursor move.
        int end = c + 1;
        for (;;) {
          while (end < draw_cols && dirty[end]) ++end;
          int gap = end;
          while (gap < draw_cols && !dirty[gap] && gap - end < kBridge) ++gap;
          if (gap < draw_cols && dirty[gap] && gap > end) {
            end = gap;
            continue;
          }
          break;
        }
        move_to(r + 1, c + 1);
        put_cells(cells + r * kScreenCols, c, end, r, mode);
        c = end;
      }
    }
    // Nothing is left in the line-drawing set between frames: a child
    // program or the restore sequence finds the normal one.
    line_drawing(false);
    std::memcpy(shown_, cells, sizeof(Cell) * static_cast<size_t>(rows) * kScreenCols);
    cur_col_ = cur_col;
    cur_row_ = cur_row;
    show_cursor(cur_col, cur_row, shape);
    flush();
  }

  bool read_input(int timeout_ms, InputEvent* ev) override {
    if (!active_) return false;
    if (!pending_.empty()) {
      *ev = pending_.front();
      pending_.pop_front();
      return true;
    }
    const long long deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
    for (;;) {
      if (check_signals()) {
        *ev = InputEvent();
        ev->kind = InputEvent::kResize;
        return true;
      }
      if (next_event(false, ev)) return true;
      int wait = -1;
      if (deadline >= 0) {
        const long long left = deadline - monotonic_ms();
        wait = left > 0 ? static_cast<int>(left) : 0;
      }
      if (!inbuf_.empty()) {
        // The start of a sequence: wait the ESC delay for its next byte (on a
        // slow link the bytes of one key come apart), then take it as far as
        // it goes (a lone ESC is the ESC key).
        if (!fill(opt_.esc_wait_ms)) {
          if (next_event(true, ev)) return true;
          continue;
        }
        continue;
      }
      if (!fill(wait)) {
        if (deadline >= 0 && monotonic_ms() >= deadline) return false;
        if (eof_) return false;
      }
    }
  }

  void sleep_ms(int ms) override { platform::sleep_ms(ms); }

  // A terminal that has hung up sends nothing more: the program must not wait
  // (or spin) for keys from it.
  bool exhausted() override { return eof_; }

  void suspend() override {
    if (!active_) return;
    give_back_terminal();
    suspended_ = true;
  }

  void suspend_on_screen() override {
    if (!active_) return;
    g_restore_armed = 0;
    // The frame stays: no leaving the alternate screen, no clearing. The
    // child's text comes in the look of the cell under the cursor.
    std::string s = rmacs_;
    if (!linux_) s += "\x1b[?1006l\x1b[?1002l\x1b[0 q";
    if (xterm_) s += "\x1b[>4m";
    if (linux_) s += "\x1b[?0c";
    out_buf_.clear();
    look_valid_ = false;
    if (cur_row_ >= 1 && cur_row_ <= shown_rows_ && cur_col_ >= 1 && cur_col_ <= kScreenCols)
      set_look(look_of(shown_[(cur_row_ - 1) * kScreenCols + cur_col_ - 1].attr, shown_mode_));
    s += out_buf_;
    out_buf_.clear();
    s += "\x1b[?25h";
    write_all(s);
    tcsetattr(in_, TCSANOW, &saved_);
    active_ = false;
    suspended_ = true;
  }

  void resume() override {
    if (!suspended_) return;
    suspended_ = false;
    tcgetattr(in_, &saved_);
    take_terminal();
  }

 private:
  static constexpr int kBridge = 4;
  // Blanks erased rather than written: at least this many at the end of a
  // run of changed cells (the erase alone) or within it (the erase and a
  // move past).
  static constexpr int kEraseAtEnd = 6;
  static constexpr int kEraseBetween = 11;
  // The rows a list may move by that are scrolled on the terminal, and the
  // bytes the scroll costs (region, move, line delete or insert, reset).
  static constexpr int kMaxShift = 12;
  static constexpr int kScrollBytes = 20;
  // The cursor move and colour change before a run of changed cells.
  static constexpr int kRunBytes = 10;

  void query_size() {
    struct winsize ws;
    std::memset(&ws, 0, sizeof ws);
    if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      cols_ = ws.ws_col;
      rows_ = ws.ws_row;
    } else {
      cols_ = 80;
      rows_ = 25;
    }
  }

  bool too_small() const { return cols_ < kScreenCols || rows_ < need_rows_; }

  // In place of a screen that does not fit: one line saying so, until the
  // terminal is big enough again (the next frame is then drawn whole).
  void show_too_small() {
    full_redraw_ = true;
    if (too_small_shown_ && shown_small_cols_ == cols_ && shown_small_rows_ == rows_ &&
        shown_small_need_ == need_rows_)
      return;
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "The terminal is %d columns by %d rows; the program needs at least 80 by %d.",
                  cols_, rows_, need_rows_);
    std::string line = buf;
    if (static_cast<int>(line.size()) > cols_) {
      std::snprintf(buf, sizeof buf, "Terminal %dx%d: needs 80x%d", cols_, rows_, need_rows_);
      line = buf;
    }
    if (static_cast<int>(line.size()) > cols_) line.resize(static_cast<size_t>(cols_));
    std::string how = "Make the terminal larger, or press ESC to leave YORL without saving.";
    if (static_cast<int>(how.size()) > cols_) how = "ESC leaves";
    if (static_cast<int>(how.size()) > cols_) how.clear();
    line_drawing(false);
    out_buf_ += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    out_buf_ += line;
    if (rows_ >= 3 && !how.empty()) {
      out_buf_ += "\x1b[3H";
      out_buf_ += how;
    }
    look_valid_ = false;
    tcol_ = trow_ = 0;
    cursor_visible_ = false;
    too_small_shown_ = true;
    shown_small_cols_ = cols_;
    shown_small_rows_ = rows_;
    shown_small_need_ = need_rows_;
    flush();
  }

  void build_restore_sequence() {
    std::string s = "\x1b[0m" + rmacs_;
    if (!linux_) s += "\x1b[?1006l\x1b[?1002l\x1b[0 q";
    if (xterm_) s += "\x1b[>4m";
    s += linux_ ? "\x1b[?0c" : "";
    s += "\x1b[?25h";
    s += linux_ ? "\x1b[H\x1b[2J" : "\x1b[?1049l";
    restore_seq_ = s;
  }

  void take_terminal() {
    struct termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_, TCSANOW, &raw);
    // Armed for the fatal-signal handler before anything is changed on screen.
    g_restore_fd = out_;
    g_restore_in_fd = in_;
    g_restore_termios = saved_;
    g_restore_len = restore_seq_.size() < sizeof g_restore_seq ? restore_seq_.size() : 0;
    std::memcpy(g_restore_seq, restore_seq_.data(), g_restore_len);
    g_restore_armed = 1;
    std::string s;
    if (!linux_) s += "\x1b[?1049h\x1b[?1002h\x1b[?1006h";
    if (xterm_) s += "\x1b[>4;1m";  // modifyOtherKeys: Ctrl-Tab and friends
    s += enacs_;
    line_on_ = false;
    s += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
    write_all(s);
    active_ = true;
    full_redraw_ = true;
    too_small_shown_ = false;
    cursor_visible_ = false;
    cursor_shape_ = kCursorNone;
    tcol_ = 0;
    mouse_buttons_ = 0;
  }

  void give_back_terminal() {
    g_restore_armed = 0;
    write_all(restore_seq_);
    tcsetattr(in_, TCSANOW, &saved_);
    active_ = false;
  }

  // Handles SIGWINCH and SIGCONT; true when the screen must be drawn anew.
  bool check_signals() {
    bool changed = false;
    if (g_cont) {
      g_cont = 0;
      take_terminal();
      changed = true;
    }
    if (g_winch) {
      g_winch = 0;
      query_size();
      changed = true;
    }
    if (changed) full_redraw_ = true;
    return changed;
  }

  // Reads what the terminal has, waiting up to wait_ms (-1: forever). False
  // when nothing came.
  bool fill(int wait_ms) {
    struct pollfd p {
      in_, POLLIN, 0
    };
    const int r = poll(&p, 1, wait_ms);
    if (r <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL) && !(p.revents & POLLIN)) {
      eof_ = true;
      return false;
    }
    char buf[4096];
    const ssize_t n = read(in_, buf, sizeof buf);
    if (n <= 0) {
      if (n == 0) eof_ = true;
      return false;
    }
    inbuf_.append(buf, static_cast<size_t>(n));
    return true;
  }

  // The next event to hand on. While the screen is hidden behind the size
  // message, keys and clicks are dropped: nothing may act on a screen the
  // sysop cannot see. Control-Break still comes through.
  // ESC and Control-C there leave the program: a sysop whose terminal
  // cannot grow must not be stuck.
  bool next_event(bool final, InputEvent* ev) {
    while (decode_one(final, ev)) {
      if (too_small_shown_) {
        if ((ev->kind == InputEvent::kKey && ev->key == 27) || ev->kind == InputEvent::kBreak) {
          pending_.clear();
          ev->kind = InputEvent::kLeave;
          return true;
        }
        if (ev->kind == InputEvent::kKey || ev->kind == InputEvent::kMouse) continue;
      }
      return true;
    }
    return false;
  }

  // Decodes one event from the bytes read; false when none is complete.
  bool decode_one(bool final, InputEvent* ev) {
    while (!inbuf_.empty()) {
      const DecodedInput d = decode_key(inbuf_, final, kopt_);
      if (d.kind == DecodedInput::kNeedMore) return false;
      inbuf_.erase(0, static_cast<size_t>(d.used > 0 ? d.used : 1));
      *ev = InputEvent();
      switch (d.kind) {
        case DecodedInput::kKey:
          ev->kind = InputEvent::kKey;
          ev->key = d.key;
          for (int i = 1; i < d.repeat; ++i) pending_.push_back(*ev);
          return true;
        case DecodedInput::kBreak:
          ev->kind = InputEvent::kBreak;
          return true;
        case DecodedInput::kMouse: {
          if ((d.button == 4 || d.button == 5) && d.pressed && !d.motion) {
            ev->kind = InputEvent::kKey;  // one notch of the wheel
            ev->key = d.button == 4 ? kKeyWheelUp : kKeyWheelDown;
            return true;
          }
          if (d.button > 2) break;                   // plain motion
          static constexpr int kBit[3] = {1, 4, 2};  // left, middle, right
          if (!d.motion) {
            if (d.pressed) {
              mouse_buttons_ |= kBit[d.button];
            } else {
              mouse_buttons_ &= ~kBit[d.button];
            }
          }
          ev->kind = InputEvent::kMouse;
          ev->buttons = mouse_buttons_;
          ev->col = d.col < 1 ? 1 : d.col;
          ev->row = d.row < 1 ? 1 : d.row;
          return true;
        }
        default:
          break;
      }
    }
    return false;
  }

  Look look_of(uint8_t attr, int mode) const {
    Look l;
    if (mode == kModeMono || colors_ == 0) {
      // Monochrome display adapter rules: background 7 is reverse video,
      // foreground 1 on black is underlined, bit 3 is bright.
      if (((attr >> 4) & 7) == 7) {
        l.reverse = true;
      } else if ((attr & 7) == 1) {
        l.underline = true;
      }
      l.bold = (attr & 8) != 0;
      return l;
    }
    if (colors_ >= 16) {
      l.fg = attr & 15;
      l.bg = (attr >> 4) & 15;  // the blink bit as a bright background
    } else {
      l.fg = attr & 7;
      l.bold = (attr & 8) != 0;
      l.bg = (attr >> 4) & 7;
    }
    return l;
  }

  static void add_param(std::string* p, int v) {
    if (!p->empty()) *p += ';';
    *p += std::to_string(v);
  }

  static int color_param(int c, int base, int bright_base) {
    return c < 8 ? base + kAnsi[c] : bright_base + kAnsi[c - 8];
  }

  void set_look(const Look& want) {
    if (look_valid_ && want == look_) return;
    std::string p;
    Look from = look_;
    if (!look_valid_) {
      p = "0";
      from = Look();
    }
    if (from.bold != want.bold) add_param(&p, want.bold ? 1 : 22);
    if (from.underline != want.underline) add_param(&p, want.underline ? 4 : 24);
    if (from.reverse != want.reverse) add_param(&p, want.reverse ? 7 : 27);
    if (from.fg != want.fg) add_param(&p, want.fg < 0 ? 39 : color_param(want.fg, 30, 90));
    if (from.bg != want.bg) add_param(&p, want.bg < 0 ? 49 : color_param(want.bg, 40, 100));
    out_buf_ += "\x1b[";
    out_buf_ += p;
    out_buf_ += 'm';
    look_ = want;
    look_valid_ = true;
  }

  void put_cell(const Cell& cell, int mode) {
    const Look l = look_of(cell.attr, mode);
    // A blank shows only its background: written in the colour set when
    // that has the same one.
    const bool plain = !l.reverse && !l.underline;
    if (!(cell.ch == ' ' && plain && look_valid_ && !look_.reverse && !look_.underline &&
          look_.bg == l.bg))
      set_look(l);
    uint8_t ch = cell.ch;
    // Monochrome "invisible" attributes show blanks.
    if ((mode == kModeMono || colors_ == 0) && (cell.attr & 0x77) == 0) ch = ' ';
    const Glyph& g = glyphs_[ch];
    line_drawing(g.line);
    out_buf_ += g.bytes;
  }

  // Switches the terminal's line-drawing set on or off when it must change.
  void line_drawing(bool on) {
    if (on == line_on_) return;
    out_buf_ += on ? smacs_ : rmacs_;
    line_on_ = on;
  }

  // How each CP437 code is written (charset.h): the line-drawing set is
  // terminfo's, or DEC special graphics where terminfo does not know the
  // terminal; it is switched on only when some glyph needs it.
  void build_glyphs(const TermCaps& caps) {
    const LineSet lines = caps.known ? line_set(caps.acsc, caps.smacs, caps.rmacs) : dec_line_set();
    bool any_line = false;
    for (int c = 0; c < 256; ++c) {
      const GlyphOut g = glyph_output(charset_, lines, static_cast<uint8_t>(c));
      glyphs_[c].bytes = g.bytes;
      glyphs_[c].line = g.line;
      any_line = any_line || g.line;
    }
    smacs_ = any_line ? lines.on : "";
    rmacs_ = any_line ? lines.off : "";
    enacs_ = any_line && caps.known ? caps.enacs : "";
  }

  // Writes cells [from, to) of a frame row, the cursor standing at the
  // first. A run of blanks of one colour is erased instead where the
  // terminal erases with the background colour and that costs fewer bytes
  // (no reverse or underline, which an erase would not show).
  void put_cells(const Cell* row, int from, int to, int r, int mode) {
    int col = from;
    while (col < to) {
      int len = 0;
      if (erase_ok_ && row[col].ch == ' ') {
        while (col + len < to && looks_same(row[col + len], row[col])) ++len;
      }
      const Look l = len > 0 ? look_of(row[col].attr, mode) : Look();
      const bool last = col + len == to;
      if (len >= (last ? kEraseAtEnd : kEraseBetween) && !l.reverse && !l.underline) {
        set_look(l);
        char buf[24];
        std::snprintf(buf, sizeof buf, last ? "\x1b[%dX" : "\x1b[%dX\x1b[%dC", len, len);
        out_buf_ += buf;
        // The erase leaves the cursor where it was; the move goes past.
        tcol_ = last ? col + 1 : col + len + 1;
        trow_ = r + 1;
        col += len;
        continue;
      }
      put_cell(row[col], mode);
      ++col;
      tcol_ = col + 1;
      trow_ = r + 1;
      if (col >= kScreenCols) tcol_ = 0;  // at the last column: position unknown
    }
  }

  // Where the new frame holds rows of the shown one moved up or down by a
  // few rows (a list scrolled), the terminal moves them itself: a scroll
  // region, a line delete (up) or insert (down) at its top, the region
  // reset. The rows that come in at the region's end are blank in the
  // colour set before the delete or insert where the terminal fills them
  // with it (the colour of most of their blanks in the new frame), else
  // unknown and drawn whole. The region and the shift are the ones that
  // leave the fewest bytes to draw: each row of the frame costs what drawing
  // it over what the terminal then holds there costs (nothing for a row that
  // only moved), so a region may take in rows that change anyway (a list's
  // last entry, a bar) when moving them costs no more than drawing them.
  void scroll_rows(const Cell* cells, int rows, int mode, bool* unknown) {
    if (rows < 2) return;
    // About the bytes drawing row a over row b takes: each run of changed
    // cells (short gaps bridged, as the drawing does) a cursor move and
    // colour change, and a byte a cell.
    auto changed = [this](const Cell* a, const Cell* b) {
      int bytes = 0;
      for (int i = 0; i < kScreenCols;) {
        if (looks_same(a[i], b[i])) {
          ++i;
          continue;
        }
        bytes += kRunBytes;
        int gap = 0;
        for (; i < kScreenCols && gap <= kBridge; ++i) {
          const bool differs = !looks_same(a[i], b[i]);
          gap = differs ? 0 : gap + 1;
          ++bytes;
        }
        bytes -= gap;
      }
      return bytes;
    };
    // The colour an incoming row is filled with: the colour of most of the
    // blanks of the rows given (-1 none that an erase can show).
    auto fill_of = [&](int from, int to) {
      int count[256] = {};
      for (int x = from; x < to; ++x)
        for (int i = 0; i < kScreenCols; ++i) {
          const Cell& c = cells[x * kScreenCols + i];
          if (c.ch == ' ') ++count[c.attr];
        }
      int fill = -1;
      for (int a = 0; a < 256; ++a) {
        if (count[a] == 0 || (fill >= 0 && count[a] <= count[fill])) continue;
        const Look l = look_of(static_cast<uint8_t>(a), mode);
        if (!l.reverse && !l.underline) fill = a;
      }
      return fill;
    };
    const Cell* old = shown_;
    // Prefix sums over the rows: drawn where it stands, drawn over a blank
    // row, drawn over the row k further down the shown frame.
    int stay[kMaxRows + 1] = {}, blank[kMaxRows + 1] = {};
    for (int r = 0; r < rows; ++r) {
      const Cell* row = cells + r * kScreenCols;
      stay[r + 1] = stay[r] + changed(row, old + r * kScreenCols);
      int cost = kRunBytes + kScreenCols;
      if (bce_) {
        const int fill = fill_of(r, r + 1);
        if (fill >= 0) {
          Cell empty[kScreenCols];
          for (Cell& c : empty) c = Cell{' ', static_cast<uint8_t>(fill)};
          cost = changed(row, empty);
        }
      }
      blank[r + 1] = blank[r] + cost;
    }
    int best_gain = 0, best_top = 0, best_bottom = 0, best_k = 0;
    int moved[kMaxRows + 1];
    for (int k = -kMaxShift; k <= kMaxShift; ++k) {
      const int n = k > 0 ? k : -k;
      if (k == 0 || n >= rows) continue;
      // moved[r + 1] - moved[r]: row r drawn over the shown row r + k.
      moved[0] = 0;
      bool any = false;
      for (int r = 0; r < rows; ++r) {
        const int from = r + k;
        int cost = 0;
        if (from >= 0 && from < rows) {
          cost = changed(cells + r * kScreenCols, old + from * kScreenCols);
          any = any || cost == 0;
        }
        moved[r + 1] = moved[r] + cost;
      }
      if (!any) continue;  // no row only moved: nothing to gain
      for (int top = 0; top + n < rows; ++top)
        for (int bottom = top + n; bottom < rows; ++bottom) {
          // Up: rows top..bottom-n take the rows n further down, the last n
          // come in. Down: the first n come in, the rest take the rows above.
          const int in_top = k > 0 ? bottom + 1 - n : top;
          const int kept_top = k > 0 ? top : top + n,
                    kept_end = k > 0 ? bottom + 1 - n : bottom + 1;
          const int cost =
              kScrollBytes + moved[kept_end] - moved[kept_top] + blank[in_top + n] - blank[in_top];
          const int gain = stay[bottom + 1] - stay[top] - cost;
          if (gain > best_gain) {
            best_gain = gain;
            best_top = top;
            best_bottom = bottom;
            best_k = k;
          }
        }
    }
    if (best_k == 0) return;
    const int n = best_k > 0 ? best_k : -best_k;
    const int in_top = best_k > 0 ? best_bottom + 1 - n : best_top;
    const int fill = bce_ ? fill_of(in_top, in_top + n) : -1;
    if (fill >= 0) set_look(look_of(static_cast<uint8_t>(fill), mode));
    char buf[48];
    std::snprintf(buf, sizeof buf, "\x1b[%d;%dr\x1b[%dH", best_top + 1, best_bottom + 1,
                  best_top + 1);
    out_buf_ += buf;
    if (n == 1) {
      out_buf_ += best_k > 0 ? "\x1b[M" : "\x1b[L";
    } else {
      std::snprintf(buf, sizeof buf, best_k > 0 ? "\x1b[%dM" : "\x1b[%dL", n);
      out_buf_ += buf;
    }
    // Resetting the region puts the cursor at the top left.
    out_buf_ += "\x1b[r";
    tcol_ = trow_ = 1;
    const size_t row_bytes = sizeof(Cell) * kScreenCols;
    if (best_k > 0) {
      std::memmove(shown_ + best_top * kScreenCols, shown_ + (best_top + n) * kScreenCols,
                   row_bytes * static_cast<size_t>(best_bottom + 1 - best_top - n));
    } else {
      std::memmove(shown_ + (best_top + n) * kScreenCols, shown_ + best_top * kScreenCols,
                   row_bytes * static_cast<size_t>(best_bottom + 1 - best_top - n));
    }
    for (int x = in_top; x < in_top + n; ++x) {
      if (fill < 0) {
        unknown[x] = true;
        continue;
      }
      for (int i = 0; i < kScreenCols; ++i)
        shown_[x * kScreenCols + i] = Cell{' ', static_cast<uint8_t>(fill)};
    }
  }

  // Two cells look the same on the terminal: the same glyph in the same
  // colours, or both blank on the same background (no reverse or underline,
  // which show a blank's foreground); set_blank_keys gives the mode's.
  bool looks_same(const Cell& a, const Cell& b) const {
    if (a.ch != b.ch) return false;
    return a.attr == b.attr || (a.ch == ' ' && blank_key_[a.attr] == blank_key_[b.attr]);
  }
  void set_blank_keys(int mode) {
    for (int a = 0; a < 256; ++a) {
      const Look l = look_of(static_cast<uint8_t>(a), mode);
      blank_key_[a] = l.reverse || l.underline ? 0x100 + a : l.bg + 1;
    }
  }

  // Moves the cursor the shortest way: forward along the row where the
  // column is known (at most 5 bytes, a position at least 6), else to the
  // row and column.
  void move_to(int row, int col) {
    if (tcol_ == col && trow_ == row) return;
    char buf[24];
    if (trow_ == row && tcol_ > 0 && col > tcol_) {
      std::snprintf(buf, sizeof buf, "\x1b[%dC", col - tcol_);
    } else if (col == 1) {
      std::snprintf(buf, sizeof buf, "\x1b[%dH", row);
    } else {
      std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row, col);
    }
    out_buf_ += buf;
    trow_ = row;
    tcol_ = col;
  }

  void show_cursor(int col, int row, CursorShape shape) {
    if (shape == kCursorNone || row > rows_ || col > cols_) {
      if (cursor_visible_) out_buf_ += "\x1b[?25l";
      cursor_visible_ = false;
      return;
    }
    move_to(row, col);
    if (shape != cursor_shape_) {
      if (linux_) {
        out_buf_ += shape == kCursorSolid ? "\x1b[?6c" : "\x1b[?2c";
      } else {
        out_buf_ += shape == kCursorSolid ? "\x1b[1 q" : "\x1b[3 q";
      }
      cursor_shape_ = shape;
    }
    if (!cursor_visible_) out_buf_ += "\x1b[?25h";
    cursor_visible_ = true;
  }

  void flush() {
    write_all(out_buf_);
    out_buf_.clear();
  }

  void write_all(const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
      const ssize_t n = write(out_, s.data() + off, s.size() - off);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
          struct pollfd p {
            out_, POLLOUT, 0
          };
          poll(&p, 1, 100);
          continue;
        }
        return;  // the terminal is gone
      }
      off += static_cast<size_t>(n);
    }
  }

  struct Glyph {
    std::string bytes;
    bool line = false;  // drawn from the line-drawing set
  };

  TtyOptions opt_;
  TerminalCharset charset_;
  Glyph glyphs_[256];
  std::string smacs_, rmacs_, enacs_;
  bool line_on_ = false;
  int in_ = -1, out_ = -1;
  struct termios saved_;
  bool active_ = false, suspended_ = false, eof_ = false;
  bool linux_ = false, xterm_ = false;
  bool scroll_ok_ = false, erase_ok_ = false, bce_ = false;
  int blank_key_[256] = {};  // looks_same's key of a blank in each colour
  int colors_ = 16;
  int cols_ = 80, rows_ = 25;
  KeyDecodeOptions kopt_;
  std::string restore_seq_;
  // What the terminal shows.
  Cell shown_[kMaxRows * kScreenCols];
  bool dirty_all_[kMaxRows * kScreenCols];
  int shown_rows_ = 0, shown_mode_ = -1;
  bool full_redraw_ = true;
  bool too_small_shown_ = false;
  int shown_small_cols_ = 0, shown_small_rows_ = 0, shown_small_need_ = 0;
  int need_rows_ = 25;  // rows of the frame last presented
  Look look_;
  bool look_valid_ = false;
  int tcol_ = 0, trow_ = 0;        // terminal cursor, 1-based; 0 unknown
  int cur_col_ = 0, cur_row_ = 0;  // the cursor of the frame last presented
  bool cursor_visible_ = false;
  CursorShape cursor_shape_ = kCursorNone;
  std::string out_buf_;
  // Input.
  std::string inbuf_;
  std::deque<InputEvent> pending_;  // the second ESC of ESC ESC, and so on
  int mouse_buttons_ = 0;
};

}  // namespace

int default_esc_delay_ms() {
  if (const char* d = std::getenv("ESCDELAY")) {
    char* end = nullptr;
    const long v = std::strtol(d, &end, 10);
    if (end != d && *end == '\0' && v >= 0 && v <= 60000) return static_cast<int>(v);
  }
  return 300;
}

std::unique_ptr<ConsoleBackend> tty_backend(TtyOptions opt) {
  if (opt.esc_wait_ms < 0) opt.esc_wait_ms = default_esc_delay_ms();
  return std::make_unique<TtyBackend>(std::move(opt));
}

}  // namespace yorl::platform
