// The duplicate file finder: the reference list, the match rules, the scan
// over the conference's area databases and the lines of its report.
#include "tools/dupfind.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "board/report.h"
#include "board/session.h"
#include "config/conf_config.h"
#include "core/adb_line.h"
#include "core/byte_order.h"
#include "core/dates.h"
#include "db/area_db.h"
#include "db/area_view.h"
#include "db/entry_name.h"
#include "db/file_table.h"
#include "platform/dos_file.h"
#include "platform/heap.h"
#include "tools/dup_index.h"
#include "tools/dupl_contents.h"

namespace yorl {

// Indexed by method number: 0 to 3 are the numbers DuplIndex takes, in its order. The names are
// shown by SelectDuplType and printed in the report's heading, so a new order here must be matched
// in both the index and the stored LastDuplMode.
const char method[kDuplMethods][25] = {"Exact Match", "Filename Match", "Version Match",
                                       "Fuzzy Match", "Same Contents"};

namespace {

namespace con = platform;

constexpr int kNameBytes = 13;
constexpr int kAreaOff = 13;
constexpr int kFileOff = 15;

// The name, extension and "NAME.EXT" of an entry header line.
struct Candidate {
  // Room for 8, 3 and 12 characters, each with a terminating NUL.
  char name[9];
  char ext[4];
  char full[13];
  size_t full_len;
};

// The two views point into the raw line and carry no terminator, so the fields are copied out and
// ended here. full_len spares duplicate() a strlen for each candidate.
void header_candidate(const unsigned char* line, Candidate* c) {
  const std::string_view n = adb_header_name(line), e = adb_header_ext(line);
  std::memcpy(c->name, n.data(), n.size());
  c->name[n.size()] = 0;
  std::memcpy(c->ext, e.data(), e.size());
  c->ext[e.size()] = 0;
  c->full_len = adb_dos_name(n, e, c->full);
}

// Reads an area's entries as raw lines, with those waiting for it
// (db/area_view.h), and calls fn(line, header_number) for every entry
// header; fn returns false to stop. Returns the number of headers seen, or
// -1 when the area has no database and nothing waiting, or cannot be read.
template <typename Fn>
int for_each_header(Session& s, int16_t a, Fn fn) {
  AreaBytes bytes;
  if (read_area_view(s, s.Conference, a, &bytes) != 0) return -1;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t lines = bytes.size() / kAdbLineSize;
  int headers = 0;
  for (size_t k = 0; k < lines; ++k) {
    const unsigned char* line = p + k * kAdbLineSize;
    if (adb_line_type(line) != kAdbHeader) continue;
    if (!fn(line, headers)) return headers;
    ++headers;
  }
  return headers;
}

int base_length(const char* s) {
  const char* dot = std::strchr(s, '.');
  return dot != nullptr ? static_cast<int>(dot - s) : static_cast<int>(std::strlen(s));
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Today's packed date less two days, by the calendar (the packed number less
// two would name day 0 or day 31 of the month before on the first two days
// of a month, and leave out the last days of that month).
uint16_t two_days_before(uint16_t today) {
  // The packed date holds the years since 1980 from bit 9 up, the month in bits 5 to 8 and the day
  // in bits 0 to 4. Example: 1 March 2024 steps to day 0, so month 2 of a leap year gives 29
  // February, and the second step gives the 28th.
  int year = 1980 + (today >> 9), month = (today >> 5) & 15, day = today & 31;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int k = 0; k < 2; ++k) {
    if (--day >= 1) continue;
    if (--month < 1) {
      month = 12;
      // Years before 1980 cannot be packed; 0 is lower than any date, so no entry is left out.
      if (--year < 1980) return 0;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // A damaged packed month of 13 to 15 must not index past kDays, so months outside the table
    // get 31 days.
    day = month >= 1 && month <= 12 ? kDays[month - 1] + (month == 2 && leap ? 1 : 0) : 31;
  }
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

}  // namespace

int dupl_read_headers(Session& s, int16_t a,
                      const std::function<bool(const char* name, const char* ext, int file)>& fn) {
  if (a < 0 || a >= s.Number_Areas || s.area[a] == nullptr) return -1;
  return for_each_header(s, a, [&](const unsigned char* line, int i) {
    Candidate c;
    header_candidate(line, &c);
    return fn(c.name, c.ext, i);
  });
}

DuplEntry checkfile_entry(const Session& s, int k) {
  DuplEntry e{};
  if (s.checkfile == nullptr || k < 0 || k >= s.checkfile_count) return e;
  const unsigned char* p = s.checkfile + static_cast<size_t>(k) * kDuplEntryBytes;
  std::memcpy(e.name, p, kNameBytes);
  e.name[kNameBytes - 1] = 0;
  e.area = get_i16le(p + kAreaOff);
  e.file = get_i16le(p + kFileOff);
  return e;
}

int AddDuplName(Session& s, const char* name, int16_t area_no, int16_t file_no) {
  if (s.checkfile_count == 0) {
    if (s.checkfile == nullptr)
      s.checkfile = static_cast<unsigned char*>(con::far_malloc(kDuplBlockBytes));
    if (s.checkfile == nullptr) {
      s.report().error(
          "Memory Allocation Warning,,Couldn't allocate buffer,for duplicate file scan,", 5000);
      return -2;
    }
  }
  if (s.checkfile_count >= kDuplMaxNames) return s.checkfile_count;
  unsigned char* p = s.checkfile + static_cast<size_t>(s.checkfile_count) * kDuplEntryBytes;
  size_t len = strnlen(name, kNameBytes - 1);
  while (len > 0 && name[len - 1] == ' ') --len;
  std::memset(p, 0, kNameBytes);
  std::memcpy(p, name, len);
  put_i16le(p + kAreaOff, area_no);
  put_i16le(p + kFileOff, file_no);
  return ++s.checkfile_count;
}

int AddDuplArea(Session& s, int16_t a) {
  if (a < 0 || a >= s.Number_Areas || s.area[a] == nullptr) return 0;
  bool failed = false;
  const int n = for_each_header(s, a, [&](const unsigned char* line, int i) {
    Candidate c;
    header_candidate(line, &c);
    if (AddDuplName(s, c.full, a, static_cast<int16_t>(i)) == -2) {
      failed = true;
      return false;
    }
    return true;
  });
  if (failed) return -2;
  return n < 0 ? 0 : n;
}

int AddDuplNew(Session& s) {
  const uint16_t today = datecode();
  if (s.LastScanDate == 0) s.LastScanDate = two_days_before(today);

  int count = 0;
  bool failed = false;
  {
    Progress progress;
    progress.activity = Activity::kNewFileScan;
    s.report().begin(progress);
    for (int16_t a = 0; a < s.Number_Areas && !failed; ++a) {
      if (s.report().escape_pressed(Activity::kNewFileScan)) break;
      if (s.area[a] == nullptr) continue;
      const std::string name = s.area[a]->name();
      progress.area = a;
      progress.name = name;
      progress.count = count;
      s.report().step(progress);
      // An area whose newest file is older than the last scan has nothing
      // new, unless entries wait for it (their dates count as its own).
      const bool upload = a >= s.Number_Areas - 2;
      if (!upload && s.area[a]->newest_date() < s.LastScanDate &&
          !area_has_waiting(s, s.Conference, a))
        continue;
      for_each_header(s, a, [&](const unsigned char* line, int i) {
        const uint16_t date = adb_header_date(line);
        if (date < s.LastScanDate) return true;
        Candidate c;
        header_candidate(line, &c);
        if (AddDuplName(s, c.full, a, static_cast<int16_t>(i)) == -2) {
          failed = true;
          return false;
        }
        ++count;
        return true;
      });
    }
    s.report().end(Activity::kNewFileScan);
  }
  s.LastScanDate = today;
  return failed ? -2 : count;
}

int ClearDuplName(Session& s) {
  if (s.checkfile != nullptr) con::far_free(s.checkfile);
  s.checkfile = nullptr;
  s.checkfile_count = 0;
  return 0;
}

int exactmat(const char* r, const char* c) {
  // Only the candidate's end stops the loop. If r is shorter, its NUL differs from c[i] and
  // returns 0 before anything behind it is read. "ABC" matches "ABC.ZIP", but not the other way
  // round.
  for (size_t i = 0; c[i] != 0; ++i)
    if (r[i] != c[i]) return 0;
  return 1;
}

int namemat(const char* r, const char* c) {
  const int lr = base_length(r), lc = base_length(c);
  // Equal lengths first: "ABC.ZIP" and "ABC.ARJ" match on three characters, "ABCD.ZIP" fails here.
  if (lr != lc) return 0;
  return std::memcmp(r, c, static_cast<size_t>(lr)) == 0 ? 1 : 0;
}

int fuzzymat(const char* r, const char* c) {
  const int lr = base_length(r), lc = base_length(c);
  // Comparing the shorter length makes either base a prefix of the other: "ABC.ZIP" and
  // "ABCDE.ZIP" match on 3 characters. An empty base matches every name.
  return std::memcmp(r, c, static_cast<size_t>(lr < lc ? lr : lc)) == 0 ? 1 : 0;
}

int vermat(const char* r, const char* c) {
  // Unsigned, so that characters from 128 up rank above "9" in the last test; as negative values
  // they would pass it.
  const auto* R = reinterpret_cast<const unsigned char*>(r);
  const auto* C = reinterpret_cast<const unsigned char*>(c);
  size_t i = 0;
  for (; is_digit(R[i]); ++i)
    if (R[i] != C[i]) return 0;
  // A name that is all digits up to the dot asks nothing about what follows in C: "123.ZIP"
  // matches "123ABC.ZIP".
  if (R[i] == '.') {
    for (size_t j = 0; j < i; ++j)
      if (R[j] != C[j]) return 0;
    return 1;
  }
  // Up to the first ".", "/" or digit of R (or its end): the same letters.
  for (; R[i] != 0 && (R[i] < 46 || R[i] > 57); ++i)
    if (R[i] != C[i]) return 0;
  // With R "FOO12.ZIP" the compared part is "FOO". C "FOO13.ZIP" goes on with "1" and "FOO.ZIP"
  // with ".", both at most "9", so they match; "FOOBAR.ZIP" goes on with "B" and does not.
  return C[i] <= '9' ? 1 : 0;
}

namespace {

// printf's "%*i" and "%-*s", for the report's hundreds of thousands of
// lines. Each returns the new end; `end` bounds the buffer.
char* put_int(char* p, char* end, int v, int width) {
  if (v >= 0 && v < 1000 && width == 3 && end - p >= 3) {
    // The common case, numbers of areas and files: three places.
    p[0] = v >= 100 ? static_cast<char>('0' + v / 100) : ' ';
    p[1] = v >= 10 ? static_cast<char>('0' + v / 10 % 10) : ' ';
    p[2] = static_cast<char>('0' + v % 10);
    return p + 3;
  }
  char digits[12];
  int n = 0;
  unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) digits[n++] = '-';
  for (int pad = width - n; pad > 0 && p < end; --pad) *p++ = ' ';
  while (n > 0 && p < end) *p++ = digits[--n];
  return p;
}

char* put_str(char* p, char* end, const char* s, int width) {
  const size_t room = static_cast<size_t>(end - p);
  const size_t n = strnlen(s, room);
  std::memcpy(p, s, n);
  p += n;
  if (n < static_cast<size_t>(width)) {
    const size_t pad = std::min(static_cast<size_t>(width) - n, room - n);
    std::memset(p, ' ', pad);
    p += pad;
  }
  return p;
}

template <size_t N>
char* put_text(char* p, char* end, const char (&s)[N]) {
  const size_t n = std::min(N - 1, static_cast<size_t>(end - p));
  std::memcpy(p, s, n);
  return p + n;
}

}  // namespace

void dupl_report_line(char* out, size_t size, int n, const char* cand_name, const char* cand_ext,
                      int a, int file_number, const DuplEntry& ref) {
  // "  %3i: %-8s %-8s [%3i,%3i]  ---  %-12s [%3i,%3i]\n"
  if (size == 0) return;
  char* p = out;
  // One byte is held back, so the closing NUL always fits. A line too long for the buffer is cut
  // and loses its line end.
  char* const end = out + size - 1;
  p = put_text(p, end, "  ");
  p = put_int(p, end, n, 3);
  p = put_text(p, end, ": ");
  p = put_str(p, end, cand_name, 8);
  p = put_text(p, end, " ");
  p = put_str(p, end, cand_ext, 8);
  p = put_text(p, end, " [");
  // Area and file numbers count from 0 inside the program and from 1 in the report.
  p = put_int(p, end, a + 1, 3);
  p = put_text(p, end, ",");
  p = put_int(p, end, file_number + 1, 3);
  p = put_text(p, end, "]  ---  ");
  p = put_str(p, end, ref.name, 12);
  p = put_text(p, end, " [");
  p = put_int(p, end, ref.area + 1, 3);
  p = put_text(p, end, ",");
  p = put_int(p, end, ref.file + 1, 3);
  p = put_text(p, end, "]\n");
  *p = 0;
}

int dupl_scan(Session& s, int m, DuplContentsReport* report) {
  // The reference list decoded once for the whole scan, and indexed for
  // the method: each candidate's matches come from a lookup.
  std::vector<DuplEntry> refs;
  refs.reserve(static_cast<size_t>(s.checkfile_count));
  for (int k = 0; k < s.checkfile_count; ++k) refs.push_back(checkfile_entry(s, k));
  if (m == kDuplSameContents) return same_contents(s, refs, report);
  std::vector<std::string_view> names;
  names.reserve(refs.size());
  for (const DuplEntry& ref : refs) names.emplace_back(ref.name);
  const DuplIndex index(m, names);
  std::vector<int> hits;
  int found = 0;
  for (int16_t a = 0; a < s.Number_Areas; ++a) {
    if (!report->progress(a, found)) break;
    if (s.area[a] == nullptr) continue;
    for_each_header(s, a, [&](const unsigned char* hdr, int f) {
      Candidate c;
      header_candidate(hdr, &c);
      index.matches(std::string_view(c.full, c.full_len), &hits);
      for (const int k : hits) {
        const DuplEntry& ref = refs[static_cast<size_t>(k)];
        if (ref.area == a && ref.file == f) continue;
        ++found;
        report->match(c.name, c.ext, a, f, ref);
      }
      return true;
    });
  }
  return found;
}

int dupl_file_number(Session& s, int16_t a, const char* name) {
  if (a < 0 || a >= s.Number_Areas || s.area[a] == nullptr) return -1;
  int found = -1;
  for_each_header(s, a, [&](const unsigned char* line, int i) {
    Candidate c;
    header_candidate(line, &c);
    if (std::strcmp(c.full, name) != 0) return true;
    found = i;
    return false;
  });
  return found;
}

}  // namespace yorl
