// The DIZ import.
#include "tools/diz_import.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "board/report.h"
#include "board/session.h"
#include "config/conf_config.h"
#include "core/adb_line.h"
#include "core/area_lock.h"
#include "core/area_record.h"
#include "core/fileutil.h"
#include "core/text.h"
#include "core/yorl_cfg.h"
#include "db/area_db.h"
#include "db/desc_store.h"
#include "db/entry_name.h"
#include "db/file_table.h"
#include "db/set_status.h"
#include "db/sortfile.h"
#include "platform/archive_member.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/private_dir.h"
#include "platform/process.h"

namespace yorl {
namespace {

namespace con = platform;

// The description files asked for, in the order they are taken.
const std::vector<std::string> kDescNames = {"FILE_ID.DIZ", "DESC.SDI"};
// What the host runs for the DOS program PKUNZIP.
constexpr char kUnzip[] = "unzip -o -C -j -qq";
// Largest file the de-archiver may write, in the shell's ulimit blocks: a
// description file is small, and an archive crafted to unpack a huge one
// must not fill the disk.
constexpr int kUlimitBlocks = 2048;

// Debian's packages of the de-archivers a sysop is likely to name.
struct ProgramPackage {
  const char* program;
  const char* package;
};
constexpr ProgramPackage kPackages[] = {
    {platform::kArchiveLibrary, platform::kArchivePackage},
    {"unzip", "unzip"},
    {"arj", "arj"},
    {"lhasa", "lhasa"},
    {"lha", "jlha-utils"},
    {"jlha", "jlha-utils"},
    {"7z", "p7zip-full"},
    {"7za", "p7zip-full"},
    {"7zr", "p7zip"},
    {"7zz", "7zip"},
    {"unrar-free", "unrar-free"},
    {"unrar", "unrar (non-free)"},
    {"unar", "unar"},
    {"nomarch", "nomarch"},
    {"arc", "arc"},
    {"bsdtar", "libarchive-tools"},
};

// Programs a shipped default may run instead of its own when that one is
// not installed (the same command syntax).
struct Alternative {
  const char* program;
  const char* instead;
};
constexpr Alternative kAlternatives[] = {
    {"lhasa", "lha"},
    {"7z", "7zz"},
    {"7z", "7za"},
};

std::string field(const char* s, size_t width) { return std::string(s, strnlen(s, width)); }

// Lines longer than the database's description line, wrapped at the last
// blank that fits (or cut when there is none).
void wrap_into(std::string line, std::vector<std::string>* out) {
  while (line.size() > static_cast<size_t>(kAdbDescTextMax)) {
    size_t cut = line.rfind(' ', kAdbDescTextMax);
    size_t next = cut;
    if (cut == std::string::npos || cut == 0) {
      cut = next = kAdbDescTextMax;
    } else {
      while (cut > 0 && line[cut - 1] == ' ') --cut;
    }
    out->push_back(line.substr(0, cut));
    while (next < line.size() && line[next] == ' ') ++next;
    line.erase(0, next);
  }
  out->push_back(line);
}

// The first word of a command line (its program, with the shell's quotes
// taken off: '/srv/my tools/unarc') and the rest of the line.
std::string first_word(std::string_view command, std::string_view* rest = nullptr) {
  size_t at = 0;
  while (at < command.size() && command[at] == ' ') ++at;
  std::string word;
  char quote = 0;
  for (; at < command.size(); ++at) {
    const char c = command[at];
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '\\' && at + 1 < command.size()) {
      word += command[++at];
    } else if (c == ' ') {
      break;
    } else {
      word += c;
    }
  }
  if (rest != nullptr) *rest = command.substr(at);
  return word;
}

bool is_pkunzip(std::string_view command) {
  // Its DOS path, if any, is taken as it stands (a '\\' is no shell escape).
  while (!command.empty() && command.front() == ' ') command.remove_prefix(1);
  std::string word = upper_ascii(std::string(command.substr(0, command.find(' '))));
  const size_t slash = word.find_last_of("\\/:");
  if (slash != std::string::npos) word.erase(0, slash + 1);
  return word == "PKUNZIP" || word == "PKUNZIP.EXE";
}

// The command line that runs: PKUNZIP becomes unzip.
std::string host_command(std::string_view command) {
  return is_pkunzip(command) ? std::string(kUnzip) : std::string(command);
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The description of entry i is empty or still the default one.
bool wants_description(Session& s, int i) {
  const filelist* f = s.file[i];
  if (f->desc_len < 1) return true;
  const char* t = desc_ptr(s, i, 0);
  return std::string(t, static_cast<size_t>(f->desc_len)) == s.Settings.Def_Desc;
}

bool has_archive_types(const Session& s) {
  for (int r = 0; r < kDizEntries; ++r)
    if (!s.Settings.diz.extension(r).empty()) return true;
  return false;
}

// The archives of the directories an import looks in: each directory is
// listed once ("NAME.EXT" in upper case to host path), not searched again
// for every entry.
class ArchiveFinder {
 public:
  // The host path of the archive "NAME.EXT" in DizPath, else in the area's
  // download paths; "" when none holds it.
  std::string find(const Session& s, const arealist* rec, const std::string& name) {
    std::vector<std::string> dirs;
    const std::string diz_dir = field(s.DizPath, 60);
    if (!diz_dir.empty()) dirs.push_back(diz_dir);
    if (rec != nullptr)
      for (int p = 1; p <= 3; ++p)
        if (!rec->path(p).empty()) dirs.push_back(rec->path(p));
    const std::string key = upper_ascii(name);
    for (std::string d : dirs) {
      if (d.back() != '\\') d += '\\';
      const auto& files = listing(d);
      const auto it = files.find(key);
      if (it != files.end()) return it->second;
    }
    return {};
  }

 private:
  const std::unordered_map<std::string, std::string>& listing(const std::string& dir) {
    auto it = dirs_.find(dir);
    if (it != dirs_.end()) return it->second;
    std::unordered_map<std::string, std::string>& files = dirs_[dir];
    con::DirSearch ds;
    for (int r = ds.first(dir + "*.*", 0); r == 0; r = ds.next())
      files.emplace(ds.data().name, ds.host_path());
    return files;
  }
  std::map<std::string, std::unordered_map<std::string, std::string>> dirs_;
};

using Note = DizNote;

}  // namespace

std::vector<std::string> diz_note_counts(const std::vector<DizNote>& notes) {
  struct Kind {
    int result;
    const char* label;
  };
  static const Kind kKinds[] = {
      {kDizDamaged, "Damaged archives"},
      {kDizEncrypted, "Encrypted archives"},
      {kDizTooLarge, "Description files over 64 KB"},
      {kDizTimedOut, "Stopped at the time limit"},
      {kDizNoReader, "Archives of a kind YORL cannot read"},
  };
  std::vector<std::string> out;
  char buf[120];
  for (const Kind& k : kKinds) {
    int n = 0;
    for (const Note& note : notes) n += note.result == k.result ? 1 : 0;
    if (n == 0) continue;
    std::snprintf(buf, sizeof buf, "%s: %i", k.label, n);
    out.push_back(buf);
  }
  std::map<std::string, int> missing;
  for (const Note& note : notes)
    if (note.result == kDizNoProgram) ++missing[note.program];
  for (const auto& [program, n] : missing) {
    std::string pkg = diz_debian_package(program);
    std::snprintf(buf, sizeof buf, "%s not installed%s%s%s: %i", program.c_str(),
                  pkg.empty() ? "" : " (Debian package ", pkg.c_str(), pkg.empty() ? "" : ")", n);
    out.push_back(buf);
  }
  return out;
}

namespace {

// One import: the directories listed so far and the notes met.
struct Import {
  ArchiveFinder finder;
  std::vector<Note> notes;
};

// Imports into the loaded table; *stop is set when ESC was pressed. The
// count of descriptions stored.
int import_loaded(Session& s, Import* imp, Progress* progress, int before, bool* stop) {
  const arealist* rec =
      s.Current_Area >= 0 && s.Current_Area < s.Number_Areas ? s.area[s.Current_Area] : nullptr;
  int stored = 0;
  for (int i = 0; i < s.Number_Files && !*stop; ++i) {
    filelist* f = s.file[i];
    if (f == nullptr || f->type != kEntryFile || !wants_description(s, i)) continue;
    const std::string ext = field(f->ext, 3);
    if (!diz_is_archive_type(s, ext)) continue;
    const std::string name = entry_dos_name(f);
    // A name from the database goes into a path only when it is a plain DOS
    // name (no wildcard, no directory part).
    if (!platform::valid_83(name)) continue;
    const std::string archive = imp->finder.find(s, rec, name);
    if (archive.empty()) continue;
    std::string desc, program;
    const int r = diz_extract_host(diz_command_for(s, ext), archive, &desc, &program);
    if (r != 0) {
      if (!diz_note(r, program).empty()) {
        std::string shown;
        if (!platform::host_to_dos(archive, &shown)) shown = archive;
        imp->notes.push_back(Note{shown, r, program});
      }
      continue;
    }
    if (desc.empty()) continue;
    if (desc_realloc(s, i, static_cast<int>(desc.size()) + 2) != 0 ||
        desc_put(s, i, desc.c_str()) != 0)
      continue;
    set_status(s, static_cast<int16_t>(i), 1);
    ++stored;
    progress->phase = kDizAdded;
    progress->count = before + stored;
    s.report().step(*progress);
    if (s.report().escape_pressed(Activity::kDizImport)) *stop = true;
  }
  return stored;
}

}  // namespace

std::string diz_description(std::string_view raw) {
  const size_t eof = raw.find('\x1a');
  if (eof != std::string_view::npos) raw = raw.substr(0, eof);
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos <= raw.size()) {
    size_t lf = raw.find('\n', pos);
    if (lf == std::string_view::npos) lf = raw.size();
    std::string line;
    for (char c : raw.substr(pos, lf - pos)) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (u == '\r') continue;
      line += (u < 32 || u == 127) ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    wrap_into(line, &lines);
    pos = lf + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  std::string out;
  size_t last = std::min(lines.size(), first + static_cast<size_t>(kAdbDescLinesMax));
  // Empty lines that the cut at 49 lines left at the end go too.
  while (last > first && lines[last - 1].empty()) --last;
  for (size_t k = first; k < last; ++k) {
    if (k > first) out += '\n';
    out += lines[k];
  }
  return out;
}

bool diz_default_command(std::string_view command) {
  const std::string c = trimmed(command);
  if (c.empty() || is_pkunzip(c)) return true;
  static const DizTable shipped = YorlConfig::initial_diz();
  for (int r = 0; r < kDizEntries; ++r)
    if (!shipped.command(r).empty() && shipped.command(r) == c) return true;
  return false;
}

std::string diz_shell_command(std::string_view command, const std::string& archive_host,
                              std::string_view program) {
  std::string run = host_command(command);
  if (!program.empty()) {
    std::string_view rest;
    first_word(run, &rest);
    run = std::string(program) + std::string(rest);
  }
  std::string out = "ulimit -f " + std::to_string(kUlimitBlocks) + " && " + run + " " +
                    platform::shell_quote(archive_host);
  // Both cases: de-archivers on Linux match member names exactly, and DOS
  // archives hold them in upper case, Linux ones mostly in lower case.
  for (const std::string& n : kDescNames) out += " " + n;
  for (const std::string& n : kDescNames) out += " " + lower_ascii(n);
  return out;
}

std::string diz_debian_package(std::string_view program) {
  std::string p(program);
  const size_t slash = p.rfind('/');
  if (slash != std::string::npos) p.erase(0, slash + 1);
  for (const ProgramPackage& k : kPackages)
    if (p == k.program) return k.package;
  return {};
}

std::string diz_command_for(const Session& s, std::string_view ext) {
  const std::string want = upper_ascii(std::string(ext));
  if (want.empty()) return {};
  for (int r = 0; r < kDizEntries; ++r)
    if (upper_ascii(s.Settings.diz.extension(r)) == want) return s.Settings.diz.command(r);
  return {};
}

bool diz_is_archive_type(const Session& s, std::string_view ext) {
  const std::string want = upper_ascii(std::string(ext));
  if (want.empty()) return false;
  for (int r = 0; r < kDizEntries; ++r)
    if (upper_ascii(s.Settings.diz.extension(r)) == want) return true;
  return false;
}

std::string diz_note(int result, std::string_view program) {
  switch (result) {
    case kDizTooLarge:
      return "the description file is larger than 64 KB and was not read";
    case kDizDamaged:
      return "damaged: the archive cannot be read";
    case kDizEncrypted:
      return "encrypted: the description file cannot be read without the password";
    case kDizTimedOut:
      return "stopped: still being read after " +
             std::to_string((platform::archive_timeout_ms() + 999) / 1000) +
             " seconds (YORL_ARCHIVE_TIMEOUT)";
    case kDizNoProgram: {
      const std::string pkg = diz_debian_package(program);
      return std::string(program) + " is not installed" +
             (pkg.empty() ? std::string() : " (Debian package " + pkg + ")");
    }
    case kDizNoReader:
      return "YORL cannot read this kind of archive: give its extension a de-archiver";
    case kDizOutside:
      return "a link to a place outside the drives (YORL_DRIVES): not read";
    default:
      return {};
  }
}

namespace {

// Runs the de-archiver and reads back what it unpacked. `named` tells
// whether the sysop typed the command (else a shipped default runs, for an
// archive the program could not read itself).
int run_dearchiver(std::string_view command, bool named, const std::string& archive_host,
                   std::string* text, std::string* program) {
  const std::string run = host_command(command);
  const std::string prog = first_word(run);
  if (prog.empty()) return kDizNoReader;
  std::string use;  // another program of the same syntax, for a default
  if (!platform::program_exists(prog)) {
    if (!named)
      for (const Alternative& a : kAlternatives)
        if (prog == a.program && platform::program_exists(a.instead)) {
          use = a.instead;
          break;
        }
    if (use.empty()) {
      if (program != nullptr) *program = prog;
      return kDizNoProgram;
    }
  }
  platform::PrivateDir dir;
  if (!dir.ok()) return kDizNoRun;
  platform::DetachedJob job;
  job.command = diz_shell_command(command, archive_host, use);
  job.dir_host = dir.host_path();
  // Its exit status says little (unzip reports the names it did not find),
  // so what it left in the folder decides.
  const platform::DetachedResult r = platform::run_detached(job);
  if (r.timed_out) return kDizTimedOut;
  bool too_large = false;
  for (const std::string& n : kDescNames) {
    std::string raw;
    const int got = dir.read_file(n, kDizMaxBytes, &raw);
    if (got == 0) {
      *text = diz_description(raw);
      return 0;
    }
    if (got == -2) too_large = true;
  }
  if (too_large) return kDizTooLarge;
  return kDizNone;
}

}  // namespace

int diz_extract_host(std::string_view command, const std::string& archive_host, std::string* text,
                     std::string* program) {
  text->clear();
  if (program != nullptr) program->clear();
  const bool named = !diz_default_command(command);
  if (!named) {
    std::string raw;
    const int read = platform::read_archive_member(archive_host, kDescNames, kDizMaxBytes,
                                                   platform::archive_timeout_ms(), &raw);
    switch (read) {
      case platform::kArchiveFound:
        *text = diz_description(raw);
        return 0;
      case platform::kArchiveNoMember:
        return kDizNone;
      case platform::kArchiveTooLarge:
        return kDizTooLarge;
      case platform::kArchiveEncrypted:
        return kDizEncrypted;
      case platform::kArchiveTimedOut:
        return kDizTimedOut;
      case platform::kArchiveNoFile:
        return kDizNoRun;
      case platform::kArchiveDamaged:
        // Not handed to a de-archiver: unzip, for one, writes out a member
        // whose check sum is wrong, and its text would be taken.
        return kDizDamaged;
      case platform::kArchiveNoLibrary:
        // The reader the program does its own reading with is missing:
        // said like a missing de-archiver, with the package to install.
        if (program != nullptr) *program = platform::kArchiveLibrary;
        return kDizNoProgram;
      default:
        break;  // a kind of archive, or of packing, the de-archiver may read
    }
  }
  return run_dearchiver(command, named, archive_host, text, program);
}

int diz_extract(std::string_view command, const std::string& archive_dos, std::string* text,
                std::string* program) {
  text->clear();
  std::string archive_host;
  const int r = platform::dos_to_host(archive_dos, &archive_host);
  if (r == platform::kPathOutside) return kDizOutside;
  if (r != platform::kPathOk) return kDizNoRun;
  return diz_extract_host(command, archive_host, text, program);
}

int diz_import_loaded(Session& s, std::vector<DizNote>* notes) {
  if (s.Current_Area < 0 || s.Current_Area >= s.Number_Areas) return -1;
  Import imp;
  Progress progress;
  progress.activity = Activity::kDizImport;
  s.report().begin(progress);
  progress.phase = kDizArea;
  progress.area = s.Current_Area;
  s.report().step(progress);
  bool stop = false;
  const int stored = import_loaded(s, &imp, &progress, 0, &stop);
  s.report().end(Activity::kDizImport);
  notes->insert(notes->end(), imp.notes.begin(), imp.notes.end());
  return stored;
}

int diz_import_areas(Session& s, std::vector<DizNote>* notes) {
  const int16_t keep_areanumber = s.Areanumber;
  int stored = 0;
  Import imp;
  s.DIZ_Import = 1;
  Progress progress;
  progress.activity = Activity::kDizImport;
  s.report().begin(progress);
  bool stop = false;
  for (int a = 0; a < s.Number_Areas && !stop; ++a) {
    if (s.area[a] == nullptr) continue;
    if (area_edited_elsewhere(s.YORL_Dir, s.Conference, a)) {
      // Its File Manager would save over the descriptions stored here.
      say_edited_elsewhere(s, a,
                           "so no descriptions were taken into it: run,the import again "
                           "once that session has left it.");
      continue;
    }
    progress.phase = kDizArea;
    progress.area = a;
    s.report().step(progress);
    s.Areanumber = static_cast<int16_t>(a);
    if (readfilelist(s, a, 1) < 0) {
      s.Current_Area = -1;
      continue;
    }
    const int n = import_loaded(s, &imp, &progress, stored, &stop);
    stored += n;
    if (n > 0) {
      if (savefilelist(s, a) == 0 && s.area[a]->update_flag() <= 0)
        s.area[a]->set_update_flag(kAreaNeedsDirFile);
    } else {
      freefilelist(s);
    }
    s.Current_Area = -1;
    desc_freeall(s);
    if (!stop && s.report().escape_pressed(Activity::kDizImport)) stop = true;
  }
  s.report().end(Activity::kDizImport);
  s.DIZ_Import = 0;
  s.Areanumber = keep_areanumber;
  notes->insert(notes->end(), imp.notes.begin(), imp.notes.end());
  return stored;
}

bool diz_has_archive_types(const Session& s) { return has_archive_types(s); }

}  // namespace yorl
