// The merge of waiting entries into an area database.
#include "core/adb_merge.h"

#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/adb_line.h"
#include "core/adb_recover.h"

namespace yorl {

namespace {

constexpr char kReplaceTag[] = "REPLACE";
constexpr char kRemoveTag[] = "REMOVE";
constexpr int kReplaceTagAt = 22;

// "NAME\0EXT" of a group that starts with a header line, "" otherwise.
std::string header_key(const unsigned char* lines) {
  if (adb_line_type(lines) != kAdbHeader) return {};
  std::string key(adb_header_name(lines));
  key += '\0';
  key.append(adb_header_ext(lines));
  return key;
}

void set_seq(std::string* group, uint16_t seq) {
  for (size_t at = 0; at + kAdbLineSize <= group->size(); at += kAdbLineSize) {
    (*group)[at + 1] = static_cast<char>(seq & 0xff);
    (*group)[at + 2] = static_cast<char>(seq >> 8);
  }
}

const unsigned char* bytes_of(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Whether `lines` stand in the image byte for byte, starting at a line.
bool holds_lines(std::string_view image, std::string_view lines) {
  for (size_t at = image.find(lines); at != std::string_view::npos; at = image.find(lines, at + 1))
    if (at % kAdbLineSize == 0) return true;
  return false;
}

// Whether the file entry `lines` has no description of its own: no text in
// its description lines, or only `undescribed` (the default description a
// listed file gets), blanks at the ends aside.
bool undescribed_entry(std::string_view lines, std::string_view undescribed) {
  const auto trim = [](std::string_view t) {
    const size_t from = t.find_first_not_of(' ');
    if (from == std::string_view::npos) return std::string_view();
    return t.substr(from, t.find_last_not_of(' ') + 1 - from);
  };
  std::string text;
  for (size_t at = kAdbLineSize; at + kAdbLineSize <= lines.size(); at += kAdbLineSize) {
    const unsigned char* line = bytes_of(lines) + at;
    if (adb_line_type(line) != kAdbDescription) continue;
    const std::string_view t = trim(adb_description_text(line));
    if (t.empty()) continue;
    if (!text.empty()) text += ' ';
    text.append(t);
  }
  return text.empty() || text == trim(undescribed);
}

// Whether a group may be the start of a longer entry cut short: a header
// or a text line's first half.
bool may_be_torn(std::string_view lines) {
  if (lines.size() < static_cast<size_t>(kAdbLineSize)) return false;
  const int type = adb_line_type(bytes_of(lines));
  return type == kAdbHeader || (type == kAdbText && adb_line_number(bytes_of(lines)) == 0);
}

// The first line of a group without its sequence number: entries torn from
// one another share it.
std::string first_line_key(std::string_view lines) { return adb_group_key(bytes_of(lines), 1); }

// Groups by their first line, of those that may be torn or torn from.
class FirstLines {
 public:
  void add(std::string_view lines, size_t index) {
    if (may_be_torn(lines)) index_.emplace(first_line_key(lines), index);
  }
  // The indexes of the groups whose first line is that of `lines`.
  template <typename F>
  void each(std::string_view lines, F f) const {
    if (!may_be_torn(lines)) return;
    auto [from, to] = index_.equal_range(first_line_key(lines));
    for (auto it = from; it != to; ++it)
      if (f(it->second)) return;
  }

 private:
  std::unordered_multimap<std::string, size_t> index_;
};

MergeResult merge_upload(std::string_view db, std::string_view up, std::string_view undescribed,
                         MergeResult r) {
  // The upload file as the groups it holds, read past damage.
  AdbRecovered found = adb_recover_upload(up);
  r.waiting_cut = found.tail;
  r.waiting_skipped = found.skipped;
  r.waiting_damaged = found.places;
  r.waiting_dropped = found.dropped_lines;
  const std::vector<std::string>& groups = found.groups;
  auto key_of = [](std::string_view lines) {
    return adb_group_key(bytes_of(lines), static_cast<int>(lines.size() / kAdbLineSize));
  };
  // The database's groups, and what takes the place of a torn one.
  std::vector<std::string_view> db_groups;
  std::vector<std::string> in_place;
  FirstLines db_firsts, up_firsts;
  for (const AdbGroup& g : adb_split_groups(bytes_of(db), db.size())) {
    db_groups.push_back(
        db.substr(g.first * kAdbLineSize, static_cast<size_t>(g.count) * kAdbLineSize));
    db_firsts.add(db_groups.back(), db_groups.size() - 1);
  }
  // The first entry of each file name the database lists.
  std::unordered_map<std::string, size_t> db_names;
  for (size_t j = 0; j < db_groups.size(); ++j)
    if (std::string key = header_key(bytes_of(db_groups[j])); !key.empty())
      db_names.emplace(std::move(key), j);
  in_place.resize(db_groups.size());
  for (size_t k = 0; k < groups.size(); ++k) up_firsts.add(groups[k], k);
  std::unordered_map<std::string, bool> held;
  for (const std::string& g : groups) held.emplace(key_of(g), false);
  auto mark = [&held, &key_of](std::string_view lines) {
    auto it = held.find(key_of(lines));
    if (it != held.end()) it->second = true;
  };
  // This file's stray description lines, which joined the database entry
  // above them when they were merged: that entry without them is the one it
  // was, which this file may hold too (under another number).
  std::set<std::string_view> strays;
  for (const std::string& g : groups)
    if (adb_line_type(bytes_of(g)) == kAdbDescription) strays.insert(g);
  for (std::string_view lines : db_groups) {
    mark(lines);
    for (bool cut = !strays.empty(); cut;) {
      cut = false;
      for (std::string_view s : strays) {
        if (lines.size() > s.size() && lines.ends_with(s)) {
          lines.remove_suffix(s.size());
          mark(lines);
          cut = true;
          break;
        }
      }
    }
  }
  std::string appended;
  for (size_t k = 0; k < groups.size(); ++k) {
    const std::string& lines = groups[k];
    const int type = adb_line_type(bytes_of(lines));
    // Stray description lines joined the database's last entry when they
    // were merged (and so did that entry, when this file holds it too): such
    // groups are no groups of the database, but their lines, byte for byte,
    // tell that they were merged already. An entry the file holds twice
    // (written again past damage that hid the first) is added once.
    bool& taken = held[key_of(lines)];
    if (taken || holds_lines(db, lines)) {
      ++r.left_out;
      continue;
    }
    // Torn: the whole entry is in this file or in the database.
    bool torn = false;
    up_firsts.each(lines,
                   [&](size_t j) { return torn = j != k && adb_torn_from(lines, groups[j]); });
    db_firsts.each(lines,
                   [&](size_t j) { return torn = torn || adb_torn_from(lines, db_groups[j]); });
    if (torn) {
      ++r.left_out;
      continue;
    }
    taken = true;
    // The whole entry of one the database holds torn (merged before the
    // upload was run again) takes its place.
    size_t replace = db_groups.size();
    db_firsts.each(lines, [&](size_t j) {
      if (!in_place[j].empty() || !adb_torn_from(db_groups[j], lines)) return false;
      replace = j;
      return true;
    });
    // A file the database lists already under another entry (the sysop
    // listed the upload before its entry arrived): the caller's entry takes
    // the place of one with no description of its own (when it has one); a
    // description the sysop gave stays.
    if (replace == db_groups.size() && type == kAdbHeader) {
      if (auto it = db_names.find(header_key(bytes_of(lines))); it != db_names.end()) {
        if (!in_place[it->second].empty() || undescribed_entry(lines, undescribed) ||
            !undescribed_entry(db_groups[it->second], undescribed)) {
          ++r.left_out;
          ++r.left_out_by_name;
          continue;
        }
        replace = it->second;
      }
    }
    if (replace < db_groups.size()) {
      in_place[replace] = lines;
      set_seq(&in_place[replace], adb_line_seq(bytes_of(db_groups[replace])));
      ++r.replaced;
      continue;
    }
    std::string group(lines);
    // Only those join an entry by their number (same low byte), as the
    // format has always been read. Any other group that would join the line
    // before it takes the next number: joined to an entry it would clear
    // its name or change what it is, and joined to a group merged here, the
    // next merge of the same file would not find that group and append it
    // again. (A replacement keeps the number of the group it replaces, so
    // the database's last line keeps its number.)
    const bool stray_lines = type == kAdbDescription && appended.empty();
    const std::string_view last = appended.empty() ? db : std::string_view(appended);
    if (!last.empty() && type != kAdbHeader && !stray_lines) {
      const uint16_t before = adb_line_seq(bytes_of(last) + last.size() - kAdbLineSize);
      if ((adb_line_seq(bytes_of(group)) & 0xff) == (before & 0xff))
        set_seq(&group, static_cast<uint16_t>(before + 1));
    }
    appended += group;
    ++r.added;
  }
  if (r.replaced == 0) {
    r.bytes.assign(db);
  } else {
    r.bytes.reserve(db.size() + appended.size() + static_cast<size_t>(kAdbGroupBytes));
    for (size_t j = 0; j < db_groups.size(); ++j)
      r.bytes += in_place[j].empty() ? db_groups[j] : std::string_view(in_place[j]);
  }
  r.bytes += appended;
  return r;
}

MergeResult merge_pending(std::string_view db, std::string_view pend, MergeResult r) {
  // The database as groups, which replacements change in place.
  std::vector<std::string> out;
  std::set<std::string> keys;
  std::map<std::string, size_t> first_of_name;
  auto note = [&](size_t k) {
    const unsigned char* g = bytes_of(out[k]);
    keys.insert(adb_group_key(g, static_cast<int>(out[k].size() / kAdbLineSize)));
    const std::string name = header_key(g);
    if (!name.empty()) first_of_name.emplace(name, k);
  };
  for (const AdbGroup& g : adb_split_groups(bytes_of(db), db.size())) {
    out.emplace_back(
        db.substr(g.first * kAdbLineSize, static_cast<size_t>(g.count) * kAdbLineSize));
    note(out.size() - 1);
  }
  // The pending file as the groups it holds, read past damage.
  AdbRecovered found = adb_recover_pending(pend);
  r.waiting_cut = found.tail;
  r.waiting_skipped = found.skipped;
  r.waiting_damaged = found.places;
  std::string replace;  // the name of the mark before the next entry
  // Entries left out because an entry of their name was listed: when a
  // remove mark later in the file takes that one out, the entry comes in
  // (an entry and then the mark that takes the old one out: the new one is
  // listed), as a merge made again, which meets no old one, adds it.
  std::map<std::string, std::string> waiting_for_name;
  for (std::string& group : found.groups) {
    const unsigned char* lines = bytes_of(group);
    const int count = static_cast<int>(group.size() / kAdbLineSize);
    if (adb_line_type(lines) == kAdbSkip) {
      std::string name, ext;
      if (adb_is_remove_mark(lines, &name, &ext)) {
        // The first entry of that name, size and date leaves; none there
        // (taken out by an earlier merge of the same file) leaves nothing
        // to do.
        replace.clear();
        const std::string key = name + '\0' + ext;
        size_t k = 0;
        for (; k < out.size(); ++k) {
          const unsigned char* o = bytes_of(out[k]);
          if (header_key(o) == key && adb_header_size(o) == adb_header_size(lines) &&
              adb_header_date(o) == adb_header_date(lines))
            break;
        }
        if (k == out.size()) continue;
        out.erase(out.begin() + static_cast<long>(k));
        keys.clear();
        first_of_name.clear();
        for (size_t k = 0; k < out.size(); ++k) note(k);
        ++r.removed;
        const auto w = waiting_for_name.find(key);
        if (w != waiting_for_name.end() && first_of_name.count(key) == 0) {
          std::string entry = std::move(w->second);
          waiting_for_name.erase(w);
          set_seq(&entry,
                  out.empty() ? 0 : static_cast<uint16_t>(adb_line_seq(bytes_of(out.back())) + 1));
          out.push_back(std::move(entry));
          note(out.size() - 1);
          ++r.added;
          --r.left_out;
        }
        continue;
      }
      replace = adb_is_replace_mark(lines, &name, &ext) ? name + '\0' + ext : std::string();
      continue;
    }
    const std::string name = header_key(lines);
    const bool replacing = !replace.empty() && name == replace;
    replace.clear();
    if (replacing) {
      auto it = first_of_name.find(name);
      if (it != first_of_name.end()) {
        std::string& old = out[it->second];
        // The place keeps its number, so it groups with its neighbours as
        // before.
        set_seq(&group, adb_line_seq(bytes_of(old)));
        if (old != group) {
          old = group;
          note(it->second);
        }
        ++r.replaced;
        continue;
      }
    } else if (keys.count(adb_group_key(lines, count)) != 0) {
      ++r.left_out;
      continue;
    } else if (!name.empty() && first_of_name.count(name) != 0) {
      waiting_for_name[name] = group;
      ++r.left_out;
      continue;
    }
    const uint16_t seq =
        out.empty() ? 0 : static_cast<uint16_t>(adb_line_seq(bytes_of(out.back())) + 1);
    set_seq(&group, seq);
    out.push_back(std::move(group));
    note(out.size() - 1);
    ++r.added;
  }
  for (const std::string& g : out) r.bytes += g;
  return r;
}

}  // namespace

MergeResult adb_merge(std::string_view db, std::string_view waiting, MergeKind kind,
                      std::string_view undescribed) {
  MergeResult r;
  r.db_cut = db.size() % kAdbLineSize;
  db.remove_suffix(r.db_cut);
  if (kind == MergeKind::kUpload) return merge_upload(db, waiting, undescribed, std::move(r));
  return merge_pending(db, waiting, std::move(r));
}

bool adb_torn_from(std::string_view part, std::string_view whole) {
  if (part.size() % kAdbLineSize != 0 || whole.size() % kAdbLineSize != 0 ||
      part.size() >= whole.size() || !may_be_torn(part) || !may_be_torn(whole))
    return false;
  const auto line_key = [](std::string_view lines, size_t k) {
    return adb_group_key(bytes_of(lines) + k * kAdbLineSize, 1);
  };
  if (line_key(part, 0) != line_key(whole, 0)) return false;
  // Each further line of `part` is one of `whole`, in order: a kill takes
  // the last lines, damage inside the entry those it stood in (description
  // lines carry their number, so each stands for one place only).
  const size_t part_lines = part.size() / kAdbLineSize, whole_lines = whole.size() / kAdbLineSize;
  size_t j = 1;
  for (size_t i = 1; i < part_lines; ++i, ++j) {
    const std::string key = line_key(part, i);
    while (j < whole_lines && line_key(whole, j) != key) ++j;
    if (j == whole_lines) return false;
  }
  return true;
}

bool adb_replace_torn(std::string* db, std::string_view whole) {
  const std::string_view image(*db);
  for (const AdbGroup& g : adb_split_groups(bytes_of(image), image.size())) {
    const size_t at = g.first * kAdbLineSize;
    const size_t size = static_cast<size_t>(g.count) * kAdbLineSize;
    if (!adb_torn_from(image.substr(at, size), whole)) continue;
    std::string group(whole);
    set_seq(&group, adb_line_seq(bytes_of(image) + at));
    db->replace(at, size, group);
    return true;
  }
  return false;
}

ListedName adb_upload_over_listed(std::string* db, std::string_view entry,
                                  std::string_view undescribed) {
  const std::string key = header_key(bytes_of(entry));
  if (key.empty() || entry.size() % kAdbLineSize != 0) return ListedName::kNone;
  const std::string_view image(*db);
  for (const AdbGroup& g : adb_split_groups(bytes_of(image), image.size())) {
    const size_t at = g.first * kAdbLineSize;
    if (header_key(bytes_of(image) + at) != key) continue;
    const size_t size = static_cast<size_t>(g.count) * kAdbLineSize;
    if (undescribed_entry(entry, undescribed) ||
        !undescribed_entry(image.substr(at, size), undescribed))
      return ListedName::kKept;
    std::string group(entry);
    set_seq(&group, adb_line_seq(bytes_of(image) + at));
    db->replace(at, size, group);
    return ListedName::kReplaced;
  }
  return ListedName::kNone;
}

int adb_entry_count(std::string_view db) {
  int n = 0;
  for (const AdbGroup& g : adb_split_groups(bytes_of(db), db.size() - db.size() % kAdbLineSize))
    if (!g.skip) ++n;
  return n;
}

MergeResult adb_merge_capped(std::string_view db, std::string_view waiting, MergeKind kind,
                             int max_entries, std::string* rest, std::string_view undescribed) {
  rest->clear();
  MergeResult all = adb_merge(db, waiting, kind, undescribed);
  if (adb_entry_count(all.bytes) <= max_entries) return all;
  // The places the waiting file may be cut: after each group that is not a
  // replace mark (or other skipped group), which belongs to what follows.
  const std::string_view whole = waiting.substr(0, waiting.size() - all.waiting_cut);
  std::vector<size_t> cuts{0};
  if (kind == MergeKind::kUpload) {
    // Read past damage: after each group it gives.
    for (size_t end : adb_recover_upload(whole).ends) cuts.push_back(end);
  } else {
    const AdbRecovered found = adb_recover_pending(whole);
    for (size_t k = 0; k < found.groups.size(); ++k)
      if (adb_line_type(bytes_of(found.groups[k])) != kAdbSkip) cuts.push_back(found.ends[k]);
  }
  // More of the waiting file never gives fewer entries, so the longest run
  // that fits is found by halving.
  size_t lo = 0, hi = cuts.size() - 1;  // cuts[lo] fits, cuts[hi] does not
  MergeResult best = adb_merge(db, whole.substr(0, 0), kind, undescribed);
  if (adb_entry_count(best.bytes) > max_entries) {
    rest->assign(whole);
    best.waiting_cut = all.waiting_cut;
    return best;
  }
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    MergeResult r = adb_merge(db, whole.substr(0, cuts[mid]), kind, undescribed);
    if (adb_entry_count(r.bytes) <= max_entries) {
      lo = mid;
      best = std::move(r);
    } else {
      hi = mid;
    }
  }
  rest->assign(whole.substr(cuts[lo]));
  best.waiting_cut = all.waiting_cut;
  return best;
}

void adb_put_replace_mark(unsigned char* line, uint16_t seq, std::string_view name,
                          std::string_view ext) {
  adb_put_header(line, seq, name, ext, 0, 0);
  line[0] = static_cast<unsigned char>(kAdbSkip);
  std::memcpy(line + kReplaceTagAt, kReplaceTag, sizeof kReplaceTag - 1);
}

void adb_put_remove_mark(unsigned char* line, uint16_t seq, std::string_view name,
                         std::string_view ext, uint32_t size, uint16_t date) {
  adb_put_header(line, seq, name, ext, size, date);
  line[0] = static_cast<unsigned char>(kAdbSkip);
  std::memcpy(line + kReplaceTagAt, kRemoveTag, sizeof kRemoveTag - 1);
}

bool adb_is_remove_mark(const unsigned char* line, std::string* name, std::string* ext) {
  if (adb_line_type(line) != kAdbSkip ||
      std::memcmp(line + kReplaceTagAt, kRemoveTag, sizeof kRemoveTag) != 0)
    return false;
  *name = adb_header_name(line);
  *ext = adb_header_ext(line);
  return true;
}

bool adb_is_replace_mark(const unsigned char* line, std::string* name, std::string* ext) {
  if (adb_line_type(line) != kAdbSkip ||
      std::memcmp(line + kReplaceTagAt, kReplaceTag, sizeof kReplaceTag - 1) != 0)
    return false;
  *name = adb_header_name(line);
  *ext = adb_header_ext(line);
  return true;
}

}  // namespace yorl
