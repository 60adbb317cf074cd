// Loading and saving the area file database, the upload-file merge and the
// reconcile with the download paths.
#include "db/area_db.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "board/report.h"
#include "board/session.h"
#include "core/adb_line.h"
#include "core/adb_merge.h"
#include "core/area_lock.h"
#include "core/conf_paths.h"
#include "core/fields.h"
#include "core/fileutil.h"
#include "core/pending_file.h"
#include "core/text.h"
#include "core/upload_lock.h"
#include "core/written_list.h"
#include "db/desc_store.h"
#include "db/sortfile.h"
#include "db/upload_dir.h"
#include "platform/backup.h"
#include "platform/dos_file.h"
#include "platform/heap.h"

namespace yorl {

namespace {

constexpr size_t kCopyBlock = 2048;

// The pending file at path is an empty mark (no entries wait in it).
bool pending_mark_only(const std::string& path) {
  platform::FindData d;
  return platform::dos_stat(path, &d) == 0 && d.size == 0;
}

void set_text_field(char* field, int width, std::string_view s) {
  std::memset(field, 0, static_cast<size_t>(width) + 1);
  std::memcpy(field, s.data(), s.size() < static_cast<size_t>(width) ? s.size() : width);
}

// The index key of a record's name and extension, as fnmatch compares them:
// its "NAME.EXT" from the fields exactly as stored (blanks kept).
std::string entry_key(const filelist* f) {
  return adb_dos_name(std::string_view(f->name, strnlen(f->name, sizeof f->name)),
                      std::string_view(f->ext, strnlen(f->ext, sizeof f->ext)));
}

// The same key of a file's name on disk: a name without an extension gets
// the dot that its entry's "NAME.EXT" has.
std::string disk_key(std::string_view disk_name) {
  std::string k(disk_name);
  if (disk_name.find('.') == std::string_view::npos) k += '.';
  return k;
}

void raise_newest(arealist* rec, uint16_t date) {
  if (date > rec->newest_date()) rec->set_newest_date(date);
}

// Releases the table and, in EMS mode, the whole store after a failed load.
int fail_load(Session& s, int code) {
  freefilelist(s);
  desc_freeall(s);
  s.Current_Area = -1;
  s.load.keep_database = false;
  return code;
}

// Reads the whole of an open file; false on a read error.
bool read_all(platform::DosFile& f, std::string* bytes) {
  bytes->clear();
  char block[kCopyBlock];
  long n;
  while ((n = f.read(block, sizeof block)) > 0) bytes->append(block, static_cast<size_t>(n));
  return n == 0 && !f.error();
}

// The title of the popups of a merge: of an upload file, of a pending file.
const char* merge_title(MergeKind kind) {
  return kind == MergeKind::kPending ? "Pending Entries" : "Upload Merge";
}

void report_cut_tail(Session& s, const std::string& path, size_t bytes,
                     const char* title = "Upload Merge") {
  char text[240];
  std::snprintf(text, sizeof text,
                "%s,,,%s,ended in an incomplete line of %zu bytes,(a write cut short),"
                "which was dropped.,",
                title, path.c_str(), bytes);
  s.report().error(text, 3000);
}

// A waiting file that held damaged bytes (core/adb_recover.h): the sysop
// is told what was skipped and where the copy kept before the merge is
// (`kept` empty: none could be made); all_added: no entry stayed waiting
// for room in the area.
void report_damage(Session& s, const char* title, const std::string& path,
                   const MergeResult& merged, const std::string& kept, bool all_added) {
  // The lines right before the damage may hold some of it: they are said
  // to be skipped too, and what becomes of their entries.
  char dropped[300] = "";
  if (merged.waiting_dropped > 0)
    std::snprintf(dropped, sizeof dropped,
                  "with %s before them: %s may hold,some of them. An entry without %s counts,"
                  "as cut short: a whole copy in the upload,DIR file takes its place if there "
                  "is one.,",
                  merged.waiting_dropped == 1 ? "the line" : "the lines",
                  merged.waiting_dropped == 1 ? "it" : "they",
                  merged.waiting_dropped == 1 ? "it" : "one");
  char text[800];
  std::snprintf(text, sizeof text,
                "%s,,,%s,held %zu bytes in %d %s that are no whole,entry line "
                "(damaged or shifted): skipped%s%s%s,%s%s,",
                title, path.c_str(), merged.waiting_skipped, merged.waiting_damaged,
                merged.waiting_damaged == 1 ? "place" : "places", dropped[0] != 0 ? "," : ".,",
                dropped,
                all_added ? "Every whole entry in it was added." : "Its whole entries were read.",
                kept.empty() ? "No copy of it could be kept in BACKUP." : "A copy of the file: ",
                kept.c_str());
  s.report().error(text, 3000);
}

// Merges a file of waiting entries (an upload file, or an area's pending
// file) into the area database at dirbbspath by the rules of its kind
// (core/adb_merge.h): entries the database holds already are left out, so a
// merge repeated after any interruption gives the same database. The new
// database goes, in blocks, into a safe replacement, which takes the place of
// the old one only when complete; only then is the waiting file deleted,
// still under its lock, so an entry appended meanwhile waits and lands in a
// new file. In this order nothing is lost: a stop before the replacement
// leaves the old database and the waiting file; a stop between the
// replacement and the delete leaves both, and the next merge finds every
// entry there already. An incomplete last piece of either file (a write cut
// short) is dropped and reported, so the appended lines stand on line
// boundaries; an upload file is read past damage (reported, and a copy of
// it kept in BACKUP). Returns the number of entries added, replaced or
// removed (0 also when the merge failed, after its popup). *listing_differs
// (when given) is set when an upload entry took the place of one the
// database listed or was left out for its file name: the area's DIR file,
// which PCBoard appended that entry to, then no longer lists what the
// database holds.
int merge_waiting_file(Session& s, const std::string& waiting_path, MergeKind kind,
                       bool* listing_differs = nullptr) {
  platform::DosFile up;
  if (open_upload_for_merge(waiting_path, &up) != platform::kFileOk) return 0;
  platform::clear_file_failure();
  const bool pending = kind == MergeKind::kPending;
  const char* title = pending ? "Pending Entries Error" : "Upload Merge Error";
  // Every popup waits until the lock is given back: an interactive one waits
  // for a key, and uploads must not wait for the sysop.
  auto fail = [&](const char* what, const std::string& path, const char* outcome) {
    up.close();
    s.report().file_failure(title, what, path, outcome);
    return 0;
  };
  const char* kWait = pending ? "The entries wait in the pending file for the next load."
                              : "The uploads wait in the upload file for the next load.";
  std::string uploads, db;
  if (!read_all(up, &uploads))
    return fail(pending ? "Couldn't read the pending file" : "Couldn't read the upload file",
                waiting_path, kWait);
  bool have_db = false;
  platform::DosFile in;
  if (in.open(s.dirbbspath, platform::kOpenRead, false) == platform::kFileOk) {
    if (!read_all(in, &db)) return fail("Couldn't read the area database", s.dirbbspath, kWait);
    in.close();
    have_db = true;
  } else if (fexist(s.dirbbspath)) {
    // There is a database but it cannot be read: leave both alone.
    return fail("Couldn't read the area database", s.dirbbspath, kWait);
  }
  // What would take the area past the database's limit stays waiting, so
  // the area can still be loaded.
  std::string rest;
  const MergeResult merged =
      adb_merge_capped(db, uploads, kind, kAreaEntryLimit, &rest, s.Settings.Def_Desc);
  // A damaged upload file is kept for the sysop while it is still there.
  std::string kept;
  if (merged.waiting_skipped != 0 &&
      platform::backup_copy(waiting_path, backup_folder(s.YORL_Dir), &kept) != 0)
    kept.clear();
  if (merged.added + merged.replaced + merged.removed > 0 || merged.db_cut != 0 || !have_db) {
    platform::SafeWriter out;
    const std::string& bytes = merged.bytes;
    bool ok = out.open(s.dirbbspath, false) == platform::kFileOk;
    for (size_t at = 0; ok && at < bytes.size(); at += kCopyBlock) {
      const size_t n = std::min(kCopyBlock, bytes.size() - at);
      ok = out.file().write(bytes.data() + at, n) == static_cast<long>(n);
    }
    if (!ok || out.commit() != 0) {
      out.abort();
      return fail(
          pending ? "Couldn't add the pending entries to" : "Couldn't add the new uploads to",
          s.dirbbspath, kWait);
    }
  }
  if (listing_differs != nullptr && kind == MergeKind::kUpload)
    *listing_differs = merged.replaced + merged.left_out_by_name > 0;
  if (!rest.empty()) {
    const int left = adb_entry_count(rest);
    s.load.left_waiting = left;
    if (keep_upload_rest(waiting_path, &up, rest) != 0)
      s.report().file_failure(
          title, pending ? "Couldn't shorten the pending file" : "Couldn't shorten the upload file",
          waiting_path, "Its merged entries are in the area and are not added again.");
    char text[300];
    std::snprintf(text, sizeof text,
                  "%s,,,The area is full: it holds %i entries at most.,%i %s of %s did not fit,"
                  "and %s waiting there. Remove entries from the area,to make room for them.,",
                  pending ? "Pending Entries" : "Upload Merge", kAreaEntryLimit, left,
                  left == 1 ? "entry" : "entries", no_commas(waiting_path).c_str(),
                  left == 1 ? "is" : "are");
    s.report().error(text, 3000);
  } else if (pending && up.truncate(0) == 0 && up.flush() == 0) {
    // Emptied under its lock: the entries are in the database, and the file
    // stays the mark that the area's DIR file is to be written, until that
    // file is in place (drop_pending_mark). A stop in between leaves the
    // next run to write it.
    up.close();
  } else if (finish_upload_merge(waiting_path, &up) != 0) {
    s.report().file_failure(title,
                            pending ? "Couldn't remove the merged pending file"
                                    : "Couldn't remove the merged upload file",
                            waiting_path, "Its entries are in the area and are not added again.");
  }
  if (merged.db_cut != 0) report_cut_tail(s, s.dirbbspath, merged.db_cut);
  if (merged.waiting_cut != 0)
    report_cut_tail(s, waiting_path, merged.waiting_cut, merge_title(kind));
  if (merged.waiting_skipped != 0)
    report_damage(s, merge_title(kind), waiting_path, merged, kept, rest.empty());
  return merged.added + merged.replaced + merged.removed;
}

// Reads the database group by group into the table. Returns the entry count
// so far in *n, files in *files; 0, kReadNoMemory, kReadTooMany, or 1 when
// the file could not be read (the popup has been shown).
int read_database(Session& s, int* n, int* files) {
  platform::DosFile f;
  if (f.open(s.dirbbspath, platform::kOpenRead, false) != platform::kFileOk) return 1;
  unsigned char buf[kAdbGroupBytes];
  size_t have = 0;
  bool at_end = false;
  while (true) {
    while (!at_end && have < sizeof buf) {
      long got = f.read(buf + have, sizeof buf - have);
      if (got < 0 || f.error()) return 1;
      if (got == 0) at_end = true;
      have += static_cast<size_t>(got);
    }
    int lines = static_cast<int>(have / kAdbLineSize);
    if (lines == 0) break;  // an incomplete last line is ignored
    int count = adb_group_length(buf, lines);
    if (adb_line_type(buf) != kAdbSkip) {
      if (*n >= kMaxFiles) return kReadTooMany;
      filelist* rec = new_filelist();
      if (rec == nullptr) return kReadNoMemory;
      int i = *n;
      s.file[i] = rec;
      s.Number_Files = static_cast<int16_t>(++*n);
      blankfile(s, i);
      rec->listed = 1;
      if (dirread(s, i, buf, count) == -2) return kReadNoMemory;
      if (rec->type == kEntryFile) ++*files;
      s.report().tick();
    }
    size_t used = static_cast<size_t>(count) * kAdbLineSize;
    std::memmove(buf, buf + used, have - used);
    have -= used;
  }
  return 0;
}

// The disk scan of a mode-1 load: new disk files join the table unlisted
// (not counted as files until they are listed). Returns 0 or kReadNoMemory.
int reconcile(Session& s, arealist* rec, int* n, uint64_t* total) {
  // The entry the linear search from the first entry would find is the
  // first one with that name: the index keeps the first and only adds.
  std::unordered_map<std::string, int> index;
  index.reserve(static_cast<size_t>(*n) * 2 + 16);
  for (int k = 0; k < *n; ++k) index.emplace(entry_key(s.file[k]), k);
  int left_out = 0;
  for (int p = 0; p < 3; ++p) {
    std::string dir = rec->path(p + 1);
    if (dir.empty()) continue;
    std::string pattern = dir;
    if (pattern.back() != '\\') pattern += '\\';
    pattern += "*.*";
    platform::DirSearch ds;
    for (int r = ds.first(pattern, 0); r == 0; r = ds.next()) {
      const platform::FindData& d = ds.data();
      auto it = index.find(disk_key(d.name));
      if (it != index.end()) {
        filelist* e = s.file[it->second];
        e->size = d.size;
        e->date = d.date;
        e->ondisk = 1;
        e->path = static_cast<uint16_t>(p);
        raise_newest(rec, e->date);
      } else if (*n < kMaxFiles) {
        filelist* e = new_filelist();
        if (e == nullptr) return kReadNoMemory;
        int i = *n;
        s.file[i] = e;
        s.Number_Files = static_cast<int16_t>(++*n);
        blankfile(s, i);
        std::string_view name = d.name;
        size_t dot = name.find('.');
        std::string base(name.substr(0, dot));
        std::string ext = dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1));
        tostruct(e->name, base.c_str(), 8);
        tostruct(e->ext, ext.c_str(), 3);
        e->type = kEntryFile;
        e->path = static_cast<uint16_t>(p);
        e->size = d.size;
        e->date = d.date;
        e->ondisk = 1;
        e->listed = 0;
        if (desc_alloc(s, i, 2) != 0) return kReadNoMemory;
        desc_put(s, i, "");
        index.emplace(entry_key(e), i);
        raise_newest(rec, e->date);
        // Not counted: the area's file count is the number of listed files
        // (what PCBoard's lists show). Listing it later counts it
        // (set_status); counting it here as well made the count one too
        // high for every file found on disk and then listed.
        s.report().tick();
      } else {
        // The table is full: the file cannot be shown (nor listed).
        ++left_out;
        raise_newest(rec, d.date);
      }
      *total += d.size;
      if (d.too_large) s.load.too_large.push_back(d.name);
    }
    s.load.unnamed.insert(s.load.unnamed.end(), ds.unnamed_files().begin(),
                          ds.unnamed_files().end());
    for (const std::string& n : ds.outside_links())
      s.load.outside.push_back(pattern.substr(0, pattern.size() - 3) + upper_ascii(n));
  }
  if (left_out > 0) {
    char text[120];
    std::snprintf(text, sizeof text,
                  "READFLST ERROR,,,The area holds too many files:,%i files are not shown,",
                  left_out);
    s.report().error(text, 2000);
  }
  return 0;
}

}  // namespace

std::string area_database_path(const Session& s, int conference, int a) {
  return conference_database(s.YORL_Dir, conference, a);
}

std::string upload_file_path(const Session& s, int conference, bool is_private) {
  return conference_upload_file(s.YORL_Dir, conference, is_private);
}

std::string area_pending_path(const Session& s, int conference, int a) {
  return pending_file_path(s.YORL_Dir, conference, a);
}

int merge_pending_area(Session& s, int a) {
  if (a < 0 || a >= s.Number_Areas || s.area[a] == nullptr) return 0;
  const std::string path = area_pending_path(s, s.Conference, a);
  if (fexist(path.c_str()) == 0) return 0;
  // The File Manager of another yorl would save over the merge: the entries
  // wait for that yorl's next save of the conference.
  if (area_edited_elsewhere(s.YORL_Dir, s.Conference, a)) return 0;
  // The mark this run's own save left (nothing waits): the database is
  // saved sorted already, and the DIR file follows its flag.
  if (s.area[a]->update_flag() == kAreaNeedsDirFile && pending_mark_only(path) &&
      s.load.saved_sorted.count(area_database_path(s, s.Conference, a)) != 0)
    return 0;
  s.load.left_waiting = 0;
  const int loaded = readfilelist(s, a, 1);
  if (loaded < 0) {
    s.Current_Area = -1;
    return -1;
  }
  const int left = s.load.left_waiting;
  const int r = savefilelist(s, a);
  desc_freeall(s);
  if (r != 0) return -1;
  // Saved sorted: the DIR file is what is left to write.
  s.area[a]->set_update_flag(kAreaNeedsDirFile);
  if (left > 0) return kMergeAreaFull;
  platform::FindData d;
  return platform::dos_stat(path, &d) == 0 && d.size == 0 ? 1 : -1;
}

bool mark_dir_file_due(Session& s, int a) {
  if (a < 0 || a >= s.Number_Areas || s.area[a] == nullptr) return false;
  const std::string path = area_pending_path(s, s.Conference, a);
  return fexist(path.c_str()) == 0 && append_pending(path, {}) == 0;
}

void drop_pending_mark(Session& s, int a) {
  const std::string path = area_pending_path(s, s.Conference, a);
  platform::FindData d;
  if (platform::dos_stat(path, &d) != 0 || d.size != 0) return;
  platform::DosFile f;
  if (open_upload_for_merge(path, &f) != platform::kFileOk) return;
  // Entries appended meanwhile keep the file (and so the mark).
  if (f.size() == 0) {
    if (finish_upload_merge(path, &f) == 0)
      s.load.saved_sorted.erase(area_database_path(s, s.Conference, a));
  } else {
    f.close();
  }
}

int fnmatch(const Session& s, int i, const char* name) {
  if (i < 0 || i >= kMaxFiles || s.file[i] == nullptr || name == nullptr) return 0;
  return entry_key(s.file[i]) == disk_key(name) ? 1 : 0;
}

const std::vector<std::string>& unnamed_disk_files(const Session& s) { return s.load.unnamed; }
const std::vector<std::string>& too_large_disk_files(const Session& s) { return s.load.too_large; }

const std::vector<std::string>& outside_disk_files(const Session& s) { return s.load.outside; }

void reset_area_db(Session& s) {
  freefilelist(s);
  s.Current_Area = -1;
  s.dirbbspath[0] = '\0';
  s.DIZ_Import = 0;
  s.load.unnamed.clear();
  s.load.too_large.clear();
  s.load.outside.clear();
  s.load.saved_sorted.clear();
}

namespace {

int load_file_list(Session& s, int a, int mode, bool sort) {
  s.load.unnamed.clear();
  s.load.too_large.clear();
  s.load.outside.clear();
  if (s.Number_Files > 0) freefilelist(s);
  s.load.lock.release();
  s.Current_Area = -1;
  s.load.keep_database = false;
  if (a < 0 || a >= s.Number_Areas || s.area[a] == nullptr) return kReadMissing;
  arealist* rec = s.area[a];
  std::snprintf(s.dirbbspath, sizeof s.dirbbspath, "%s",
                area_database_path(s, s.Conference, a).c_str());
  const std::string pending = area_pending_path(s, s.Conference, a);
  // A pending file is the start of a database that the merge creates.
  const bool have_pending = fexist(pending.c_str()) != 0;

  if (!fexist(s.dirbbspath) && !have_pending) {
    if (s.DIZ_Import == 0) {
      if (mode == 0) return kReadMissing;
      if (!s.report().ask("Filemanager Startup,Select Y/N,,File List Not Found,Create One?,",
                          Tone::kError))
        return kReadDeclined;
    }
    s.Number_Files = 0;
    std::string first = rec->path(1);
    if (!first.empty() && chkpath(first.c_str()) == 0) makepath(first.c_str());
  }
  // A shell tool rewriting the area (yorl-files --write-dir) is waited for;
  // one that takes longer than the waits, or a lock file that cannot be
  // made, does not keep the area from loading.
  s.load.lock.take(s.YORL_Dir, s.Conference, a, false, area_lock_shared_tries());
  rec->set_newest_date(0);

  if (s.DIZ_Import == 0 && s.Number_Areas >= 2 && a >= s.Number_Areas - 2) {
    std::string up = upload_file_path(s, s.Conference, a == s.Number_Areas - 1);
    bool differs = false;
    if (fexist(up.c_str())) merge_waiting_file(s, up, MergeKind::kUpload, &differs);
    // Entries PCBoard appended to the upload DIR file whose upload run was
    // missed come in with the rest, and the record then covers the file, so
    // an upload moved or deleted in this session is not taken in again
    // when the file is rewritten.
    WrittenList written;
    if (written.load(s.YORL_Dir) == 0) {
      UploadDirIntake intake;
      take_in_upload_dir(s, a, &written, &intake);
      written.save();
      differs = differs || intake.listing_differs;
    }
    // PCBoard's listing holds an entry the database replaced or left out
    // (the file listed twice): it is due, even when nothing is saved now.
    if (differs) mark_dir_file_due(s, a);
  }
  // Entries the shell tools brought: the area is to be re-sorted and its DIR
  // file written again (a pending file is that mark, also an empty one).
  if (have_pending) {
    // Only the mark of this run's own sorted save: nothing to sort again.
    const bool own_mark =
        pending_mark_only(pending) && s.load.saved_sorted.count(s.dirbbspath) != 0;
    merge_waiting_file(s, pending, MergeKind::kPending);
    if (rec->update_flag() <= 0 && !own_mark) rec->set_update_flag(kAreaNeedsSort);
  }

  int n = 0, files = 0;
  int r = fexist(s.dirbbspath) ? read_database(s, &n, &files) : 0;
  if (r == kReadNoMemory) return fail_load(s, kReadNoMemory);
  if (r == kReadTooMany) {
    fail_load(s, kReadTooMany);
    s.report().error("READFLST ERROR,,,Too many entries in this area,It cannot be loaded,", 2000);
    return kReadTooMany;
  }
  if (r == 1) {
    // Loaded as empty; what was read so far goes too, so a save cannot
    // shorten the database.
    freefilelist(s);
    n = files = 0;
    s.load.keep_database = true;
    s.report().error("READFLST ERROR,,,Cannot open file,", 2);
  }

  if (mode != 0) {
    uint64_t total = 0;
    if (reconcile(s, rec, &n, &total) != 0) return fail_load(s, kReadNoMemory);
    s.Number_Files = static_cast<int16_t>(n);
    rec->set_num_files(static_cast<int16_t>(files));
    rec->set_total_bytes(total_bytes_of(total));
  }
  s.Number_Files = static_cast<int16_t>(n);
  s.Current_Area = static_cast<int16_t>(a);
  for (int k = 0; k < n; ++k) s.file[k]->order = static_cast<uint16_t>(k);
  if (sort) sortfile(s, a);
  return n;
}

}  // namespace

int readfilelist(Session& s, int a, int mode) { return load_file_list(s, a, mode, true); }

int readfilelist_unsorted(Session& s, int a) { return load_file_list(s, a, 0, false); }

int freefilelist(Session& s) {
  for (int k = s.Number_Files - 1; k >= 0; --k) {
    if (s.file[k] == nullptr) continue;
    desc_free(s, k);
    free_filelist(s.file[k]);
    s.file[k] = nullptr;
  }
  s.Number_Files = 0;
  s.load.keep_database = false;
  s.load.lock.release();
  return 0;
}

int dirread(Session& s, int i, const unsigned char* lines, int count) {
  if (i < 0 || i >= kMaxFiles || s.file[i] == nullptr) return -2;
  filelist* f = s.file[i];
  // The conversion buffer is taken from the far heap as the description
  // grows, so a load under a small heap fails where it would on DOS.
  size_t work_size = 100;
  void* work = platform::far_malloc(work_size);
  if (work == nullptr) return -2;
  AdbEntry e;
  int r = adb_decode(lines, count, &e);
  bool desc_seen = false;
  for (int k = 0; k < count; ++k)
    if (adb_line_type(lines + static_cast<size_t>(k) * kAdbLineSize) == kAdbDescription)
      desc_seen = true;
  if (e.text.size() + 1 > work_size) {
    void* bigger = platform::far_realloc(work, e.text.size() + 1);
    if (bigger == nullptr) {
      platform::far_free(work);
      return -2;
    }
    work = bigger;
  }
  f->type = static_cast<uint8_t>(e.type);
  set_text_field(f->name, 8, e.name);
  set_text_field(f->ext, 3, e.ext);
  f->size = e.size;
  f->date = e.date;
  f->listed = 1;
  int fail = 0;
  if (desc_seen) {
    if (desc_realloc(s, i, static_cast<int>(e.text.size()) + 2) != 0) fail = 1;
  } else if (e.type == kAdbPercent || e.type == kAdbText) {
    if (desc_alloc(s, i, 80) != 0) fail = 1;
  } else {
    if (desc_alloc(s, i, 2) != 0) fail = 1;
  }
  if (fail == 0) desc_put(s, i, e.text.c_str());
  platform::far_free(work);
  return fail != 0 ? -2 : r;
}

namespace {

// The entry as a plain value, its text read in place.
AdbEntry entry_value(Session& s, int i) {
  const filelist* f = s.file[i];
  AdbEntry e;
  e.type = f->type;
  e.name.assign(f->name, strnlen(f->name, sizeof f->name));
  e.ext.assign(f->ext, strnlen(f->ext, sizeof f->ext));
  e.size = f->size;
  e.date = f->date;
  if (f->desc_len > 0) e.text.assign(desc_ptr(s, i, 0), static_cast<size_t>(f->desc_len));
  return e;
}

}  // namespace

int dirwrite(Session& s, int i, unsigned char* lines, int* count, uint16_t seq) {
  *count = 0;
  if (i < 0 || i >= kMaxFiles || s.file[i] == nullptr) return -1;
  AdbEncoded enc = adb_encode(entry_value(s, i), seq, lines);
  *count = enc.count;
  return enc.type;
}

namespace {

// Lines of entry i for a save: dirwrite's group, and for a description of
// more than 49 lines its further lines with the same sequence number (a
// reader takes them as a following entry of description lines, so nothing is
// lost).
void save_lines(Session& s, int i, uint16_t seq, unsigned char* group, std::string* out) {
  int count = 0;
  out->clear();
  if (dirwrite(s, i, group, &count, seq) < 0) return;
  out->assign(reinterpret_cast<const char*>(group), static_cast<size_t>(count) * kAdbLineSize);
  if (s.file[i]->type != kEntryFile || count < kAdbMaxGroupLines) return;
  AdbEntry e = entry_value(s, i);
  std::string_view text = e.text;
  size_t pos = 0;
  for (int k = 0; k < kAdbDescLinesMax; ++k) pos = text.find('\n', pos) + 1;
  if (pos == 0) return;  // exactly 49 lines
  unsigned char line[kAdbLineSize];
  for (int k = kAdbDescLinesMax;; ++k) {
    size_t lf = text.find('\n', pos);
    std::string_view piece =
        text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    adb_put_description(line, seq, k, piece);
    out->append(reinterpret_cast<const char*>(line), kAdbLineSize);
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
}

}  // namespace

int savefilelist(Session& s, int a) {
  arealist* rec = a >= 0 && a < kMaxAreas + 1 ? s.area[a] : nullptr;
  for (int k = 0; k < s.Number_Files; ++k) s.file[k]->order = static_cast<uint16_t>(k);
  sortfile(s, a);
  unsigned char group[kAdbGroupBytes];
  std::string bytes;
  // One attempt at the whole database; the entries stay in memory, so a
  // failed one can be made again.
  auto write_database = [&]() {
    platform::clear_file_failure();
    platform::SafeWriter out;
    bool ok = out.open(s.dirbbspath, false) == platform::kFileOk;
    uint16_t seq = 0;
    for (int k = 0; k < s.Number_Files; ++k) {
      if (s.file[k]->listed == 1) {
        save_lines(s, k, seq, group, &bytes);
        if (ok && !bytes.empty() &&
            out.file().write(bytes.data(), bytes.size()) != static_cast<long>(bytes.size()))
          ok = false;
        ++seq;
      }
      s.report().tick();
    }
    return ok && out.commit() == 0;
  };
  for (int k = 0; k < s.Number_Files; ++k)
    if (s.file[k]->listed == 1 && rec != nullptr) raise_newest(rec, s.file[k]->date);
  bool wrote = false;
  if (!s.load.keep_database) {
    // The area's DIR file is due from the moment the database changes: the
    // mark goes first, so a run stopped after the save (a hangup, a kill)
    // leaves the next one to write the listing.
    const bool marked = mark_dir_file_due(s, a);
    // The old database stays whole on every failure; the sysop may make
    // room and try again before the changes are let go.
    while (!(wrote = write_database()) &&
           s.report().file_failure_retry("Save Error", "Couldn't open output DIR file",
                                         s.dirbbspath,
                                         "The changes to this area were not saved.")) {
    }
    if (wrote) {
      s.load.saved_sorted.insert(s.dirbbspath);
    } else if (marked) {
      // The database is as it was: so is what its DIR file is to list.
      drop_pending_mark(s, a);
    }
  }
  // The entries go only now: until the new database is complete they are
  // all still here.
  freefilelist(s);
  s.Current_Area = -1;
  return wrote ? 0 : -1;
}

}  // namespace yorl
