// The description matcher.
#include "tools/descmatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "board/report.h"
#include "board/session.h"
#include "db/desc_store.h"
#include "db/entry_name.h"
#include "db/file_table.h"
#include "db/set_status.h"
#include "platform/dos_file.h"
#include "platform/heap.h"
#include "tools/gifres.h"

namespace yorl {

namespace {

namespace con = platform;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view without_line_feed(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

// Reads the next line (with its line feed when it has one) in text mode: a
// CR LF is a line feed, a lone CR is a character, a Ctrl-Z ends the text.
// Every byte counts, a NUL too. With keep set, at most keep characters are
// kept and the rest of a longer line is read over, so it never passes for a
// line of its own. false at the end of the file (nothing read).
bool read_line(con::DosFile& f, std::string* line, size_t keep = std::string::npos) {
  line->clear();
  bool any = false;
  for (int c; (c = f.getc()) >= 0;) {
    any = true;
    if (line->size() < keep) *line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return any;
}

// The "NAME.EXT" in a name slot of the batch (at most 13 characters, zero
// padded).
std::string_view slot_name(const char* slot) {
  return std::string_view(slot, strnlen(slot, kDescNameBytes));
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (upper(a[k]) != upper(b[k])) return false;
  return true;
}

// The entry has nothing worth keeping yet: no text, or the default one.
bool wants_description(Session& s, int i) {
  const filelist* f = s.file[i];
  if (f == nullptr || f->type != kEntryFile) return false;
  if (f->desc_len < 1) return true;
  std::string body(static_cast<size_t>(f->desc_len) + 1, '\0');
  desc_get(s, i, body.data());
  body.resize(std::strlen(body.c_str()));
  return body.empty() || body == s.Settings.Def_Desc;
}

// The far-heap block of the batch, released on every way out.
struct Buffer {
  char* p = static_cast<char*>(con::far_malloc(kDescBufferBytes));
  ~Buffer() { con::far_free(p); }
};

// Rewrites the description file without its used lines (marked, or at a
// position in `used`), empty lines and lines that begin with a blank. Read
// as raw bytes, so every other line keeps every byte it has (a NUL, a lone
// CR, its own line end); a Ctrl-Z ends the text the matcher reads, and it
// and everything after it are kept as they stand. The old file stays when
// the new one cannot be written (after the popup that says why).
void rewrite(Session& s, const std::set<long>& used) {
  con::clear_file_failure();
  con::DosFile in;
  std::string raw;
  bool ok = in.open(s.Settings.Desc_File, con::kOpenRead, false) == con::kFileOk;
  char block[8192];
  for (long n; ok && (n = in.read(block, sizeof block)) > 0;)
    raw.append(block, static_cast<size_t>(n));
  ok = ok && !in.error();
  in.close();
  con::SafeWriter out;
  ok = ok && out.open(s.Settings.Desc_File, false) == con::kFileOk;
  const size_t text_end = std::min(raw.find('\x1A'), raw.size());
  std::string kept;
  for (size_t pos = 0; ok && pos < text_end;) {
    const size_t lf = raw.find('\n', pos);
    const size_t end = lf < text_end ? lf + 1 : text_end;
    std::string_view line(raw.data() + pos, end - pos);
    std::string_view text = without_line_feed(line);
    if (text.size() < line.size() && !text.empty() && text.back() == '\r') text.remove_suffix(1);
    const bool drop = text.substr(0, 10) == kDescUsedMark || text.empty() || text[0] == ' ' ||
                      used.count(static_cast<long>(pos)) != 0;
    if (!drop) kept.append(line);
    pos = end;
  }
  kept.append(raw, text_end, std::string::npos);
  ok = ok && out.file().write(kept.data(), kept.size()) == static_cast<long>(kept.size()) &&
       out.commit() == 0;
  if (!ok) {
    out.abort();
    s.report().file_failure("Description Matcher", "Couldn't rewrite the description file",
                            s.Settings.Desc_File, "Its used lines stay marked with asterisks.");
  }
}

}  // namespace

std::string desc_line_name(std::string_view line) {
  line = without_line_feed(line);
  std::string up(line);
  for (char& c : up) c = upper(c);
  std::string name;
  const std::string_view head = std::string_view(up).substr(0, 13);
  if (head.find('.') != std::string_view::npos) {
    for (char c : head)
      if (c != ' ') name += c;
  } else {
    const size_t blank = up.find(' ');
    name = up.substr(0, blank);
    if (blank != std::string::npos) {
      for (size_t k = blank + 1; k < up.size() && k <= blank + 9; ++k) {
        if (up[k] == ' ') continue;
        name += '.';
        name += up.substr(k, 3);
        break;
      }
    }
  }
  if (name.size() > static_cast<size_t>(kDescNameBytes)) name.resize(kDescNameBytes);
  return name;
}

std::string desc_line_text(std::string_view line) {
  line = without_line_feed(line);
  if (line.size() <= 14) return "";
  size_t start = 14;
  while (start < line.size() && start < 72 && line[start] == ' ') ++start;
  std::string text(line.substr(start, kDescTextMax));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int16_t add_desc(Session& s) {
  con::DosFile desc;
  if (s.Settings.Desc_File.empty() ||
      desc.open(s.Settings.Desc_File, con::kOpenUpdate, true) != con::kFileOk) {
    s.report().error("Add Description,,,Description file not found,,,", 1500);
    return -1;
  }
  Buffer buffer;
  if (buffer.p == nullptr) {
    s.report().error("Add Description,,,Could not allocate buffer memory,,,", 1500);
    return -2;
  }

  Progress progress;
  progress.activity = Activity::kDescMatch;
  s.report().begin(progress);
  auto step = [&s, &progress](int phase) {
    progress.phase = phase;
    s.report().step(progress);
  };

  int16_t count = 0;
  // Lines used whose start is too short for the whole mark: the rewrite
  // drops them by their position.
  std::set<long> used;
  std::vector<long> where(kDescBatch);
  std::string line;
  bool at_end = false;
  while (!at_end) {
    step(kDescReading);
    int names = 0;
    while (names < kDescBatch) {
      const long at = desc.tell();
      if (!read_line(desc, &line, kDescLineMax)) {
        at_end = true;
        break;
      }
      char* slot = buffer.p + names * kDescNameBytes;
      std::memset(slot, 0, kDescNameBytes);
      const std::string name = desc_line_name(line);
      std::memcpy(slot, name.data(), name.size());
      where[static_cast<size_t>(names)] = at;
      ++names;
    }
    if (names == 0) break;
    const long after = desc.tell();

    step(kDescMatching);
    for (int i = 0; i < s.Number_Files; ++i) {
      if (!wants_description(s, i)) continue;
      const std::string entry = entry_dos_name(s.file[i]);
      for (int k = 0; k < names; ++k) {
        char* slot = buffer.p + k * kDescNameBytes;
        if (!same_name(slot_name(slot), entry)) continue;
        const long at = where[static_cast<size_t>(k)];
        if (desc.seek(at, SEEK_SET) != at || !read_line(desc, &line, kDescLineMax)) break;
        std::string text_of_line = desc_line_text(line);
        res_reflow(text_of_line, 45);
        // Without room for the text the line stays unused in the file, so
        // the description is not lost.
        if (desc_realloc(s, i, static_cast<int>(text_of_line.size()) + 2) != 0) break;
        desc_put(s, i, text_of_line.c_str());
        set_status(s, static_cast<int16_t>(i), 1);
        ++count;
        progress.count = count;
        step(kDescAdded);
        // The mark covers the line's own characters only, never its line
        // end or the next line.
        const size_t chars = without_line_feed(line).size();
        const size_t mark = std::min<size_t>(10, chars);
        if (mark < 10) used.insert(at);
        desc.seek(at, SEEK_SET);
        desc.write(kDescUsedMark, mark);
        // A used line hands out its description once.
        std::memset(slot, 0, kDescNameBytes);
        break;
      }
    }
    desc.seek(after, SEEK_SET);
  }

  step(kDescRewriting);
  desc.close();
  if (count != 0) rewrite(s, used);
  s.report().end(Activity::kDescMatch);
  return count;
}

}  // namespace yorl
