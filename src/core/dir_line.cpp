// PCBoard's DIR file lines: the standard layout and the reader of any DIR
// file.
#include "core/dir_line.h"

#include <algorithm>
#include <cstring>

namespace yorl {
namespace {

// Columns (0-based) where the size, the date and the description start.
constexpr size_t kSizeCol = 13;
constexpr size_t kDateCol = 23;
constexpr size_t kDescCol = 33;
constexpr size_t kTabStop = 8;

constexpr std::string_view kEmpty = "";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Characters DOS allows in a file name (besides letters and digits); bytes
// from 128 on are allowed too.
// A table, as every character of every name of a board is looked up.
struct NameChars {
  bool ok[256] = {};
  constexpr NameChars() {
    for (int c = 128; c < 256; ++c) ok[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) ok[c] = ok[c + 32] = true;
    for (int c = '0'; c <= '9'; ++c) ok[c] = true;
    for (const char* p = "!#$%&'()-@^_`{}~"; *p != 0; ++p)
      ok[static_cast<unsigned char>(*p)] = true;
  }
};
constexpr NameChars kNameChars;

bool name_char(char ch) { return kNameChars.ok[static_cast<unsigned char>(ch)]; }

// The longest percent line: "%" and the text a database line holds.
constexpr size_t kPercentLineMax = 1 + kAdbPercentMax;

std::string_view from(std::string_view s, size_t col) {
  return col < s.size() ? s.substr(col) : kEmpty;
}

// A text longer than the `max` characters a line holds loses its trailing
// blanks past `max`: they carry nothing and would only make one more line
// (an editor's padding to column 80, say).
std::string_view trim_past(std::string_view s, size_t max) {
  while (s.size() > max && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The line with its tabs expanded to multiples of 8, or the line itself
// when it holds none.
std::string_view expand_tabs(std::string_view line, std::string* scratch) {
  if (line.find('\t') == std::string_view::npos) return line;
  scratch->clear();
  for (char c : line) {
    if (c == '\t') {
      scratch->append(kTabStop - scratch->size() % kTabStop, ' ');
    } else {
      *scratch += c;
    }
  }
  return *scratch;
}

// The part of `line` from the character that stands at column `col` once
// its tabs are expanded (expand_tabs), so a description keeps its tabs; or
// the expanded text from there when that column falls inside a tab.
std::string_view from_column(std::string_view line, std::string_view expanded, size_t col) {
  size_t at = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (at == col) return line.substr(i);
    if (at > col) break;
    at = line[i] == '\t' ? at + kTabStop - at % kTabStop : at + 1;
  }
  if (at == col) return kEmpty;
  return from(expanded, col);
}

// "MM-DD-YY" with a valid month and day.
bool is_date(std::string_view s) {
  if (s.size() < 8) return false;
  for (size_t i : {0, 1, 3, 4, 6, 7})
    if (!is_digit(s[i])) return false;
  if (s[2] != '-' || s[5] != '-') return false;
  const int month = (s[0] - '0') * 10 + (s[1] - '0');
  const int day = (s[3] - '0') * 10 + (s[4] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// ---- The size columns --------------------------------------------------------
// PCBoard's size field is "%8lu" in columns 14-21; a size of 9 digits takes
// column 22 as well, and the date still starts in column 24. A size of 10
// digits (1,000,000,000 bytes and more) would run into the date, where
// PCBoard reads it: such a size is written in kilobytes, rounded up, with a
// "K" after the digits ("1464844K"), right-aligned in the same 8 columns.
// Reading takes both forms (a "K" size as that many kilobytes, held at the
// largest size the database holds), so the line reads back as the same
// entry and is written back alike.

constexpr uint64_t kLargestSize = 0xFFFFFFFFull;
constexpr uint32_t kPlainSizeMax = 999999999;  // 9 digits: up to column 22
constexpr uint64_t kKilo = 1024;

// Writes the size into the entry line at its column (the line is blank
// there, at least 10 columns wide).
void put_size_columns(char* line, uint32_t size) {
  uint64_t value = size;
  bool kilo = false;
  if (size > kPlainSizeMax) {
    value = (value + kKilo - 1) / kKilo;
    kilo = true;
  }
  char digits[12];
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const int width = d + (kilo ? 1 : 0);
  size_t at = kSizeCol + (width < 8 ? 8 - width : 0);
  while (d > 0) line[at++] = digits[--d];
  if (kilo) line[at] = 'K';
}

// Reads the size that starts at t[*i] (digits, and a "K" right after them
// for kilobytes); *i ends after it. False when there is none, or it is
// larger than the database holds.
bool read_size_columns(std::string_view t, size_t* i, uint32_t* size) {
  const size_t digits_at = *i;
  uint64_t value = 0;
  while (*i < t.size() && is_digit(t[*i]) && value <= kLargestSize)
    value = value * 10 + static_cast<uint64_t>(t[(*i)++] - '0');
  if (*i == digits_at) return false;
  if (*i < t.size() && t[*i] == 'K') {
    ++*i;
    // The kilobytes of the largest size, rounded up, are one kilobyte more
    // than it: that size is what they stand for.
    if (value > (kLargestSize + kKilo - 1) / kKilo) return false;
    value = std::min(value * kKilo, kLargestSize);
  }
  if (value > kLargestSize) return false;
  *size = static_cast<uint32_t>(value);
  return true;
}

// Parses an entry line (tabs expanded). False when the line is none.
bool parse_entry(std::string_view t, DirLine* out) {
  if (t.empty() || t[0] == ' ' || t[0] == '%') return false;
  size_t end = t.find(' ');
  if (end == std::string_view::npos || end > 12) return false;
  const std::string_view file = t.substr(0, end);
  const size_t dot = file.find('.');
  const std::string_view base = file.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? kEmpty : file.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (char c : base)
    if (!name_char(c)) return false;
  for (char c : ext)
    if (!name_char(c)) return false;
  size_t i = end;
  while (i < t.size() && t[i] == ' ') ++i;
  uint32_t size = 0;
  if (!read_size_columns(t, &i, &size) || i > kDateCol - 1) return false;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i != kDateCol || !is_date(t.substr(i))) return false;
  i += 8;
  out->kind = DirLineKind::kEntry;
  out->name = base;
  out->ext = ext;
  out->size = size;
  // The date's digits as code_listing_date reads them (is_date checked
  // them): two-digit years 80-99 are 1980-1999, 00-79 2000-2079.
  const auto two = [&t](size_t at) {
    return static_cast<unsigned>((t[at] - '0') * 10 + (t[at + 1] - '0'));
  };
  unsigned year = two(kDateCol + 6);
  if (year < 80) year += 100;
  out->date = static_cast<uint16_t>((two(kDateCol) << 5) + two(kDateCol + 3) + ((year - 80u) << 9));
  if (i < t.size() && t[i] != ' ') return false;  // something glued to the date
  if (i + 1 >= t.size()) {
    out->text = kEmpty;
  } else if (t[i + 1] == ' ') {
    out->text = from(t, kDescCol);  // the standard column, leading blanks kept
  } else {
    out->text = t.substr(i + 1);
  }
  return true;
}

// Parses a continuation line (tabs expanded). False when the line is none.
bool parse_continuation(std::string_view t, DirLine* out) {
  // The leading blanks: the 31 of a standard continuation at once.
  static constexpr std::string_view k31 = "                               ";
  size_t p = t.size() > k31.size() && t.compare(0, k31.size(), k31) == 0 ? k31.size() : 0;
  while (p < t.size() && t[p] == ' ') ++p;
  if (p == 0 || p == t.size()) return false;
  if (t[p] == '|') {
    size_t at = p + 1;
    if (at < t.size() && t[at] == ' ') ++at;
    out->text = from(t, at);
  } else if (p == kDescCol) {
    out->text = t.substr(kDescCol);
  } else {
    return false;
  }
  out->kind = DirLineKind::kContinuation;
  return true;
}

}  // namespace

void append_dir_entry_line(std::string& out, std::string_view name, std::string_view ext,
                           uint32_t size, uint16_t date, std::string_view desc) {
  char line[kDescCol + 16];
  std::memset(line, ' ', kDescCol);
  size_t n = std::min<size_t>(name.size(), kAdbNameMax);
  std::memcpy(line, name.data(), n);
  const size_t e = std::min<size_t>(ext.size(), kAdbExtMax);
  // A name without an extension stands without a dot, as DOS lists it (an
  // empty name keeps it, so the line never starts with a blank).
  if (e > 0 || n == 0) line[n++] = '.';
  if (e > 0) std::memcpy(line + n, ext.data(), e);
  put_size_columns(line, size);
  const int month = (date >> 5) & 15, day = date & 31, year = ((date >> 9) + 80) % 100;
  char* p = line + kDateCol;
  p[0] = static_cast<char>('0' + month / 10);
  p[1] = static_cast<char>('0' + month % 10);
  p[2] = '-';
  p[3] = static_cast<char>('0' + day / 10);
  p[4] = static_cast<char>('0' + day % 10);
  p[5] = '-';
  p[6] = static_cast<char>('0' + year / 10);
  p[7] = static_cast<char>('0' + year % 10);
  out.append(line, kDescCol);
  out.append(desc.data(), std::min<size_t>(desc.size(), kAdbDescTextMax));
}

void append_dir_desc_line(std::string& out, std::string_view text, bool with_bar) {
  static constexpr char kBar[] = "                               | ";
  static constexpr char kBlank[] = "                                 ";
  // An empty line with its bar is the bar alone, as PCBoard writes it.
  out.append(with_bar ? kBar : kBlank, with_bar && text.empty() ? kDescCol - 1 : kDescCol);
  out.append(text.data(), std::min<size_t>(text.size(), kAdbDescTextMax));
}

DirLine classify_dir_line(std::string_view line, bool in_entry, std::string* scratch,
                          bool may_have_tabs) {
  DirLine r;
  r.text = line;
  if (!line.empty() && line[0] == '%') {
    r.kind = DirLineKind::kPercent;
    return r;
  }
  const std::string_view t = may_have_tabs ? expand_tabs(line, scratch) : line;
  const bool tabs = t.data() != line.data();
  // The start of the line as the standard layout writes it, up to the
  // description (one over 45 characters is counted where it is split, not
  // as a layout). One buffer a thread, as this runs for every line of every
  // DIR file.
  thread_local std::string standard;
  standard.clear();
  if (parse_entry(t, &r)) {
    append_dir_entry_line(standard, r.name, r.ext, r.size, r.date, kEmpty);
  } else if (in_entry && parse_continuation(t, &r)) {
    // The bar alone, or with a blank before the text.
    static constexpr std::string_view kBar = "                               | ";
    standard.assign(r.text.empty() ? kBar.substr(0, kDescCol - 1) : kBar);
  } else {
    r = DirLine{};
    r.text = line;
    return r;
  }
  // The columns were read with the tabs expanded; the description itself
  // keeps the tabs it holds.
  if (tabs) r.text = from_column(line, t, static_cast<size_t>(r.text.data() - t.data()));
  // Written back, the line is the standard start and the text: the same
  // bytes when the line is that start and the text stands right after it.
  const bool same = line.size() == standard.size() + r.text.size() &&
                    line.compare(0, standard.size(), standard) == 0 &&
                    (r.text.empty() || r.text.data() == line.data() + standard.size());
  r.reformatted = !same;
  return r;
}

namespace {

// Where a text longer than `max` characters is cut: at the last blank within
// its first max + 1 characters (a word is never cut), the piece before the
// cut without the blanks that end it, the rest without those that lead it;
// a text with no such blank, or whose word after it is longer than a line
// (and so is cut anyway), is cut after `max` characters. `fits(rest)`
// tells whether a rest may start the next line; while it may not, an
// earlier blank is tried, and with none left the plain cut moves left
// until the rest fits (or stays at `max` when nothing fits).
struct Cut {
  size_t end;   // the piece is text[0, end)
  size_t next;  // the rest is text[next, ...)
};

template <typename Fits>
Cut cut_line(std::string_view text, size_t max, const Fits& fits) {
  for (size_t blank = std::min(max, text.size() - 1); blank > 0; --blank) {
    if (text[blank] != ' ') continue;
    size_t end = blank, next = blank;
    while (end > 0 && text[end - 1] == ' ') --end;
    while (next < text.size() && text[next] == ' ') ++next;
    if (end == 0) break;  // only blanks before it
    // A word longer than a line is cut whatever is done: it fills this line.
    const size_t word_end = text.find(' ', next);
    if ((word_end == std::string_view::npos ? text.size() : word_end) - next > max) break;
    if (next < text.size() && fits(text.substr(next))) return Cut{end, next};
    blank = end;  // the blanks of this run are tried once
  }
  size_t cut = max;
  while (cut > 1 && !fits(text.substr(cut))) --cut;
  if (cut == 1) cut = max;
  return Cut{cut, cut};
}

}  // namespace

void DirReader::hint_text(std::string_view text) {
  may_have_zeros_ = text.find('\0') != std::string_view::npos;
  may_have_tabs_ = text.find('\t') != std::string_view::npos;
  // About one entry a line and a half of a DIR file's sixty-odd bytes.
  items_.reserve(items_.size() + text.size() / 90 + 1);
}

void DirReader::note(int line, DirNoteKind kind) {
  if (!notes_.empty() && notes_.back().line == line && notes_.back().kind == kind) return;
  notes_.push_back(DirNote{line, kind});
}

void DirReader::add_text(std::string_view text, int line, size_t offset, bool reformatted,
                         bool clipped) {
  // A text longer than the format holds goes on in further text lines, cut
  // at a blank. Each line must read as a text line again when the DIR file
  // is written and read back: the cut moves while the line after it would
  // read as an entry line, and a line that starts with "%" is filled with
  // blanks past the length of a percent line.
  std::string scratch;
  const auto fits = [&scratch](std::string_view rest) {
    return classify_dir_line(rest.substr(0, kAdbTextMax), false, &scratch).kind !=
           DirLineKind::kEntry;
  };
  for (;;) {
    const Cut cut = text.size() > static_cast<size_t>(kAdbTextMax)
                        ? cut_line(text, kAdbTextMax, fits)
                        : Cut{text.size(), text.size()};
    DirItem item;
    item.entry.type = kAdbText;
    item.entry.text = std::string(text.substr(0, cut.end));
    if (!item.entry.text.empty() && item.entry.text[0] == '%' &&
        item.entry.text.size() <= kPercentLineMax)
      item.entry.text.resize(kPercentLineMax + 1, ' ');
    item.line = line;
    item.offset = offset;
    item.reformatted = reformatted;
    item.not_fitting = clipped || text.size() > cut.end;
    items_.push_back(std::move(item));
    ++stats_.text_lines;
    text = from(text, cut.next);
    if (text.empty()) break;
  }
}

bool DirReader::add_description(std::string_view text, int line, size_t offset, bool reformatted) {
  bool overflow = false;
  const auto any = [](std::string_view) { return true; };
  for (;;) {
    const Cut cut = text.size() > static_cast<size_t>(kAdbDescTextMax)
                        ? cut_line(text, kAdbDescTextMax, any)
                        : Cut{text.size(), text.size()};
    const std::string_view piece = text.substr(0, cut.end);
    if (desc_lines_ == kAdbDescLinesMax) {
      // The entry holds no more lines: the rest stands after it as text
      // lines in the continuation layout, so the listing still shows it.
      std::string as_text;
      append_dir_desc_line(as_text, piece, true);
      add_text(as_text, line, offset, reformatted, true);
      note(line, DirNoteKind::kAsTextLine);
      overflow = true;
    } else {
      DirItem& item = items_[open_entry_];
      // Room for a description of a few lines at once, so it does not
      // grow line by line.
      if (desc_lines_ == 0) item.entry.text.reserve(3 * (kAdbDescTextMax + 1));
      if (desc_lines_ > 0) item.entry.text += '\n';
      item.entry.text.append(piece);
      ++desc_lines_;
      ++stats_.description_lines;
      if (reformatted) item.reformatted = true;
    }
    text = from(text, cut.next);
    if (text.empty()) break;
  }
  return overflow;
}

void DirReader::add_line(std::string_view line, size_t offset) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++stats_.lines;
  const int number = stats_.lines;
  bool zero = false;
  if (may_have_zeros_ && line.find('\0') != std::string_view::npos) {
    // Database texts end at a zero byte: it is kept as a blank.
    clean_.assign(line);
    std::replace(clean_.begin(), clean_.end(), '\0', ' ');
    line = clean_;
    zero = true;
    note(number, DirNoteKind::kZeroByte);
  }
  const DirLine d = classify_dir_line(line, in_entry_, &scratch_, may_have_tabs_);
  if (d.reformatted) {
    ++stats_.reformatted;
    note(number, DirNoteKind::kLayout);
  }
  switch (d.kind) {
    case DirLineKind::kEntry:
    case DirLineKind::kContinuation: {
      if (d.kind == DirLineKind::kEntry) {
        DirItem item;
        item.entry.type = kAdbHeader;
        item.entry.name = std::string(d.name);
        item.entry.ext = std::string(d.ext);
        item.entry.size = d.size;
        item.entry.date = d.date;
        item.line = number;
        item.offset = offset;
        item.reformatted = d.reformatted;
        open_entry_ = items_.size();
        items_.push_back(std::move(item));
        ++stats_.entries;
        in_entry_ = true;
        desc_lines_ = 0;
      }
      const std::string_view text = trim_past(d.text, kAdbDescTextMax);
      if (text.size() < d.text.size()) note(number, DirNoteKind::kBlanksDropped);
      if (text.size() > static_cast<size_t>(kAdbDescTextMax)) note(number, DirNoteKind::kSplit);
      const bool overflow = add_description(text, number, offset, d.reformatted);
      if (overflow || zero || text.size() > kAdbDescTextMax) {
        items_[open_entry_].not_fitting = true;
        ++stats_.not_fitting;
      }
      return;
    }
    case DirLineKind::kPercent:
      in_entry_ = false;
      if (line.size() <= kPercentLineMax) {
        DirItem item;
        item.entry.type = kAdbPercent;
        item.entry.text = std::string(line);
        item.line = number;
        item.offset = offset;
        item.not_fitting = zero;
        items_.push_back(std::move(item));
        ++stats_.percent_lines;
        if (zero) ++stats_.not_fitting;
        return;
      }
      // A text line writes the same bytes; only a very long one is split.
      [[fallthrough]];
    case DirLineKind::kText: {
      in_entry_ = false;
      const std::string_view text = trim_past(line, kAdbTextMax);
      if (text.size() < line.size()) note(number, DirNoteKind::kBlanksDropped);
      if (text.size() > static_cast<size_t>(kAdbTextMax)) note(number, DirNoteKind::kSplit);
      add_text(text, number, offset, false, zero);
      if (zero || text.size() > kAdbTextMax) ++stats_.not_fitting;
      return;
    }
  }
}

void read_dir_file(std::string_view bytes, DirReader* reader) {
  const size_t eof = bytes.find('\x1a');
  if (eof != std::string_view::npos) {
    reader->add_after_eof(bytes.size() - eof - 1);
    bytes = bytes.substr(0, eof);
  }
  read_dir_lines(bytes, 0, reader);
}

DirEndMarks dir_text_past_marks(std::string_view bytes, std::string* out) {
  DirEndMarks m;
  out->clear();
  // Where the final run of marks begins (the file's end when none).
  size_t end = bytes.size();
  while (end > 0 && bytes[end - 1] == '\x1a') --end;
  const size_t mark = bytes.substr(0, end).find('\x1a');
  if (mark == std::string_view::npos) {
    out->assign(bytes);
    return m;
  }
  m.first = mark;
  m.line = 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + mark, '\n'));
  m.lines_after = static_cast<int>(std::count(bytes.begin() + mark, bytes.end(), '\n'));
  out->reserve(bytes.size());
  for (size_t at = 0; at < end;) {
    const size_t next = bytes.substr(0, end).find('\x1a', at);
    const size_t stop = next == std::string_view::npos ? end : next;
    out->append(bytes.substr(at, stop - at));
    at = stop + 1;
  }
  out->append(bytes.substr(end));
  return m;
}

void read_dir_lines(std::string_view bytes, size_t base, DirReader* reader) {
  // What the lines may hold is looked for once in the whole text rather
  // than in every line.
  reader->hint_text(bytes);
  size_t at = 0;
  while (at < bytes.size()) {
    size_t lf = bytes.find('\n', at);
    if (lf == std::string_view::npos) {
      lf = bytes.size();
    } else {
      reader->add_line_end(lf > at && bytes[lf - 1] == '\r');
    }
    reader->add_line(bytes.substr(at, lf - at), base + at);
    at = lf + 1;
  }
}

}  // namespace yorl
