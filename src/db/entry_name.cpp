// An entry's names and path (see entry_name.h).
#include "db/entry_name.h"

#include "board/session.h"
#include "core/adb_line.h"
#include "core/fields.h"
#include "core/text.h"

namespace yorl {

namespace {

// The name and extension fields without their trailing blanks.
void parts(const filelist* f, char (&name)[9], char (&ext)[4]) {
  fromstruct(name, f->name, 8, 0);
  fromstruct(ext, f->ext, 3, 0);
}

}  // namespace

size_t entry_dos_name(const filelist* f, char* out) {
  char name[9], ext[4];
  parts(f, name, ext);
  return adb_dos_name(name, ext, out);
}

std::string entry_dos_name(const filelist* f) {
  char out[kEntryDosNameBytes];
  // The inner call fills out before the constructor copies from it, and its return value gives the
  // string's length.
  return std::string(out, entry_dos_name(f, out));
}

std::string entry_file_name(const filelist* f) {
  char name[9], ext[4];
  parts(f, name, ext);
  return adb_file_name(name, ext);
}

std::string entry_folder(const Session& s, int a, const filelist* f) {
  if (a < 0 || a >= s.Number_Areas || s.area[a] == nullptr) return std::string();
  // The entry counts its download paths from 0, but path() is asked for one more: an entry with
  // path 0 reads path(1), one with path 2 reads path(3).
  std::string dir = trim_right(s.area[a]->path(f->path + 1));
  // An empty path gets no backslash, so entry_path can still tell that there is no folder; "C:\UP"
  // becomes "C:\UP\", while "C:\" stays as it is.
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir;
}

std::string entry_path(const Session& s, int a, const filelist* f) {
  const std::string dir = entry_folder(s, a, f);
  return (dir.empty() ? std::string("\\") : dir) + entry_file_name(f);
}

}  // namespace yorl
