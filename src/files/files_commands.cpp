// The commands of yorl-files.
#include "files/files_commands.h"

#include <unistd.h>

#include <cstdio>
#include <set>

#include "core/area_lock.h"
#include "core/desc_lists.h"
#include "core/dir_line.h"
#include "core/fileutil.h"
#include "core/pending_file.h"
#include "core/text.h"
#include "db/area_db.h"
#include "db/state.h"
#include "files/files_import.h"
#include "listing/pcb_files.h"
#include "platform/cli_text.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "tools/diz_import.h"

namespace yorl::files {

namespace con = platform;

namespace {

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
std::string default_description() { return trim_right(Settings.Def_Desc); }

std::string host_of(const std::string& dos) {
  std::string host;
  return con::dos_to_host(dos, &host) == con::kPathOk ? host : dos;
}

// The FILE_ID.DIZ (or DESC.SDI) description of an archive (read as the DIZ
// import reads it), "" when it has none or its extension is no archive type
// of the DIZ table.
std::string diz_of(const std::string& dos_path, const std::string& ext) {
  if (!diz_is_archive_type(ext)) return {};
  std::string text, program;
  const int r = diz_extract(diz_command_for(ext), dos_path, &text, &program);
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
AdbEntry disk_entry(const con::FindData& d, const std::string& dos_path, const Options& o) {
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
  if (!o.desc_given && o.diz) e.text = diz_of(dos_path, e.ext);
  if (!o.desc_given && e.text.empty()) e.text = default_description();
  return e;
}

// Where the area's download paths are on the host ("" for empty ones).
std::vector<std::string> download_hosts(int a) {
  std::vector<std::string> out;
  for (int p = 1; p <= 3; ++p) {
    const std::string dir = area[a]->path(p);
    std::string host;
    out.push_back(!dir.empty() && con::dos_to_host(dir, &host) == con::kPathOk ? host : "");
  }
  return out;
}

// The first download path of the area holding a file of that DOS name.
bool find_on_disk(int a, const std::string& name, con::FindData* d, std::string* dos) {
  for (int p = 1; p <= 3; ++p) {
    const std::string dir = area[a]->path(p);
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
std::set<std::string> listed_names(int a) {
  std::set<std::string> out;
  for (const AreaEntry& e : area_entries(a))
    if (e.entry.type == kAdbHeader) out.insert(upper_ascii(adb_file_name(e.entry)));
  return out;
}

// Merges the pending file and writes the area's DIR file now, when no yorl
// holds the area.
void write_dir_now(int a) {
  AreaLock lock;
  const int r = lock.take(YORL_Dir, Conference, a, true, kWriteDirTries);
  if (r == con::kFileShared) {
    fail(area_label(a) +
         " is open in yorl: its new entries wait in the pending file, and its DIR file is "
         "written once yorl has taken them in (when it next loads the area, or yorl --generate)");
    return;
  }
  if (r != con::kFileOk) {
    fail("could not lock " + area_label(a) + " (" + host_of(area_lock_path(YORL_Dir, Conference)) +
         "): " + con::last_file_failure_text());
    return;
  }
  const std::string pending = area_pending_path(Conference, a);
  if (merge_pending_area(a) < 0) {
    if (fexist(pending.c_str()) != 0) {
      fail("the pending entries of " + area_label(a) + " could not be merged; they wait for yorl");
      return;
    }
    // Taken into the database, whose sorted save then failed: the entries
    // are listed, and an empty pending file is the mark that makes the next
    // save of the conference (yorl, yorl --generate) sort the area and write
    // its DIR file.
    append_pending(pending, {});
    fail("the new entries are in the database of " + area_label(a) +
         ", but it could not be saved sorted, so its DIR file (" + host_of(area[a]->dirfile()) +
         ") was not written; yorl writes it with its next save of the conference, or yorl "
         "--generate");
    return;
  }
  // Only this area's DIR file: the others are yorl's to write.
  for (int k = 0; k < Number_Areas; ++k)
    if (k != a && area[k] != nullptr && area[k]->update_flag() < 0)
      area[k]->set_update_flag(kAreaUpToDate);
  UpdateDIRFiles();
  if (area[a]->update_flag() == kAreaNeedsDirFile) {
    // An empty pending file keeps the mark, so yorl writes the DIR file at
    // its next save of the conference (or yorl --generate does).
    append_pending(area_pending_path(Conference, a), {});
    fail("the DIR file of " + area_label(a) + " (" + host_of(area[a]->dirfile()) +
         ") was not written; yorl writes it with its next save");
  }
}

// Appends the entries to the area's pending file (and writes the DIR file
// with --write-dir). Returns true when they were written.
bool submit(int a, std::vector<PendingEntry> all, const Options& o) {
  // What would take the area past the database's limit is refused here,
  // so the area can still be loaded once the rest is merged.
  const std::vector<PendingEntry> entries = entries_that_fit(a, std::move(all));
  if (entries.empty()) return true;
  const std::string path = area_pending_path(Conference, a);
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
         "; nothing was added to " + area_label(a));
    return false;
  }
  std::printf("%s\n", host_of(path).c_str());
  std::fflush(stdout);
  if (o.write_dir) write_dir_now(a);
  return true;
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
void resolve_add_file(int a, const std::string& arg, con::FindData* d, std::string* dos) {
  const std::string name = basename_of(arg);
  if (!con::valid_83(name))
    give_up(arg +
            ": the name has no DOS form (8.3 letters): DOS programs and PCBoard cannot "
            "list it");
  const bool bare = arg.find_first_of("/\\") == std::string::npos && !looks_dos(arg);
  if (bare) {
    if (find_on_disk(a, upper_ascii(name), d, dos)) return;
    if (con::dos_stat(arg, d) == 0) give_up(arg + " is not in a download path of " + area_label(a));
    give_up(arg + ": no such file in the download paths of " + area_label(a));
  }
  std::string dos_path = arg;
  if (!looks_dos(arg)) {
    std::string host = arg;
    host = con::absolute_host_path(host);
    if (!con::host_to_dos(host, &dos_path))
      give_up(arg + " is outside every drive of YORL_DRIVES, so outside the download paths of " +
              area_label(a));
  }
  if (con::dos_stat(dos_path, d) != 0 || (d->attrib & con::kAttrDirectory) != 0)
    give_up(arg + ": no such file");
  std::string host;
  con::dos_to_host(dos_path, &host);
  const size_t slash = host.rfind('/');
  const std::string dir = host.substr(0, slash);
  for (const std::string& p : download_hosts(a)) {
    if (!p.empty() && p == dir) {
      *dos = dos_path;
      return;
    }
  }
  give_up(arg + " is not in a download path of " + area_label(a) + " (" +
          platform::cp437_to_utf8(area[a]->path(1)) + ")");
}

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

int run_list(const Options& o) {
  const Format f =
      parse_format(o.format.empty() ? "text" : o.format, {"text", "json", "csv"}, "list");
  if (o.area.empty()) {
    print_output(f, format_areas(f));
    return kExitOk;
  }
  const int a = find_area(o.area);
  print_output(f, format_entries(f, a, area_entries(a)));
  return kExitOk;
}

int run_export(const Options& o) {
  const std::string name = o.format.empty() ? "files.bbs" : o.format;
  parse_format(name, {"files.bbs", "descript.ion", "json", "csv"}, "export");
  const int a = find_area(o.args[0]);
  const std::vector<AreaEntry> entries = area_entries(a);
  if (name == "json" || name == "csv") {
    const Format f = name == "json" ? Format::kJson : Format::kCsv;
    print_output(f, format_entries(f, a, entries));
    return kExitOk;
  }
  std::vector<AdbEntry> plain;
  for (const AreaEntry& e : entries) plain.push_back(e.entry);
  const std::string bytes =
      name == "files.bbs" ? write_files_bbs(plain) : write_descript_ion(plain);
  if (isatty(STDOUT_FILENO) == 1) {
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

int run_add(const Options& o) {
  const int a = find_area(o.args[0]);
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
    resolve_add_file(a, f.arg, &f.d, &f.dos);
    found.push_back(std::move(f));
  }
  std::set<std::string> listed = listed_names(a);
  std::vector<PendingEntry> entries;
  for (const Found& f : found) {
    const bool is_listed = listed.count(f.d.name) != 0;
    if (is_listed && !o.replace) {
      fail(f.d.name + " is listed in " + area_label(a) + " already (--replace replaces its entry)");
      continue;
    }
    PendingEntry p;
    p.entry = disk_entry(f.d, f.dos, o);
    p.replace = is_listed;
    listed.insert(f.d.name);
    entries.push_back(std::move(p));
  }
  submit(a, std::move(entries), o);
  return kExitOk;
}

int run_scan(const Options& o) {
  std::vector<int> areas;
  if (o.all) {
    // The upload areas take their entries from the upload processor.
    for (int a = 0; a < Number_Areas - 2; ++a) areas.push_back(a);
  } else {
    areas.push_back(find_area(o.args[0]));
  }
  for (int a : areas) {
    std::set<std::string> listed = listed_names(a);
    std::vector<PendingEntry> entries;
    for (int p = 1; p <= 3; ++p) {
      const std::string dir = area[a]->path(p);
      if (dir.empty()) continue;
      con::DirSearch ds;
      for (int r = ds.first(join_dos(dir, "*.*"), 0); r == 0; r = ds.next()) {
        const con::FindData& d = ds.data();
        if (!listed.insert(d.name).second) continue;
        PendingEntry e;
        e.entry = disk_entry(d, join_dos(dir, d.name), o);
        entries.push_back(std::move(e));
      }
      for (const std::string& n : ds.unnamed_files())
        say("warning: " + host_of(dir) + "/" + n +
            " has no DOS name (8.3 letters), so it cannot be listed");
    }
    if (o.dry_run) {
      std::string text;
      for (const PendingEntry& e : entries) text += entry_text(e.entry);
      print_output(Format::kText, text);
      continue;
    }
    submit(a, std::move(entries), o);
  }
  return kExitOk;
}

int run_import(const Options& o) {
  const std::string format = o.format.empty() ? "files.bbs" : o.format;
  parse_format(format, {"files.bbs", "descript.ion", "pcboard-dir"}, "import");
  const int a = find_area(o.args[0]);
  const std::string& input = o.args[1];
  std::string bytes;
  if (!read_host_file(input, &bytes)) give_up(input + ": " + con::last_file_failure_text());
  std::set<std::string> listed = listed_names(a);
  std::vector<PendingEntry> entries;
  auto take = [&](AdbEntry e, int line) {
    if (e.type == kAdbHeader) {
      const std::string name = upper_ascii(adb_file_name(e));
      const bool is_listed = listed.count(name) != 0;
      if (is_listed && !o.replace) {
        fail(input + ":" + std::to_string(line) + ": " + name + " is listed in " + area_label(a) +
             " already (--replace replaces its entry)");
        return;
      }
      listed.insert(name);
      entries.push_back({std::move(e), is_listed});
      return;
    }
    entries.push_back({std::move(e), false});
  };
  if (format == "pcboard-dir") {
    DirReader reader;
    read_dir_file(bytes, &reader);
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
      if (!find_on_disk(a, f.name, &d, &dos)) {
        fail(input + ":" + std::to_string(f.line) + ": " + f.name + " is in no download path of " +
             area_label(a) + ", skipped");
        continue;
      }
      bool cut = false;
      Options with_desc = o;
      with_desc.desc_given = !f.lines.empty();
      AdbEntry e = disk_entry(d, dos, with_desc);
      if (!f.lines.empty()) e.text = database_description(f.lines, &cut);
      if (cut)
        say("warning: " + input + ":" + std::to_string(f.line) + ": the description of " + f.name +
            " has more than 49 lines; the rest was left out");
      take(std::move(e), f.line);
    }
  }
  submit(a, std::move(entries), o);
  return kExitOk;
}

}  // namespace yorl::files
