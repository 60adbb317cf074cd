// The commands of yorl-files.
#include "files/files_commands.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "board/session.h"
#include "core/area_lock.h"
#include "core/cli.h"
#include "core/dates.h"
#include "core/desc_lists.h"
#include "core/dir_line.h"
#include "core/fileutil.h"
#include "core/pending_file.h"
#include "core/text.h"
#include "db/area_db.h"
#include "db/file_copy.h"
#include "files/files_import.h"
#include "listing/area_list.h"
#include "listing/pcb_files.h"
#include "platform/cli_text.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host_log.h"
#include "tools/diz_import.h"
#include "tools/dupfind.h"
#include "tools/dupl_contents.h"

namespace yorl::files {

namespace con = platform;

namespace {

// The packed date `days` days before `today` (a packed DOS date), by the
// calendar; 1980-01-01 at the earliest.
uint16_t days_before(uint16_t today, int days) {
  using namespace std::chrono;
  const year_month_day ymd{year(1980 + (today >> 9)), month((today >> 5) & 15), day(today & 31)};
  if (!ymd.ok()) return 0;
  const year_month_day back{sys_days(ymd) - std::chrono::days(days)};
  if (back.year() < year(1980)) return (1 << 5) | 1;
  return static_cast<uint16_t>(((static_cast<int>(back.year()) - 1980) << 9) |
                               (static_cast<unsigned>(back.month()) << 5) |
                               static_cast<unsigned>(back.day()));
}

// Tries at the area's exclusive lock for --write-dir (a yorl that writes
// the DIR files holds the area for a moment).
constexpr int kWriteDirTries = 20;

Format parse_format(const std::string& name, const std::vector<std::string>& allowed,
                    const std::string& command) {
  for (const std::string& a : allowed)
    if (name == a)
      return name == "json" ? Format::kJson : name == "csv" ? Format::kCsv : Format::kText;
  std::string list;
  for (const std::string& a : allowed) list += (list.empty() ? "" : ", ") + a;
  give_up(command + ": unknown --format " + name + " (formats: " + list + ")");
}

// The description a file gets when none is given: the configured default.
std::string default_description(Session& s) { return trim_right(s.Settings.Def_Desc); }

std::string host_of(const std::string& dos) {
  std::string host;
  return con::dos_to_host(dos, &host) == con::kPathOk ? host : dos;
}

// The FILE_ID.DIZ (or DESC.SDI) description of an archive (read as the DIZ
// import reads it), "" when it has none or its extension is no archive type
// of the DIZ table.
std::string diz_of(Session& s, const std::string& dos_path, const std::string& ext) {
  if (!diz_is_archive_type(s, ext)) return {};
  std::string text, program;
  const int r = diz_extract(diz_command_for(s, ext), dos_path, &text, &program);
  if (r == 0) return text;
  // A damaged or encrypted archive, a missing de-archiver: said, not failed.
  const std::string note = diz_note(r, program);
  if (!note.empty()) say("warning: " + host_of(dos_path) + ": " + note);
  return {};
}

std::string join_dos(std::string dir, const std::string& name) {
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir + name;
}

// A file of the area's download paths: its entry made from the disk (name
// as DOS sees it, size and date), with the description given or from its
// DIZ, else the default one.
AdbEntry disk_entry(Session& s, const con::FindData& d, const std::string& dos_path,
                    const Options& o) {
  AdbEntry e;
  e.type = kAdbHeader;
  const size_t dot = d.name.find('.');
  e.name = d.name.substr(0, dot);
  e.ext = dot == std::string::npos ? std::string() : d.name.substr(dot + 1);
  e.size = d.size;
  e.date = d.date;
  // The database's size field stops below 4 GB: the entry keeps its
  // largest value, never a size that wrapped round, and the sysop is told.
  if (d.too_large)
    say("warning: " + host_of(dos_path) +
        ": 4 GB or larger; an area database holds sizes below 4 GB, so it is listed as "
        "4294967295 bytes");
  if (o.desc_given) e.text = database_description(split_lines(o.desc), nullptr);
  if (!o.desc_given && o.diz) e.text = diz_of(s, dos_path, e.ext);
  if (!o.desc_given && e.text.empty()) e.text = default_description(s);
  return e;
}

// Where the area's download paths are on the host ("" for empty ones).
std::vector<std::string> download_hosts(Session& s, int a) {
  std::vector<std::string> out;
  for (int p = 1; p <= 3; ++p) {
    const std::string dir = s.area[a]->path(p);
    std::string host;
    out.push_back(!dir.empty() && con::dos_to_host(dir, &host) == con::kPathOk ? host : "");
  }
  return out;
}

// The first download path of the area holding a file of that DOS name.
bool find_on_disk(Session& s, int a, const std::string& name, con::FindData* d, std::string* dos) {
  for (int p = 1; p <= 3; ++p) {
    const std::string dir = s.area[a]->path(p);
    if (dir.empty()) continue;
    const std::string path = join_dos(dir, name);
    if (con::dos_stat(path, d) == 0 && (d->attrib & con::kAttrDirectory) == 0) {
      *dos = path;
      return true;
    }
  }
  return false;
}

// The upper-cased names of the files the area lists (or will, once merged).
std::set<std::string> listed_names(Session& s, int a) {
  std::set<std::string> out;
  for (const AreaEntry& e : area_entries(s, a))
    if (e.entry.type == kAdbHeader) out.insert(upper_ascii(adb_file_name(e.entry)));
  return out;
}

// Merges the pending file and writes the area's DIR file now, when no yorl
// holds the area.
void write_dir_now(Session& s, int a) {
  AreaLock lock;
  const int r = lock.take(s.YORL_Dir, s.Conference, a, true, kWriteDirTries);
  if (r == con::kFileShared) {
    fail(area_label(s, a) +
         " is open in yorl: its new entries wait in the pending file, and its DIR file is "
         "written once yorl has taken them in (when it next loads the area, or yorl --generate)");
    return;
  }
  if (r != con::kFileOk) {
    fail("could not lock " + area_label(s, a) + " (" +
         host_of(area_lock_path(s.YORL_Dir, s.Conference)) + "): " + con::last_file_failure_text());
    return;
  }
  const std::string pending = area_pending_path(s, s.Conference, a);
  if (merge_pending_area(s, a) < 0) {
    // Entries still in the pending file were not merged (a merge leaves it
    // empty, as the mark that the DIR file is due).
    con::FindData left;
    if (con::dos_stat(pending, &left) == 0 && left.size > 0) {
      fail("the pending entries of " + area_label(s, a) +
           " could not be merged; they wait for yorl");
      return;
    }
    // Taken into the database, whose sorted save then failed: the entries
    // are listed, and an empty pending file is the mark that makes the next
    // save of the conference (yorl, yorl --generate) sort the area and write
    // its DIR file.
    append_pending(pending, {});
    fail("the new entries are in the database of " + area_label(s, a) +
         ", but it could not be saved sorted, so its DIR file (" + host_of(s.area[a]->dirfile()) +
         ") was not written; yorl writes it with its next save of the conference, or yorl "
         "--generate");
    return;
  }
  // The area list shows the new count and bytes at once.
  if (!store_area_counts(s, a))
    say("warning: the file count and bytes of " + area_label(s, a) + " in " +
        host_of(area_list_file(s, s.Conference)) + " follow the next time yorl opens the area");
  // Only this area's DIR file: the others are yorl's to write.
  for (int k = 0; k < s.Number_Areas; ++k)
    if (k != a && s.area[k] != nullptr && s.area[k]->update_flag() < 0)
      s.area[k]->set_update_flag(kAreaUpToDate);
  UpdateDIRFiles(s);
  if (s.area[a]->update_flag() == kAreaNeedsDirFile) {
    // An empty pending file keeps the mark, so yorl writes the DIR file at
    // its next save of the conference (or yorl --generate does).
    append_pending(area_pending_path(s, s.Conference, a), {});
    fail("the DIR file of " + area_label(s, a) + " (" + host_of(s.area[a]->dirfile()) +
         ") was not written; yorl writes it with its next save");
  }
}

// One line per file written, each file once a run.
void print_written(const std::string& host) {
  static std::set<std::string> printed;
  if (!printed.insert(host).second) return;
  // The path's own bytes, for scripts; only its control bytes are shown.
  const std::string line = platform::visible_controls(host, false) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// Appends the entries to the area's pending file (and writes the DIR file
// with --write-dir); with --dry-run prints them instead. What would take
// the area past the database's limit is refused (entries_that_fit), so the
// area can still be loaded once the rest is merged. Returns true when every
// entry given was written (or, dry, would be).
bool submit(Session& s, int a, std::vector<PendingEntry> all, const Options& o) {
  const size_t given = all.size();
  const std::vector<PendingEntry> entries = entries_that_fit(s, a, std::move(all));
  const bool whole = entries.size() == given;
  if (entries.empty()) return whole;
  if (o.dry_run) {
    // What would be added (or would replace a listed entry), as a listing.
    std::string text;
    for (const PendingEntry& e : entries)
      if (!e.remove) text += entry_text(e.entry);
    print_output(Format::kText, text);
    return whole;
  }
  const std::string path = area_pending_path(s, s.Conference, a);
  long cut = 0;
  con::clear_file_failure();
  const int r = append_pending(path, entries, &cut);
  if (cut > 0)
    say("warning: " + host_of(path) + " ended in an incomplete line of " + std::to_string(cut) +
        " bytes (a write cut short), which was dropped");
  if (r != 0) {
    fail("could not write " + host_of(path) + ": " +
         (r == con::kFileShared ? std::string("another program holds it")
                                : con::last_file_failure_text()) +
         "; nothing was added to " + area_label(s, a));
    return false;
  }
  print_written(host_of(path));
  if (o.write_dir) write_dir_now(s, a);
  return whole;
}

// Reads a whole host file; false (after a message) when it cannot be read.
bool read_host_file(const std::string& path, std::string* out) {
  con::DosFile f;
  con::clear_file_failure();
  if (f.open_host(path, con::kOpenRead, false) != con::kFileOk) return false;
  out->clear();
  char buf[8192];
  long n;
  while ((n = f.read(buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
  return n == 0 && !f.error();
}

std::string basename_of(const std::string& arg) {
  const size_t slash = arg.find_last_of("/\\:");
  return slash == std::string::npos ? arg : arg.substr(slash + 1);
}

bool looks_dos(const std::string& arg) {
  return arg.size() >= 2 && arg[1] == ':' &&
         ((arg[0] >= 'A' && arg[0] <= 'Z') || (arg[0] >= 'a' && arg[0] <= 'z'));
}

// A FILE argument of add: its DOS path and directory entry. Ends the program
// when the file is missing, has no DOS name or lies outside the area's
// download paths.
void resolve_add_file(Session& s, int a, const std::string& arg, con::FindData* d,
                      std::string* dos) {
  const std::string name = basename_of(arg);
  if (!con::valid_83(name))
    give_up(arg +
            ": the name has no DOS form (8.3 letters): DOS programs and PCBoard cannot "
            "list it");
  const bool bare = arg.find_first_of("/\\") == std::string::npos && !looks_dos(arg);
  const std::string outside =
      ": a link to a place outside the drives (YORL_DRIVES), so it is left alone";
  if (bare) {
    con::clear_file_failure();
    if (find_on_disk(s, a, upper_ascii(name), d, dos)) return;
    if (con::last_file_cause() == con::kCauseOutsideDrives) give_up(arg + outside);
    if (con::dos_stat(arg, d) == 0)
      give_up(arg + " is not in a download path of " + area_label(s, a));
    give_up(arg + ": no such file in the download paths of " + area_label(s, a));
  }
  std::string dos_path = arg;
  if (!looks_dos(arg)) {
    std::string host = arg;
    host = con::absolute_host_path(host);
    if (!con::host_to_dos(host, &dos_path))
      give_up(arg + " is outside every drive of YORL_DRIVES, so outside the download paths of " +
              area_label(s, a));
  }
  con::clear_file_failure();
  if (con::dos_stat(dos_path, d) != 0 || (d->attrib & con::kAttrDirectory) != 0)
    give_up(arg +
            (con::last_file_cause() == con::kCauseOutsideDrives ? outside : ": no such file"));
  std::string host;
  con::dos_to_host(dos_path, &host);
  const size_t slash = host.rfind('/');
  const std::string dir = host.substr(0, slash);
  for (const std::string& p : download_hosts(s, a)) {
    if (!p.empty() && p == dir) {
      *dos = dos_path;
      return;
    }
  }
  give_up(arg + " is not in a download path of " + area_label(s, a) + " (" +
          platform::cp437_to_utf8(s.area[a]->path(1)) + ")");
}

// ---- Entries named on the command line ----------------------------------

// A NAME argument as the database names files: the DOS name in upper case.
// Ends the program when it is no DOS name.
std::string entry_name_arg(const std::string& arg) {
  const std::string name = upper_ascii(basename_of(arg));
  if (!con::valid_83(name))
    give_up(yorl::quoted(arg) + " is no DOS file name (8.3 letters), so no entry names it");
  return name;
}

// The entry of the area that lists a file, as it will be once its waiting
// files are merged; false when none does.
bool listed_entry(Session& s, int a, const std::string& name, AdbEntry* out) {
  for (const AreaEntry& e : area_entries(s, a)) {
    if (e.entry.type != kAdbHeader || upper_ascii(adb_file_name(e.entry)) != name) continue;
    *out = e.entry;
    return true;
  }
  return false;
}

std::string parent_of(const std::string& host) { return host.substr(0, host.rfind('/')); }

bool in_download_paths(Session& s, int a, const std::string& host_dir) {
  for (const std::string& p : download_hosts(s, a))
    if (!p.empty() && p == host_dir) return true;
  return false;
}

std::string area_list(Session& s, const std::vector<int>& areas) {
  std::string out;
  for (int k : areas) out += (out.empty() ? "" : ", ") + area_label(s, k);
  return out;
}

// Moves a file between download paths as the File Manager does: renamed
// when both lie on one file system, else copied whole and checked, then
// deleted. True when the file is at `to` and gone from `from`.
bool move_on_disk(Session& s, const std::string& from, const std::string& to, uint32_t size) {
  con::clear_file_failure();
  if (con::dos_rename(from, to) == 0) return true;
  // Another file system: a copy under another name, renamed when whole.
  if (fcopy(s, from.c_str(), to.c_str()) != kCopyDone) return false;
  con::FindData d;
  if (con::dos_stat(to, &d) != 0 || d.size != size) {
    con::dos_unlink(to);
    fail("the copy of " + host_of(from) + " in " + host_of(to) +
         " differs in size from it; the file stays where it was");
    return false;
  }
  if (con::dos_unlink(from) != 0) {
    fail("could not delete " + host_of(from) + " after copying it to " + host_of(to) + ": " +
         con::last_file_failure_text() + "; both copies are there");
    return true;
  }
  return true;
}

// Progress of a long run on standard error, shown only when it is a
// terminal and the run has taken a few seconds already.
class Progress {
 public:
  void show(const std::string& text) {
    const long long now = con::monotonic_ms();
    if (now - start_ < 2000 || now - last_ < 250) return;
    last_ = now;
    con::print_progress(text);
  }
  ~Progress() { con::end_progress(); }

 private:
  long long start_ = con::monotonic_ms();
  long long last_ = 0;
};

// The characters of --desc that CP437 lacks: said, and a failure of the
// run unless --force accepts the stand-ins.
void tell_lacking(const Options& o) {
  if (o.desc_lacking.empty()) return;
  std::string list;
  for (const std::string& l : o.desc_lacking) list += (list.empty() ? "" : ", ") + l;
  const std::string text = "--desc: code page 437 has no " + list + ", written as stand-ins: \"" +
                           platform::cp437_data_utf8(o.desc.substr(0, 60)) + "\"";
  if (o.force)
    say("warning: " + text);
  else
    fail(text + " (--force takes them without this failure)");
}

}  // namespace

int run_list(Session& s, const Options& o) {
  const Format f =
      parse_format(o.format.empty() ? "text" : o.format, {"text", "json", "csv"}, "list");
  if (o.new_days >= 0) {
    const uint16_t since = days_before(datecode(), o.new_days);
    std::vector<std::pair<int, std::vector<AreaEntry>>> found;
    std::vector<int> areas;
    if (o.area.empty()) {
      for (int a = 0; a < s.Number_Areas; ++a)
        if (s.area[a] != nullptr) areas.push_back(a);
    } else {
      areas.push_back(find_area(s, o.area));
    }
    for (int a : areas) {
      std::vector<AreaEntry> fresh;
      for (AreaEntry& e : area_entries(s, a))
        if (e.entry.type == kAdbHeader && e.entry.date >= since) fresh.push_back(std::move(e));
      if (!fresh.empty() || !o.area.empty()) found.emplace_back(a, std::move(fresh));
    }
    print_output(f, format_new_entries(s, f, since, found));
    return kExitOk;
  }
  if (o.area.empty()) {
    print_output(f, format_areas(s, f));
    return kExitOk;
  }
  const int a = find_area(s, o.area);
  print_output(f, format_entries(s, f, a, area_entries(s, a)));
  return kExitOk;
}

int run_export(Session& s, const Options& o) {
  const std::string name = o.format.empty() ? "files.bbs" : o.format;
  parse_format(name, {"files.bbs", "descript.ion", "json", "csv"}, "export");
  const int a = find_area(s, o.args[0]);
  const std::vector<AreaEntry> entries = area_entries(s, a);
  if (name == "json" || name == "csv") {
    const Format f = name == "json" ? Format::kJson : Format::kCsv;
    print_output(f, format_entries(s, f, a, entries));
    return kExitOk;
  }
  std::vector<AdbEntry> plain;
  for (const AreaEntry& e : entries) plain.push_back(e.entry);
  const std::string bytes =
      name == "files.bbs" ? write_files_bbs(plain) : write_descript_ion(plain);
  if (platform::standard_output_is_terminal()) {
    // To be read on the terminal: its codeset and line ends.
    std::string text;
    for (size_t k = 0; k < bytes.size(); ++k)
      if (!(bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n')) text += bytes[k];
    print_output(Format::kText, platform::cp437_data_utf8(text));
    return kExitOk;
  }
  // For another package or a DOS tool: the file's own bytes.
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return kExitOk;
}

int run_add(Session& s, const Options& o) {
  const int a = find_area(s, o.args[0]);
  tell_lacking(o);
  // Every file is checked before anything is written.
  struct Found {
    std::string arg, dos;
    con::FindData d;
  };
  std::vector<Found> found;
  for (size_t k = 1; k < o.args.size(); ++k) {
    Found f;
    f.arg = o.args[k];
    resolve_add_file(s, a, f.arg, &f.d, &f.dos);
    found.push_back(std::move(f));
  }
  std::set<std::string> listed = listed_names(s, a);
  std::vector<PendingEntry> entries;
  for (const Found& f : found) {
    const bool is_listed = listed.count(f.d.name) != 0;
    if (is_listed && !o.replace) {
      fail(f.d.name + " is listed in " + area_label(s, a) +
           " already (--replace replaces its entry)");
      continue;
    }
    PendingEntry p;
    p.entry = disk_entry(s, f.d, f.dos, o);
    p.replace = is_listed;
    listed.insert(f.d.name);
    entries.push_back(std::move(p));
  }
  submit(s, a, std::move(entries), o);
  return kExitOk;
}

int run_scan(Session& s, const Options& o) {
  std::vector<int> areas;
  if (o.all) {
    // The upload areas take their entries from the upload processor.
    for (int a = 0; a < s.Number_Areas - 2; ++a) areas.push_back(a);
  } else {
    areas.push_back(find_area(s, o.args[0]));
  }
  Progress progress;
  for (int a : areas) {
    progress.show("scanning " + area_label(s, a));
    std::set<std::string> listed = listed_names(s, a);
    std::vector<PendingEntry> entries;
    for (int p = 1; p <= 3; ++p) {
      const std::string dir = s.area[a]->path(p);
      if (dir.empty()) continue;
      con::DirSearch ds;
      for (int r = ds.first(join_dos(dir, "*.*"), 0); r == 0; r = ds.next()) {
        const con::FindData& d = ds.data();
        if (!listed.insert(d.name).second) continue;
        PendingEntry e;
        e.entry = disk_entry(s, d, join_dos(dir, d.name), o);
        entries.push_back(std::move(e));
      }
      for (const std::string& n : ds.unnamed_files())
        say("warning: " + host_of(dir) + "/" + n +
            " has no DOS name (8.3 letters), so it cannot be listed");
      for (const std::string& n : ds.outside_links())
        say("warning: " + host_of(dir) + "/" + n +
            " is a link to a place outside the drives (YORL_DRIVES), so it is left alone");
    }
    submit(s, a, std::move(entries), o);
  }
  return kExitOk;
}

int run_import(Session& s, const Options& o) {
  const std::string format = o.format.empty() ? "files.bbs" : o.format;
  parse_format(format, {"files.bbs", "descript.ion", "pcboard-dir"}, "import");
  const int a = find_area(s, o.args[0]);
  const std::string& input = o.args[1];
  std::string bytes;
  if (!read_host_file(input, &bytes)) give_up(input + ": " + con::last_file_failure_text());
  std::set<std::string> listed = listed_names(s, a);
  std::vector<PendingEntry> entries;
  auto take = [&](AdbEntry e, int line) {
    if (e.type == kAdbHeader) {
      const std::string name = upper_ascii(adb_file_name(e));
      const bool is_listed = listed.count(name) != 0;
      if (is_listed && !o.replace) {
        fail(input + ":" + std::to_string(line) + ": " + name + " is listed in " +
             area_label(s, a) + " already (--replace replaces its entry)");
        return;
      }
      listed.insert(name);
      entries.push_back({std::move(e), is_listed});
      return;
    }
    entries.push_back({std::move(e), false});
  };
  if (format == "pcboard-dir") {
    // Read whole past end-of-file marks, as yorl-primer reads a board's DIR
    // files: PCBoard appends its entries after a Ctrl-Z that ended the file.
    std::string text;
    const DirEndMarks marks = dir_text_past_marks(bytes, &text);
    if (marks.line > 0)
      say("warning: " + input + ": an end-of-file mark (Ctrl-Z) stands at line " +
          std::to_string(marks.line) + ", with " + std::to_string(marks.lines_after) +
          (marks.lines_after == 1 ? " line" : " lines") +
          " after it (appended after the mark): they are read too");
    DirReader reader;
    read_dir_file(text, &reader);
    for (DirItem& item : reader.items()) take(std::move(item.entry), item.line);
    if (reader.stats().not_fitting > 0)
      say("warning: " + input + ": " + std::to_string(reader.stats().not_fitting) +
          " lines did not fit the database whole and were kept as well as it allows");
  } else {
    const DescList list = format == "files.bbs" ? read_files_bbs(bytes) : read_descript_ion(bytes);
    for (const ListProblem& p : list.problems)
      fail(input + ":" + std::to_string(p.line) + ": " + p.why +
           ", skipped: " + platform::cp437_to_utf8(p.text));
    for (const ListedFile& f : list.files) {
      con::FindData d;
      std::string dos;
      if (!find_on_disk(s, a, f.name, &d, &dos)) {
        fail(input + ":" + std::to_string(f.line) + ": " + f.name + " is in no download path of " +
             area_label(s, a) + ", skipped");
        continue;
      }
      bool cut = false;
      Options with_desc = o;
      with_desc.desc_given = !f.lines.empty();
      AdbEntry e = disk_entry(s, d, dos, with_desc);
      if (!f.lines.empty()) e.text = database_description(f.lines, &cut);
      if (cut)
        say("warning: " + input + ":" + std::to_string(f.line) + ": the description of " + f.name +
            " has more than 49 lines; the rest was left out");
      take(std::move(e), f.line);
    }
  }
  submit(s, a, std::move(entries), o);
  return kExitOk;
}

// ---- dupes ------------------------------------------------------------------

namespace {

// The finder's pairs and notes, kept for the output, and its progress on
// standard error.
class ShellDuplReport : public DuplContentsReport {
 public:
  explicit ShellDuplReport(Session& s) : s_(s) {}
  struct Pair {
    std::string name, ext;
    int area, file;
    DuplEntry ref;
  };
  void match(const char* name, const char* ext, int16_t a, int f, const DuplEntry& ref) override {
    pairs.push_back({name, ext, a, f, ref});
  }
  void note(const std::string& line) override { notes.push_back(line); }
  bool progress(int16_t a, int found) override {
    if (a >= 0 && a < s_.Number_Areas && s_.area[a] != nullptr)
      progress_.show("comparing " + area_label(s_, a) + ": " + std::to_string(found) + " pairs");
    return true;
  }
  std::vector<Pair> pairs;
  std::vector<std::string> notes;

 private:
  Session& s_;
  Progress progress_;
};

}  // namespace

int run_dupes(Session& s, const Options& o) {
  int m = 0;
  if (o.contents) {
    m = kDuplSameContents;
  } else if (!o.method.empty()) {
    static const char* const kNames[] = {"exact", "filename", "version", "fuzzy", "contents"};
    m = -1;
    for (int k = 0; k < kDuplMethods; ++k)
      if (o.method == kNames[k]) m = k;
    if (m < 0)
      give_up("dupes: unknown --method " + yorl::quoted(o.method) +
              " (methods: exact, filename, version, fuzzy, contents)");
  }
  const Format f =
      parse_format(o.format.empty() ? "text" : o.format, {"text", "json", "csv"}, "dupes");
  // The reference list of F9: every file of the conference.
  int headers = 0;
  for (int16_t a = 0; a < s.Number_Areas; ++a) {
    const int n = AddDuplArea(s, a);
    if (n == -2) give_up("no memory for the duplicate finder's list of files");
    headers += n;
  }
  if (headers > kDuplMaxNames)
    say("warning: the finder's list holds the first " + std::to_string(kDuplMaxNames) + " of the " +
        std::to_string(headers) +
        " file entries of the conference; the others are compared with those only");
  ShellDuplReport report(s);
  dupl_scan(s, m, &report);
  ClearDuplName(s);
  const std::string method_name = trim_right(method[m]);
  std::string out;
  if (f == Format::kText) {
    out = "Duplicates of conference " + std::to_string(s.Conference) + " by " + method_name +
          " (Filename [Area#,File#]):\n";
    char line[160];
    int n = 0;
    for (const auto& p : report.pairs) {
      dupl_report_line(line, sizeof line, ++n, p.name.c_str(), p.ext.c_str(), p.area, p.file,
                       p.ref);
      out += platform::cp437_data_utf8(line);
    }
    for (const std::string& l : report.notes) out += platform::cp437_data_utf8(l) + "\n";
  } else if (f == Format::kJson) {
    nlohmann::ordered_json doc;
    doc["conference"] = s.Conference;
    doc["method"] = method_name;
    doc["pairs"] = nlohmann::ordered_json::array();
    for (const auto& p : report.pairs) {
      nlohmann::ordered_json j;
      j["name"] = platform::cp437_data_utf8(adb_file_name(p.name, p.ext));
      j["area"] = p.area + 1;
      j["file"] = p.file + 1;
      j["source"] = {{"name", platform::cp437_data_utf8(p.ref.name)},
                     {"area", p.ref.area + 1},
                     {"file", p.ref.file + 1}};
      doc["pairs"].push_back(j);
    }
    doc["notes"] = nlohmann::ordered_json::array();
    for (const std::string& l : report.notes) doc["notes"].push_back(platform::cp437_data_utf8(l));
    out = doc.dump(2) + "\n";
  } else {
    out = csv_line({"name", "area", "file", "source_name", "source_area", "source_file"});
    for (const auto& p : report.pairs)
      out += csv_line({platform::cp437_data_utf8(adb_file_name(p.name, p.ext)),
                       std::to_string(p.area + 1), std::to_string(p.file + 1),
                       platform::cp437_data_utf8(p.ref.name), std::to_string(p.ref.area + 1),
                       std::to_string(p.ref.file + 1)});
  }
  print_output(f, out);
  return kExitOk;
}

// ---- move, remove, describe ------------------------------------------------

namespace {

// The names an area lists (as it will once its waiting files are merged),
// each with its first entry: read once a run, so a command naming many
// files costs one pass over each area, not one per name.
class Listings {
 public:
  explicit Listings(Session& s) : s_(s) {}
  const std::map<std::string, AdbEntry>& of(int a) {
    auto it = areas_.find(a);
    if (it != areas_.end()) return it->second;
    std::map<std::string, AdbEntry>& names = areas_[a];
    for (const AreaEntry& e : area_entries(s_, a))
      if (e.entry.type == kAdbHeader) names.emplace(upper_ascii(adb_file_name(e.entry)), e.entry);
    return names;
  }
  bool lists(int a, const std::string& name) { return of(a).count(name) != 0; }

  // The other areas of the conference (not a, not b) that list the file at
  // host path `host` (the name, in a download path of theirs that holds it).
  std::vector<int> others(int a, int b, const std::string& name, const std::string& host) {
    std::vector<int> out;
    for (int k = 0; k < s_.Number_Areas; ++k) {
      if (k == a || k == b || s_.area[k] == nullptr) continue;
      if (in_download_paths(s_, k, parent_of(host)) && lists(k, name)) out.push_back(k);
    }
    return out;
  }

 private:
  Session& s_;
  std::map<int, std::map<std::string, AdbEntry>> areas_;
};

// The editing locks of the areas a command moves or deletes files of, held
// for the run: while a yorl has such an area open in its File Manager, its
// DIR file keeps listing the file until that session leaves the area, so
// callers would be offered a file that is gone; and no File Manager opens
// one of them for editing while the files change. Ends the run (status 1)
// when another yorl edits one of them.
class EditLocks {
 public:
  explicit EditLocks(Session& s) : s_(s) {}
  void take(int a) {
    auto lock = std::make_unique<AreaEditLock>();
    if (lock->take(s_.YORL_Dir, s_.Conference, a) == con::kFileShared) {
      fail(area_label(s_, a) + " is open in the File Manager of another yorl session, which " +
           "lists the area's files as it loaded them until it leaves the area (callers would " +
           "be offered files that are gone, or not the ones that came); nothing was done: run " +
           "this again once that session has left the area");
      finish(kExitPartly);
    }
    // A lock file that cannot be opened holds nothing; no yorl could hold
    // the area through it either.
    locks_.push_back(std::move(lock));
  }

 private:
  Session& s_;
  std::vector<std::unique_ptr<AreaEditLock>> locks_;
};

// One entry of a move, as checked before anything is done.
struct MovePlan {
  std::string name;
  AdbEntry entry;
  bool file_moves = false;
  std::string src, dest;  // DOS paths of the file (when it moves)
  uint32_t size = 0;
};

}  // namespace

int run_move(Session& s, const Options& o) {
  const int a = find_area(s, o.args[0]);
  const int b = find_area(s, o.to);
  if (a == b) give_up("--to names " + area_label(s, a) + " itself");
  if (b >= s.Number_Areas - 2)
    give_up(area_label(s, b) +
            " is an upload area: its entries come from the upload processor, so nothing is "
            "moved into it");
  const std::string dest_dir = trim_right(s.area[b]->path(1));
  if (dest_dir.empty()) give_up(area_label(s, b) + " has no download path to move files into");
  std::vector<std::string> names;
  for (size_t k = 1; k < o.args.size(); ++k) names.push_back(entry_name_arg(o.args[k]));
  EditLocks locks(s);
  locks.take(a);
  locks.take(b);
  const std::string to_pending = area_pending_path(s, s.Conference, b);
  Listings listed(s);
  Progress progress;
  // First every check, with nothing done yet.
  std::vector<MovePlan> plans;
  std::set<std::string> taken;
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    progress.show("move: checking " + std::to_string(k + 1) + " of " +
                  std::to_string(names.size()) + " names");
    auto it = listed.of(a).find(name);
    if (it == listed.of(a).end()) {
      fail(name + " is not listed in " + area_label(s, a));
      continue;
    }
    if (!taken.insert(name).second) {
      say("warning: " + name + " is named more than once; it is moved once");
      continue;
    }
    if (listed.lists(b, name)) {
      fail(name + " is listed in " + area_label(s, b) + " already; nothing was moved");
      continue;
    }
    MovePlan plan;
    plan.name = name;
    plan.entry = it->second;
    con::FindData d;
    const bool on_disk = find_on_disk(s, a, name, &d, &plan.src);
    plan.dest = join_dos(dest_dir, name);
    plan.size = d.size;
    plan.file_moves = on_disk;
    const std::string src_host = on_disk ? host_of(plan.src) : "";
    if (on_disk && in_download_paths(s, b, parent_of(src_host))) {
      // The areas share the folder: the entry moves, the file stays.
      plan.file_moves = false;
    } else if (on_disk) {
      const std::vector<int> others = listed.others(a, b, name, src_host);
      if (!others.empty()) {
        fail(name + " is listed in " + area_list(s, others) +
             " too, which needs the file where it is (" + src_host +
             "): it is moved only with its entry; nothing was moved");
        continue;
      }
      con::FindData dd;
      if (con::dos_stat(plan.dest, &dd) == 0) {
        fail(host_of(plan.dest) + " exists already; " + name + " was not moved");
        continue;
      }
    } else {
      say("warning: " + name + " is not on disk in the download paths of " + area_label(s, a) +
          "; its entry is moved anyway");
    }
    plans.push_back(std::move(plan));
  }
  // What the destination has room for (a refused name is said there).
  {
    std::vector<PendingEntry> adds;
    for (const MovePlan& p : plans) adds.push_back({p.entry});
    const std::vector<PendingEntry> fit = entries_that_fit(s, b, std::move(adds));
    plans.resize(std::min(plans.size(), fit.size()));
  }
  if (o.dry_run) {
    std::string text;
    for (const MovePlan& p : plans) {
      text += p.name + ": " + area_label(s, a) + " -> " + area_label(s, b);
      if (p.file_moves) text += ", file " + host_of(p.src) + " -> " + host_of(p.dest);
      text += "\n";
    }
    print_output(Format::kText, text);
    return kExitOk;
  }
  // The files, then both areas' entries at once.
  std::vector<MovePlan> done;
  for (size_t k = 0; k < plans.size(); ++k) {
    MovePlan& p = plans[k];
    progress.show("move: " + std::to_string(k + 1) + " of " + std::to_string(plans.size()) +
                  " files");
    if (p.file_moves && !move_on_disk(s, p.src, p.dest, p.size)) {
      fail(p.name + " could not be moved to " + host_of(p.dest) +
           (con::last_file_failure_text().empty() ? "" : ": " + con::last_file_failure_text()) +
           "; nothing was moved");
      continue;
    }
    done.push_back(std::move(p));
  }
  if (done.empty()) return kExitOk;
  auto put_back_files = [&done]() {
    for (const MovePlan& p : done)
      if (p.file_moves) con::dos_rename(p.dest, p.src);
  };
  Options plain = o;
  plain.write_dir = false;
  std::vector<PendingEntry> adds, outs;
  for (const MovePlan& p : done) {
    adds.push_back({p.entry});
    PendingEntry out;
    out.entry = p.entry;
    out.remove = true;
    outs.push_back(std::move(out));
  }
  if (!submit(s, b, adds, plain)) {
    put_back_files();
    return kExitOk;
  }
  if (!submit(s, a, outs, plain)) {
    // The entries may not stand in both areas: they go back.
    append_pending(to_pending, outs);
    put_back_files();
    fail(std::to_string(done.size()) + (done.size() == 1 ? " entry stays" : " entries stay") +
         " in " + area_label(s, a));
    return kExitOk;
  }
  if (o.write_dir) {
    write_dir_now(s, b);
    write_dir_now(s, a);
  }
  return kExitOk;
}

int run_remove(Session& s, const Options& o) {
  const int a = find_area(s, o.args[0]);
  EditLocks locks(s);
  if (o.delete_file) locks.take(a);
  Listings listed(s);
  Progress progress;
  std::vector<PendingEntry> outs;
  std::vector<std::string> deletes;  // DOS paths, deleted once the entries are out
  std::string dry;
  std::set<std::string> taken;
  const size_t count = o.args.size() - 1;
  for (size_t k = 1; k < o.args.size(); ++k) {
    progress.show("remove: " + std::to_string(k) + " of " + std::to_string(count) + " names");
    const std::string name = entry_name_arg(o.args[k]);
    auto it = listed.of(a).find(name);
    if (it == listed.of(a).end()) {
      fail(name + " is not listed in " + area_label(s, a));
      continue;
    }
    if (!taken.insert(name).second) {
      say("warning: " + name + " is named more than once; it is removed once");
      continue;
    }
    con::FindData d;
    std::string dos;
    bool delete_file = o.delete_file && find_on_disk(s, a, name, &d, &dos);
    if (delete_file) {
      const std::vector<int> others = listed.others(a, a, name, host_of(dos));
      if (!others.empty()) {
        fail(name + " is listed in " + area_list(s, others) + " too: its file " + host_of(dos) +
             " is kept");
        delete_file = false;
      }
    }
    if (o.dry_run) {
      dry += name + " would be removed from " + area_label(s, a) +
             (delete_file ? ", its file " + host_of(dos) + " deleted" : "") + "\n";
      continue;
    }
    PendingEntry out;
    out.entry = it->second;
    out.remove = true;
    outs.push_back(std::move(out));
    if (delete_file) deletes.push_back(dos);
  }
  if (o.dry_run) {
    print_output(Format::kText, dry);
    return kExitOk;
  }
  if (outs.empty()) return kExitOk;
  Options plain = o;
  plain.write_dir = false;
  if (!submit(s, a, outs, plain)) return kExitOk;
  // The entries go first: a file whose delete fails is only unlisted.
  for (const std::string& dos : deletes)
    if (con::dos_unlink(dos) != 0)
      fail("could not delete " + host_of(dos) + ": " + con::last_file_failure_text() +
           " (its entry is removed)");
  if (o.write_dir) write_dir_now(s, a);
  return kExitOk;
}

int run_describe(Session& s, const Options& o) {
  const int a = find_area(s, o.args[0]);
  const std::string name = entry_name_arg(o.args[1]);
  AdbEntry e;
  if (!listed_entry(s, a, name, &e)) give_up(name + " is not listed in " + area_label(s, a));
  tell_lacking(o);
  if (o.diz) {
    con::FindData d;
    std::string dos;
    if (!find_on_disk(s, a, name, &d, &dos))
      give_up(name + " is not on disk in the download paths of " + area_label(s, a) +
              ", so it has no FILE_ID.DIZ to read");
    const std::string text = diz_of(s, dos, e.ext);
    if (text.empty()) {
      fail(name +
           " holds no FILE_ID.DIZ or DESC.SDI (or is no archive of the DIZ table); its "
           "description stays");
      return kExitOk;
    }
    e.text = text;
  } else {
    e.text = database_description(split_lines(o.desc), nullptr);
  }
  PendingEntry p;
  p.entry = e;
  p.replace = true;
  submit(s, a, {p}, o);
  return kExitOk;
}

}  // namespace yorl::files
