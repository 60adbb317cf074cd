// The browse window: a read-only view of a text file in a framed window that
// sizes itself to the text, set up by "@" directive lines at the file's top,
// with line and page scrolling, clickable key hints and printing of the file
// on the Print Screen trap (Ctrl-P on Linux).
//
// Each call keeps its state in its own BrowseState, so a browse window may
// open inside another (F1 in a report window opens help in a second one).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/heap.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "ui/browse_layout.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {

namespace {

constexpr long kWholeFileMax = 65519;  // larger files are loaded in part
constexpr long kLoadMax = 65520;
constexpr long kLoadFreeNeeded = 80001;
constexpr long kLoadPiece = 2048;
constexpr long kPrintBlock = 512;
constexpr int kMaxLine = 80;
constexpr int kTabStop = 5;  // tab stops when a line is shown

struct BrowseState {
  std::string file;
  platform::DosFile f;
  uint8_t* buf = nullptr;  // far block of `loaded` bytes of the file
  long loaded = 0;
  long first_text = 0;   // first line not beginning with "@"
  long first_shown = 0;  // first line in the window
  long end_shown = 0;    // after the last line in the window
  int left = 0, top = 0, right = 0, bottom = 0;
  int width = 0;  // window width: lines are cut at width - 4 characters
  bool centre = false;
  uint8_t frame = 0, text = 0;
  std::string title;
  std::string hints;     // the key-hint line
  void* save = nullptr;  // the screen under the window

  // Undo information for browse_close.
  bool pushed_help = false;
  int16_t help_top = -1;  // top of the help stack before BROWSE.HLP was pushed
  platform::TextInfo ti{};
  platform::CursorShape shape = platform::kCursorNormal;
};

int open_windows = 0;  // browse windows open now (the trap stays while any is)

// ---- The steps of browse ---------------------------------------------------------

std::string browse_hints(const BrowseState& s) {
  std::string hints = "ESC ";
  if (Help_Off) {
    if (Current_Help > 0) hints += "F7 ";
    if (Current_Help < s.help_top) hints += "F8 ";
  }
  return hints + "\x18\x19 PGUP PGDN Home End PrtScrn";
}

void browse_config(BrowseState* s, int height, uint8_t textcolour, uint8_t framecolour) {
  s->hints = browse_hints(*s);
  std::string head;
  {
    platform::DosFile f;
    if (f.open(s->file, platform::kOpenRead, false) == platform::kFileOk) {
      head.resize(kBrowseConfigBytes);
      long got = f.read(head.data(), kBrowseConfigBytes);
      head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
  }
  const BrowseLayout l =
      browse_layout(head, height, ScreenHeight, s->hints.size(), textcolour, framecolour);
  s->first_text = l.first_text;
  s->centre = l.centre;
  s->left = l.left;
  s->right = l.right;
  s->width = l.width;
  s->top = l.top;
  s->bottom = l.bottom;
  s->text = l.text;
  s->frame = l.frame;
  if (l.has_title) s->title = l.title;
}

void restore_console(const BrowseState& s) {
  platform::con_window(s.ti.winleft, s.ti.wintop, s.ti.winright, s.ti.winbottom);
  platform::con_gotoxy(s.ti.curx, s.ti.cury);
  platform::con_textattr(s.ti.attribute);
  platform::con_setcursortype(s.shape);
}

// Undoes the first step of browse: help topic, indicator, trap, console.
void browse_leave(BrowseState* s) {
  restore_console(*s);
  if (s->pushed_help) pophelp();
  s->pushed_help = false;
  --no_memfree;
  if (--open_windows == 0) PRTSCR_onoff(0);
}

void browse_close(BrowseState* s) {
  if (s->save) {
    M_puttext(static_cast<int16_t>(s->left), static_cast<int16_t>(s->top),
              static_cast<int16_t>(s->right), static_cast<int16_t>(s->bottom), s->save);
  }
  platform::far_free(s->save);
  platform::far_free(s->buf);
  s->save = nullptr;
  s->buf = nullptr;
  s->f.close();
  browse_leave(s);
  s->title.clear();
  s->left = s->top = s->right = s->bottom = 0;
}

void browse_memerror(BrowseState* s) {
  browse_close(s);
  error("Browse,,,Memory Allocation Error,while reading browse file,", 2000);
}

// 0, or -1 after the popup (the browse state undone).
int browse_open(BrowseState* s) {
  if (s->title.empty()) s->title = "Browse File:  " + upper_ascii(s->file);
  if (s->f.open(s->file, platform::kOpenRead, false) != platform::kFileOk) {
    int32_t result = 0;
    message(col_errormsg, col_errormsg,
            Help_Off ? "Help Facility,,,Help file not found," : "Browse File,,,File not found,",
            &result, 0, 1500);
    browse_leave(s);
    return -1;
  }
  long size = s->f.size();
  if (size < 0) size = 0;
  long amount = size;
  if (size > kWholeFileMax) {
    long long free_far = platform::far_coreleft();
    amount = free_far >= kLoadFreeNeeded ? kLoadMax : static_cast<long>(free_far / 2);
  }
  s->buf = static_cast<uint8_t*>(platform::far_malloc(static_cast<size_t>(amount)));
  if (!s->buf) {
    browse_memerror(s);
    return -1;
  }
  s->loaded = amount;  // browse_load sets what was read
  size_t save_bytes =
      static_cast<size_t>(s->right - s->left + 1) * static_cast<size_t>(s->bottom - s->top + 1) * 2;
  s->save = platform::far_malloc(save_bytes);
  if (!s->save ||
      !M_gettext(static_cast<int16_t>(s->left), static_cast<int16_t>(s->top),
                 static_cast<int16_t>(s->right), static_cast<int16_t>(s->bottom), s->save)) {
    platform::far_free(s->save);
    s->save = nullptr;
    browse_memerror(s);
    return -1;
  }

  // A title longer than the top border would run over the corner.
  std::string title = s->title;
  size_t room = static_cast<size_t>(std::max(s->right - s->left - 5, 0));
  if (title.size() > room) title.resize(room);
  winbox(static_cast<int16_t>(s->left), static_cast<int16_t>(s->top),
         static_cast<int16_t>(s->right), static_cast<int16_t>(s->bottom), title.c_str(),
         s->hints.c_str(), s->frame, s->frame, s->text);
  if (Help_Off) {
    char ind[32];
    std::snprintf(ind, sizeof ind, "[Help: %i/%i]", Current_Help + 1, s->help_top + 1);
    platform::con_textattr(s->text);
    text(static_cast<int16_t>(s->right - 15), static_cast<int16_t>(s->top), ind);
  }
  return 0;
}

void browse_load(BrowseState* s) {
  long want = s->loaded;
  long total = 0;
  while (total < want) {
    long piece = std::min(kLoadPiece, want - total);
    long got = s->f.read(s->buf + total, static_cast<size_t>(piece));
    if (got > 0) total += got;
    if (got < piece) break;
  }
  s->loaded = total;
}

// Start of the line after `p` (or the end of the text).
long next_line(const BrowseState& s, long p) {
  while (p < s.loaded && s.buf[p] != '\n') ++p;
  return p < s.loaded ? p + 1 : s.loaded;
}

// Walks back from `from` over `count` line feeds and returns the start of the
// line after the last one passed; first_text when the text has too few.
long walk_back(const BrowseState& s, long from, int count) {
  int n = 0;
  for (long p = from; p > 0;) {
    --p;
    if (s.buf[p] == '\n' && ++n == count) return std::max(p + 1, s.first_text);
  }
  return s.first_text;
}

long end_position(const BrowseState& s, int rows) {
  // A last line without a line feed is a line too.
  bool terminated = s.loaded > 0 && s.buf[s.loaded - 1] == '\n';
  return walk_back(s, s.loaded, terminated ? rows + 1 : rows);
}

void browse_move(BrowseState* s, int16_t key) {
  const int rows = s->bottom - s->top - 1;
  switch (key) {
    case K_HOME:
      s->first_shown = 0;
      break;
    case K_END:
      s->first_shown = end_position(*s, rows);
      break;
    case K_UP:
      if (s->first_shown > 0) {
        long p = s->first_shown - 1;
        while (p > 0 && s->buf[p - 1] != '\n') --p;
        s->first_shown = p;
      }
      break;
    case K_DOWN:
      if (s->end_shown < s->loaded) s->first_shown = next_line(*s, s->first_shown);
      break;
    case K_PGUP:
      s->first_shown = walk_back(*s, s->first_shown, std::max(rows, 2));
      break;
    case K_PGDN: {
      // One line of overlap; a page that would reach the end of the text
      // shows the last page instead, and PGDN never moves the view up.
      long p = s->first_shown;
      bool at_end = false;
      for (int n = 0; n < std::max(rows - 1, 1); ++n) {
        long q = next_line(*s, p);
        if (q == p || q >= s->loaded) {
          at_end = true;
          break;
        }
        p = q;
      }
      long last = end_position(*s, rows);
      if (at_end || p > last) p = last;
      s->first_shown = std::max(p, s->first_shown);
      break;
    }
    default:
      break;
  }
}

void browse_display(BrowseState* s) {
  const std::string blanks(static_cast<size_t>(std::max(s->right - s->left - 1, 0)), ' ');
  const int max_len = s->width - 4;
  long off = s->first_shown;
  bool used_row = false;
  for (int row = s->top + 1; row < s->bottom;) {
    // Every row is cleared first, so a shorter line never leaves part of the
    // one shown there before.
    platform::con_textattr(s->frame);
    textn(static_cast<int16_t>(s->left + 1), static_cast<int16_t>(row), blanks.c_str(),
          static_cast<int16_t>(blanks.size()), 0);
    if (off >= s->loaded) {
      ++row;
      continue;
    }
    std::string line;
    long p = off;
    while (p < s->loaded && s->buf[p] != '\n') {
      char c = static_cast<char>(s->buf[p]);
      if (static_cast<int>(line.size()) < kMaxLine) {
        if (c == '\t') {
          do {
            line.push_back(' ');
          } while ((line.size() + 1) % kTabStop != 0 && static_cast<int>(line.size()) < kMaxLine);
        } else {
          line.push_back(c);
        }
      }
      ++p;
    }
    // The CR of a CR LF pair is not part of the line (LF-only files lose no
    // character).
    if (p > off && s->buf[p - 1] == '\r' && !line.empty() && line.back() == '\r') line.pop_back();
    if (p < s->loaded) ++p;  // the line feed
    if (!line.empty() && line[0] == '@') {
      if (!used_row) s->first_shown = p;
      off = p;
      continue;
    }
    if (static_cast<int>(line.size()) > max_len) {
      line.resize(static_cast<size_t>(std::max(max_len, 1)));
      line.back() = '>';
    }
    int col = s->left + 2;
    if (s->centre) {
      col = std::max((s->left + s->right) / 2 - static_cast<int>(line.size()) / 2, s->left + 2);
    }
    platform::con_textattr(s->text);
    textn(static_cast<int16_t>(col), static_cast<int16_t>(row), line.c_str(),
          static_cast<int16_t>(line.size()), 0);
    used_row = true;
    off = p;
    ++row;
  }
  s->end_shown = std::min(off, s->loaded);
}

void browse_print(BrowseState* s) {
  tmessage(col_AMborder, col_AMtext,
           "Printing...,Please Wait,,YORL is printing the browse window contents,to the device "
           "\"stdprn\", usually LPT1.,,");
  const char* env = platform::dos_getenv("YORL_PRINTER");
  std::string command = env && *env ? env : "lpr";
  int pid = 0;
  // Whatever the command says goes nowhere: on the terminal it would write
  // over the screen. Its exit status tells how it went.
  int fd = platform::open_pipe_to("exec >/dev/null 2>&1; " + command, &pid);
  bool write_failed = false;
  if (fd >= 0) {
    platform::DosFile in;
    if (in.open(s->file, platform::kOpenRead, true) == platform::kFileOk) {
      // Directive lines are left out wherever they stand, as on the screen.
      bool line_start = true, skipping = false;
      char block[kPrintBlock];
      std::string out;
      for (;;) {
        long got = in.read(block, sizeof block);
        if (got <= 0) break;
        out.clear();
        for (long i = 0; i < got; ++i) {
          char c = block[i];
          if (line_start) skipping = c == '@';
          if (!skipping) out.push_back(c);
          line_start = c == '\n';
        }
        if (!out.empty() && platform::pipe_write(fd, out.data(), out.size()) < 0) {
          write_failed = true;
          break;
        }
      }
    }
  }
  int status = fd >= 0 ? platform::close_pipe(fd, pid) : -1;
  tmessage_undo();
  // 127 is the shell's "command not found".
  if (fd < 0 || status == 127 || status == -1) {
    std::string msg =
        "Printing Error,,,YORL could not start the printer command," + no_commas(command) + ",";
    error(msg.c_str(), 2000);
  } else if (status != 0 || write_failed) {
    std::string msg =
        "Printing Error,,,The printer command did not take the text," + no_commas(command) + ",";
    error(msg.c_str(), 2000);
  }
  platform::con_textattr(s->text);
}

// Waits for a key typed on the keyboard or a mouse button (keys waiting in the
// keystroke buffer do not end the wait), printing whenever the Print Screen
// trap counted a press.
void wait_for_input(BrowseState* s) {
  platform::con_refresh();
  for (;;) {
    bool ready = keyboard_or_mouse_waiting() != 0;
    if (PRTSCR_count > 0) {
      browse_print(s);
      PRTSCR_count = 0;
    }
    if (ready) return;
    platform::ConsoleBackend* be = platform::console_backend();
    if (be && be->exhausted()) return;  // getkey ends the run (or reads ESC)
    platform::con_idle(100);
  }
}

}  // namespace

int16_t browse(const char* file, int16_t height, uint8_t textcolour, uint8_t framecolour) {
  first_output();
  BrowseState s;
  s.file = file ? file : "";

  ++open_windows;
  PRTSCR_onoff(1);
  s.help_top = Help;
  pushhelp("BROWSE.HLP");
  s.pushed_help = Help != s.help_top;  // a full stack takes no topic
  ++no_memfree;
  platform::con_gettextinfo(&s.ti);
  s.shape = platform::con_getcursortype();
  platform::con_window(1, 1, 80, ScreenHeight);
  platform::con_setcursortype(platform::kCursorNone);

  browse_config(&s, height, textcolour, framecolour);
  if (browse_open(&s) != 0) return -1;
  browse_load(&s);
  browse_move(&s, K_HOME);

  int16_t key;
  for (;;) {
    browse_display(&s);
    wait_for_input(&s);
    key = getkey_scroll();
    if (key == K_MOUSE) {
      int16_t k = findkey(MouseX, MouseY);
      if (k != 0) key = k;
    }
    if (key == K_ESC || key == K_F7 || key == K_F8) break;
    browse_move(&s, key);
    // A Ctrl-P read by getkey while it waited for a key is printed now.
    if (PRTSCR_count > 0) {
      browse_print(&s);
      PRTSCR_count = 0;
    }
  }
  browse_close(&s);
  return key;
}

}  // namespace yorl
