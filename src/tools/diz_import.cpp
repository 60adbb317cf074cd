// The DIZ import.
#include "tools/diz_import.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "config/conf_config.h"
#include "core/adb_line.h"
#include "core/area_record.h"
#include "core/fileutil.h"
#include "core/text.h"
#include "db/area_db.h"
#include "db/choosearea.h"
#include "db/desc_store.h"
#include "db/file_table.h"
#include "db/set_status.h"
#include "db/state.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/private_dir.h"
#include "platform/process.h"
#include "tools/tool_screen.h"
#include "ui/help.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {
namespace {

namespace con = platform;

// The description files asked for, in the order they are taken.
constexpr const char* kDescNames[] = {"FILE_ID.DIZ", "DESC.SDI"};
// What the host runs for the DOS program PKUNZIP.
constexpr char kUnzip[] = "unzip -o -C -j -qq";
// Largest file the de-archiver may write, in the shell's ulimit blocks: a
// description file is small, and an archive crafted to unpack a huge one
// must not fill the disk.
constexpr int kUlimitBlocks = 2048;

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

bool is_pkunzip(std::string_view command) {
  size_t start = 0;
  while (start < command.size() && command[start] == ' ') ++start;
  size_t end = command.find(' ', start);
  if (end == std::string_view::npos) end = command.size();
  std::string word = upper_ascii(std::string(command.substr(start, end - start)));
  const size_t slash = word.find_last_of("\\/:");
  if (slash != std::string::npos) word.erase(0, slash + 1);
  return word == "PKUNZIP" || word == "PKUNZIP.EXE";
}

// The description of entry i is empty or still the default one.
bool wants_description(int i) {
  const filelist* f = file[i];
  if (f->desc_len < 1) return true;
  const char* t = desc_ptr(i, 0);
  return std::string(t, static_cast<size_t>(f->desc_len)) == Settings.Def_Desc;
}

bool has_archive_types() {
  for (int r = 0; r < kDizEntries; ++r)
    if (!Settings.diz.extension(r).empty() && !Settings.diz.command(r).empty()) return true;
  return false;
}

// The DOS path of the archive of entry name "NAME.EXT": in DizPath, else in
// the area's download paths; "" when none holds it.
std::string find_archive(const arealist* rec, const std::string& name) {
  std::vector<std::string> dirs;
  const std::string diz_dir = field(DizPath, 60);
  if (!diz_dir.empty()) dirs.push_back(diz_dir);
  if (rec != nullptr)
    for (int p = 1; p <= 3; ++p)
      if (!rec->path(p).empty()) dirs.push_back(rec->path(p));
  for (std::string d : dirs) {
    if (d.back() != '\\') d += '\\';
    const std::string full = d + name;
    if (fexist(full.c_str())) return full;
  }
  return {};
}

// Progress box of an import.
class Progress {
 public:
  Progress() : keep_(20, 10, 60, 15) {
    winbox(20, 10, 60, 15, "DIZ Import", "Press ESC to Cancel", col_makeback, col_makeborder,
           col_makelabel);
    con::con_textattr(col_makelabel);
    text(28, 13, "Descriptions Added:");
    count(0);
  }
  void area(int a) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "Area: %-5i", a + 1);
    con::con_textattr(col_makelabel);
    text(28, 12, buf);
  }
  void count(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%-5i", n);
    con::con_textattr(col_makelabel);
    text(49, 13, buf);
  }

 private:
  SavedRect keep_;
};

// Imports into the loaded table; *stop is set when ESC was pressed. The
// count of descriptions stored.
int import_loaded(Progress* progress, int before, bool* stop) {
  const arealist* rec =
      Current_Area >= 0 && Current_Area < Number_Areas ? area[Current_Area] : nullptr;
  int stored = 0;
  for (int i = 0; i < Number_Files && !*stop; ++i) {
    filelist* f = file[i];
    if (f == nullptr || f->type != kEntryFile || !wants_description(i)) continue;
    const std::string ext = field(f->ext, 3);
    const std::string command = diz_command_for(ext);
    if (command.empty()) continue;
    const std::string name = field(f->name, 8) + "." + ext;
    // A name from the database goes into a path only when it is a plain DOS
    // name (no wildcard, no directory part).
    if (!platform::valid_83(name)) continue;
    const std::string archive = find_archive(rec, name);
    if (archive.empty()) continue;
    std::string desc;
    if (diz_extract(command, archive, &desc) != 0 || desc.empty()) continue;
    if (desc_realloc(i, static_cast<int>(desc.size()) + 2) != 0 || desc_put(i, desc.c_str()) != 0)
      continue;
    set_status(static_cast<int16_t>(i), 1);
    ++stored;
    progress->count(before + stored);
    if (tool_escape_pressed(false)) *stop = true;
  }
  return stored;
}

bool check_table() {
  if (has_archive_types()) return true;
  error("DIZ Import,,,No archive types are set up.,Add them in the DIZ Configuration.,", 2000);
  return false;
}

void show_result(int n) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "DIZ Import,,,   Descriptions added: %i   ,", n);
  int32_t result = 0;
  message(col_makeborder, col_makelabel, buf, &result, 0, 1000);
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
  const size_t last = std::min(lines.size(), first + static_cast<size_t>(kAdbDescLinesMax));
  for (size_t k = first; k < last; ++k) {
    if (k > first) out += '\n';
    out += lines[k];
  }
  return out;
}

std::string diz_shell_command(std::string_view command, const std::string& dir_host,
                              const std::string& archive_host) {
  std::string run = is_pkunzip(command) ? std::string(kUnzip) : std::string(command);
  std::string out = "cd " + platform::shell_quote(dir_host) + " && ulimit -f " +
                    std::to_string(kUlimitBlocks) + " && " + run + " " +
                    platform::shell_quote(archive_host);
  for (const char* n : kDescNames) out += std::string(" ") + n;
  return out;
}

std::string diz_command_for(std::string_view ext) {
  const std::string want = upper_ascii(std::string(ext));
  if (want.empty()) return {};
  for (int r = 0; r < kDizEntries; ++r)
    if (upper_ascii(Settings.diz.extension(r)) == want) return Settings.diz.command(r);
  return {};
}

int diz_extract(std::string_view command, const std::string& archive_dos, std::string* text) {
  text->clear();
  std::string archive_host;
  if (platform::dos_to_host(archive_dos, &archive_host) != platform::kPathOk) return kDizNoRun;
  platform::PrivateDir dir;
  if (!dir.ok()) return kDizNoRun;
  // The de-archiver's messages would scribble over the screen; its exit
  // status says little (unzip reports the name it did not find), so what
  // it left in the directory decides.
  platform::run_command(diz_shell_command(command, dir.host_path(), archive_host), "/dev/null");
  bool too_large = false;
  for (const char* n : kDescNames) {
    std::string raw;
    const int r = dir.read_file(n, kDizMaxBytes, &raw);
    if (r == 0) {
      *text = diz_description(raw);
      return 0;
    }
    if (r == -2) too_large = true;
  }
  return too_large ? kDizTooLarge : kDizNone;
}

int diz_import_area() {
  if (Current_Area < 0 || Current_Area >= Number_Areas) return -1;
  if (!check_table()) return -1;
  pushhelp("dizimprt.hlp");
  int stored = 0;
  {
    Progress progress;
    progress.area(Current_Area);
    bool stop = false;
    stored = import_loaded(&progress, 0, &stop);
  }
  show_result(stored);
  pophelp();
  return stored;
}

int diz_import_conference() {
  if (!check_table()) return -1;
  pushhelp("dizimprt.hlp");
  const int16_t keep_areanumber = Areanumber;
  int stored = 0;
  DIZ_Import = 1;
  {
    Progress progress;
    bool stop = false;
    for (int a = 0; a < Number_Areas && !stop; ++a) {
      if (area[a] == nullptr) continue;
      progress.area(a);
      Areanumber = static_cast<int16_t>(a);
      if (readfilelist(a, 1) < 0) {
        Current_Area = -1;
        continue;
      }
      const int n = import_loaded(&progress, stored, &stop);
      stored += n;
      if (n > 0) {
        if (savefilelist(a) == 0 && area[a]->update_flag() <= 0)
          area[a]->set_update_flag(kAreaNeedsDirFile);
      } else {
        freefilelist();
      }
      Current_Area = -1;
      desc_freeall();
      if (!stop && tool_escape_pressed(false)) stop = true;
    }
  }
  DIZ_Import = 0;
  Areanumber = keep_areanumber;
  show_result(stored);
  pophelp();
  return stored;
}

}  // namespace yorl
