// primer: builds a first YORL database from a PCBoard board's own files, so
// a sysop who takes over an existing board keeps every area, file entry,
// description and comment line. yorl's first-run question runs it; it also
// runs on its own with yorl's environment (YORL_DRIVES, YORL_DIR, PCBDAT).
//
// Nothing is written until everything has been read: the new database is
// built in a staging folder of the database root and moved into place at the
// end, so a failed run leaves no partly written database.
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/adb_line.h"
#include "core/area_record.h"
#include "core/areainfo.h"
#include "core/cli.h"
#include "core/conf_paths.h"
#include "core/confinfo.h"
#include "core/dates.h"
#include "core/fileutil.h"
#include "core/pcboard_dat.h"
#include "core/written_list.h"
#include "core/yorl_cfg.h"
#include "platform/backup.h"
#include "platform/charset.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host_log.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "platform/std_streams.h"
#include "primer/importer.h"
#include "primer/install.h"
#include "primer/pcbtest.h"
#include "primer/release.h"
#include "primer/report.h"

namespace yorl::primer {
namespace {

namespace pf = platform;

// Builds a first YORL database from a PCBoard board's files, or hands over to pcbtest for the
// PCBTEST.BAT line. run checks options, environment and the conference range, then imports each
// conference into a staging folder, where store writes the area databases and write_staged the
// lists. The report comes next; a dry run ends there. After that the staged folders replace the
// old ones, which go to the backup folder first, and the files shared by all conferences are
// written last. Until that swap, a failure removes the staging folder and leaves the old database
// in place.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
// The same code that usage_error users get from core/cli.h, so a bad option and an unusable set-up
// end alike.
constexpr int kExitUsage = kExitBadUsage;

const char kUsage[] =
    "Usage: yorl-primer [--dry-run] [--conference N] [--force] [--set-file-dates]\n"
    "       yorl-primer --pcbtest[=dosemu|dosbox] [--apply]\n"
    "       yorl-primer --release-held AREA [--to AREA] [--conference N] [--dry-run]\n"
    "\n"
    "Builds YORL's database from a PCBoard board's own files: for every\n"
    "conference of CNAMES, DIR.LST (the areas), DLPATH.LST (the download\n"
    "paths), every area's DIR file, the upload DIR files and the conference\n"
    "DIR menu. PCBoard's files are only read.\n"
    "\n"
    "  --dry-run        read everything and report, write nothing\n"
    "  --conference N   only conference N (0 is the main board)\n"
    "  --force          replace an existing YORL database (it is moved into\n"
    "                   BACKUP in the YORL folder first)\n"
    "  --set-file-dates set the date of each file on disk that one entry names\n"
    "                   to the date its DIR file lists (on a board with a\n"
    "                   database already: only that, from PCBoard's DIR files)\n"
    "  --pcbtest        show the lines PCBTEST.BAT needs to test every upload\n"
    "                   and record it: =dosemu (dosemu2's unix command) or\n"
    "                   =dosbox (YORLTEST.COM and a line for the upload queue)\n"
    "  --release-held AREA  the DIR file of AREA (its number, from 1), held since\n"
    "                   it listed more entries than an area holds: put the\n"
    "                   entries only it lists into the pending file of an area\n"
    "                   with room (--to AREA; AREA itself by default), and let\n"
    "                   yorl write the DIR file again (a copy is kept first)\n"
    "  --apply          with --pcbtest=...: add those lines to PCBTEST.BAT (in\n"
    "                   PCBOARD.DAT's folder) once, keeping a copy in BACKUP;\n"
    "                   =dosbox also puts YORLTEST.COM into the YORL folder\n"
    "  --help           this text\n"
    "  --version        show the version and exit\n"
    "\n"
    "The report is also kept in PRIMER.LOG in the YORL folder.\n"
    "Environment: YORL_DRIVES (drive map), YORL_DIR (the YORL folder),\n"
    "PCBDAT (PCBoard's PCBOARD.DAT).\n"
    "Exit status: 0 done, 1 failed (one line on standard error says why),\n"
    "2 bad usage or no PCBoard set-up.\n";

struct Options {
  bool dry_run = false;
  bool force = false;
  bool set_file_dates = false;
  int conference = -1;
  bool pcbtest = false;
  std::string emulator;  // "", "dosemu", "dosbox"
  bool apply = false;
  int release = 0;  // --release-held: the area (from 1)
  int to = 0;       // --to
};

const ProgramText kProgram = {"yorl-primer", kUsage};

// CP437 text (names and paths as the board holds them) in the terminal's
// character set, as yorl's screen shows it.
std::string shown(const std::string& cp437) {
  static const pf::TerminalCharset cs = [] {
    pf::TerminalCharset c;
    std::string ignored;
    pf::terminal_charset(&c, &ignored);
    return c;
  }();
  std::string out;
  out.reserve(cp437.size());
  size_t run = 0;  // the start of the plain ASCII not yet copied
  for (size_t i = 0; i < cp437.size(); ++i) {
    const auto c = static_cast<unsigned char>(cp437[i]);
    if ((c >= 0x20 && c < 0x7F) || c == '\n') continue;
    out.append(cp437, run, i - run);
    out += cs.plain(c);
    run = i + 1;
  }
  out.append(cp437, run, std::string::npos);
  return out;
}

[[noreturn]] void fail(int code, const std::string& why) {
  pf::end_progress();
  pf::print_error_line(shown(std::string(kProgram.name) + ": " + why));
  std::fflush(stdout);
  pf::program_exit(code);
}

bool parse_args(int argc, char** argv, Options* o, std::string* err) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--dry-run") {
      o->dry_run = true;
    } else if (a == "--force") {
      o->force = true;
    } else if (a == "--set-file-dates") {
      o->set_file_dates = true;
    } else if (a == "--apply") {
      o->apply = true;
    } else if (a == "--pcbtest" || a.substr(0, 10) == "--pcbtest=") {
      o->pcbtest = true;
      if (a.size() > 9) o->emulator = std::string(a.substr(10));
      if (!o->emulator.empty() && o->emulator != "dosemu" && o->emulator != "dosbox") {
        *err = "--pcbtest takes dosemu or dosbox, not \"" + o->emulator + "\"";
        return false;
      }
    } else if (a == "--conference" || a.substr(0, 13) == "--conference=") {
      std::string n;
      if (a.size() > 12) {
        n = std::string(a.substr(13));
      } else if (i + 1 < argc) {
        n = argv[++i];
      }
      if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 3) {
        *err = "--conference needs a conference number";
        return false;
      }
      o->conference = std::stoi(n);
    } else if (a == "--release-held" || a.substr(0, 15) == "--release-held=" || a == "--to" ||
               a.substr(0, 5) == "--to=") {
      const bool release = a.substr(0, 14) == "--release-held";
      const size_t eq = a.find('=');
      std::string n;
      if (eq != std::string_view::npos) {
        n = std::string(a.substr(eq + 1));
      } else if (i + 1 < argc) {
        n = argv[++i];
      }
      if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 3 ||
          std::stoi(n) == 0) {
        *err = std::string(release ? "--release-held" : "--to") + " needs an area number (from 1)";
        return false;
      }
      (release ? o->release : o->to) = std::stoi(n);
    } else {
      *err = "unknown option " + quoted(a);
      return false;
    }
  }
  if (o->apply && (!o->pcbtest || o->emulator.empty())) {
    *err = "--apply goes with --pcbtest=dosemu or --pcbtest=dosbox";
    return false;
  }
  if (o->to != 0 && o->release == 0) {
    *err = "--to goes with --release-held";
    return false;
  }
  if (o->release != 0 && (o->pcbtest || o->force || o->set_file_dates)) {
    *err = "--release-held goes only with --to, --conference and --dry-run";
    return false;
  }
  return true;
}

// The sort defaults of YORL.CFG (current folder, else the YORL folder).
SortDefaults sort_defaults_of(const std::string& root) {
  // These values stay when neither YORL.CFG can be read or the one found does not decode.
  SortDefaults d{kSortFilename, kSortAscending, kSortNone, kSortAscending};
  for (const std::string& path : {std::string("YORL.CFG"), root + "\\YORL.CFG"}) {
    std::string bytes;
    if (read_whole_file(path, &bytes) != 0) continue;
    YorlConfig cfg;
    if (decode_yorl_cfg(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                        &cfg) == kCfgLayoutOk)
      d = SortDefaults{cfg.Def_Op1, cfg.Def_Or1, cfg.Def_Op2, cfg.Def_Or2};
    // The first file that can be read settles the matter: if it does not decode, the copy in the
    // YORL folder is not tried and the built-in values stand.
    break;
  }
  return d;
}

// A conference folder that already holds a database (AREAS.LST or any area
// database).
bool database_exists(const std::string& folder) {
  // Either find is enough. A folder that holds neither does not count as a database here, though
  // run still moves it to the backup folder before the new one takes its name.
  pf::DirSearch s;
  return s.first(folder + "\\AREAS.LST", 0) == 0 || s.first(folder + "\\*.ADB", 0) == 0;
}

bool write_host_file(const std::string& host_path, std::string_view bytes) {
  pf::DosFile f;
  if (f.open_host(host_path, pf::kOpenWrite, false) != pf::kFileOk) return false;
  if (!bytes.empty() && f.write(bytes.data(), bytes.size()) != static_cast<long>(bytes.size()))
    return false;
  return f.close() == 0;
}

// Makes a copy, so the result does not depend on the encoder's temporary buffer, which is gone at
// the end of the calling statement.
std::string bytes_of(std::span<const uint8_t> b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// Writes the conference's list, configuration and header copy into its
// staging folder (the area databases are written as they are made).
bool write_staged(const ConferenceImport& ci, const std::string& folder, std::string* err) {
  const std::string list = bytes_of(encode_area_list(ci.areas));
  const auto info = encode_areainfo(ci.info, "", "");
  pf::clear_file_failure();
  if (!write_file(folder + "\\AREAS.LST", list) ||
      !write_file(folder + "\\AREAINFO.DAT", bytes_of(info))) {
    *err = "cannot write the area list in " + folder + failure_cause();
    return false;
  }
  pf::clear_file_failure();
  if (!ci.header_path.empty() && !ci.header_beside_menu &&
      !write_file(folder + "\\DIRHEAD", ci.header_bytes)) {
    *err = "cannot write the header file in " + folder + failure_cause();
    return false;
  }
  return true;
}

// Sets the date of each file on disk that exactly one entry names (in all
// the conferences read) to the date the entry lists, keeping its time of
// day, so the File Manager's disk check keeps the listed date; a file that
// more entries name is left as it is. Returns the report's lines.
std::vector<std::string> set_file_dates(const std::vector<ConferenceImport>& imports,
                                        bool dry_run) {
  std::map<std::string, std::vector<const DiskEntry*>> by_file;
  for (const ConferenceImport& ci : imports)
    for (const DiskEntry& e : ci.disk_entries) by_file[written_key(e.dos_path)].push_back(&e);
  int set = 0, failed = 0, shared = 0;
  std::string first_failed;
  for (const auto& [key, entries] : by_file) {
    const DiskEntry& e = *entries.front();
    if (entries.size() > 1) {
      bool differ = false;
      for (const DiskEntry* d : entries) differ = differ || d->listed != d->on_disk;
      if (differ) ++shared;
      continue;
    }
    if (e.listed == e.on_disk) continue;
    pf::FindData st;
    if (!dry_run && (pf::dos_stat(e.dos_path, &st) != 0 ||
                     pf::dos_set_ftime(e.dos_path, e.listed, st.time) != 0)) {
      if (failed++ == 0) first_failed = e.dos_path;
      continue;
    }
    ++set;
  }
  std::vector<std::string> out;
  out.push_back(std::string("File dates: ") + std::to_string(set) +
                (set == 1 ? " file" : " files") + (dry_run ? " would be" : "") +
                " set to the dates their entries list.");
  if (shared > 0)
    out.push_back(std::to_string(shared) +
                  " files that more than one entry names (with another date) were left as they "
                  "are.");
  if (failed > 0)
    out.push_back(std::to_string(failed) +
                  " files could not be given their date (the first: " + first_failed + ").");
  return out;
}

int run(int argc, char** argv) {
  Options o;
  std::string err;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return print_usage(kProgram);
    if (std::strcmp(argv[i], "--version") == 0) return print_version(kProgram);
  }
  if (!parse_args(argc, argv, &o, &err)) return usage_error(kProgram, err);
  pf::platform_startup(argv[0]);
  std::string root;
  if (pf::yorl_dir(&root, &err) != 0) fail(kExitUsage, err);
  while (!root.empty() && root.back() == '\\') root.pop_back();

  // A run stopped while it put its database in place is finished first.
  if (!o.pcbtest && staged_run_pending(root)) {
    if (o.dry_run) {
      std::puts(shown("yorl-primer: the last run stopped before its database was in place; run "
                      "primer without --dry-run to finish it.")
                    .c_str());
      return kExitOk;
    }
    std::vector<std::string> kept;
    if (!put_in_place(root, &kept, &err))
      fail(kExitFailed, err + "; the run is still not finished: run primer again");
    for (const std::string& b : kept)
      std::fputs(shown(wrapped(0, "The old database was kept in " + b)).c_str(), stdout);
    std::fputs(shown(wrapped(0,
                             "yorl-primer: the last run stopped before its database was in "
                             "place; it is now, in " +
                                 root + ". Its report is in " + root + "\\PRIMER.LOG."))
                   .c_str(),
               stdout);
    return kExitOk;
  }

  const char* pcbdat = pf::dos_getenv("PCBDAT");
  if (pcbdat == nullptr || *pcbdat == 0)
    fail(kExitUsage, "PCBDAT is not set: set it to PCBoard's PCBOARD.DAT (C:\\PCB\\PCBOARD.DAT)");
  PcbDat dat;
  if (read_pcboard_dat(pcbdat, &dat) != 0)
    fail(kExitUsage, std::string("cannot read PCBOARD.DAT (") + pcbdat + ")");

  if (o.pcbtest) return pcbtest(pcbdat, root, o.emulator, o.apply);

  std::vector<conflist> confs;
  if (dat.cnames_path.empty() || read_cnames(dat.cnames_path, &confs) < 0)
    fail(kExitUsage, "cannot read the CNAMES file named in PCBOARD.DAT (" + dat.cnames_path + ")");
  if (confs.empty()) fail(kExitUsage, "CNAMES (" + dat.cnames_path + ") holds no conference");
  if (o.conference >= static_cast<int>(confs.size()))
    fail(kExitUsage, "there is no conference " + std::to_string(o.conference) + " (CNAMES has " +
                         std::to_string(confs.size()) + ")");
  if (o.release != 0) {
    ReleaseRequest req;
    req.conference = o.conference < 0 ? 0 : o.conference;
    req.area = o.release;
    req.to = o.to;
    req.dry_run = o.dry_run;
    req.defaults = sort_defaults_of(root);
    req.today = datecode();
    return release_held(root, confs[static_cast<size_t>(req.conference)], req);
  }
  const int first = o.conference < 0 ? 0 : o.conference;
  const int last = o.conference < 0 ? static_cast<int>(confs.size()) - 1 : o.conference;

  // Refuse to replace a database unless asked to; with --set-file-dates
  // alone, a board that has one gets only its file dates set.
  std::vector<int> existing;
  for (int n = first; n <= last; ++n)
    if (database_exists(conference_folder(root, n))) existing.push_back(n);
  const bool dates_only = o.set_file_dates && !existing.empty() && !o.force && !o.dry_run;
  if (!existing.empty() && !o.force && !o.dry_run && !dates_only)
    fail(kExitFailed, "a YORL database already exists in " + conference_folder(root, existing[0]) +
                          " (--force replaces it and keeps the old one in " + backup_folder(root) +
                          "; --set-file-dates alone sets the file dates and changes nothing else)");
  const bool write_db = !o.dry_run && !dates_only;

  const SortDefaults defaults = sort_defaults_of(root);
  const uint16_t today = datecode();
  // The new database is built beside the old one and moved into place at
  // the end; the area databases go there as they are made.
  const std::string staging = root + "\\PRIMER.NEW";
  if (write_db) pf::remove_tree(staging);
  std::vector<ConferenceImport> imports;
  for (int n = first; n <= last; ++n) {
    const std::string folder = conference_folder(staging, n);
    pf::clear_file_failure();
    if (write_db && makepath((folder + "\\AREAS.LST").c_str()) != 1) {
      const std::string cause = failure_cause();
      pf::remove_tree(staging);
      fail(kExitFailed, "cannot create the folder " + folder + cause + "; nothing was changed");
    }
    const std::string label = "Conference " + std::to_string(n) + " (" + confs[n].name + ")";
    // The databases are made in primer's own new folder, by their host
    // names: a DOS path to a file not there yet would be looked for in the
    // folder's listing, which grows with every database.
    std::string host_folder;
    if (write_db && pf::dos_to_host(folder, &host_folder) != 0) {
      pf::remove_tree(staging);
      fail(kExitFailed, "cannot find the folder " + folder + "; nothing was changed");
    }
    std::mutex lock;  // the progress line and the error are shared
    size_t done = 0;
    auto store = [&](size_t index, const std::string& image) {
      char name[32];
      std::snprintf(name, sizeof name, "DIR%04d.ADB", static_cast<int>(index));
      // One write at a time: the cause of a failure is the program's one.
      std::lock_guard<std::mutex> hold(lock);
      pf::clear_file_failure();
      const bool ok = !write_db || write_host_file(host_folder + "/" + name, image);
      pf::print_progress(shown(label + ": " + std::to_string(++done) + " areas, area " +
                               std::to_string(index + 1) + ": " +
                               std::to_string(image.size() / kAdbLineSize) + " database lines"));
      if (!ok) err = "cannot write " + folder + "\\" + name + failure_cause();
      return ok;
    };
    imports.emplace_back();
    if (!import_conference(confs[n], n, root, defaults, today, store, &imports.back()) ||
        (write_db && !write_staged(imports.back(), folder, &err))) {
      pf::remove_tree(staging);
      fail(kExitFailed, err + "; nothing was changed");
    }
  }
  pf::end_progress();

  std::string report;
  const std::string log_path = root + "\\PRIMER.LOG";
  // The report goes to the terminal as it is made, and into PRIMER.LOG at
  // the end (a run that writes nothing writes no log either).
  auto say = [&report](int indent, const std::string& text) {
    const std::string part = wrapped(indent, text);
    report += part;
    std::fputs(shown(part).c_str(), stdout);
  };
  // A later run on a board with a database (--set-file-dates alone) adds
  // its report to the log: the takeover report, which the sysop is told to
  // read there, stays in front of it.
  auto add_to_log = [&]() {
    std::string old_log;
    if (read_whole_file(log_path, &old_log) != 0) old_log.clear();
    if (!old_log.empty() && old_log.back() != '\n') old_log += '\n';
    if (!old_log.empty()) old_log += '\n';
    say(0, "This report is added to " + log_path +
               (old_log.empty() ? "." : ", after what the log held already."));
    pf::clear_file_failure();
    if (!write_safely(log_path, old_log + shown(report)))
      say(0, "yorl-primer: could not write " + log_path + failure_cause());
  };
  std::vector<std::string> date_lines;
  // The dates are set once the database is in place (or, on a dry run,
  // only counted).
  if (o.set_file_dates && (dates_only || o.dry_run))
    date_lines = set_file_dates(imports, o.dry_run);
  if (dates_only) {
    say(0, "yorl-primer: a YORL database exists in " + conference_folder(root, existing[0]) +
               ": only the file dates are set, from PCBoard's DIR files; nothing else changes.");
    for (const std::string& l : date_lines) say(0, l);
    add_to_log();
    return kExitOk;
  }

  say(0, "yorl-primer: PCBoard's set-up " + dat.bbs_name + " (" + pcbdat + "), YORL folder " +
             root + (o.dry_run ? " -- dry run, nothing is written" : ""));
  Totals t;
  for (const ConferenceImport& ci : imports) {
    const std::string part = conference_report(ci, &t);
    report += part;
    std::fputs(shown(part).c_str(), stdout);
  }
  const std::string across = shared_across_conferences(imports);
  if (!across.empty()) {
    report += "\n" + across;
    std::fputs(shown("\n" + across).c_str(), stdout);
  }
  report += "\n";
  std::fputs("\n", stdout);
  say(0, totals_report(t));
  if (o.dry_run)
    for (const std::string& l : date_lines) say(0, l);
  if (!o.set_file_dates && t.dates_differ > 0)
    say(0, std::to_string(t.dates_differ) +
               " entries list another date than their file's on disk: the File Manager takes "
               "the file's date. primer --set-file-dates sets each file's date to the listed "
               "one (see the README).");
  if (o.dry_run) {
    say(0, "Dry run: nothing was written.");
    return kExitOk;
  }
  // Everything that goes in place is staged, and the staging folder
  // marked ready, before anything outside it changes; a run stopped after
  // that is finished by the next one (install.h).
  StagedExtras extras;
  std::string info;
  read_whole_file(root + "\\CONFINFO.DAT", &info);
  apply_confinfo(std::span(reinterpret_cast<const uint8_t*>(info.data()), info.size()), confs);
  for (const ConferenceImport& ci : imports) {
    confs[ci.number].index_name = ci.index_name;
    confs[ci.number].use_indexing = ci.index_name.empty() ? 0 : 1;
    if (ci.header_beside_menu) extras.headers.emplace_back(ci.header_path, ci.header_bytes);
  }
  extras.confinfo = bytes_of(encode_confinfo(confs));
  std::map<std::string, WrittenRecord> records;
  for (const ConferenceImport& ci : imports)
    for (const ImportedFile& f : ci.files)
      records[written_key(f.dos_path)] =
          WrittenRecord(f.size, f.hash, f.held ? kWrittenHeld : kWrittenImported, f.layout);
  extras.written_add = WrittenList::format(records);
  say(0, "Done: the database is in " + root +
             ". PCBoard's files were not changed; yorl keeps a copy of each in " +
             backup_folder(root) + " before it first replaces it.");
  say(0, "This report is kept in " + log_path + ".");
  extras.log = shown(report);
  if (!stage_and_mark_ready(root, extras, &err)) {
    pf::remove_tree(staging);
    fail(kExitFailed, err + "; nothing was changed");
  }
  std::vector<std::string> backups;
  if (!put_in_place(root, &backups, &err))
    fail(kExitFailed, err + "; primer has not finished: run it again to finish (yorl asks to)");
  for (const std::string& b : backups) say(0, "The old database was kept in " + b);
  if (o.set_file_dates)
    for (const std::string& l : set_file_dates(imports, false)) say(0, l);
  if (!backups.empty() || o.set_file_dates) {
    pf::clear_file_failure();
    if (!write_safely(log_path, shown(report)))
      say(0, "yorl-primer: could not write " + log_path + failure_cause());
  }
  return kExitOk;
}

}  // namespace
}  // namespace yorl::primer

int main(int argc, char** argv) {
  // The DIR files of a board are read one after the other into buffers of
  // their size: the heap keeps such blocks for the next file instead of
  // handing each back to the system, whose fresh pages cost more than the
  // reading.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  yorl::platform::open_standard_streams("yorl-primer");
  const int code = yorl::primer::run(argc, argv);
  std::fflush(stdout);
  yorl::platform::program_exit(code);
}
