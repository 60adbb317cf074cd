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

MergeResult merge_upload(std::string_view db, std::string_view up, MergeResult r) {
  // The upload file as the groups it holds, read past damage.
  AdbRecovered found = adb_recover_upload(up);
  r.waiting_cut = found.tail;
  r.waiting_skipped = found.skipped;
  r.waiting_damaged = found.places;
  const std::vector<std::string>& groups = found.groups;
  auto key_of = [](std::string_view lines) {
    return adb_group_key(bytes_of(lines), static_cast<int>(lines.size() / kAdbLineSize));
  };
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
  for (const AdbGroup& g : adb_split_groups(bytes_of(db), db.size())) {
    std::string_view lines =
        db.substr(g.first * kAdbLineSize, static_cast<size_t>(g.count) * kAdbLineSize);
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
  r.bytes.assign(db);
  for (const std::string& lines : groups) {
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
    taken = true;
    std::string group(lines);
    // Only those join an entry by their number (same low byte), as the
    // format has always been read. Any other group that would join the line
    // before it takes the next number: joined to an entry it would clear
    // its name or change what it is, and joined to a group merged here, the
    // next merge of the same file would not find that group and append it
    // again.
    const bool stray_lines = type == kAdbDescription && r.bytes.size() == db.size();
    if (!r.bytes.empty() && type != kAdbHeader && !stray_lines) {
      const uint16_t before = adb_line_seq(bytes_of(r.bytes) + r.bytes.size() - kAdbLineSize);
      if ((adb_line_seq(bytes_of(group)) & 0xff) == (before & 0xff))
        set_seq(&group, static_cast<uint16_t>(before + 1));
    }
    r.bytes += group;
    ++r.added;
  }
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
  std::string replace;  // the name of the mark before the next entry
  for (const AdbGroup& g : adb_split_groups(bytes_of(pend), pend.size())) {
    const unsigned char* lines = bytes_of(pend) + g.first * kAdbLineSize;
    std::string group(
        pend.substr(g.first * kAdbLineSize, static_cast<size_t>(g.count) * kAdbLineSize));
    if (g.skip) {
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
    } else if (keys.count(adb_group_key(lines, g.count)) != 0 ||
               (!name.empty() && first_of_name.count(name) != 0)) {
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

MergeResult adb_merge(std::string_view db, std::string_view waiting, MergeKind kind) {
  MergeResult r;
  r.db_cut = db.size() % kAdbLineSize;
  db.remove_suffix(r.db_cut);
  if (kind == MergeKind::kUpload) return merge_upload(db, waiting, std::move(r));
  r.waiting_cut = waiting.size() % kAdbLineSize;
  waiting.remove_suffix(r.waiting_cut);
  return merge_pending(db, waiting, std::move(r));
}

int adb_entry_count(std::string_view db) {
  int n = 0;
  for (const AdbGroup& g : adb_split_groups(bytes_of(db), db.size() - db.size() % kAdbLineSize))
    if (!g.skip) ++n;
  return n;
}

MergeResult adb_merge_capped(std::string_view db, std::string_view waiting, MergeKind kind,
                             int max_entries, std::string* rest) {
  rest->clear();
  MergeResult all = adb_merge(db, waiting, kind);
  if (adb_entry_count(all.bytes) <= max_entries) return all;
  // The places the waiting file may be cut: after each group that is not a
  // replace mark (or other skipped group), which belongs to what follows.
  const std::string_view whole = waiting.substr(0, waiting.size() - all.waiting_cut);
  std::vector<size_t> cuts{0};
  if (kind == MergeKind::kUpload) {
    // An upload file read past damage: after each group it gives.
    for (size_t end : adb_recover_upload(whole).ends) cuts.push_back(end);
  } else {
    for (const AdbGroup& g : adb_split_groups(bytes_of(whole), whole.size()))
      if (!g.skip) cuts.push_back((g.first + static_cast<size_t>(g.count)) * kAdbLineSize);
  }
  // More of the waiting file never gives fewer entries, so the longest run
  // that fits is found by halving.
  size_t lo = 0, hi = cuts.size() - 1;  // cuts[lo] fits, cuts[hi] does not
  MergeResult best = adb_merge(db, whole.substr(0, 0), kind);
  if (adb_entry_count(best.bytes) > max_entries) {
    rest->assign(whole);
    best.waiting_cut = all.waiting_cut;
    return best;
  }
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    MergeResult r = adb_merge(db, whole.substr(0, cuts[mid]), kind);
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
