// primer's import of one conference from PCBoard's own files.
#include "primer/importer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "core/adb_line.h"
#include "core/conf_paths.h"
#include "core/dir_lst.h"
#include "core/fileutil.h"
#include "core/sort_order.h"
#include "core/text.h"
#include "core/written_list.h"
#include "platform/dos_file.h"
#include "platform/process.h"

namespace yorl::primer {
namespace {

std::string trim_right(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
    s.remove_suffix(1);
  return std::string(s);
}

// A download path as DLPATH.LST and the area record compare: upper case,
// without the trailing "\".
std::string path_key(std::string_view p) {
  std::string k = upper_ascii(trim_right(p));
  while (k.size() > 1 && k.back() == '\\') k.pop_back();
  return k;
}

// The plain files of a download path, by their DOS names ("NAME.EXT",
// "NAME").
using DiskFiles = std::map<std::string, platform::FindData>;

DiskFiles list_disk_files(const std::string& path) {
  DiskFiles out;
  if (path.empty()) return out;
  platform::DirSearch s;
  for (int r = s.first(path + "\\*.*", 0); r == 0; r = s.next()) out[s.data().name] = s.data();
  return out;
}

// A large file's size as its DIR line gives it (in kilobytes, rounded up,
// core/dir_line.h) and as the disk does: the disk's exact size when the
// line stands for it, so the database is exact and the line comes back the
// same; files of 4 GB and more keep the largest size the database holds.
uint32_t listed_size(uint32_t from_line, const platform::FindData& d) {
  if (d.too_large) return 0xFFFFFFFFu;
  const uint64_t k = 1024;
  if (d.size >= 1000000000u && from_line > d.size && from_line - d.size < k &&
      (from_line % k == 0 || from_line == 0xFFFFFFFFu))
    return d.size;
  return from_line;
}

// The folders listed once for the whole conference, by path_key.
using DiskIndex = std::map<std::string, DiskFiles>;

const DiskFiles& files_of(const DiskIndex& disk, const std::string& path) {
  static const DiskFiles kNone;
  auto it = disk.find(path_key(path));
  return it == disk.end() ? kNone : it->second;
}

// The area's download paths that are set, in order.
std::vector<std::string> paths_of(const arealist& a) {
  std::vector<std::string> out;
  for (int n = 1; n <= 3; ++n)
    if (!a.path(n).empty()) out.push_back(a.path(n));
  return out;
}

// The name the disk check matches an entry by (core/adb_line.h): byte for
// byte with the disk's upper-case name, so a listed "lower.zip" finds no file.
std::string disk_name(const AdbEntry& e) { return adb_file_name(e.name, e.ext); }

// The lines of a text file: CR LF or LF, trailing blanks removed; a Ctrl-Z
// ends it.
std::vector<std::string> text_lines(std::string_view bytes) {
  const size_t eof = bytes.find('\x1a');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  std::vector<std::string> out;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t lf = bytes.find('\n', at);
    if (lf == std::string_view::npos) lf = bytes.size();
    out.push_back(trim_right(bytes.substr(at, lf - at)));
    at = lf + 1;
  }
  return out;
}

// The DIR format used when the sysop's menu cannot be kept as a header:
// the area number, two blanks, the name, a line break.
void default_dir_format(AreaInfo* info) {
  for (int i = 0; i < kDirInfoRecords; ++i) info->set_dirinfo(i, 0, 0, "");
  info->set_dirinfo(0, 3, 2, "");
  info->set_dirinfo(1, 2, kDirFieldText, "  ");
  info->set_dirinfo(2, -35, 3, "");
  info->set_dirinfo(3, 1, 8, "");
}

// Reads one of the conference's own PCBoard files (DIR.LST, DLPATH.LST, the
// DIR menu) and records it among the imported files. False, with bytes
// empty, when the file is not named or cannot be read.
bool read_conference_file(const std::string& path, std::string* bytes, ConferenceImport* ci) {
  if (path.empty() || read_whole_file(path, bytes) != 0) {
    bytes->clear();
    return false;
  }
  ci->files.push_back(
      ImportedFile{path, bytes->size(), content_hash(*bytes), false, detect_layout(*bytes)});
  return true;
}

// The positions of `order` (a permutation of 0 .. n-1) that stand out of
// their old order: all but one longest run that keeps it (the longest
// increasing subsequence), so what a rewrite moves is as little as can be.
std::vector<bool> out_of_order(const std::vector<size_t>& order) {
  const size_t n = order.size();
  std::vector<size_t> tail_value;  // tail_value[k]: the last value of the best run of k + 1
  std::vector<size_t> tail_at;     // and its index in order
  std::vector<size_t> before(n, SIZE_MAX);
  for (size_t i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(
        std::lower_bound(tail_value.begin(), tail_value.end(), order[i]) - tail_value.begin());
    if (k > 0) before[i] = tail_at[k - 1];
    if (k == tail_value.size()) {
      tail_value.push_back(order[i]);
      tail_at.push_back(i);
    } else {
      tail_value[k] = order[i];
      tail_at[k] = i;
    }
  }
  std::vector<bool> moved(n, true);
  for (size_t i = tail_at.empty() ? SIZE_MAX : tail_at.back(); i != SIZE_MAX; i = before[i])
    moved[i] = false;
  return moved;
}

// The work on one DIR file and the areas that name it.
struct FileWork {
  std::vector<int> areas;  // in order
};

// The buffers of one worker, kept from file to file: a board's DIR files
// are many and large, and fresh memory for each costs more than the work.
struct Scratch {
  std::unique_ptr<char[]> file;  // a DIR file's bytes, not cleared first
  size_t room = 0;
  std::string whole, db;
};

// Reads a whole file into the scratch buffer. False when it cannot be read.
bool read_into(const std::string& path, Scratch* s, std::string_view* bytes) {
  platform::DosFile f;
  if (path.empty() || f.open(path, platform::kOpenRead, false) != platform::kFileOk) return false;
  const long size = f.size();
  size_t have = 0;
  // Room for the file and a byte more, so its end is seen in one read.
  const auto grow = [s, &have](size_t want) {
    if (s->room >= want) return;
    auto bigger = std::make_unique_for_overwrite<char[]>(want);
    if (have > 0) std::memcpy(bigger.get(), s->file.get(), have);
    s->file = std::move(bigger);
    s->room = want;
  };
  grow(static_cast<size_t>(size > 0 ? size : 0) + 1);
  for (;;) {
    if (have == s->room) grow(2 * s->room);
    const long n = f.read(s->file.get() + have, s->room - have);
    if (n < 0) return false;
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  *bytes = std::string_view(s->file.get(), have);
  return !f.error();
}

// Imports one DIR file into the databases of the areas that name it: each
// entry goes to the area whose download path holds its file (else the
// first), each comment line with the entry after it (the last ones with the
// entry before them); the notes of the file and of its areas; the
// databases handed to `store`.
bool import_dir_file(const FileWork& work, ConferenceImport* ci, const DiskIndex& disk,
                     const std::vector<std::string>& extra_paths, const StoreDatabase& store,
                     DirFileNotes* fn, std::vector<DiskEntry>* disk_entries,
                     std::vector<ImportedFile>* files, Scratch* scratch) {
  const int regular = static_cast<int>(ci->areas.size()) - 2;
  fn->areas = work.areas;
  fn->path = ci->areas[work.areas[0]].dirfile();
  std::string_view bytes;
  const bool missing = !read_into(fn->path, scratch, &bytes);
  if (missing) bytes = {};
  DirReader reader;
  // A Ctrl-Z that is not the file's last byte ends the text for DOS, but
  // PCBoard appends its entries after one: the whole file is read, the
  // mark left out (yorl writes the file without it, the entries after it
  // too), and the report names its line.
  const size_t mark = bytes.find('\x1a');
  if (mark != std::string_view::npos &&
      bytes.find_first_not_of('\x1a', mark) != std::string_view::npos) {
    const DirEndMarks marks = dir_text_past_marks(bytes, &scratch->whole);
    fn->eof_mark_line = marks.line;
    fn->lines_after_eof = marks.lines_after;
    read_dir_file(scratch->whole, &reader);
  } else {
    read_dir_file(bytes, &reader);
  }
  fn->lines = reader.notes();
  fn->bytes_after_eof = reader.stats().bytes_after_eof;
  // The layout from the lines as the reader split them (detect_layout's
  // rule, without a pass of its own over the file).
  const DirReadStats& split = reader.stats();
  fn->layout.lf = split.lf_ends > split.crlf_ends;
  fn->layout.ctrl_z = !bytes.empty() && bytes.back() == '\x1a';
  const FileLayout as_read = fn->layout;
  if (split.lf_ends > 0 && split.crlf_ends > 0)
    fn->line_ends = lines_ending_otherwise(bytes, fn->layout);
  const bool upload = work.areas[0] >= regular;
  if (upload && fn->layout.ctrl_z) {
    // PCBoard appends to an upload DIR file after a Ctrl-Z too: YORL writes
    // it without one.
    fn->ctrl_z_dropped = true;
    fn->layout.ctrl_z = false;
  }
  std::vector<DirItem>& items = reader.items();

  // Which area each item goes to.
  std::vector<size_t> owner(items.size(), 0);  // index into work.areas
  if (work.areas.size() > 1) {
    std::vector<size_t> entry_owner(items.size(), SIZE_MAX);
    for (size_t k = 0; k < items.size(); ++k) {
      if (items[k].entry.type != kAdbHeader) continue;
      const std::string name = disk_name(items[k].entry);
      size_t to = SIZE_MAX;
      for (size_t m = 0; m < work.areas.size() && to == SIZE_MAX; ++m)
        for (const std::string& p : paths_of(ci->areas[work.areas[m]]))
          if (files_of(disk, p).count(name) != 0) to = m;
      if (to == SIZE_MAX) {
        ++fn->entries_to_first;
        to = 0;
      } else {
        ++fn->entries_by_disk;
      }
      entry_owner[k] = to;
    }
    // Comment lines go with the entry after them; those after the last
    // entry with the entry before them.
    size_t next = SIZE_MAX;
    for (size_t k = items.size(); k-- > 0;) {
      if (entry_owner[k] != SIZE_MAX) next = entry_owner[k];
      owner[k] = next;
    }
    size_t last = 0;
    for (size_t k = 0; k < items.size(); ++k) {
      if (owner[k] == SIZE_MAX) owner[k] = last;
      if (entry_owner[k] != SIZE_MAX) last = entry_owner[k];
    }
  }

  std::vector<std::vector<size_t>> of_area(work.areas.size());
  for (size_t k = 0; k < items.size(); ++k) of_area[owner[k]].push_back(k);

  bool held = false;
  std::vector<size_t> write_order;  // the items in the order YORL writes the file
  std::string& db = scratch->db;
  unsigned char lines[kAdbGroupBytes];
  for (size_t m = 0; m < work.areas.size(); ++m) {
    const int index = work.areas[m];
    arealist& a = ci->areas[index];
    AreaNotes& n = ci->notes[index];
    n.dir_file = fn->path;
    n.dir_missing = missing;
    n.dir_index = -1;  // set by the caller
    std::vector<size_t>& mine = of_area[m];
    if (mine.size() > static_cast<size_t>(kMaxAreaItems)) {
      n.items_dropped = static_cast<int>(mine.size()) - kMaxAreaItems;
      n.held = held = true;
      for (size_t k = kMaxAreaItems; k < mine.size(); ++k)
        n.left_out.push_back(items[mine[k]].entry);
      mine.resize(kMaxAreaItems);
    }

    // Listed files that lie in an additional path of DLPATH.LST (in no
    // area): the path becomes the area's next download path, up to three.
    if (index < regular) {
      for (const std::string& extra : extra_paths) {
        if (paths_of(a).size() >= 3) break;
        const DiskFiles& there = files_of(disk, extra);
        int count = 0;
        for (size_t k : mine) {
          const AdbEntry& e = items[k].entry;
          if (e.type != kAdbHeader || there.count(disk_name(e)) == 0) continue;
          bool found = false;
          for (const std::string& p : paths_of(a))
            found = found || files_of(disk, p).count(disk_name(e)) != 0;
          if (!found) ++count;
        }
        if (count == 0) continue;
        a.set_text(paths_of(a).size() == 1 ? AreaField::kPath2 : AreaField::kPath3, extra);
        n.paths_added.emplace_back(extra, count);
      }
    }

    // The disk check as yorl makes it: a file goes to the first entry of its
    // name, with the date of the last path that holds it.
    const std::vector<std::string> paths = paths_of(a);
    std::map<std::string, std::string> where;  // name -> the folder holding it last
    std::set<std::string> on_disk;
    for (const std::string& p : paths)
      for (const auto& [name, d] : files_of(disk, p)) {
        where[name] = p;
        on_disk.insert(name);
        if (d.too_large) n.too_large.push_back(name);
      }
    std::set<std::string> matched;
    uint16_t newest = 0;
    std::vector<const AdbEntry*> entries;
    db.clear();
    db.reserve(mine.size() * 3 * kAdbLineSize);
    for (size_t seq = 0; seq < mine.size(); ++seq) {
      AdbEntry& e = items[mine[seq]].entry;
      entries.push_back(&e);
      if (e.type == kAdbHeader) {
        ++n.entries;
        newest = std::max(newest, e.date);
        const std::string name = disk_name(e);
        auto at = where.find(name);
        if (at == where.end() || matched.count(name) != 0) {
          if (!paths.empty()) ++n.missing_on_disk;
        } else {
          matched.insert(name);
          const platform::FindData& d = files_of(disk, at->second).at(name);
          e.size = listed_size(e.size, d);
          if (d.date != e.date) ++n.dates_differ;
          disk_entries->push_back(DiskEntry{at->second + "\\" + name, e.date, d.date});
        }
        n.bytes += e.size;
      } else {
        ++n.comments;
      }
      const AdbEncoded enc = adb_encode(e, static_cast<uint16_t>(seq & 0xFFFF), lines);
      db.append(reinterpret_cast<const char*>(lines),
                static_cast<size_t>(enc.count) * kAdbLineSize);
    }
    for (const std::string& f : on_disk)
      if (matched.count(f) == 0) ++n.unlisted_on_disk;
    a.set_num_files(static_cast<int16_t>(n.entries));
    a.set_total_bytes(total_bytes_of(n.bytes));
    a.set_newest_date(newest);

    // The order a re-sort gives the area's lines.
    const std::vector<size_t> sorted = sorted_positions(
        entries, SortKeys{a.sort_key1(), a.sort_order1(), a.sort_key2(), a.sort_order2()});
    for (size_t s : sorted) write_order.push_back(mine[s]);
    if (!store(static_cast<size_t>(index), db)) return false;
  }

  // The lines a rewrite of the file from its areas moves (none when it
  // keeps the order, as a file YORL wrote does).
  if (!std::is_sorted(write_order.begin(), write_order.end())) {
    const std::vector<bool> moved = out_of_order(write_order);
    // In the order of the file's lines, each line once (the pieces of a
    // split line share its number).
    std::vector<bool> item_moved(items.size(), false);
    for (size_t i = 0; i < write_order.size(); ++i)
      if (moved[i]) item_moved[write_order[i]] = true;
    for (size_t k = 0; k < items.size(); ++k)
      if (item_moved[k] && (fn->moved.empty() || fn->moved.back() != items[k].line))
        fn->moved.push_back(items[k].line);
  }

  if (!missing)
    files->push_back(ImportedFile{fn->path, bytes.size(), content_hash(bytes), held, as_read});
  return true;
}

}  // namespace

bool import_conference(const conflist& conf, int number, std::string_view root,
                       const SortDefaults& defaults, uint16_t today, const StoreDatabase& store,
                       ConferenceImport* out) {
  ConferenceImport& ci = *out;
  ci = ConferenceImport{};
  ci.number = number;
  ci.name = conf.name;

  // DIR.LST: one area a record, in order.
  std::string dirlst;
  ci.dirlst_missing = !read_conference_file(conf.dir_lst, &dirlst, &ci);
  size_t records = dirlst.size() / kDirLstRecordSize;
  if (dirlst.size() % kDirLstRecordSize != 0)
    ci.messages.push_back("DIR.LST ends in a partial record of " +
                          std::to_string(dirlst.size() % kDirLstRecordSize) +
                          " bytes, which was left out");
  const size_t room = static_cast<size_t>(kMaxAreas - 2);
  if (records > room) {
    ci.areas_dropped = static_cast<int>(records - room);
    records = room;
  }
  for (size_t i = 0; i < records; ++i) {
    const DirLstEntry e = parse_dirlst_record(
        std::string_view(dirlst).substr(i * kDirLstRecordSize, kDirLstRecordSize));
    arealist a;
    blankarea(&a, defaults);
    a.set_text(AreaField::kName, e.name);
    a.set_text(AreaField::kPath1, e.path);
    a.set_text(AreaField::kDirFile, e.dir_file);
    int key = kSortNone, order = kSortAscending;
    dirlst_sort_settings(e.sort, &key, &order);
    a.set_sort(key, order, kSortNone, kSortAscending);
    a.set_update_flag(kAreaUpToDate);
    ci.areas.push_back(a);
  }

  // DLPATH.LST: every path that no area's first download path accounts for
  // (each area takes one mention of its path) is an additional path; one
  // that names an area's path once more is kept as one too, so the file
  // stays as it is.
  std::string dlpath;
  ci.dlpath_missing = !read_conference_file(conf.dlpath_lst, &dlpath, &ci);
  std::map<std::string, int> area_paths;  // mentions still to account for
  std::map<std::string, int> first_area;  // the first area of each path
  for (size_t i = 0; i < ci.areas.size(); ++i) {
    const arealist& a = ci.areas[i];
    if (a.path(1).empty()) continue;
    ++area_paths[path_key(a.path(1))];
    first_area.emplace(path_key(a.path(1)), static_cast<int>(i));
  }
  std::vector<std::string> no_area;  // the additional paths in no area
  for (const std::string& line : text_lines(dlpath)) {
    if (line.empty()) continue;
    if (line[0] == '%') {
      ci.index_name = line.substr(1);
      continue;
    }
    const std::string key = path_key(line);
    auto it = area_paths.find(key);
    if (it != area_paths.end() && it->second > 0) {
      --it->second;
      continue;
    }
    std::string p = line;
    while (p.size() > 1 && p.back() == '\\') p.pop_back();
    if (ci.extra_paths.size() < static_cast<size_t>(kMaxExtraPaths) &&
        p.size() <= static_cast<size_t>(kDlPathMax)) {
      ci.extra_paths.push_back(p);
      if (it != area_paths.end())
        ci.repeated_paths.emplace_back(p, first_area[key]);
      else
        no_area.push_back(p);
    } else {
      ci.extra_paths_dropped.push_back(line);
    }
  }

  // The upload areas last, as loading a list builds them.
  place_upload_areas(&ci.areas, conf, defaults);
  const size_t count = ci.areas.size();
  ci.notes.resize(count);

  // Every folder the areas and the additional paths name, listed once.
  DiskIndex disk;
  auto list_once = [&disk](const std::string& p) {
    if (!p.empty() && disk.count(path_key(p)) == 0) disk[path_key(p)] = list_disk_files(p);
  };
  for (const arealist& a : ci.areas) list_once(a.path(1));
  for (const std::string& p : no_area) list_once(p);

  // The DIR files: areas of the conference that name one share it (the
  // upload areas' files are PCBoard's upload files, each its own).
  std::vector<FileWork> work;
  std::map<std::string, size_t> by_file;
  const int regular = static_cast<int>(count) - 2;
  for (int i = 0; i < static_cast<int>(count); ++i) {
    const std::string key = written_key(ci.areas[i].dirfile());
    if (i < regular && !ci.areas[i].dirfile().empty()) {
      auto [it, fresh] = by_file.emplace(key, work.size());
      if (!fresh) {
        work[it->second].areas.push_back(i);
        continue;
      }
    }
    work.push_back(FileWork{{i}});
  }

  // The DIR files are independent of each other: several are read,
  // converted and stored at once, each by one worker, and their notes and
  // files are put together in order afterwards.
  ci.dir_files.resize(work.size());
  std::vector<std::vector<DiskEntry>> entries_of(work.size());
  std::vector<std::vector<ImportedFile>> files_of_work(work.size());
  std::atomic<size_t> next{0};
  std::atomic<bool> stored{true};
  auto worker = [&] {
    Scratch scratch;
    for (size_t w = next++; w < work.size() && stored; w = next++) {
      if (!import_dir_file(work[w], &ci, disk, no_area, store, &ci.dir_files[w], &entries_of[w],
                           &files_of_work[w], &scratch))
        stored = false;
    }
  };
  // One worker a processor the run may use (taskset narrows them).
  const unsigned cpus = platform::usable_cpus();
  const size_t workers = std::min<size_t>(work.size(), std::clamp(cpus, 1u, 8u));
  std::vector<std::thread> pool;
  for (size_t w = 1; w < workers; ++w) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
  if (!stored) return false;
  for (size_t w = 0; w < work.size(); ++w) {
    for (int a : work[w].areas) ci.notes[a].dir_index = static_cast<int>(w);
    for (auto& e : entries_of[w]) ci.disk_entries.push_back(std::move(e));
    for (auto& f : files_of_work[w]) ci.files.push_back(std::move(f));
  }

  // An additional path that became an area's download path is no longer
  // one of the conference's.
  std::map<std::string, int> taken;
  for (const AreaNotes& n : ci.notes)
    for (const auto& [p, files] : n.paths_added) ++taken[path_key(p)];
  for (const auto& [p, areas] : taken)
    if (areas > 1) ci.paths_shared.push_back(p);
  std::vector<std::string> kept;
  for (const std::string& p : ci.extra_paths) {
    auto it = taken.find(path_key(p));
    if (it != taken.end() && std::find(no_area.begin(), no_area.end(), p) != no_area.end()) {
      taken.erase(it);  // one mention of it goes, the one the area took
      continue;
    }
    kept.push_back(p);
  }
  ci.extra_paths = std::move(kept);

  // The conference configuration: the additional paths, an empty DIR format
  // and the sysop's menu as its header, so the next save writes that menu.
  // A board without a menu gets no DIR format either: yorl writes no menu
  // until the sysop sets one.
  ci.info = AreaInfo{};
  for (size_t s = 0; s < ci.extra_paths.size(); ++s)
    ci.info.set_dlpath(static_cast<int>(s), ci.extra_paths[s]);
  ci.info.LastScanDate = today;
  ci.info.LastAccessDate = today;
  std::string menu;
  if (!read_conference_file(conf.conf_dir_file, &menu, &ci)) {
    ci.menu_missing = true;
  } else {
    ci.menu_layout = detect_layout(menu);
    ci.menu_line_ends = lines_ending_otherwise(menu, ci.menu_layout);
    const size_t width = 30;  // the header setting's characters
    const std::string in_db = conference_folder(root, number) + "\\DIRHEAD";
    const size_t slash = conf.conf_dir_file.rfind('\\');
    const std::string beside =
        slash == std::string::npos ? "" : conf.conf_dir_file.substr(0, slash) + "\\DIRHEAD";
    if (in_db.size() <= width) {
      ci.header_path = in_db;
    } else if (!beside.empty() && beside.size() <= width &&
               upper_ascii(beside) != upper_ascii(conf.conf_dir_file)) {
      ci.header_path = beside;
      ci.header_beside_menu = true;
    } else {
      ci.menu_not_kept = true;
      default_dir_format(&ci.info);
    }
    if (!ci.header_path.empty()) {
      // The conference DIR file is written from the header with a blank in
      // place of each CR, and in the menu's own line ends: the copy keeps
      // its lines with bare LFs, so the menu comes back byte for byte.
      std::string lf;
      lf.reserve(menu.size());
      for (size_t i = 0; i < menu.size(); ++i)
        if (!(menu[i] == '\r' && i + 1 < menu.size() && menu[i + 1] == '\n')) lf += menu[i];
      ci.header_bytes = std::move(lf);
      ci.info.ConfDirHeader = ci.header_path;
    }
  }
  return true;
}

}  // namespace yorl::primer
