// Releasing a held DIR file (release.h).
#include "primer/release.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/adb_merge.h"
#include "core/conf_paths.h"
#include "core/fileutil.h"
#include "core/pending_file.h"
#include "core/written_list.h"
#include "platform/dos_file.h"
#include "platform/host_log.h"
#include "primer/importer.h"

namespace yorl::primer {
namespace {

namespace pf = platform;

int refuse(int status, const std::string& why) {
  std::fflush(stdout);
  pf::print_error_line("yorl-primer: " + why);
  return status;
}

std::string area_label(int n, const arealist& a) {
  return "area " + std::to_string(n) + " (" + a.name() + ")";
}

// What an area holds: its entry count and file names.
struct Holdings {
  int entries = 0;
  std::set<std::string> names;
};

void find_holdings(const std::string& bytes, Holdings* h) {
  h->entries = adb_entry_count(bytes);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (const AdbGroup& g : adb_split_groups(data, bytes.size())) {
    const unsigned char* line = data + g.first * kAdbLineSize;
    if (g.skip || adb_line_type(line) != kAdbHeader) continue;
    h->names.insert(adb_file_name(adb_header_name(line), adb_header_ext(line)));
  }
}

}  // namespace

int release_held(const std::string& root, const conflist& conf, const ReleaseRequest& req) {
  const std::string folder = conference_folder(root, req.conference);
  std::string list;
  std::vector<arealist> areas;
  if (read_whole_file(folder + "\\AREAS.LST", &list) != 0 ||
      decode_area_list({reinterpret_cast<const uint8_t*>(list.data()), list.size()}, &areas) < 0)
    return refuse(2, "conference " + std::to_string(req.conference) + " has no area list (" +
                         folder + "\\AREAS.LST)");
  // The last two records are the upload areas: PCBoard appends to their
  // DIR files, and no entries are moved into them.
  const int regular = static_cast<int>(areas.size()) - 2;
  const int to = req.to == 0 ? req.area : req.to;
  for (int n : {req.area, to})
    if (n < 1 || n > regular)
      return refuse(2, "conference " + std::to_string(req.conference) + " has no area " +
                           std::to_string(n) + " (its areas are 1 to " + std::to_string(regular) +
                           ", the upload areas aside)");
  const arealist& source = areas[static_cast<size_t>(req.area - 1)];
  const arealist& target = areas[static_cast<size_t>(to - 1)];
  const std::string dir = source.dirfile();

  WrittenList written;
  if (written.load(root) != 0)
    return refuse(1,
                  "cannot read " + written_list_path(root) + ": " + pf::last_file_failure_text());
  const WrittenRecord* rec = written.find(dir);
  if (rec == nullptr || rec->mark != kWrittenHeld) {
    std::printf("%s is not held: YORL writes it from %s as usual. Nothing to do.\n", dir.c_str(),
                area_label(req.area, source).c_str());
    return 0;
  }
  // Only the file primer read: its entries past the limit are those the
  // import leaves out again now.
  std::string bytes;
  pf::clear_file_failure();
  if (read_whole_file(dir, &bytes) != 0)
    return refuse(1, "cannot read " + dir + ": " + pf::last_file_failure_text());
  if (bytes.size() != rec->size || content_hash(bytes) != rec->hash)
    return refuse(1, dir +
                         " was changed since primer read it: its entries past the limit cannot be "
                         "told any more. yorl asks before it replaces it (a copy is kept in " +
                         backup_folder(root) + "). Nothing was changed.");

  ConferenceImport ci;
  import_conference(
      conf, req.conference, root, req.defaults, req.today,
      [](size_t, const std::string&) { return true; }, &ci);
  std::vector<AdbEntry> rest;
  for (const AreaNotes& n : ci.notes)
    if (n.held && written_key(n.dir_file) == written_key(dir))
      rest.insert(rest.end(), n.left_out.begin(), n.left_out.end());
  if (rest.empty())
    return refuse(1, dir +
                         " holds no entries past the limit any more (DIR.LST changed since "
                         "primer read it?). Nothing was changed.");

  // What the target holds already (a run stopped after its append, or
  // files the sysop has listed since): file entries it lists are left out.
  // When it lists every file of the rest, an earlier release appended them
  // and only the record is left to change. That is the database as its
  // next load makes it: the pending file merged, with the entries its
  // remove marks take out (yorl-files remove) gone.
  Holdings h;
  std::string db, pending;
  const std::string pending_path = pending_file_path(root, req.conference, to - 1);
  read_whole_file(conference_database(root, req.conference, to - 1), &db);
  read_whole_file(pending_path, &pending);
  db.resize(db.size() - db.size() % kAdbLineSize);
  find_holdings(adb_merge(db, pending, MergeKind::kPending).bytes, &h);
  std::vector<PendingEntry> add;
  int files = 0, listed = 0;
  for (const AdbEntry& e : rest) {
    if (e.type == kAdbHeader) {
      ++files;
      if (h.names.count(adb_file_name(e)) != 0) {
        ++listed;
        continue;
      }
    }
    PendingEntry p;
    p.entry = e;
    add.push_back(std::move(p));
  }
  if (files > 0 && listed == files) add.clear();
  const int room = kAreaEntryLimit - h.entries;
  if (static_cast<int>(add.size()) > room)
    return refuse(1, area_label(to, target) + " has room for " +
                         std::to_string(room < 0 ? 0 : room) + " of the " +
                         std::to_string(add.size()) + " entries only " + dir +
                         " lists (an area holds " + std::to_string(kAreaEntryLimit) +
                         "): remove entries from it, or name an area with room with --to (a new "
                         "one: F3 in the Area Manager). Nothing was changed.");

  const std::string what = std::to_string(add.size()) +
                           (add.size() == 1 ? " entry that only " : " entries that only ") + dir +
                           " lists";
  if (req.dry_run) {
    std::printf(
        "Dry run: %s would go to %s, and the file would be released: yorl would write "
        "it again from its areas. Nothing was written.\n",
        what.c_str(), area_label(to, target).c_str());
    return 0;
  }
  pf::clear_file_failure();
  if (!add.empty() && append_pending(pending_path, add) != 0)
    return refuse(1, "cannot write " + pending_path + ": " + pf::last_file_failure_text() +
                         " Nothing was changed.");
  // The source area's pending file, even an empty one, is the mark that its
  // DIR file must be written again.
  const std::string source_pending = pending_file_path(root, req.conference, req.area - 1);
  pf::clear_file_failure();
  if (to != req.area && append_pending(source_pending, {}) != 0)
    return refuse(1, "cannot write " + source_pending + ": " + pf::last_file_failure_text() +
                         "; the entries wait in " + pending_path +
                         ": run the release again to finish it.");
  WrittenRecord released = *rec;
  released.mark = kWrittenImported;
  written.set(dir, released);
  pf::clear_file_failure();
  if (written.save() != 0)
    return refuse(1, "cannot write " + written_list_path(root) + ": " +
                         pf::last_file_failure_text() + "; the entries wait in " + pending_path +
                         ": run the release again to finish it.");
  std::printf(
      "Released %s: %s went to %s (they wait in %s until yorl or yorl --generate merges them). "
      "yorl now writes %s again from its areas, keeping a copy of it in %s first.\n",
      dir.c_str(), what.c_str(), area_label(to, target).c_str(), pending_path.c_str(), dir.c_str(),
      backup_folder(root).c_str());
  return 0;
}

}  // namespace yorl::primer
