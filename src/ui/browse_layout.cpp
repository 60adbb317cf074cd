// The browse window's layout: the directive lines and the window's place.
#include "ui/browse_layout.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace yorl {

namespace {

constexpr size_t kMaxTitle = 80;
constexpr int kConfigTab = 6;  // a tab's width when the window is sized

struct Directives {
  bool has_l = false, has_r = false, has_t = false, has_b = false;
  int l = 0, r = 0, t = 0, b = 0;
  bool centre = false;
  std::string title;
  bool has_title = false;
  std::vector<std::pair<char, int>> colours;  // 'A', 'E', 'O' and the number, in file order
};

int first_number(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  int n = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    n = std::min(n * 10 + (s[i] - '0'), 10000);
    ++i;
  }
  return n;
}

char upper_at(const std::string& s, size_t i) {
  return i < s.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))) : 0;
}

void apply_option(const std::string& opt, int screen_height, Directives* d) {
  if (opt.size() < 2) return;
  std::string two = {static_cast<char>(std::tolower(static_cast<unsigned char>(opt[0]))),
                     static_cast<char>(std::tolower(static_cast<unsigned char>(opt[1])))};
  if (two == "ti") {
    size_t q1 = opt.find('"');
    if (q1 == std::string::npos) return;
    size_t q2 = opt.find('"', q1 + 1);
    d->title = opt.substr(q1 + 1, q2 == std::string::npos ? std::string::npos : q2 - q1 - 1);
    if (d->title.size() > kMaxTitle) d->title.resize(kMaxTitle);
    d->has_title = true;
  } else if (two == "al") {
    char c = upper_at(opt, 6);
    if (c == 'C') d->centre = true;
    if (c == 'L') d->centre = false;
  } else if (two == "wi") {
    int n = first_number(opt);
    switch (upper_at(opt, 4)) {
      case 'L':
        d->has_l = true, d->l = n;
        break;
      case 'R':
        d->has_r = true, d->r = n ? n : 80;
        break;
      case 'T':
        d->has_t = true, d->t = n ? n : 1;
        break;
      case 'B':
        d->has_b = true, d->b = n ? n : screen_height - 1;
        break;
      default:
        break;
    }
  } else if (two == "co") {
    char c = upper_at(opt, 7);
    if (c == 'A' || c == 'E' || c == 'O') d->colours.emplace_back(c, first_number(opt));
  }
}

// Splits the text after "@" into options: the part before the first "/" or
// "\" is ignored; the first option ends at "/" or "\", every later one also
// at "-" (so a title given first may hold a dash).
void parse_directive(const std::string& line, int screen_height, Directives* d) {
  std::string rest = line.substr(1);
  size_t p = rest.find_first_of("/\\");
  if (p == std::string::npos) return;
  bool first = true;
  size_t i = p + 1;
  for (;;) {
    size_t q = rest.find_first_of(first ? "/\\" : "/\\-", i);
    std::string opt = rest.substr(i, q == std::string::npos ? std::string::npos : q - i);
    if (!opt.empty()) {
      apply_option(opt, screen_height, d);
      first = false;
    }
    if (q == std::string::npos) break;
    i = q + 1;
  }
}

}  // namespace

BrowseLayout browse_layout(std::string_view head_bytes, int height, int screen_height,
                           size_t hints_size, uint8_t textcolour, uint8_t framecolour) {
  const std::string head(head_bytes);
  BrowseLayout l;
  Directives d;
  int text_width = 0, lines = 0;
  bool have_first = false;
  l.first_text = static_cast<long>(head.size());
  for (size_t start = 0; start < head.size();) {
    size_t end = head.find('\n', start);
    size_t next = end == std::string::npos ? head.size() : end + 1;
    std::string line = head.substr(start, (end == std::string::npos ? head.size() : end) - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '@') {
      parse_directive(line, screen_height, &d);
    } else {
      ++lines;
      if (!have_first) {
        l.first_text = static_cast<long>(start);
        have_first = true;
      }
      int len = 0;
      for (char c : line) len += c == '\t' ? kConfigTab : 1;
      text_width = std::max(text_width, len);
    }
    start = next;
  }

  int width = std::min(text_width + 4, 80);
  l.centre = d.centre;
  int left, right;
  if (d.has_l) {
    left = d.l;
    right = d.has_r ? d.r : left + width;
  } else if (d.has_r) {
    right = d.r;
    left = right - width;
  } else {
    left = 40 - width / 2;
    right = 40 + width / 2;
  }
  right = std::min(right, 80);
  left = std::max(left, 1);  // column 0 lies off the screen
  if (right - left < 40) {
    left = 20;
    right = 60;
  }
  if (width > 75) {
    left = 1;
    right = 80;
    l.centre = false;
  }
  // The key hints (with F7 and F8 inside help) must fit between the corners.
  const int need = static_cast<int>(hints_size) + 6;
  while (right - left + 1 < need && (left > 1 || right < 80)) {
    if (left > 1) --left;
    if (right - left + 1 < need && right < 80) ++right;
  }
  l.left = left;
  l.right = right;
  // Lines are cut to fit the window actually drawn, so that lines beyond the
  // part the window was sized from, or a window narrowed by the directives,
  // never run over the frame.
  l.width = right - left + 1;

  const int sh = screen_height;
  height = std::min(height, sh);
  int rows = lines;
  if (rows > height - 2) rows = height - 3;
  int top, bottom;
  if (d.has_t) {
    top = d.t;
    bottom = d.has_b ? d.b : top + height;
  } else if (d.has_b) {
    bottom = d.b;
    top = bottom - height;
  } else {
    top = sh / 2 - rows / 2 - 1;
    bottom = sh / 2 + rows / 2 + 1;
  }
  top = std::max(top, 1);
  bottom = std::min(bottom, sh);
  if (bottom < top + 2) {  // at least one text row between the borders
    bottom = std::min(top + 2, sh);
    top = bottom - 2;
  }
  l.top = top;
  l.bottom = bottom;

  l.frame = framecolour;
  l.text = textcolour;
  for (const auto& [sel, n] : d.colours) {
    if (sel == 'A') {
      uint8_t back = static_cast<uint8_t>((n << 4) & 0xF0);
      l.text = static_cast<uint8_t>((l.text & 0x0F) | back);
      l.frame = static_cast<uint8_t>((l.frame & 0x0F) | back);
    } else if (sel == 'E') {
      l.text = static_cast<uint8_t>((l.text & 0xF0) | (n & 0x0F));
    } else {
      l.frame = static_cast<uint8_t>((l.text & 0xF0) | (n & 0x0F));
    }
  }
  l.has_title = d.has_title;
  l.title = d.title;
  return l;
}

}  // namespace yorl
