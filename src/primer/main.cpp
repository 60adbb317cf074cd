// primer: builds a first YORL database from a PCBoard board's own files, so
// a sysop who takes over an existing board keeps every area, file entry,
// description and comment line. yorl's first-run question runs it; it also
// runs on its own with yorl's environment (YORL_DRIVES, YORL_DIR, PCBDAT).
//
// Nothing is written until everything has been read: the new database is
// built in a staging folder of the database root and moved into place at the
// end, so a failed run leaves no partly written database.
#include <cstdio>
#include <cstring>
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
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host_log.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "platform/std_streams.h"
#include "primer/importer.h"
#include "primer/pcbtest.h"

namespace yorl::primer {
namespace {

namespace pf = platform;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = kExitBadUsage;

const char kUsage[] =
    "Usage: yorl-primer [--dry-run] [--conference N] [--force]\n"
    "       yorl-primer --pcbtest[=dosemu|dosbox] [--apply]\n"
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
    "  --pcbtest        show the lines PCBTEST.BAT needs to test every upload\n"
    "                   and record it: =dosemu (dosemu2's unix command) or\n"
    "                   =dosbox (YORLTEST.COM and a line for the upload queue)\n"
    "  --apply          with --pcbtest=...: add those lines to PCBTEST.BAT (in\n"
    "                   PCBOARD.DAT's folder) once, keeping a copy in BACKUP;\n"
    "                   =dosbox also puts YORLTEST.COM into the YORL folder\n"
    "  --help           this text\n"
    "  --version        show the version and exit\n"
    "\n"
    "Environment: YORL_DRIVES (drive map), YORL_DIR (the YORL folder),\n"
    "PCBDAT (PCBoard's PCBOARD.DAT).\n"
    "Exit status: 0 done, 1 failed (one line on standard error says why),\n"
    "2 bad usage or no PCBoard set-up.\n";

struct Options {
  bool dry_run = false;
  bool force = false;
  int conference = -1;
  bool pcbtest = false;
  std::string emulator;  // "", "dosemu", "dosbox"
  bool apply = false;
};

const ProgramText kProgram = {"yorl-primer", kUsage};

[[noreturn]] void fail(int code, const std::string& why) {
  pf::end_progress();
  pf::print_error_line(std::string(kProgram.name) + ": " + why);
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
    } else {
      *err = "unknown option " + quoted(a);
      return false;
    }
  }
  if (o->apply && (!o->pcbtest || o->emulator.empty())) {
    *err = "--apply goes with --pcbtest=dosemu or --pcbtest=dosbox";
    return false;
  }
  return true;
}

// The sort defaults of YORL.CFG (current folder, else the YORL folder).
SortDefaults sort_defaults_of(const std::string& root) {
  SortDefaults d{kSortFilename, kSortAscending, kSortNone, kSortAscending};
  for (const std::string& path : {std::string("YORL.CFG"), root + "\\YORL.CFG"}) {
    std::string bytes;
    if (read_whole_file(path, &bytes) != 0) continue;
    YorlConfig cfg;
    if (decode_yorl_cfg(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                        &cfg) == kCfgLayoutOk)
      d = SortDefaults{cfg.Def_Op1, cfg.Def_Or1, cfg.Def_Op2, cfg.Def_Or2};
    break;
  }
  return d;
}

// A conference folder that already holds a database (AREAS.LST or any area
// database).
bool database_exists(const std::string& folder) {
  pf::DirSearch s;
  return s.first(folder + "\\AREAS.LST", 0) == 0 || s.first(folder + "\\*.ADB", 0) == 0;
}

bool folder_exists(const std::string& folder) {
  pf::FindData d;
  return pf::dos_stat(folder, &d) == 0 && (d.attrib & pf::kAttrDirectory) != 0;
}

bool write_file(const std::string& path, std::string_view bytes) {
  pf::DosFile f;
  if (f.open(path, pf::kOpenWrite, false) != pf::kFileOk) return false;
  if (!bytes.empty() && f.write(bytes.data(), bytes.size()) != static_cast<long>(bytes.size()))
    return false;
  return f.close() == 0;
}

bool write_safely(const std::string& path, std::string_view bytes) {
  pf::SafeWriter w;
  if (w.open(path, false) != pf::kFileOk) return false;
  if (!bytes.empty() &&
      w.file().write(bytes.data(), bytes.size()) != static_cast<long>(bytes.size()))
    return false;
  return w.commit() == 0;
}

std::string bytes_of(std::span<const uint8_t> b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// "12, 40, 41 and 3 more".
std::string line_list(const std::vector<int>& lines) {
  std::string out;
  const size_t shown = std::min<size_t>(lines.size(), 10);
  for (size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + std::to_string(lines[i]);
  if (lines.size() > shown) out += " and " + std::to_string(lines.size() - shown) + " more";
  return out;
}

struct Totals {
  int conferences = 0, areas = 0, entries = 0, comments = 0, missing = 0, unlisted = 0;
  int not_fitting = 0, reformatted = 0, moved = 0;
};

// Prints text as lines of at most 79 columns, broken at blanks, each
// indented by `indent` blanks (the lines after the first by two more).
void say(int indent, const std::string& text) {
  constexpr size_t kWidth = 79;
  std::string pad(static_cast<size_t>(indent), ' ');
  size_t at = 0;
  while (at < text.size()) {
    const size_t room = kWidth > pad.size() ? kWidth - pad.size() : 20;
    size_t end = at + room;
    if (end >= text.size()) {
      end = text.size();
    } else {
      const size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > at) end = blank;
    }
    std::printf("%s%s\n", pad.c_str(), text.substr(at, end - at).c_str());
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
    if (pad.size() == static_cast<size_t>(indent)) pad += "  ";
  }
}

void report_conference(const ConferenceImport& ci, Totals* t) {
  const int regular = static_cast<int>(ci.areas.size()) - 2;
  std::printf("\n");
  say(0, "Conference " + std::to_string(ci.number) + " (" + ci.name +
             "): " + std::to_string(regular) + " areas and the two upload areas");
  if (ci.dirlst_missing) say(2, "DIR.LST was not found: the conference has no areas");
  if (ci.areas_dropped > 0)
    say(2, "DIR.LST names " + std::to_string(ci.areas_dropped) +
               " areas more than an area list holds (498): they were left out");
  if (ci.dlpath_missing) say(2, "DLPATH.LST was not found");
  for (const std::string& p : ci.extra_paths) say(2, "additional download path (in no area): " + p);
  for (const std::string& p : ci.extra_paths_dropped)
    say(2, "download path not kept (more than 10 additional paths, or too long): " + p);
  if (!ci.index_name.empty()) say(2, "indexing on, index file " + ci.index_name);
  for (const std::string& m : ci.messages) say(2, m);
  if (ci.menu_missing) {
    say(2,
        "the conference DIR menu was not found: a DIR format of area numbers and names is "
        "set instead");
  } else if (ci.menu_not_kept) {
    say(2,
        "the conference DIR menu cannot be kept as a header file (no path fits the 30 "
        "characters of the setting): a DIR format of area numbers and names is set instead");
  } else {
    say(2, "the conference DIR menu is kept as the header file " + ci.header_path +
               " with an empty DIR format: YORL writes the same menu (each line with one blank "
               "added)");
  }
  for (size_t i = 0; i < ci.areas.size(); ++i) {
    const AreaNotes& n = ci.notes[i];
    const std::string name = ci.areas[i].name();
    const int number = static_cast<int>(i) + 1;
    t->entries += n.entries;
    t->comments += n.comments;
    t->missing += n.missing_on_disk;
    t->unlisted += n.unlisted_on_disk;
    t->not_fitting += n.not_fitting;
    t->reformatted += n.reformatted;
    t->moved += static_cast<int>(n.moved_by_sort.size());
    std::vector<std::string> notes;
    if (n.dir_missing) notes.push_back("DIR file " + n.dir_file + " not found: the area is empty");
    if (n.held)
      notes.push_back(
          "more entries than an area database holds: " + std::to_string(n.items_dropped) +
          " left out, and YORL will not rewrite this DIR file until the area is split");
    if (n.missing_on_disk > 0)
      notes.push_back(std::to_string(n.missing_on_disk) + " entries whose file is missing on disk");
    if (n.unlisted_on_disk > 0)
      notes.push_back(std::to_string(n.unlisted_on_disk) + " files on disk that no listing names");
    if (n.not_fitting > 0)
      notes.push_back(std::to_string(n.not_fitting) + " lines did not fit and were split (lines " +
                      line_list(n.not_fitting_lines) + ")");
    if (n.reformatted > 0)
      notes.push_back(std::to_string(n.reformatted) +
                      " lines stand in another layout and will be written in the standard one");
    if (!n.moved_by_sort.empty())
      notes.push_back("the area is sorted, so these comment lines after the first entry will " +
                      std::string("move before the entries: lines ") + line_list(n.moved_by_sort));
    if (!n.too_large.empty()) {
      std::string names;
      for (size_t k = 0; k < n.too_large.size() && k < 5; ++k)
        names += (k > 0 ? ", " : "") + n.too_large[k];
      if (n.too_large.size() > 5) names += ", ...";
      notes.push_back(std::to_string(n.too_large.size()) + " files of 4 GB or more (" + names +
                      "): an area database holds sizes below 4 GB, so they are listed as "
                      "4294967295 bytes");
    }
    if (n.bytes_after_eof > 0)
      notes.push_back(std::to_string(n.bytes_after_eof) +
                      " bytes after an end-of-file mark were not read");
    std::printf("  area %3d %-35.35s %5d entries %4d comments\n", number, name.c_str(), n.entries,
                n.comments);
    for (const std::string& note : notes) say(11, note);
  }
  t->areas += static_cast<int>(ci.areas.size());
  ++t->conferences;
}

// Writes the conference's list, configuration and header copy into its
// staging folder (the area databases are written as they are made).
bool write_staged(const ConferenceImport& ci, const std::string& folder, std::string* err) {
  const std::string list = bytes_of(encode_area_list(ci.areas));
  const auto info = encode_areainfo(ci.info, "", "");
  if (!write_file(folder + "\\AREAS.LST", list) ||
      !write_file(folder + "\\AREAINFO.DAT", bytes_of(info))) {
    *err = "cannot write the area list in " + folder;
    return false;
  }
  if (!ci.header_path.empty() && !ci.header_beside_menu &&
      !write_file(folder + "\\DIRHEAD", ci.header_bytes)) {
    *err = "cannot write the header file in " + folder;
    return false;
  }
  return true;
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
  const int first = o.conference < 0 ? 0 : o.conference;
  const int last = o.conference < 0 ? static_cast<int>(confs.size()) - 1 : o.conference;

  // Refuse to replace a database unless asked to.
  std::vector<int> existing;
  for (int n = first; n <= last; ++n)
    if (database_exists(conference_folder(root, n))) existing.push_back(n);
  if (!existing.empty() && !o.force && !o.dry_run)
    fail(kExitFailed, "a YORL database already exists in " + conference_folder(root, existing[0]) +
                          " (--force replaces it and keeps the old one in " + backup_folder(root) +
                          ")");

  const SortDefaults defaults = sort_defaults_of(root);
  const uint16_t today = datecode();
  // The new database is built beside the old one and moved into place at
  // the end; the area databases go there as they are made.
  const std::string staging = root + "\\PRIMER.NEW";
  if (!o.dry_run) pf::remove_tree(staging);
  std::vector<ConferenceImport> imports;
  for (int n = first; n <= last; ++n) {
    const std::string folder = conference_folder(staging, n);
    if (!o.dry_run && makepath((folder + "\\AREAS.LST").c_str()) != 1) {
      pf::remove_tree(staging);
      fail(kExitFailed, "cannot create the folder " + folder + "; nothing was changed");
    }
    const std::string label = "Conference " + std::to_string(n) + " (" + confs[n].name + ")";
    std::mutex lock;  // the progress line and the error are shared
    size_t done = 0;
    auto store = [&](size_t index, const std::string& image) {
      char name[32];
      std::snprintf(name, sizeof name, "\\DIR%04d.ADB", static_cast<int>(index));
      const bool ok = o.dry_run || write_file(folder + name, image);
      std::lock_guard<std::mutex> hold(lock);
      pf::print_progress(label + ": " + std::to_string(++done) + " areas, area " +
                         std::to_string(index + 1) + ": " +
                         std::to_string(image.size() / kAdbLineSize) + " database lines");
      if (!ok) err = "cannot write " + folder + name;
      return ok;
    };
    imports.emplace_back();
    if (!import_conference(confs[n], n, root, defaults, today, store, &imports.back()) ||
        (!o.dry_run && !write_staged(imports.back(), folder, &err))) {
      pf::remove_tree(staging);
      fail(kExitFailed, err + "; nothing was changed");
    }
  }
  pf::end_progress();

  say(0, "yorl-primer: PCBoard's set-up " + dat.bbs_name + " (" + pcbdat + "), YORL folder " +
             root + (o.dry_run ? " -- dry run, nothing is written" : ""));
  Totals t;
  for (const ConferenceImport& ci : imports) report_conference(ci, &t);
  std::printf("\n");
  say(0, "Total: " + std::to_string(t.conferences) + " conferences, " + std::to_string(t.areas) +
             " areas, " + std::to_string(t.entries) + " entries, " + std::to_string(t.comments) +
             " comment lines; " + std::to_string(t.missing) +
             " entries whose file is missing on disk, " + std::to_string(t.unlisted) +
             " files on disk that no listing names, " + std::to_string(t.not_fitting) +
             " lines that did not fit, " + std::to_string(t.reformatted) + " lines reformatted, " +
             std::to_string(t.moved) + " comment lines a sort moves.");
  if (o.dry_run) {
    std::printf("Dry run: nothing was written.\n");
    return kExitOk;
  }
  if (pf::sync_files(staging) != 0) {
    pf::remove_tree(staging);
    fail(kExitFailed, "cannot flush the new database to disk; nothing was changed");
  }
  std::vector<std::string> backups;
  for (const ConferenceImport& ci : imports) {
    const std::string target = conference_folder(root, ci.number);
    std::string shown;
    if (folder_exists(target)) {
      if (pf::backup_move(target, backup_folder(root), &shown) != 0) {
        pf::remove_tree(staging);
        fail(kExitFailed, "cannot move the old database " + target + " into " +
                              backup_folder(root) + "; nothing more was changed");
      }
      backups.push_back(shown);
    }
    if (pf::dos_rename(conference_folder(staging, ci.number), target) != 0) {
      if (!shown.empty()) backups.push_back("(could not put back) " + shown);
      pf::remove_tree(staging);
      fail(kExitFailed, "cannot move the new database into " + target);
    }
  }
  pf::remove_tree(staging);

  // Header copies that stand beside the menus, CONFINFO.DAT and the record
  // of the PCBoard files read (as YORL's own, so writing them back is not
  // taken for an outside change).
  for (const ConferenceImport& ci : imports) {
    if (ci.header_beside_menu && !write_safely(ci.header_path, ci.header_bytes))
      std::printf("yorl-primer: could not write the header file %s\n", ci.header_path.c_str());
  }
  std::string info;
  read_whole_file(root + "\\CONFINFO.DAT", &info);
  apply_confinfo(std::span(reinterpret_cast<const uint8_t*>(info.data()), info.size()), confs);
  for (const ConferenceImport& ci : imports) {
    confs[ci.number].index_name = ci.index_name;
    confs[ci.number].use_indexing = ci.index_name.empty() ? 0 : 1;
  }
  if (!write_safely(root + "\\CONFINFO.DAT", bytes_of(encode_confinfo(confs))))
    std::printf("yorl-primer: could not write %s\\CONFINFO.DAT\n", root.c_str());
  WrittenList written;
  written.load(root);
  for (const ConferenceImport& ci : imports)
    for (const ImportedFile& f : ci.files)
      written.set(f.dos_path,
                  WrittenRecord{f.size, f.hash, f.held ? kWrittenHeld : kWrittenImported});
  if (written.save() != 0)
    std::printf("yorl-primer: could not write %s: yorl will ask before replacing PCBoard's files\n",
                written_list_path(root).c_str());

  for (const std::string& b : backups) say(0, "The old database was kept in " + b);
  say(0, "Done: the database is in " + root +
             ". PCBoard's files were not changed; yorl keeps a copy of each in " +
             backup_folder(root) + " before it first replaces it.");
  return kExitOk;
}

}  // namespace
}  // namespace yorl::primer

int main(int argc, char** argv) {
  yorl::platform::open_standard_streams("yorl-primer");
  const int code = yorl::primer::run(argc, argv);
  std::fflush(stdout);
  yorl::platform::program_exit(code);
}
