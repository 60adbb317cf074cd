// primer's import of one conference from PCBoard's own files.
#include "primer/importer.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "core/adb_line.h"
#include "core/conf_paths.h"
#include "core/dir_line.h"
#include "core/dir_lst.h"
#include "core/fileutil.h"
#include "core/text.h"
#include "core/written_list.h"
#include "platform/dos_file.h"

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

// The plain files in a download path by name ("NAME.EXT", "NAME").
std::map<std::string, platform::FindData> disk_files(const std::string& path) {
  std::map<std::string, platform::FindData> out;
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

// Reads one area's DIR file into its database image and notes.
void import_area(arealist* a, AreaNotes* n, std::string* db, std::vector<ImportedFile>* files) {
  n->dir_file = a->dirfile();
  std::string bytes;
  if (n->dir_file.empty() || read_whole_file(n->dir_file, &bytes) != 0) {
    n->dir_missing = true;
    bytes.clear();
  }
  DirReader reader;
  read_dir_file(bytes, &reader);
  std::vector<DirItem>& items = reader.items();
  if (items.size() > static_cast<size_t>(kMaxAreaItems)) {
    n->items_dropped = static_cast<int>(items.size()) - kMaxAreaItems;
    n->held = true;
    items.resize(kMaxAreaItems);
  }
  if (!n->dir_missing)
    files->push_back(ImportedFile{n->dir_file, bytes.size(), content_hash(bytes), n->held});
  n->reformatted = reader.stats().reformatted;
  n->not_fitting = reader.stats().not_fitting;
  n->bytes_after_eof = reader.stats().bytes_after_eof;

  const bool sorted = a->sort_key1() != kSortNone;
  const std::map<std::string, platform::FindData> on_disk = disk_files(a->path(1));
  for (const auto& [name, d] : on_disk)
    if (d.too_large) n->too_large.push_back(name);
  std::set<std::string> listed;
  bool seen_entry = false;
  uint16_t newest = 0;
  db->clear();
  db->reserve(items.size() * 3 * kAdbLineSize);
  unsigned char lines[kAdbGroupBytes];
  for (size_t k = 0; k < items.size(); ++k) {
    DirItem& item = items[k];
    AdbEntry& e = item.entry;
    if (item.not_fitting &&
        (n->not_fitting_lines.empty() || n->not_fitting_lines.back() != item.line))
      n->not_fitting_lines.push_back(item.line);
    if (e.type == kAdbHeader) {
      seen_entry = true;
      ++n->entries;
      if (!a->path(1).empty()) {
        const std::string name = upper_ascii(adb_file_name(e));
        const auto disk = on_disk.find(name);
        if (disk == on_disk.end()) {
          ++n->missing_on_disk;
        } else {
          listed.insert(name);
          e.size = listed_size(e.size, disk->second);
        }
      }
      n->bytes += e.size;
      newest = std::max(newest, e.date);
    } else {
      ++n->comments;
      if (sorted && seen_entry) n->moved_by_sort.push_back(item.line);
    }
    const AdbEncoded enc = adb_encode(e, static_cast<uint16_t>(k & 0xFFFF), lines);
    db->append(reinterpret_cast<const char*>(lines), static_cast<size_t>(enc.count) * kAdbLineSize);
  }
  for (const auto& [f, d] : on_disk)
    if (listed.count(f) == 0) ++n->unlisted_on_disk;
  a->set_num_files(static_cast<int16_t>(n->entries));
  a->set_total_bytes(total_bytes_of(n->bytes));
  a->set_newest_date(newest);
}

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
  ci->files.push_back(ImportedFile{path, bytes->size(), content_hash(*bytes), false});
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
  // (each area takes one mention of its path) is an additional path.
  std::string dlpath;
  ci.dlpath_missing = !read_conference_file(conf.dlpath_lst, &dlpath, &ci);
  std::map<std::string, int> area_paths;
  for (const arealist& a : ci.areas)
    if (!a.path(1).empty()) ++area_paths[path_key(a.path(1))];
  for (const std::string& line : text_lines(dlpath)) {
    if (line.empty()) continue;
    if (line[0] == '%') {
      ci.index_name = line.substr(1);
      continue;
    }
    auto it = area_paths.find(path_key(line));
    if (it != area_paths.end() && it->second > 0) {
      --it->second;
      continue;
    }
    std::string p = line;
    while (p.size() > 1 && p.back() == '\\') p.pop_back();
    if (ci.extra_paths.size() < static_cast<size_t>(kMaxExtraPaths) &&
        p.size() <= static_cast<size_t>(kDlPathMax))
      ci.extra_paths.push_back(p);
    else
      ci.extra_paths_dropped.push_back(line);
  }

  // The upload areas last, as loading a list builds them.
  place_upload_areas(&ci.areas, conf, defaults);
  // The areas are independent of each other: several are read, converted
  // and stored at once, each by one worker, and their notes and files are
  // put together in area order afterwards.
  const size_t count = ci.areas.size();
  ci.notes.resize(count);
  std::vector<std::vector<ImportedFile>> area_files(count);
  std::atomic<size_t> next{0};
  std::atomic<bool> stored{true};
  auto worker = [&] {
    std::string db;
    for (size_t i = next++; i < count && stored; i = next++) {
      import_area(&ci.areas[i], &ci.notes[i], &db, &area_files[i]);
      if (!store(i, db)) stored = false;
    }
  };
  const unsigned hw = std::thread::hardware_concurrency();
  const size_t workers = std::min<size_t>(count, std::clamp(hw, 1u, 8u));
  std::vector<std::thread> pool;
  for (size_t w = 1; w < workers; ++w) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
  if (!stored) return false;
  for (auto& files : area_files)
    for (auto& f : files) ci.files.push_back(std::move(f));

  // The conference configuration: the additional paths, an empty DIR format
  // and the sysop's menu as its header, so the next save writes that menu.
  ci.info = AreaInfo{};
  for (size_t s = 0; s < ci.extra_paths.size(); ++s)
    ci.info.set_dlpath(static_cast<int>(s), ci.extra_paths[s]);
  ci.info.LastScanDate = today;
  ci.info.LastAccessDate = today;
  std::string menu;
  if (!read_conference_file(conf.conf_dir_file, &menu, &ci)) {
    ci.menu_missing = true;
    default_dir_format(&ci.info);
  } else {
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
      // place of each CR, so the copy keeps its line ends as bare LFs: the
      // menu then comes back byte for byte, with no blank added to a line.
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
