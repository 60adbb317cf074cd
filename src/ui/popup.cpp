// Popups drawn from one comma-separated message string (title, prompt, body
// lines) with their three wait modes; the standard error popup and the
// dialogue it offers while a keystroke macro plays; the status popup that
// stays until it is removed; the Control-Break question.
#include "ui/popup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/message_text.h"
#include "core/version.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "platform/host_log.h"
#include "platform/process.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace yorl {

namespace con = platform;

const char* Version = kVersionText;

namespace {

std::function<void()> quit_handler;

// The status popup.
bool status_active = false;
int status_left = 0, status_top = 0, status_right = 0, status_bottom = 0;
void* status_save = nullptr;

bool in_break = false;
bool in_playback_dialogue = false;
bool in_alloc_error = false;

// The last notice shown without waiting (wait mode 0, no time-out): its
// saved rectangle, what was under it and what it drew. The next popup puts
// the screen under it back first, so two popups in a row never overlap; when
// the caller has drawn over the notice meanwhile, it is left alone.
struct Notice {
  bool active = false;
  int left = 0, top = 0, right = 0, bottom = 0;
  std::vector<uint8_t> under, drawn;
};
Notice notice;
// Set while a popup is drawn that must leave the notice as it is: the
// Control-Break question (the screen comes back as it was when it is
// answered no) and the error text the keystroke-macro dialogue keeps on
// screen below its question.
bool keep_notice = false;

// keep_notice set for as long as it lives (and put back as it was after).
class NoticeKept {
 public:
  NoticeKept() : was_(keep_notice) { keep_notice = true; }
  ~NoticeKept() { keep_notice = was_; }
  NoticeKept(const NoticeKept&) = delete;
  NoticeKept& operator=(const NoticeKept&) = delete;

 private:
  bool was_;
};

void put_back_notice() {
  if (!notice.active) return;
  notice.active = false;
  if (notice.bottom > con::con_rows()) return;
  std::vector<uint8_t> now(notice.drawn.size());
  if (M_gettext(notice.left, notice.top, notice.right, notice.bottom, now.data()) == 0) return;
  if (now == notice.drawn)
    M_puttext(notice.left, notice.top, notice.right, notice.bottom, notice.under.data());
}

// A wait of the popups: shows the screen, lets the time pass and answers a
// Control-Break that came meanwhile.
void wait_ms(int32_t ms) {
  con::con_delay(ms);
  if (con::con_break_pending()) check_break();
}

// The part of an absolute rectangle that lies on the screen; false when
// nothing does.
bool clip_to_screen(int* left, int* top, int* right, int* bottom) {
  *left = std::max(*left, 1);
  *top = std::max(*top, 1);
  *right = std::min(*right, con::kScreenCols);
  *bottom = std::min(*bottom, con::con_rows());
  return *left <= *right && *top <= *bottom;
}

size_t rect_bytes(int left, int top, int right, int bottom) {
  return static_cast<size_t>(right - left + 1) * (bottom - top + 1) * 2;
}

void playback_error(const char* text) {
  void* screen = con::far_malloc(4000);
  if (screen == nullptr) return;
  in_playback_dialogue = true;
  // The indicator would draw over the dialogue; it stays off until the
  // dialogue ends (and stays off after it when it was off before).
  int16_t saved_memfree = no_memfree;
  no_memfree = 1;
  M_gettext(1, 1, 80, 25, screen);
  disablekeybuff();
  con::TextInfo ti;
  con::con_gettextinfo(&ti);
  int32_t scratch = 0;

  con::con_window(2, 12, 80, 25);
  const NoticeKept kept;
  message(col_errormsg, col_errormsg, text, &scratch, 0, 0);
  con::con_window(1, 1, 80, 12);
  for (;;) {
    std::fputc(7, stdout);
    std::fflush(stdout);
    int16_t key = message(col_errormsg, col_errormsg,
                          "Auto-Run Error Detected,ESC=Cancel  F10=Continue,,While processing "
                          "keystrokes,YORL encountered the error below.,,Press ESC to cancel "
                          "keystroke processing,or F10 to continue processing,",
                          &scratch, 1, 0);
    if (key == K_ESC) {
      clearkeybuff();
      break;
    }
    if (key == K_F10) {
      enablekeybuff();
      break;
    }
  }

  con::con_window(ti.winleft, ti.wintop, ti.winright, ti.winbottom);
  con::con_gotoxy(ti.curx, ti.cury);
  M_puttext(1, 1, 80, 25, screen);
  con::far_free(screen);
  no_memfree = saved_memfree;
  in_playback_dialogue = false;
}

std::function<void(uint8_t, const std::string&)>& popup_observer() {
  static std::function<void(uint8_t, const std::string&)> fn;
  return fn;
}

// The popup log of scripted runs (YORL_POPUP_LOG), one line a popup
// (popup_log_entry). The observer gets the same text.
void log_popup(uint8_t border, const char* text) {
  const std::string entry = popup_log_entry(text);
  con::host_log_line("YORL_POPUP_LOG", entry);
  if (popup_observer()) popup_observer()(border, entry);
}

}  // namespace

void set_popup_observer(std::function<void(uint8_t, const std::string&)> fn) {
  popup_observer() = std::move(fn);
}

int16_t message(uint8_t bordercolour, uint8_t textcolour, const char* text, int32_t* result,
                int16_t type, int32_t delay) {
  const size_t len = std::strlen(text);
  char* work = static_cast<char*>(con::far_malloc(len + 10));
  if (work == nullptr) {
    std::fputs("MESSAGE:  Couldn't allocate space \n", stdout);
    std::fflush(stdout);
    call_quit();
  }
  std::memcpy(work, text, len + 1);
  log_popup(bordercolour, text);

  // Title, prompt, then one body line per further field.
  std::vector<const char*> fields;
  fields.push_back(work);
  for (char* p = work; *p != 0; ++p) {
    if (*p == ',') {
      *p = 0;
      fields.push_back(p + 1);
    }
  }
  const char* title = fields[0];
  const char* prompt = fields.size() > 1 ? fields[1] : "";
  std::vector<const char*> lines;
  for (size_t i = 2; i < fields.size(); ++i) lines.push_back(fields[i]);

  int w = static_cast<int>(std::max(std::strlen(title), std::strlen(prompt)));
  for (const char* l : lines) w = std::max(w, static_cast<int>(std::strlen(l)));
  w += 6;

  const uint8_t entry_attr = con::con_getattr();
  con::TextInfo ti;
  con::con_gettextinfo(&ti);
  const int h = ti.winbottom - ti.wintop;
  int n = static_cast<int>(lines.size());
  if (n + 2 > h) n = std::max(h - 2, 0);

  const int x = (ti.winright - ti.winleft - w + 1) / 2;
  const int y = (h - n + 2) / 2;

  // The box with a margin of 2 on every side, in screen coordinates (the
  // box's own are relative to the window), cut to the screen.
  int sl = x - 2 + ti.winleft - 1, st = y - 2 + ti.wintop - 1;
  int sr = x + w + 2 + ti.winleft - 1, sb = y + n + 3 + ti.wintop - 1;
  const bool save_on_screen = clip_to_screen(&sl, &st, &sr, &sb);
  void* save =
      con::far_malloc(std::max<size_t>(4000, save_on_screen ? rect_bytes(sl, st, sr, sb) : 0));
  if (save == nullptr) {
    con::far_free(work);
    // The error popup needs a save buffer of its own; when that fails too,
    // it must not ask for another popup without end.
    if (!in_alloc_error) {
      in_alloc_error = true;
      error("YORL System,,,YORL couldn't allocate enough,buffer space!,", 2000);
      in_alloc_error = false;
    }
    return -1;
  }
  if (!keep_notice) put_back_notice();
  if (save_on_screen) M_gettext(sl, st, sr, sb, save);

  winbox(x, y, x + w, y + n + 1, title, prompt, bordercolour, bordercolour, textcolour);
  con::con_textattr(textcolour);
  for (int i = 0; i < n; ++i)
    ::yorl::text(x + (w - static_cast<int>(std::strlen(lines[i]))) / 2 + 1, y + 1 + i, lines[i]);

  if (delay != 0) wait_ms(delay);

  int16_t key = 0;
  bool restore = false;
  if (type == 1) {
    key = getkey();
    while (keyboard_key_waiting()) key = getkey();
    restore = true;
  } else if (type == 2) {
    MouseEnableYN = 1;
    do {
      key = getkey();
    } while (key != 'y' && key != 'Y' && key != 'n' && key != 'N' && key != K_ESC);
    restore = true;
  } else {
    restore = delay != 0;
    if (!restore && save_on_screen && !keep_notice) {
      const size_t bytes = rect_bytes(sl, st, sr, sb);
      const auto* under = static_cast<const uint8_t*>(save);
      notice.under.assign(under, under + bytes);
      notice.drawn.resize(bytes);
      M_gettext(sl, st, sr, sb, notice.drawn.data());
      notice.left = sl;
      notice.top = st;
      notice.right = sr;
      notice.bottom = sb;
      notice.active = true;
    }
  }
  if (restore && save_on_screen) M_puttext(sl, st, sr, sb, save);
  if (type == 2) MouseEnableYN = 0;

  if (result != nullptr)
    *result = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(key)) << 16 |
                                   static_cast<uint32_t>(x & 0xFF) << 8 |
                                   static_cast<uint32_t>(y & 0xFF));
  con::far_free(save);
  con::far_free(work);
  con::con_textattr(entry_attr);
  return key;
}

int16_t error(const char* text, int32_t delay) {
  int32_t scratch = 0;
  message(col_errormsg, col_errormsg, text, &scratch, 0, delay);
  // Offered only while macro keys are still waiting: a menu's single pushed
  // key leaves playback on with nothing left to cancel or continue. A
  // scripted run whose key script is used up has nobody to answer it (a cron
  // job's yorl /C /X): the keys play on, as after F10.
  con::ConsoleBackend* be = con::console_backend();
  const bool unattended = be != nullptr && be->is_headless() && be->exhausted();
  if (keybuffstatus() == 1 && keybuff_waiting() > 0 && !in_playback_dialogue &&
      con::console_is_open() && !unattended)
    playback_error(text);
  return 0;
}

int16_t tmessage(uint8_t bordercolour, uint8_t textcolour, const char* text) {
  if (status_active) return -1;
  // A notice still on screen goes before the status popup saves what it
  // covers, or removing the status popup would bring the notice back.
  put_back_notice();
  int rows = 3, width = 0;
  const char* prev = text;
  if (*text != 0) {
    for (const char* p = text + 1; *p != 0; ++p) {
      if (*p != ',') continue;
      ++rows;
      int d = static_cast<int>(p - prev);
      if (d > width) width = d + 16;
      prev = p;
    }
  }
  width += 10;
  int left = 40 - width / 2;
  int top = con::con_rows() / 2 - rows / 2 + 1;
  int right = left + width, bottom = top + rows;
  // The buffer covers the rectangle the popup saves, which is larger than
  // the old figure of width x rows x 2 + 200 bytes for wide popups.
  const bool on_screen = clip_to_screen(&left, &top, &right, &bottom);
  size_t bytes = static_cast<size_t>(width) * rows * 2 + 200;
  if (on_screen) bytes = std::max(bytes, rect_bytes(left, top, right, bottom));
  void* save = con::far_malloc(bytes);
  if (save == nullptr) return -2;
  if (on_screen) M_gettext(left, top, right, bottom, save);
  status_left = left;
  status_top = top;
  status_right = right;
  status_bottom = bottom;
  status_save = save;
  status_active = true;
  int32_t scratch = 0;
  {
    // The status popup stays until tmessage_undo, whatever comes after it.
    const NoticeKept kept;
    message(bordercolour, textcolour, text, &scratch, 0, 0);
  }
  if (!on_screen) status_right = status_left - 1;  // nothing to put back
  return 0;
}

int16_t tmessage_undo() {
  if (!status_active) return -1;
  if (status_left <= status_right)
    M_puttext(status_left, status_top, status_right, status_bottom, status_save);
  con::far_free(status_save);
  status_save = nullptr;
  status_active = false;
  return 0;
}

int16_t c_break() {
  int32_t scratch = 0;
  in_break = true;
  int16_t key;
  {
    const NoticeKept kept;
    key = message(col_errormsg, col_errormsg,
                  "Control-Break Detected,Select y/N,,Are you sure you wish to terminate "
                  "YORL?,,All data will be lost!,",
                  &scratch, 2, 0);
  }
  in_break = false;
  if (key != 'y' && key != 'Y') return 1;
  con::con_window(1, 1, con::kScreenCols, con::con_rows());
  con::con_textattr(col_exit);
  con::con_clrscr();
  con::con_gotoxy(1, 1);
  con::con_textattr(col_AMexit);
  char banner[64];
  std::snprintf(banner, sizeof banner, "YORL -- Version %10s\r\n\n", Version);
  con::con_cputs(banner);
  setcur(0, 1);
  HideMouse();
  return 0;
}

void check_break() {
  if (!con::con_break_pending()) return;
  con::con_clear_break();
  // A second Control-Break while the question is open is already answered
  // by that question.
  if (in_break) return;
  if (c_break() == 0) end_without_saving();
}

void end_without_saving() {
  con::con_refresh();
  // On a terminal the banner c_break wrote goes with the program's screen;
  // it is printed again on the terminal's own screen so it stays in view.
  const con::ConsoleBackend* be = con::console_backend();
  if (be != nullptr && !be->is_headless()) {
    char banner[64];
    std::snprintf(banner, sizeof banner, "YORL -- Version %10s\r\n\n", Version);
    con::console_close();
    con::print_after_console(banner);
  }
  con::program_exit(1);
}

void set_quit_handler(std::function<void()> fn) { quit_handler = std::move(fn); }

void call_quit() {
  if (quit_handler) quit_handler();
  std::exit(1);
}

void reset_popup_state() {
  if (status_save != nullptr) con::far_free(status_save);
  status_save = nullptr;
  status_active = false;
  in_break = false;
  in_playback_dialogue = false;
  in_alloc_error = false;
  notice = Notice();
  keep_notice = false;
  popup_observer() = nullptr;
}

}  // namespace yorl
