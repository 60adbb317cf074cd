// Text search across the conference and within the loaded area.
#include "tools/search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "board/report.h"
#include "board/session.h"
#include "core/adb_line.h"
#include "core/fields.h"
#include "core/fileutil.h"
#include "core/record_text.h"
#include "db/area_db.h"
#include "db/area_view.h"
#include "db/desc_store.h"
#include "db/entry_name.h"
#include "db/file_table.h"
#include "db/sortfile.h"
#include "platform/dos_file.h"

namespace yorl {

namespace {

namespace con = platform;

// The sort key of the description (db/sortfile.h), which compares texts the
// table keeps in the description store.
constexpr int kSortDescription = 4;

// The report of an area search while it runs.
con::DosFile* g_report = nullptr;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

unsigned char fold(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Position of the m bytes at t (in lower case) in the n bytes at s, any
// case, or npos: the bytes are compared as they stand, each folded, so no
// lower-cased copy is made.
size_t find_folded(const char* s, size_t n, const unsigned char* t, size_t m) {
  if (m == 0) return 0;
  if (m > n) return std::string::npos;
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  const unsigned char first = t[0];
  const unsigned char other = first >= 'a' && first <= 'z' ? first - 'a' + 'A' : first;
  const size_t last = n - m;  // the last position a match may start at
  if (n < 64) {
    // A name or a short text: a call per candidate place costs more than
    // looking at each byte.
    for (size_t i = 0; i <= last; ++i) {
      if (p[i] != first && p[i] != other) continue;
      size_t j = 1;
      while (j < m && fold(p[i + j]) == t[j]) ++j;
      if (j == m) return i;
    }
    return std::string::npos;
  }
  // The next place of the first character in either case, found with
  // memchr; each is looked for again only once passed.
  auto find = [&](unsigned char c, size_t from) {
    const void* q = std::memchr(p + from, c, last - from + 1);
    return q == nullptr ? n : static_cast<size_t>(static_cast<const unsigned char*>(q) - p);
  };
  size_t lo = find(first, 0), up = other == first ? n : find(other, 0);
  for (;;) {
    const size_t i = lo < up ? lo : up;
    if (i > last) return std::string::npos;
    size_t j = 1;
    while (j < m && fold(p[i + j]) == t[j]) ++j;
    if (j == m) return i;
    if (i == lo) lo = i + 1 > last ? n : find(first, i + 1);
    if (i == up) up = i + 1 > last ? n : find(other, i + 1);
  }
}

// Position of the search text in the n bytes at p, any case, or npos.
size_t find_text(const Session& s, const char* p, size_t n) {
  return find_folded(p, n, reinterpret_cast<const unsigned char*>(s.Search_Text),
                     std::strlen(s.Search_Text));
}

size_t find_text(const Session& s, const std::string& text) {
  return find_text(s, text.data(), text.size());
}

// Whether the search text can stand in an area's lines at all, looked for
// in the bytes as they are, in one pass (as grep reads a file): a name,
// a description line or a comment stands in the lines as it is shown,
// except that a comment's text may go on in the next line (a long one is
// kept in two halves), so a hit may be cut in two there - but then its
// first or its last half stands whole in one of them. A text with a '.'
// (a name's extension follows the name only when shown) or a '%' (put in
// front of a percent line's name) is not looked for this way.
bool may_hold(const Session& s, std::string_view bytes) {
  const size_t m = std::strlen(s.Search_Text);
  if (m < 2 || std::strpbrk(s.Search_Text, ".%") != nullptr) return true;
  const size_t h = (m + 1) / 2;
  const auto* t = reinterpret_cast<const unsigned char*>(s.Search_Text);
  return find_folded(bytes.data(), bytes.size(), t, h) != std::string::npos ||
         find_folded(bytes.data(), bytes.size(), t + (m - h), h) != std::string::npos;
}

void report(const std::string& line) {
  if (g_report != nullptr) g_report->puts(line);
}

std::string format(const char* fmt, int a, const std::string& s) {
  char buf[200];
  std::snprintf(buf, sizeof buf, fmt, a, s.c_str());
  return buf;
}

// The area fields of area a (list position): name, description, paths.
int check_area_fields(const Session& s, int a) {
  const arealist& rec = *s.area[a];
  const int n = a + 1;
  int hits = 0;
  const std::string name = rec.name();
  if (find_text(s, name) != std::string::npos) {
    ++hits;
    report(format("Area #%i Name:  %s\n", n, name));
  }
  const std::string desc = rec.description();
  const size_t at = find_text(s, desc);
  if (at != std::string::npos) {
    ++hits;
    report(format("Area #%i Description:  %s\n", n, desc.substr(at, 50)));
  }
  for (int p = 1; p <= 3; ++p) {
    const std::string path = rec.path(p);
    if (find_text(s, path) != std::string::npos) {
      ++hits;
      report(format("Area #%i Path:  %s\n", n, lower(path)));
    }
  }
  return hits;
}

// Name part of a database entry as the loaded table holds it: cut to the
// field's width and at a zero byte, trailing blanks removed.
std::string_view table_part(const std::string& s, size_t width) {
  std::string_view v(s.data(), strnlen(s.data(), std::min(s.size(), width)));
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

// Whether an entry of an area's lines (a view, db/area_view.h) holds the
// search text in its name or its text.
bool view_has_hit(const Session& s, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t lines_max = kAdbGroupBytes / kAdbLineSize;
  AdbEntry e;
  std::string name;
  // Grouped as the load groups them: at most one group's lines in view.
  for (size_t at = 0;;) {
    const size_t lines = std::min((bytes.size() - at) / kAdbLineSize, lines_max);
    if (lines == 0) break;
    const int count = adb_group_length(p + at, static_cast<int>(lines));
    if (adb_line_type(p + at) != kAdbSkip) {
      adb_decode(p + at, count, &e);
      adb_dos_name(table_part(e.name, 8), table_part(e.ext, 3), &name);
      if (find_text(s, name) != std::string::npos || find_text(s, e.text) != std::string::npos)
        return true;
    }
    at += static_cast<size_t>(count) * kAdbLineSize;
  }
  return false;
}

// A hit of an area's entries: the entry (its place in the area's lines),
// its name and where the text stands in its name and text.
struct ViewHit {
  int entry;
  char name[16];
  bool in_name;
  std::string shown;  // the text from the hit on (npos in the text: none)
  bool in_text;
};

// Up to this many hits in an area, each hit's sorted place is counted (the
// entries that sort before it) instead of sorting the whole area.
constexpr size_t kCountedHits = 8;

// The search of an area's lines without loading them into the table, for
// an area whose sort keys are not the description: each entry becomes a
// record on the stack's vector as a load would make it (no text), and the
// hits are numbered by the places the area's sort gives them (the same
// sort on the same records, or for a few hits a count of the records that
// sort before them). Writes the report lines; the hits, or -1 when the
// area has more entries than the table holds (the load then says so).
int report_view_hits(Session& s, int a, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t lines_max = kAdbGroupBytes / kAdbLineSize;
  std::vector<filelist> recs;
  std::vector<ViewHit> hits;
  AdbEntry e;
  for (size_t at = 0;;) {
    const size_t lines = std::min((bytes.size() - at) / kAdbLineSize, lines_max);
    if (lines == 0) break;
    const int count = adb_group_length(p + at, static_cast<int>(lines));
    if (adb_line_type(p + at) != kAdbSkip) {
      if (recs.size() >= static_cast<size_t>(kMaxFiles)) return -1;
      adb_decode(p + at, count, &e);
      filelist& f = recs.emplace_back();
      view_entry_fields(e, &f);
      f.order = static_cast<uint16_t>(recs.size() - 1);
      ViewHit h;
      const size_t name_len = entry_dos_name(&f, h.name);
      h.in_name = find_text(s, h.name, name_len) != std::string::npos;
      // The text as the table keeps it: up to its first zero byte.
      const std::string_view body(e.text.c_str());
      const size_t in_text = find_text(s, body.data(), body.size());
      h.in_text = in_text != std::string::npos;
      if (h.in_name || h.in_text) {
        h.entry = static_cast<int>(recs.size() - 1);
        if (h.in_text) h.shown.assign(body.substr(in_text, 70));
        hits.push_back(std::move(h));
      }
    }
    at += static_cast<size_t>(count) * kAdbLineSize;
  }
  if (hits.empty()) return 0;
  const arealist* rec = s.area[a];
  s.sort_area =
      SortSettings{rec->sort_key1(), rec->sort_order1(), rec->sort_key2(), rec->sort_order2()};
  const int n = static_cast<int>(recs.size());
  std::vector<filelist*> table(recs.size());
  for (int k = 0; k < n; ++k) table[static_cast<size_t>(k)] = &recs[static_cast<size_t>(k)];
  std::vector<int> place(hits.size(), -1);
  bool counted = hits.size() <= kCountedHits;
  for (size_t h = 0; counted && h < hits.size(); ++h) {
    int before = 0;
    for (int k = 0; k < n && counted; ++k) {
      if (k == hits[h].entry) continue;
      const int c = sf_comp(s, table.data(), k, hits[h].entry);
      // An entry equal to the hit: where the sort leaves the two is its own
      // affair, so it is asked.
      if (c == 0) counted = false;
      before += c < 0 ? 1 : 0;
    }
    place[h] = before;
  }
  if (!counted) {
    FarQuickSort(s, table.data(), 0, n - 1, sf_comp, sf_swap);
    std::vector<int> at_place(recs.size());
    for (int k = 0; k < n; ++k) at_place[table[static_cast<size_t>(k)]->order] = k;
    for (size_t h = 0; h < hits.size(); ++h)
      place[h] = at_place[static_cast<size_t>(hits[h].entry)];
  }
  std::vector<size_t> by_place(hits.size());
  for (size_t h = 0; h < hits.size(); ++h) by_place[h] = h;
  std::sort(by_place.begin(), by_place.end(),
            [&](size_t x, size_t y) { return place[x] < place[y]; });
  s.Search_Area = static_cast<int16_t>(a);
  int found = 0;
  for (const size_t h : by_place) {
    const ViewHit& hit = hits[h];
    char buf[200];
    if (hit.in_name) {
      ++found;
      std::snprintf(buf, sizeof buf, "Area #%i, File #%i Filename:  %s\n", a + 1, place[h] + 1,
                    hit.name);
      report(buf);
    }
    if (hit.in_text) {
      ++found;
      // One report line per hit: the line breaks of a description show as
      // blanks.
      std::string shown = hit.shown;
      for (char& c : shown)
        if (c == '\n') c = ' ';
      std::snprintf(buf, sizeof buf, "Area #%i, File #%i Description:\n    %s\n", a + 1,
                    place[h] + 1, shown.c_str());
      report(buf);
    }
  }
  return found;
}

// The entries of area a, with those waiting for it (its upload file, its
// pending file), read as they stand and loaded only when one holds the
// text; nothing is merged or written, and the area's record is left as it
// is. Hits are numbered by their position in the sorted table, so an area
// is sorted only when it has one.
int check_area_entries(Session& s, int a) {
  arealist* rec = s.area[a];
  AreaBytes read;
  const int view = read_area_view(s, s.Conference, a, &read);
  const std::string_view bytes = view_of(read);
  if (view == kViewNoArea) return 0;
  int loaded = -1;
  if (view == 0) {
    if (!may_hold(s, bytes)) return 0;
    if (rec->sort_key1() != kSortDescription && rec->sort_key2() != kSortDescription) {
      const int found = report_view_hits(s, a, bytes);
      if (found >= 0) return found;
    } else if (!view_has_hit(s, bytes)) {
      return 0;
    } else {
      loaded = load_area_view(s, a, bytes);
    }
  }
  bool loaded_as_ever = false;
  const uint16_t newest = rec->newest_date();
  if (loaded < 0) {
    // An area the view cannot give (a database that cannot be read, more
    // entries than the table holds): the load says why, as for any area.
    loaded = readfilelist_unsorted(s, a);
    loaded_as_ever = true;
  }
  int hits = 0;
  if (loaded >= 0 && first_hit(s, 0, s.Number_Files) >= 0) {
    sortfile(s, a);
    hits = check_file(s, a, s.Number_Files, -2);
  }
  if (loaded_as_ever) {
    // That load clears the area's newest file date (and may have merged
    // its upload file): put back, raised over the entries.
    uint16_t date = newest;
    for (int i = 0; i < s.Number_Files; ++i)
      if (s.file[i] != nullptr && s.file[i]->type == kEntryFile && s.file[i]->date > date)
        date = s.file[i]->date;
    rec->set_newest_date(date);
  }
  freefilelist(s);
  s.Current_Area = -1;
  return hits;
}

}  // namespace

namespace {

// The entry's text in place, up to its first zero byte (as a copy of it
// would end there).
std::string_view entry_text(Session& s, int i) {
  const filelist* f = s.file[i];
  if (f->desc_len <= 0) return {};
  const char* p = desc_ptr(s, i, 0);
  return std::string_view(p, strnlen(p, static_cast<size_t>(f->desc_len)));
}

// Where the hits of entry i are: *name / *text get the position in the name
// and in the text (npos: none).
void entry_hits(Session& s, int i, char* name, size_t* name_len, size_t* in_name,
                std::string_view* body, size_t* in_text) {
  *name_len = entry_dos_name(s.file[i], name);
  *in_name = find_text(s, name, *name_len);
  *body = entry_text(s, i);
  *in_text = find_text(s, body->data(), body->size());
}

}  // namespace

int first_hit(Session& s, int from, int count) {
  if (count > s.Number_Files) count = s.Number_Files;
  for (int i = from < 0 ? 0 : from; i < count; ++i) {
    if (s.file[i] == nullptr) continue;
    char name[16];
    size_t name_len = 0, in_name = 0, in_text = 0;
    std::string_view body;
    entry_hits(s, i, name, &name_len, &in_name, &body, &in_text);
    if (in_name != std::string::npos || in_text != std::string::npos) return i;
  }
  return -1;
}

int check_file(Session& s, int area_no, int count, int start) {
  int first = start < 0 ? 0 : start;
  if (area_no != s.Search_Area) first = 0;
  s.Search_Area = static_cast<int16_t>(area_no);
  if (count > s.Number_Files) count = s.Number_Files;
  if (start != -2) return first_hit(s, first, count);
  int hits = 0;
  for (int i = first; i < count; ++i) {
    if (s.file[i] == nullptr) continue;
    char name[16];
    size_t name_len = 0, in_name = 0, at = 0;
    std::string_view body;
    entry_hits(s, i, name, &name_len, &in_name, &body, &at);
    if (in_name != std::string::npos) {
      ++hits;
      char buf[120];
      std::snprintf(buf, sizeof buf, "Area #%i, File #%i Filename:  %s\n", area_no + 1, i + 1,
                    name);
      report(buf);
    }
    if (at != std::string::npos) {
      ++hits;
      // One report line per hit: the line breaks of a description show as
      // blanks.
      std::string shown(body.substr(at, 70));
      for (char& c : shown)
        if (c == '\n') c = ' ';
      char buf[200];
      std::snprintf(buf, sizeof buf, "Area #%i, File #%i Description:\n    %s\n", area_no + 1,
                    i + 1, shown.c_str());
      report(buf);
    }
  }
  return hits;
}

int search_areas(Session& s, platform::DosFile* out) {
  char title[80];
  std::snprintf(title, sizeof title, "@ /title=\"Matches found for:  %s\"\n\n", s.Search_Text);
  out->puts(title);
  g_report = out;

  Progress progress;
  progress.activity = Activity::kSearch;
  int hits = 0;
  for (int a = 0; a < s.Number_Areas; ++a) {
    if (s.area[a] == nullptr) continue;
    const std::string name = s.area[a]->name();
    progress.area = a;
    progress.name = name;
    progress.files = s.area[a]->num_files();
    s.report().step(progress);
    hits += check_area_fields(s, a);
    hits += check_area_entries(s, a);
    if (s.report().escape_pressed(Activity::kSearch)) break;
  }
  g_report = nullptr;
  return hits;
}

}  // namespace yorl
