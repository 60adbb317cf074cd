// The headless console backend: plays a key script and writes screen dumps.
#include "platform/headless_backend.h"

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/cp437.h"
#include "platform/key_decode.h"

namespace yorl::platform {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A decimal number 1..max, or -1.
int parse_number(std::string_view s, int max) {
  if (s.empty() || s.size() > 6) return -1;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v >= 1 && v <= max ? v : -1;
}

// Text between quotes, starting after the opening quote at s[*i]. Appends the
// typed keys; returns false when the text is bad or unterminated.
bool parse_text(std::string_view s, size_t* i, std::vector<ScriptItem>* items) {
  size_t p = *i + 1;
  while (p < s.size()) {
    char c = s[p];
    if (c == '"') {
      *i = p + 1;
      return *i >= s.size() || is_blank(s[*i]);
    }
    if (c == '\n' || c == '\r') return false;
    if (c == '\\') {
      if (p + 1 >= s.size() || (s[p + 1] != '"' && s[p + 1] != '\\')) return false;
      items->push_back({ScriptItem::kKey, static_cast<unsigned char>(s[p + 1])});
      p += 2;
      continue;
    }
    char32_t cp = 0;
    const int n = decode_utf8(s.substr(p), &cp);
    if (n <= 0) return false;
    int code = cp == '\t' ? 9 : unicode_to_cp437(cp);
    if (code <= 0) return false;
    items->push_back({ScriptItem::kKey, code});
    p += static_cast<size_t>(n);
  }
  return false;
}

// Waits until a host file exists, 60 seconds at most.
void await_file(const std::string& path) {
  constexpr int kPollMs = 10;
  constexpr int kLimitMs = 60000;
  struct stat st;
  for (int waited = 0; waited < kLimitMs && ::stat(path.c_str(), &st) != 0; waited += kPollMs)
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
}

class HeadlessBackend : public ConsoleBackend {
 public:
  HeadlessBackend(std::vector<ScriptItem> items, HeadlessOptions opt)
      : items_(std::move(items)), opt_(std::move(opt)) {
    for (Cell& c : shown_) c = {' ', 7};
  }

  int start(std::string*) override { return 0; }
  void stop() override {}
  int initial_mode() override { return opt_.initial_mode; }
  int rows_for_mode(int mode) override { return mode == kModeColor43 ? opt_.rows_mode64 : 25; }

  void present(const Cell* cells, int rows, int, int cur_col, int cur_row,
               CursorShape shape) override {
    rows_ = rows;
    std::memcpy(shown_, cells, sizeof(Cell) * static_cast<size_t>(rows) * kScreenCols);
    cur_col_ = cur_col;
    cur_row_ = cur_row;
    shape_ = shape;
  }

  bool read_input(int timeout_ms, InputEvent* ev) override {
    if (release_pending_) {
      release_pending_ = false;
      *ev = release_;
      return true;
    }
    // A SNAP separates what was typed before it from what is typed after
    // it: right after a key, a look that does not wait (is another key
    // already waiting?) stops at a SNAP, so a popup that reads the keys typed
    // ahead does not swallow the answers meant for the next popup. The snap
    // is taken at the next look or wait.
    // A WAIT holds every look until the program next waits for input, so the
    // keys after it are typed when the program is ready for them: a long job
    // that looks for ESC now and then does not take a key meant for the
    // screen after it. A program that only ever looks gets past it after
    // many looks, so it cannot spin for ever.
    const bool after_key = after_key_;
    after_key_ = false;
    if (pos_ < items_.size() && items_[pos_].kind == ScriptItem::kWait) {
      if (timeout_ms == 0 && ++held_looks_ < kHeldLooks) return false;
      held_looks_ = 0;
      ++pos_;
    }
    if (timeout_ms == 0 && after_key && pos_ < items_.size() &&
        items_[pos_].kind == ScriptItem::kSnap)
      return false;
    while (pos_ < items_.size()) {
      const ScriptItem& it = items_[pos_++];
      switch (it.kind) {
        case ScriptItem::kKey:
          *ev = InputEvent();
          ev->kind = InputEvent::kKey;
          ev->key = it.key;
          after_key_ = true;
          return true;
        case ScriptItem::kMouse:
          *ev = InputEvent();
          ev->kind = InputEvent::kMouse;
          ev->buttons = 1 << it.button;
          ev->col = it.col;
          ev->row = it.row;
          release_ = *ev;
          release_.buttons = 0;
          release_pending_ = true;
          return true;
        case ScriptItem::kBreak:
          *ev = InputEvent();
          ev->kind = InputEvent::kBreak;
          return true;
        case ScriptItem::kSnap:
          write_final_dump();
          break;
        case ScriptItem::kTouch:
          if (FILE* f = std::fopen(it.path.c_str(), "ab")) std::fclose(f);
          break;
        case ScriptItem::kAwait:
          await_file(it.path);
          break;
        case ScriptItem::kWait:
          // Met again inside one read: hold here until the program waits.
          if (timeout_ms == 0) {
            --pos_;
            return false;
          }
          break;
      }
    }
    return false;
  }

  void sleep_ms(int) override {}
  void suspend() override {}
  void resume() override {}
  bool exhausted() override { return !release_pending_ && pos_ >= items_.size(); }
  bool is_headless() const override { return true; }

  void write_final_dump() override {
    ++snaps_;
    if (opt_.dump_file.empty()) return;
    const std::string text =
        format_snap(shown_, rows_, cur_col_, cur_row_, shape_ != kCursorNone, snaps_);
    if (FILE* f = std::fopen(opt_.dump_file.c_str(), "ab")) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
  }

 private:
  std::vector<ScriptItem> items_;
  HeadlessOptions opt_;
  size_t pos_ = 0;
  bool after_key_ = false;  // the last event delivered was a key
  static constexpr int kHeldLooks = 1000000;
  int held_looks_ = 0;
  bool release_pending_ = false;
  InputEvent release_;
  Cell shown_[kMaxRows * kScreenCols];
  int rows_ = 25;
  int cur_col_ = 1, cur_row_ = 1;
  CursorShape shape_ = kCursorNormal;
  int snaps_ = 0;
};

}  // namespace

int parse_key_script(std::string_view s, std::vector<ScriptItem>* items, std::string* bad) {
  items->clear();
  size_t i = 0;
  auto next_word = [&](size_t* at) {
    while (*at < s.size() && is_blank(s[*at])) ++*at;
    const size_t b = *at;
    while (*at < s.size() && !is_blank(s[*at])) ++*at;
    return s.substr(b, *at - b);
  };
  for (;;) {
    while (i < s.size() && is_blank(s[i])) ++i;
    if (i >= s.size()) return 0;
    const size_t begin = i;
    if (s[i] == '"') {
      if (!parse_text(s, &i, items)) {
        size_t e = begin + 1;
        while (e < s.size() && s[e] != '\n') ++e;
        *bad = std::string(s.substr(begin, e - begin));
        return -1;
      }
      continue;
    }
    const std::string_view tok = next_word(&i);
    if (tok == "SNAP") {
      items->push_back({ScriptItem::kSnap});
    } else if (tok == "WAIT") {
      items->push_back({ScriptItem::kWait});
    } else if (tok == "BREAK") {
      items->push_back({ScriptItem::kBreak});
    } else if (tok == "TOUCH" || tok == "AWAIT") {
      const std::string_view path = next_word(&i);
      if (path.empty()) {
        *bad = std::string(tok);
        return -1;
      }
      ScriptItem item;
      item.kind = tok == "TOUCH" ? ScriptItem::kTouch : ScriptItem::kAwait;
      item.path = std::string(path);
      items->push_back(std::move(item));
    } else if (tok == "MOUSE-LEFT" || tok == "MOUSE-RIGHT" || tok == "MOUSE-MIDDLE") {
      const std::string_view cs = next_word(&i);
      const std::string_view rs = next_word(&i);
      const int col = parse_number(cs, kScreenCols);
      const int row = parse_number(rs, kMaxRows);
      if (col < 0 || row < 0) {
        *bad = std::string(s.substr(begin, i - begin));
        return -1;
      }
      const int button = tok == "MOUSE-LEFT" ? 0 : tok == "MOUSE-RIGHT" ? 1 : 2;
      items->push_back({ScriptItem::kMouse, 0, button, col, row});
    } else if (tok[0] == '#') {
      const int code = parse_number(tok.substr(1), 32767);
      if (code < 0) {
        *bad = std::string(tok);
        return -1;
      }
      items->push_back({ScriptItem::kKey, code});
    } else if (int code = key_from_name(tok)) {
      items->push_back({ScriptItem::kKey, code});
    } else {
      *bad = std::string(tok);
      return -1;
    }
  }
}

std::unique_ptr<ConsoleBackend> headless_backend(std::vector<ScriptItem> items,
                                                 HeadlessOptions opt) {
  return std::make_unique<HeadlessBackend>(std::move(items), std::move(opt));
}

std::unique_ptr<ConsoleBackend> headless_backend_from_script(std::string_view script,
                                                             HeadlessOptions opt,
                                                             std::string* bad) {
  std::vector<ScriptItem> items;
  if (parse_key_script(script, &items, bad) != 0) return nullptr;
  return headless_backend(std::move(items), std::move(opt));
}

std::unique_ptr<ConsoleBackend> headless_backend_from_script(const std::string& script) {
  std::string bad;
  std::vector<ScriptItem> items;
  if (parse_key_script(script, &items, &bad) != 0) items.clear();
  return headless_backend(std::move(items));
}

std::string format_snap(const Cell* cells, int rows, int cur_col, int cur_row, bool cursor_on,
                        int n) {
  static const char kHex[] = "0123456789abcdef";
  // The UTF-8 of each code, made once: a scripted run writes a frame at
  // every snapshot and at its end.
  struct Utf8 {
    char bytes[4];
    size_t len;
  };
  static const auto kGlyphs = [] {
    std::array<Utf8, 256> t{};
    for (int c = 0; c < 256; ++c) {
      std::string g;
      append_utf8(cp437_to_unicode(static_cast<uint8_t>(c)), &g);
      t[c].len = g.size();
      std::memcpy(t[c].bytes, g.data(), g.size());
    }
    return t;
  }();
  // Written through a pointer into room for the longest frame, then cut.
  std::string out(static_cast<size_t>(rows) * (kScreenCols * 3 + kScreenCols * 2 + 2) + 160, '\0');
  char* p = out.data();
  p += std::snprintf(p, 80, "=== snap %d cursor %d,%d %s\n", n, cur_col, cur_row,
                     cursor_on ? "on" : "off");
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const Utf8& g = kGlyphs[cells[r * 80 + c].ch];
      std::memcpy(p, g.bytes, 4);  // the table's unused bytes are zero
      p += g.len;
    }
    *p++ = '\n';
  }
  p += std::snprintf(p, 80, "=== attr %d\n", n);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const uint8_t a = cells[r * 80 + c].attr;
      *p++ = kHex[a >> 4];
      *p++ = kHex[a & 15];
    }
    *p++ = '\n';
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

}  // namespace yorl::platform
