// Reading an upload file past damage: the field checks of single lines and
// the grouping that resynchronises after bytes that are no line.
#include "core/adb_recover.h"

#include <cstring>

#include "core/byte_order.h"

namespace yorl {

namespace {

constexpr size_t kLine = kAdbLineSize;

bool zeros(const unsigned char* p, size_t n) {
  for (size_t k = 0; k < n; ++k)
    if (p[k] != 0) return false;
  return true;
}

size_t text_length(const unsigned char* p, size_t width) {
  const void* nul = std::memchr(p, 0, width);
  return nul == nullptr ? width : static_cast<size_t>(static_cast<const unsigned char*>(nul) - p);
}

// A text of at most `max` bytes in a field of `width`, zero after it. Any
// other byte may stand in a text: descriptions and free lines of DIR files
// hold CP437 glyphs below 32 too (a real listing has a 0x1C in one), and
// so may what the sysop types. With `printable`, of the bytes below 32
// only a tab and an escape (a listing's colours): a percent line (a
// PCBoard command, a file to show) has no glyphs, and its text may fill
// its whole field, so nothing else tells junk from it.
bool text_field(const unsigned char* p, size_t width, size_t max, bool printable = false) {
  const size_t n = text_length(p, width);
  if (n > max || !zeros(p + n, width - n)) return false;
  if (!printable) return true;
  for (size_t k = 0; k < n; ++k)
    if (p[k] < 32 && p[k] != '\t' && p[k] != 27) return false;
  return true;
}

// Characters DOS allows in a file name, as the DIR file reader takes them.
bool name_char(unsigned char c) {
  if (c >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// A name of min..max name characters in a field of `width`, zero after it
// to the field's end (so its last byte is zero).
bool name_field(const unsigned char* p, size_t width, size_t min, size_t max) {
  const size_t n = text_length(p, width);
  if (n < min || n > max || !zeros(p + n, width - n)) return false;
  for (size_t k = 0; k < n; ++k)
    if (!name_char(p[k])) return false;
  return true;
}

// A packed date as a writer may have made it: the month 0-12 (an older
// upload processor packed a listing's "00-00-96" as it stood).
bool valid_date(uint16_t date) { return ((date >> 5) & 15) <= 12; }

// The kinds of file read here.
enum class Kind { kUpload, kPending };

// A mark line of a pending file (core/adb_merge.h): type 4, a name and
// extension as a header has them, and its tag; a replace mark has no size
// or date, a remove mark the entry's.
bool mark_well_formed(const unsigned char* line) {
  if (adb_line_type(line) != kAdbSkip || !name_field(line + 3, 9, 1, kAdbNameMax) ||
      !name_field(line + 12, 4, 0, kAdbExtMax))
    return false;
  static constexpr char kReplace[] = "REPLACE";
  static constexpr char kRemove[] = "REMOVE";
  if (std::memcmp(line + 22, kReplace, 7) == 0)
    return zeros(line + 16, 6) && zeros(line + 29, kLine - 29);
  if (std::memcmp(line + 22, kRemove, 6) == 0)
    return valid_date(get_u16le(line + 20)) && zeros(line + 28, kLine - 28);
  return false;
}

bool well_formed(const unsigned char* line, Kind kind) {
  if (kind == Kind::kPending && adb_line_type(line) == kAdbSkip) return mark_well_formed(line);
  return adb_line_well_formed(line);
}

// The group being read.
struct Open {
  std::string lines;
  uint16_t seq = 0;
  int last_type = 0;
  int last_number = 0;  // description line number, or text half
  int count = 0;
};

Open begin_group(const unsigned char* line) {
  Open o;
  o.lines.assign(reinterpret_cast<const char*>(line), kLine);
  o.seq = adb_line_seq(line);
  o.last_type = adb_line_type(line);
  o.last_number = adb_line_number(line);
  o.count = 1;
  return o;
}

void add_line(Open* o, const unsigned char* line) {
  o->lines.append(reinterpret_cast<const char*>(line), kLine);
  o->last_type = adb_line_type(line);
  o->last_number = adb_line_number(line);
  ++o->count;
}

// Takes the open group's last line out, as damaged (the group goes when it
// was its only line).
void drop_last_line(Open* o, bool* reading, size_t* group_end, AdbRecovered* r) {
  o->lines.resize(o->lines.size() - kLine);
  --o->count;
  *group_end -= kLine;
  ++r->dropped_lines;
  if (o->count == 0) {
    *reading = false;
    return;
  }
  const auto* last =
      reinterpret_cast<const unsigned char*>(o->lines.data()) + o->lines.size() - kLine;
  o->last_type = adb_line_type(last);
  o->last_number = adb_line_number(last);
}

bool continues(const Open* o, const unsigned char* line) {
  if (o == nullptr || o->count >= kAdbMaxGroupLines) return false;
  const int type = adb_line_type(line);
  if (type == kAdbHeader || adb_line_seq(line) != o->seq || !adb_line_well_formed(line))
    return false;
  // A mark stands alone.
  if (o->last_type == kAdbSkip) return false;
  const int number = adb_line_number(line);
  switch (type) {
    case kAdbDescription:
      // Numbered on; a gap is a line that damage took (the rest of the
      // description is still the entry's).
      return o->last_type != kAdbDescription || number > o->last_number;
    case kAdbText:
      return number == 1 && o->last_type == kAdbText && o->last_number == 0;
    default:
      return false;
  }
}

// Whether the line starts a group. A description line only where
// `description_too` (on the grid, not right after damage) and with another
// sequence number than the open group's: one of the same number that does
// not follow on is a line out of its place. A mark of a pending file
// always.
bool starts(const unsigned char* line, Kind kind, bool description_too,
            const Open* open = nullptr) {
  if (!well_formed(line, kind)) return false;
  switch (adb_line_type(line)) {
    case kAdbHeader:
    case kAdbPercent:
    case kAdbSkip:
      return true;
    case kAdbText:
      return adb_line_number(line) == 0;
    case kAdbDescription:
      return description_too && (open == nullptr || adb_line_seq(line) != open->seq);
    default:
      return false;
  }
}

}  // namespace

bool adb_line_well_formed(const unsigned char* line) {
  switch (adb_line_type(line)) {
    case kAdbHeader:
      return name_field(line + 3, 9, 1, kAdbNameMax) && name_field(line + 12, 4, 0, kAdbExtMax) &&
             valid_date(get_u16le(line + 20)) && zeros(line + 22, kLine - 22);
    case kAdbDescription:
      return text_field(line + 4, kLine - 4, kAdbDescTextMax);
    case kAdbPercent:
      return text_field(line + 3, kLine - 3, kAdbPercentMax, true);
    case kAdbText:
      return line[3] <= 1 && text_field(line + 4, kLine - 4, kAdbTextHalf);
    default:
      return false;
  }
}

namespace {

AdbRecovered recover(std::string_view bytes, Kind kind) {
  AdbRecovered r;
  // No writer of pending files writes description lines alone.
  const bool descriptions_start = kind == Kind::kUpload;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  Open group;  // the group being read, when `reading`
  bool reading = false;
  size_t group_end = 0;  // after its last line
  auto open = [&]() -> const Open* { return reading ? &group : nullptr; };
  auto close = [&] {
    if (reading) {
      r.groups.push_back(std::move(group.lines));
      r.ends.push_back(group_end);
    }
    reading = false;
  };
  // A place found past damage: the line after it joins it, starts a group
  // too, or is not there.
  auto confirmed = [&](size_t at) {
    if (at + 2 * kLine > n) return true;
    const Open candidate = begin_group(data + at);
    const unsigned char* next = data + at + kLine;
    return continues(&candidate, next) || starts(next, kind, false);
  };
  bool after_damage = false;
  size_t p = 0;
  while (p + kLine <= n) {
    const unsigned char* line = data + p;
    if (continues(open(), line)) {
      add_line(&group, line);
    } else if (starts(line, kind, descriptions_start && !after_damage, open())) {
      close();
      group = begin_group(line);
      reading = true;
    } else {
      const bool line_before = kind == Kind::kUpload && reading && group_end == p;
      size_t q = p + 1;
      for (; q + kLine <= n; ++q)
        if (continues(open(), data + q) || (starts(data + q, kind, false) && confirmed(q))) break;
      // Bytes put into a line's text (or fields) leave that line well
      // formed when its zero tail takes them: only the line after it shows
      // the damage, and the bytes passed over are its tail, zeros. In an
      // upload file that line goes too, so its entry counts as cut short
      // (core/adb_merge.h) and gives way to the whole copy in PCBoard's
      // upload DIR file instead of listing the damaged text. (Zeros put in
      // between two lines look the same.) A pending file has no other copy:
      // its line stays.
      if (line_before && q + kLine <= n && zeros(data + p, q - p))
        drop_last_line(&group, &reading, &group_end, &r);
      ++r.places;
      if (q + kLine > n) {
        r.skipped += n - p;
        p = n;
        break;
      }
      r.skipped += q - p;
      p = q;
      after_damage = true;
      continue;
    }
    after_damage = false;
    p += kLine;
    group_end = p;
  }
  close();
  r.tail = n - p;
  return r;
}

}  // namespace

AdbRecovered adb_recover_upload(std::string_view bytes) { return recover(bytes, Kind::kUpload); }

AdbRecovered adb_recover_pending(std::string_view bytes) { return recover(bytes, Kind::kPending); }

}  // namespace yorl
