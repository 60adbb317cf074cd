// The terminal backend on a pseudo-terminal: bytes of terminal output for a
// full screen and for moving a list's cursor bar (only changed cells are
// written), the refusal of a small terminal and the lines shown when it
// shrinks (ESC and Control-C there leave), glyphs in each codeset (box lines
// through the line-drawing set where the codeset has none), keys, wheel
// notches and clicks read back through the decoder with the ESC delay, and a
// program on the terminal under the C, C.UTF-8 and an ISO-8859-1 locale.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/key_decode.h"
#include "platform/terminfo_caps.h"
#include "platform/tty_backend.h"
#include "support/pty.h"
#include "support/pty_program.h"

namespace yorl::platform {
namespace {

using test::Pty;

// Types keys at the terminal; the test fails when they cannot be written.
void type(Pty& pty, const std::string& keys) { ASSERT_TRUE(pty.type(keys)); }

std::unique_ptr<ConsoleBackend> backend_on(const Pty& pty, const char* term,
                                           const char* charset = "UTF-8") {
  TtyOptions opt;
  opt.in_fd = pty.slave();
  opt.out_fd = pty.slave();
  opt.term = term;
  opt.charset = charset;
  opt.esc_wait_ms = 300;
  opt.install_signals = false;
  return tty_backend(opt);
}

// The backend as the programs have it, with its signal handlers, on the
// terminal.
std::unique_ptr<ConsoleBackend> signalled_backend_on(const Pty& pty) {
  TtyOptions opt;
  opt.in_fd = pty.slave();
  opt.out_fd = pty.slave();
  opt.term = "xterm-256color";
  return tty_backend(opt);
}

// The two lines in place of a screen that does not fit.
std::string too_small(const std::string& line, const std::string& how) {
  return "\x1b[0m\x1b[?25l\x1b[H\x1b[2J" + line + (how.empty() ? "" : "\x1b[3H" + how);
}
const char kHow[] = "Make the terminal larger, or press ESC to leave YORL without saving.";

// An Area Manager like screen: a framed list in colour with a cursor bar on
// row `bar` and a status text.
void draw_list(Cell* cells, int bar) {
  auto put = [&](int col, int row, const std::string& s, uint8_t attr) {
    for (size_t i = 0; i < s.size(); ++i) {
      cells[(row - 1) * 80 + col - 1 + static_cast<int>(i)] = {static_cast<uint8_t>(s[i]), attr};
    }
  };
  for (int i = 0; i < 25 * 80; ++i) cells[i] = {' ', 0x1F};
  put(1, 1, " YORL  File Area Manager" + std::string(56, ' '), 0x0C);
  put(1, 2, " Conference 0: Main Board" + std::string(55, ' '), 0x0A);
  put(1, 3, "\xDA" + std::string(78, '\xC4') + "\xBF", 0x1E);
  put(4, 3, "[ Areas ]", 0x1E);
  for (int r = 4; r <= 22; ++r) {
    put(1, r, "\xB3", 0x1E);
    put(80, r, "\xB3", 0x1E);
    char line[80];
    std::snprintf(line, sizeof line, " %4d  Area number %-4d %-20s %10d files  %8s ", r - 3, r - 3,
                  "C:\\PCB\\FILES\\", (r - 3) * 117, "07-01-26");
    std::string text(line);
    text.resize(78, ' ');
    put(2, r, text, r == bar ? 0x71 : 0x17);
  }
  put(1, 23, "\xC0" + std::string(78, '\xC4') + "\xD9", 0x1E);
  put(30, 23, "[ ESC F1 F2 F10 ]", 0x1E);
  char status[40];
  std::snprintf(status, sizeof status, " Area %3d of 19 ", bar - 3);
  put(1, 24, status, 0x1D);
  put(1, 25, " ENTER ESC CTRL-F1=Menu  F1 F2 F3 F4 F5 F6 F7 F8 F9 F10  ALT: F2 F7 F9", 0x1B);
}

TEST(TtyPty, OutputBytesForAFullScreenAndABarMove) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = backend_on(pty, "xterm-256color");
  std::string err;
  ASSERT_EQ(b->start(&err), 0) << err;
  pty.drain();
  static Cell cells[25 * 80];
  draw_list(cells, 5);
  b->present(cells, 25, kModeColor80, 1, 1, kCursorNone);
  const std::string full = pty.drain();
  std::printf("full screen: %zu bytes (limit 12288)\n", full.size());
  EXPECT_LE(full.size(), 12288u);
  EXPECT_NE(full.find("\u250C\u2500\u2500"), std::string::npos);

  draw_list(cells, 6);
  b->present(cells, 25, kModeColor80, 1, 1, kCursorNone);
  const std::string move = pty.drain();
  std::printf("cursor bar move: %zu bytes (limit 400)\n", move.size());
  EXPECT_LE(move.size(), 400u);
  EXPECT_GT(move.size(), 0u);

  b->present(cells, 25, kModeColor80, 1, 1, kCursorNone);
  EXPECT_EQ(pty.drain(), "");  // nothing changed, nothing sent
  b->stop();
  const std::string restore = pty.drain();
  EXPECT_NE(restore.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(restore.find("\x1b[?25h"), std::string::npos);
}

// A model of the terminal for the backend's output on xterm: the glyphs and
// DOS colours of an 80 x 25 screen, with the sequences the backend writes
// (cursor position and forward, the scroll region, line insert and delete,
// character erase filling with the background colour, SGR colours; the
// modes and the cursor's look are ignored).
class TermModel {
 public:
  TermModel() {
    for (auto& row : cells_) row.fill(Glyph{U' ', 7, 0});
  }
  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        size_t j = i + 2;
        std::string params;
        while (j < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';' ||
                bytes[j] == '?' || bytes[j] == '>' || bytes[j] == ' '))
          params += bytes[j++];
        if (j < bytes.size()) control(params, bytes[j]);
        i = j + 1;
        continue;
      }
      char32_t cp = c;
      size_t len = 1;
      if (c >= 0xF0) {
        cp = c & 0x07, len = 4;
      } else if (c >= 0xE0) {
        cp = c & 0x0F, len = 3;
      } else if (c >= 0xC0) {
        cp = c & 0x1F, len = 2;
      }
      for (size_t k = 1; k < len && i + k < bytes.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      i += len;
      if (col_ >= 80) continue;  // nothing is drawn past the last column here
      drawn_[row_] = true;
      cells_[row_][col_++] = Glyph{cp, fg_, bg_};
    }
  }
  // Whether a glyph was written or cells erased on a row (1-25) since the
  // last call.
  bool drawn(int row) const { return drawn_[row - 1]; }
  void forget_drawn() { drawn_.fill(false); }
  // The differences between the model and a frame, one line each.
  std::string differences(const Cell* frame) const {
    std::string out;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        const Cell& want = frame[r * 80 + c];
        const Glyph& got = cells_[r][c];
        const bool blank = want.ch == ' ';
        if (got.cp != cp437_to_unicode(want.ch) || got.bg != (want.attr >> 4) ||
            (!blank && got.fg != (want.attr & 15)))
          out += "row " + std::to_string(r + 1) + " col " + std::to_string(c + 1) + "\n";
      }
    return out;
  }

 private:
  struct Glyph {
    char32_t cp;
    int fg, bg;
  };
  static int colour(int ansi) {
    static const int kDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kDos[ansi];
  }
  void control(const std::string& params, char final) {
    std::vector<int> p;
    if (params.empty() || std::isdigit(static_cast<unsigned char>(params[0]))) {
      size_t at = 0;
      while (at <= params.size()) {
        const size_t semi = std::min(params.find(';', at), params.size());
        p.push_back(semi > at ? std::stoi(params.substr(at, semi - at)) : 0);
        at = semi + 1;
      }
    } else {
      return;  // private modes
    }
    auto arg = [&](size_t k, int def) { return k < p.size() && p[k] > 0 ? p[k] : def; };
    switch (final) {
      case 'H':
        row_ = arg(0, 1) - 1, col_ = arg(1, 1) - 1;
        break;
      case 'C':
        col_ = std::min(79, col_ + arg(0, 1));
        break;
      case 'X':
        drawn_[row_] = true;
        for (int k = 0; k < arg(0, 1) && col_ + k < 80; ++k)
          cells_[row_][col_ + k] = Glyph{U' ', fg_, bg_};
        break;
      case 'J':
        for (auto& row : cells_) row.fill(Glyph{U' ', fg_, bg_});
        break;
      case 'r':
        top_ = arg(0, 1) - 1, bottom_ = arg(1, 25) - 1, row_ = 0, col_ = 0;
        break;
      case 'L':
      case 'M':
        for (int k = 0; k < arg(0, 1); ++k) {
          if (final == 'M') {
            for (int r = row_; r < bottom_; ++r) cells_[r] = cells_[r + 1];
            cells_[bottom_].fill(Glyph{U' ', fg_, bg_});
          } else {
            for (int r = bottom_; r > row_; --r) cells_[r] = cells_[r - 1];
            cells_[row_].fill(Glyph{U' ', fg_, bg_});
          }
        }
        break;
      case 'm':
        for (int v : p) {
          if (v == 0) fg_ = 7, bg_ = 0;
          if (v >= 30 && v <= 37) fg_ = colour(v - 30);
          if (v >= 90 && v <= 97) fg_ = 8 + colour(v - 90);
          if (v >= 40 && v <= 47) bg_ = colour(v - 40);
          if (v >= 100 && v <= 107) bg_ = 8 + colour(v - 100);
        }
        break;
      default:
        break;
    }
  }
  std::array<std::array<Glyph, 80>, 25> cells_;
  std::array<bool, 25> drawn_{};
  int row_ = 0, col_ = 0, fg_ = 7, bg_ = 0, top_ = 0, bottom_ = 24;
};

// A list of 19 rows (4 to 22) showing items first to first + 18, the bar on
// screen row `bar`; names of different lengths, so rows differ in their
// blanks as well.
void draw_items(Cell* cells, int first, int bar) {
  draw_list(cells, 0);
  for (int r = 4; r <= 22; ++r) {
    const int item = first + r - 4;
    char line[80];
    std::snprintf(line, sizeof line, " %4d  %-*s%*s%6d files ", item, 8 + item % 13,
                  ("Item " + std::to_string(item * 7919 % 1000)).c_str(), 50 - 8 - item % 13, "",
                  item * 117 % 100000);
    std::string text(line);
    text.resize(78, ' ');
    for (size_t i = 0; i < text.size(); ++i)
      cells[(r - 1) * 80 + 1 + static_cast<int>(i)] = {
          static_cast<uint8_t>(text[i]), static_cast<uint8_t>(r == bar ? 0x71 : 0x17)};
  }
}

// A list moved by a row is scrolled on the terminal (a scroll region over
// the rows that move, a line delete or insert, the region reset) and a run
// of blanks erased; whatever moves, jumps or stays, the bytes draw exactly
// the frame. The bytes of a scroll by one row are fixed here.
TEST(TtyPty, ScrollsAListAndErasesBlanksOnTheTerminal) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = backend_on(pty, "xterm-256color");
  std::string err;
  ASSERT_EQ(b->start(&err), 0) << err;
  pty.drain();
  TermModel term;
  static Cell cells[25 * 80];
  struct Step {
    int first, bar;
    const char* what;
  };
  const Step steps[] = {
      {1, 4, "first frame"},      {1, 5, "bar move"},       {1, 22, "bar to the last row"},
      {2, 22, "scroll up a row"}, {5, 22, "jump of three"}, {4, 4, "scroll down a row"},
      {40, 12, "another page"},   {39, 12, "down again"},
  };
  for (const Step& st : steps) {
    draw_items(cells, st.first, st.bar);
    b->present(cells, 25, kModeColor80, 1, 1, kCursorNone);
    const std::string out = pty.drain();
    term.feed(out);
    EXPECT_EQ(term.differences(cells), "") << st.what;
    if (std::string(st.what) == "scroll up a row") {
      // Rows 4-20 show what rows 5-21 showed: a line deleted at the top of
      // the region 4-21, whose last row comes in blank in the list's colour
      // (set first); of row 21 only what is not blank is drawn, of the bar
      // on row 22 what differs from the item above it. Blanks after the
      // frame line stay in its colour: they show only the background. Along
      // a row the cursor moves forward rather than to a position.
      const std::string want =
          "\x1b[37;44m\x1b[4;21r\x1b[4H\x1b[M\x1b[r"
          "\x1b[21H\x1b[93m\u2502   \x1b[37m19  Item 461\x1b[44C2223 files"
          "\x1b[9C\x1b[93m\u2502"
          "\x1b[22;5H\x1b[34;47m20\x1b[7C380\x1b[45C340";
      EXPECT_EQ(out, want);
    }
  }
  b->stop();
}

// A File Manager's page: a frame (rows 1-25), a header on rows 2-4, a list
// on rows 6-23 of entries three rows high (a name line, two description
// lines indented), the bar on the first line of entry `bar`, arrows at the
// list's right edge where more entries lie above or below, a status line
// naming the entry under the bar on row 24.
void draw_entries(Cell* cells, int first, int bar) {
  for (int i = 0; i < 25 * 80; ++i) cells[i] = {' ', 0x17};
  for (int r = 0; r < 25; ++r) {
    cells[r * 80] = {0xB3, 0x1E};
    cells[r * 80 + 79] = {0xB3, 0x1E};
  }
  for (int c = 0; c < 80; ++c) {
    cells[c] = {0xC4, 0x1E};
    cells[4 * 80 + c] = {0xC4, 0x1E};
    cells[24 * 80 + c] = {0xC4, 0x1E};
  }
  auto text = [&](int row, int col, const std::string& s, uint8_t attr) {
    for (size_t i = 0; i < s.size() && col + static_cast<int>(i) < 79; ++i)
      cells[(row - 1) * 80 + col - 1 + static_cast<int>(i)] = {static_cast<uint8_t>(s[i]), attr};
  };
  text(2, 3, "Area 1: Demo files", 0x1F);
  text(3, 3, "Name          Size     Date      Description", 0x1B);
  const char* words[] = {"utility", "archive", "network", "graphics", "sound", "editor"};
  for (int e = 0; e < 6; ++e) {
    const int item = first + e, row = 6 + 3 * e;
    char name[80];
    std::snprintf(name, sizeof name, "FILE%04d.ZIP  %7d  01/%02d/26", item, item * 7919 % 90000,
                  item % 28 + 1);
    const uint8_t attr = item == bar ? 0x71 : 0x1F;
    for (int c = 2; c < 79; ++c) cells[(row - 1) * 80 + c - 1] = {' ', attr};
    text(row, 3, name, attr);
    for (int l = 0; l < 3; ++l) {
      std::string desc;
      for (int w = 0; w <= (item + l) % 5; ++w)
        desc += std::string(words[(item * 3 + l + w) % 6]) + " ";
      text(row + l, 34, desc, l == 0 ? attr : 0x17);
    }
  }
  if (first > 1) cells[5 * 80 + 79] = {0x18, 0x1B};
  cells[22 * 80 + 79] = {0x19, 0x1B};
  char status[40];
  std::snprintf(status, sizeof status, "Entry %d of 90", bar);
  text(24, 3, status, 0x1D);
}

// The File Manager's list moving down through its entries and scrolling by
// two entries at a time, and back: the terminal's screen after each frame's
// bytes is the frame, and a row of the list that only moved (the row six
// rows further down or up before) is moved by the terminal, never drawn.
TEST(TtyPty, FileManagerScrollReplaysToTheFrame) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = backend_on(pty, "xterm-256color");
  std::string err;
  ASSERT_EQ(b->start(&err), 0) << err;
  pty.drain();
  TermModel term;
  static Cell cells[25 * 80], before[25 * 80];
  struct Step {
    int first, bar;
  };
  const Step steps[] = {
      {1, 1}, {1, 2}, {1, 6}, {3, 7}, {3, 8}, {5, 9}, {5, 5}, {3, 4}, {9, 13}, {1, 1},
  };
  int shown_first = 0;
  for (const Step& st : steps) {
    const std::string what = "first " + std::to_string(st.first) + " bar " + std::to_string(st.bar);
    std::memcpy(before, cells, sizeof cells);
    draw_entries(cells, st.first, st.bar);
    term.forget_drawn();
    b->present(cells, 25, kModeColor80, 1, 1, kCursorNone);
    term.feed(pty.drain());
    EXPECT_EQ(term.differences(cells), "") << what;
    const int shift = shown_first > 0 ? 3 * (st.first - shown_first) : 0;
    if (shift != 0 && shift >= -6 && shift <= 6) {
      for (int r = 6; r <= 23; ++r) {
        const int from = r + shift;
        if (from < 6 || from > 23 ||
            std::memcmp(cells + (r - 1) * 80, before + (from - 1) * 80, sizeof(Cell) * 80) != 0)
          continue;
        EXPECT_FALSE(term.drawn(r)) << what << ": row " << r << " only moved";
      }
    }
    shown_first = st.first;
  }
  b->stop();
}

TEST(TtyPty, ColoursGlyphsAndControlCodesAreDrawnAsGlyphs) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = backend_on(pty, "xterm-256color");
  std::string err;
  ASSERT_EQ(b->start(&err), 0) << err;
  pty.drain();
  static Cell cells[25 * 80];
  for (Cell& c : cells) c = {' ', 7};
  cells[0] = {0x1B, 0x1E};  // ESC byte: must not reach the terminal as ESC
  cells[1] = {0x07, 0x9C};  // BEL byte; blink bit: bright (light blue) background
  cells[2] = {0x00, 0x07};
  cells[3] = {0x7F, 0x07};
  cells[4] = {0x0D, 0x07};
  b->present(cells, 25, kModeColor80, 1, 1, kCursorNone);
  const std::string out = pty.drain();
  EXPECT_NE(out.find("\x1b[93;44m\u2190"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[91;104m\u2022"), std::string::npos) << out;
  EXPECT_NE(out.find("\u2190"), std::string::npos);
  EXPECT_NE(out.find("\x1b[37;40m \u2302\u266a"), std::string::npos) << out;
  for (char c : out) {
    EXPECT_TRUE(c != '\a' && c != '\r' && c != '\n' && c != '\0');
  }
  b->stop();
}

TEST(TtyPty, MonochromeUsesBoldUnderlineAndReverse) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = backend_on(pty, "xterm-256color");
  std::string err;
  ASSERT_EQ(b->start(&err), 0) << err;
  pty.drain();
  static Cell cells[25 * 80];
  for (Cell& c : cells) c = {' ', 7};
  cells[0] = {'R', 0x70};
  cells[1] = {'B', 0x0F};
  cells[2] = {'U', 0x01};
  cells[3] = {'H', 0x00};  // invisible
  b->present(cells, 25, kModeMono, 1, 1, kCursorNone);
  const std::string out = pty.drain();
  EXPECT_NE(out.find("\x1b[7mR\x1b[1;27mB\x1b[22;4mU\x1b[24m "), std::string::npos) << out;
  b->stop();
}

TEST(TtyPty, SmallTerminalIsRefusedWithAMessage) {
  Pty pty(70, 20);
  ASSERT_TRUE(pty.ok());
  auto b = backend_on(pty, "xterm-256color");
  std::string err;
  EXPECT_EQ(b->start(&err), -1);
  EXPECT_EQ(err, "The terminal is 70 columns by 20 rows; the program needs at least 80 by 25.");
  EXPECT_EQ(pty.drain(), "");  // the screen was left alone
}

// A terminal type whose terminfo entry cannot position the cursor as the
// backend writes it is refused before anything is sent; a type terminfo
// does not know gets the ANSI sequences, as most terminals take them.
TEST(TtyPty, TerminalTypesThatCannotPositionTheCursorAreRefused) {
  struct Case {
    const char* term;
    bool starts;
  } cases[] = {
      {"dumb", false},  // no cursor addressing at all
      {"vt52", false},  // ESC Y, not ANSI
      {"vt220", true}, {"linux", true}, {"sun", true}, {"no-such-terminal", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    Pty pty(80, 25);
    ASSERT_TRUE(pty.ok());
    auto b = backend_on(pty, c.term, "ascii");
    std::string err;
    EXPECT_EQ(b->start(&err), c.starts ? 0 : -1) << err;
    if (!c.starts) {
      EXPECT_EQ(err.rfind(std::string("The terminal type \"") + c.term +
                              "\" (TERM) cannot position the cursor",
                          0),
                0u)
          << err;
      EXPECT_EQ(pty.drain(), "");
    }
    b->stop();
  }
}

// terminfo's padding markers ("$<2>" in vt220's smacs and rmacs) are
// expanded as tputs does, never written as text: under an ASCII codeset the
// box lines come from the line-drawing set with nothing in between.
TEST(TtyPty, TerminfoPaddingNeverReachesTheScreen) {
  struct Case {
    const char* cap;
    const char* want;
  } cases[] = {
      {"\x1b(0$<2>", "\x1b(0"},  // vt220's smacs: xon, so no delay is sent
      {"\x1b(B$<4>", "\x1b(B"},  // its rmacs
      {"a$<5*/>b", "ab"},        // proportional and mandatory forms
      {"\x1b[?5h$<200/>\x1b[?5l", "\x1b[?5h\x1b[?5l"},
      {"$<", "$<"},  // no marker: as it stands
  };
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  for (const Case& c : cases)
    EXPECT_EQ(padded_output("vt220", pty.slave(), c.cap), c.want) << c.cap;

  auto b = backend_on(pty, "vt220", "ascii");
  std::string err;
  ASSERT_EQ(b->start(&err), 0) << err;
  static Cell cells[25 * 80];
  for (Cell& cell : cells) cell = {' ', 7};
  const uint8_t row[] = {0xDA, 0xC4, 0xC4, 0xBF, 'A', 0xB3};
  for (int i = 0; i < 6; ++i) cells[i] = {row[i], 7};
  b->present(cells, 25, kModeColor80, 1, 1, kCursorNone);
  b->stop();
  const std::string out = pty.drain();
  EXPECT_EQ(out.find("$<"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b(0lqqk\x1b(BA\x1b(0x\x1b(B"), std::string::npos) << out;
}

TEST(TtyPty, ModeSixtyFourFollowsTheTerminalHeight) {
  struct Case {
    int rows, expect;
  } cases[] = {{25, 43}, {49, 43}, {50, 50}, {60, 50}};
  for (const Case& c : cases) {
    Pty pty(80, c.rows);
    ASSERT_TRUE(pty.ok());
    auto b = backend_on(pty, "xterm-256color");
    std::string err;
    ASSERT_EQ(b->start(&err), 0) << err;
    EXPECT_EQ(b->rows_for_mode(kModeColor43), c.expect) << c.rows;
    EXPECT_EQ(b->rows_for_mode(kModeColor80), 25);
    b->stop();
  }
}

TEST(TtyPty, KeysAndClicksAreReadBack) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = backend_on(pty, "xterm-256color");
  std::string err;
  ASSERT_EQ(b->start(&err), 0) << err;
  type(pty,
       "\x1b[21~\x1b"
       "d\x1b[<0;7;9M\x1b[<0;7;9m\x03\xc3\xa9");
  struct Want {
    InputEvent::Kind kind;
    int key, buttons, col, row;
  } wants[] = {
      {InputEvent::kKey, 324, 0, 0, 0}, {InputEvent::kKey, 288, 0, 0, 0},
      {InputEvent::kMouse, 0, 1, 7, 9}, {InputEvent::kMouse, 0, 0, 7, 9},
      {InputEvent::kBreak, 0, 0, 0, 0}, {InputEvent::kKey, 0x82, 0, 0, 0},
  };
  for (const Want& w : wants) {
    InputEvent ev;
    ASSERT_TRUE(b->read_input(2000, &ev));
    EXPECT_EQ(ev.kind, w.kind);
    EXPECT_EQ(ev.key, w.key);
    EXPECT_EQ(ev.buttons, w.buttons);
    EXPECT_EQ(ev.col, w.col);
    EXPECT_EQ(ev.row, w.row);
  }
  // A lone ESC is ESC after the short wait.
  type(pty, "\x1b");
  InputEvent ev;
  ASSERT_TRUE(b->read_input(2000, &ev));
  EXPECT_EQ(ev.key, 27);
  EXPECT_FALSE(b->read_input(0, &ev));
  b->stop();
}

// A program killed by a signal or crashing leaves the terminal as it found it.
TEST(TtyPty, TerminalIsRestoredWhenTheProgramDiesOfASignal) {
  for (int sig : {SIGTERM, SIGHUP, SIGSEGV, SIGABRT}) {
    Pty pty(80, 25);
    ASSERT_TRUE(pty.ok());
    struct termios before;
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto b = signalled_backend_on(pty);
      std::string err;
      if (b->start(&err) != 0) _exit(3);
      static Cell cells[25 * 80];
      for (Cell& c : cells) c = {'x', 0x1E};
      b->present(cells, 25, kModeColor80, 1, 1, kCursorNormal);
      raise(sig);
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig);
    } else {
      // Under the sanitizers a crash is reported and ends with an exit status.
      EXPECT_TRUE(sig == SIGSEGV && WIFEXITED(status) && WEXITSTATUS(status) != 0) << sig;
    }
    const std::string out = pty.drain();
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos) << sig;
    EXPECT_NE(out.rfind("\x1b[?1049l"), std::string::npos) << sig;
    EXPECT_GT(out.rfind("\x1b[?1049l"), out.rfind("xxx")) << sig;
    struct termios after;
    ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << sig;
    EXPECT_EQ(after.c_iflag, before.c_iflag) << sig;
  }
}

// A 43-line screen in a 25-row terminal would lose its status and key lines:
// the one line says how many rows it needs until the terminal has them.
TEST(TtyPty, TallScreenInAShortTerminalAsksForTheRows) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = signalled_backend_on(pty);
  std::string err;
  ASSERT_EQ(b->start(&err), 0) << err;
  pty.drain();
  static Cell cells[43 * 80];
  for (Cell& c : cells) c = {'y', 0x17};
  b->present(cells, 43, kModeColor43, 1, 1, kCursorNone);
  EXPECT_EQ(pty.drain(),
            too_small("The terminal is 80 columns by 25 rows; the program needs at least 80 by 43.",
                      kHow));
  EXPECT_FALSE(b->mode_fits(kModeColor43));
  EXPECT_TRUE(b->mode_fits(kModeColor80));
  ASSERT_TRUE(pty.resize(80, 43));
  raise(SIGWINCH);
  InputEvent ev;
  ASSERT_TRUE(b->read_input(1000, &ev));
  b->present(cells, 43, kModeColor43, 1, 1, kCursorNone);
  const std::string out = pty.drain();
  size_t ys = 0;
  for (char c : out) ys += c == 'y';
  EXPECT_EQ(ys, 43u * 80u);
  b->stop();
}

TEST(TtyPty, ResizeRedrawsTheWholeScreen) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = signalled_backend_on(pty);
  std::string err;
  ASSERT_EQ(b->start(&err), 0) << err;
  static Cell cells[25 * 80];
  for (Cell& c : cells) c = {'y', 0x17};
  b->present(cells, 25, kModeColor80, 1, 1, kCursorNone);
  pty.drain();
  ASSERT_TRUE(pty.resize(100, 50));
  raise(SIGWINCH);
  InputEvent ev;
  ASSERT_TRUE(b->read_input(1000, &ev));
  EXPECT_EQ(ev.kind, InputEvent::kResize);
  EXPECT_EQ(b->rows_for_mode(kModeColor43), 50);
  b->present(cells, 25, kModeColor80, 1, 1, kCursorNone);
  const std::string out = pty.drain();
  size_t ys = 0;
  for (char c : out) ys += c == 'y';
  EXPECT_EQ(ys, 25u * 80u);
  b->stop();
}

// A terminal made smaller than 80 by 25 while the program runs shows one line
// in place of the screen (keys typed meanwhile act on nothing) and gets the
// whole screen back when it is big enough again.
TEST(TtyPty, ShrinkingBelowTheScreenShowsOneLineUntilItGrowsAgain) {
  struct Case {
    int cols, rows;
    const char* line;
    const char* how;
  } cases[] = {
      {79, 30, "The terminal is 79 columns by 30 rows; the program needs at least 80 by 25.", kHow},
      {100, 24, "The terminal is 100 columns by 24 rows; the program needs at least 80 by 25.",
       kHow},
      {40, 10, "Terminal 40x10: needs 80x25", "ESC leaves"},
      {20, 5, "Terminal 20x5: needs", "ESC leaves"},
      {20, 2, "Terminal 20x2: needs", ""},
  };
  for (const Case& c : cases) {
    Pty pty(80, 25);
    ASSERT_TRUE(pty.ok());
    auto b = signalled_backend_on(pty);
    std::string err;
    ASSERT_EQ(b->start(&err), 0) << err;
    static Cell cells[25 * 80];
    for (Cell& cell : cells) cell = {'y', 0x17};
    b->present(cells, 25, kModeColor80, 1, 1, kCursorNormal);
    pty.drain();
    auto resize = [&](int cols, int rows) {
      ASSERT_TRUE(pty.resize(cols, rows));
      raise(SIGWINCH);
      InputEvent ev;
      ASSERT_TRUE(b->read_input(1000, &ev));
      EXPECT_EQ(ev.kind, InputEvent::kResize);
    };
    resize(c.cols, c.rows);
    b->present(cells, 25, kModeColor80, 1, 1, kCursorNormal);
    std::string out = pty.drain();
    EXPECT_EQ(out, too_small(c.line, c.how)) << c.cols << "x" << c.rows;
    // Keys and clicks typed at the hidden screen are dropped.
    type(pty, "a\x1b[<0;7;9M");
    InputEvent ev;
    EXPECT_FALSE(b->read_input(200, &ev)) << c.cols << "x" << c.rows;
    type(pty, "\x1b[A");  // a key: dropped too
    EXPECT_FALSE(b->read_input(200, &ev)) << c.cols << "x" << c.rows;
    b->present(cells, 25, kModeColor80, 1, 1, kCursorNormal);
    EXPECT_EQ(pty.drain(), "") << c.cols << "x" << c.rows;  // the line stays as it is

    resize(80, 25);
    b->present(cells, 25, kModeColor80, 1, 1, kCursorNormal);
    out = pty.drain();
    size_t ys = 0;
    for (char ch : out) ys += ch == 'y';
    EXPECT_EQ(ys, 25u * 80u) << c.cols << "x" << c.rows;
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << c.cols << "x" << c.rows;
    type(pty, "b");
    ASSERT_TRUE(b->read_input(1000, &ev));
    EXPECT_EQ(ev.key, 'b');
    b->stop();
  }
}

TEST(TtyPty, SigintRaisesControlBreak) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = signalled_backend_on(pty);
  std::string err;
  ASSERT_EQ(b->start(&err), 0) << err;
  con_clear_break();
  raise(SIGINT);
  EXPECT_TRUE(con_break_pending());
  con_clear_break();
  b->stop();
}

// ESC and Control-C on the notice leave the program: a sysop whose terminal
// cannot grow is not stuck behind it.
TEST(TtyPty, EscOrControlCOnTheNoticeLeaves) {
  for (const char* key : {"\x1b", "\x03"}) {
    Pty pty(80, 25);
    ASSERT_TRUE(pty.ok());
    auto b = backend_on(pty, "xterm-256color");
    std::string err;
    ASSERT_EQ(b->start(&err), 0) << err;
    static Cell cells[43 * 80];
    for (Cell& c : cells) c = {'y', 0x17};
    b->present(cells, 43, kModeColor43, 1, 1, kCursorNone);
    pty.drain();
    type(pty, key);
    InputEvent ev;
    ASSERT_TRUE(b->read_input(2000, &ev));
    EXPECT_EQ(ev.kind, InputEvent::kLeave) << static_cast<int>(key[0]);
    b->stop();
  }
}

// Each codeset writes the box lines, an accented letter and a smiley its own
// way: UTF-8 glyphs; the codeset's bytes; the terminal's line-drawing set
// (terminfo's, or DEC special graphics for a terminal terminfo does not know)
// where the codeset has no box lines; ASCII for the rest.
TEST(TtyPty, GlyphsInEachCodeset) {
  struct Case {
    const char* charset;
    const char* term;
    std::string want;  // the bytes of the cells DA C4 C4 BF 82 01
  } cases[] = {
      {"UTF-8", "xterm-256color", "\u250C\u2500\u2500\u2510\u00E9\u263A"},
      {"ISO-8859-1", "xterm-256color", "\x1b(0lqqk\x1b(B\xe9o"},
      {"latin1", "linux", "\x0elqqk\x0f\xe9o"},
      {"cp437", "xterm-256color", "\xda\xc4\xc4\xbf\x82o"},
      {"KOI8-R", "xterm-256color",
       "\x82\x80\x80\x83"
       "eo"},
      {"ascii", "no-such-terminal", "\x1b(0lqqk\x1b(Beo"},
      {"ascii", "sun", "+--+eo"},  // terminfo knows it: no line-drawing set
  };
  for (const Case& c : cases) {
    Pty pty(80, 25);
    ASSERT_TRUE(pty.ok());
    auto b = backend_on(pty, c.term, c.charset);
    std::string err;
    ASSERT_EQ(b->start(&err), 0) << err;
    const std::string start = pty.drain();
    if (std::string(c.term) == "linux") {
      EXPECT_NE(start.find("\x1b)0"), std::string::npos) << "enacs";
    }
    static Cell cells[25 * 80];
    for (Cell& cell : cells) cell = {' ', 7};
    const uint8_t row[] = {0xDA, 0xC4, 0xC4, 0xBF, 0x82, 0x01};
    for (int i = 0; i < 6; ++i) cells[i] = {row[i], 7};
    b->present(cells, 25, kModeColor80, 1, 1, kCursorNone);
    const std::string out = pty.drain();
    EXPECT_NE(out.find(c.want), std::string::npos) << c.charset << " " << c.term << ": " << out;
    b->stop();
    const std::string restore = pty.drain();
    if (c.want.find("\x1b(0") != std::string::npos) {
      EXPECT_NE(restore.find("\x1b(B"), std::string::npos) << c.charset << " " << c.term;
    }
  }
}

// Typed 8-bit characters come in the terminal's codeset.
TEST(TtyPty, TypedCharactersInEachCodeset) {
  struct Case {
    const char* charset;
    std::string typed;
    int key;
  } cases[] = {
      {"UTF-8", "\xc3\xa9", 0x82}, {"ISO-8859-1", "\xe9", 0x82},
      {"cp437", "\x82", 0x82},     {"KOI8-R", "\x9c", 0xF8},  // the degree sign
      {"ascii", "\xc3\xa9", 0x82},
  };
  for (const Case& c : cases) {
    Pty pty(80, 25);
    ASSERT_TRUE(pty.ok());
    auto b = backend_on(pty, "xterm-256color", c.charset);
    std::string err;
    ASSERT_EQ(b->start(&err), 0) << err;
    type(pty, c.typed);
    InputEvent ev;
    ASSERT_TRUE(b->read_input(2000, &ev)) << c.charset;
    EXPECT_EQ(ev.kind, InputEvent::kKey) << c.charset;
    EXPECT_EQ(ev.key, c.key) << c.charset;
    b->stop();
  }
}

TEST(TtyPty, UnknownCharsetIsRefused) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = backend_on(pty, "xterm-256color", "NO-SUCH-CODESET");
  std::string err;
  EXPECT_EQ(b->start(&err), -1);
  EXPECT_NE(err.find("NO-SUCH-CODESET"), std::string::npos) << err;
}

// Wheel notches are keys; ESC ESC is two ESCs once the delay has passed; a
// cursor key whose bytes come 100 ms apart (a slow link) is still one key.
TEST(TtyPty, WheelDoubleEscAndASlowLink) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = backend_on(pty, "xterm-256color");
  std::string err;
  ASSERT_EQ(b->start(&err), 0) << err;
  InputEvent ev;
  type(pty, "\x1b[<64;5;5M\x1b[<65;5;5M");
  ASSERT_TRUE(b->read_input(2000, &ev));
  EXPECT_EQ(ev.key, kKeyWheelUp);
  ASSERT_TRUE(b->read_input(2000, &ev));
  EXPECT_EQ(ev.key, kKeyWheelDown);
  type(pty, "\x1b\x1b");
  ASSERT_TRUE(b->read_input(2000, &ev));
  EXPECT_EQ(ev.key, 27);
  ASSERT_TRUE(b->read_input(0, &ev));
  EXPECT_EQ(ev.key, 27);
  type(pty, "\x1b");
  usleep(100 * 1000);
  type(pty, "[");
  usleep(100 * 1000);
  type(pty, "A");
  ASSERT_TRUE(b->read_input(2000, &ev));
  EXPECT_EQ(ev.key, 328);
  EXPECT_FALSE(b->read_input(0, &ev));
  b->stop();
}

TEST(TtyPty, EscDelayFollowsEscdelay) {
  struct Case {
    const char* value;
    int want;
  } cases[] = {{nullptr, 300}, {"50", 50}, {"0", 0}, {"1000", 1000}, {"abc", 300}, {"-5", 300}};
  const char* old = std::getenv("ESCDELAY");
  const std::string saved = old ? old : "";
  for (const Case& c : cases) {
    if (c.value) {
      setenv("ESCDELAY", c.value, 1);
    } else {
      unsetenv("ESCDELAY");
    }
    EXPECT_EQ(default_esc_delay_ms(), c.want) << (c.value ? c.value : "(unset)");
  }
  if (old) {
    setenv("ESCDELAY", saved.c_str(), 1);
  } else {
    unsetenv("ESCDELAY");
  }
}

// ---- A program on the terminal under the user's locale --------------------

// An ISO-8859-1 locale made with localedef into a temporary LOCPATH (this
// machine need not have one). Empty on failure, with *why set.
std::string make_latin1_locale(std::string* why) {
  const std::string dir = ::testing::TempDir() + "/yorl_locale_" + std::to_string(getpid());
  const std::string cmd = "mkdir -p '" + dir + "' && localedef -i en_US -f ISO-8859-1 '" + dir +
                          "/en_US.ISO-8859-1' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    *why =
        "localedef could not make en_US.ISO-8859-1 (the Debian package locales, which "
        "scripts/deps.sh test installs, provides it)";
    return "";
  }
  return dir;
}

TEST(TtyLocale, OutputAndTypedTextFollowTheLocale) {
  std::string why;
  const std::string locpath = make_latin1_locale(&why);
  ASSERT_FALSE(locpath.empty()) << why;
  struct Case {
    const char* lang;
    std::string box;    // the demo's first box line
    std::string typed;  // e acute as the terminal sends it
  } cases[] = {
      {"C", "\x1b(0lqqk\x1b(B", "\xc3\xa9"},
      {"C.UTF-8", "\u250C\u2500\u2500\u2510", "\xc3\xa9"},
      {"en_US.ISO-8859-1", "\x1b(0lqqk\x1b(B", "\xe9"},
  };
  for (const Case& c : cases) {
    test::PtyProgram demo(CONSOLE_DEMO, {},
                          {"TERM=xterm-256color", std::string("LANG=") + c.lang,
                           "LOCPATH=" + locpath, "PATH=/usr/bin:/bin"},
                          "", 80, 25);
    ASSERT_TRUE(demo.ok());
    ASSERT_TRUE(demo.wait_for("ready")) << c.lang << ": " << demo.out();
    EXPECT_NE(demo.out().find(c.box), std::string::npos) << c.lang << ": " << demo.out();
    demo.type(c.typed);
    EXPECT_TRUE(demo.wait_for("key 130")) << c.lang << ": " << demo.out();
    demo.type("q");
    EXPECT_TRUE(demo.wait_for("demo ended")) << c.lang;
    EXPECT_EQ(demo.wait_exit(), 0) << c.lang;
  }
  EXPECT_EQ(std::system(("rm -rf '" + locpath + "'").c_str()), 0);
}

}  // namespace
}  // namespace yorl::platform
