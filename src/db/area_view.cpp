// Reading an area with the entries waiting for it (area_view.h).
#include "db/area_view.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "board/session.h"
#include "core/adb_line.h"
#include "core/adb_merge.h"
#include "core/area_record.h"
#include "core/conf_paths.h"
#include "core/fileutil.h"
#include "core/pending_file.h"
#include "db/area_db.h"
#include "db/desc_store.h"
#include "db/file_table.h"
#include "platform/dos_file.h"

namespace yorl {

namespace {

std::string upload_path(const Session& s, int conference, int kind) {
  return conference_upload_file(s.YORL_Dir, conference, kind == 2);
}

// Reads a whole file into *out. 0: read; 1: no such file; -1: there but
// not readable.
int read_if_there(const std::string& path, AreaBytes* out) {
  out->clear();
  platform::DosFile f;
  if (f.open(path, platform::kOpenRead, false, platform::kDenyNone) != platform::kFileOk)
    return fexist(path.c_str()) != 0 ? -1 : 1;
  const long size = f.size();
  if (size < 0) return -1;
  // Room for the whole file and then some, so a file that grew meanwhile
  // is read on rather than cut; the room is not cleared.
  size_t have = 0;
  out->resize(static_cast<size_t>(size) + 65536);
  for (;;) {
    if (out->size() - have < 4096) out->resize(out->size() * 2);
    const long n = f.read(out->data() + have, out->size() - have);
    if (n < 0) {
      out->clear();
      return -1;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  out->resize(have);
  return f.error() ? -1 : 0;
}

// The merge of a waiting file into the lines, in memory.
void merge_into(const Session& s, AreaBytes* db, const AreaBytes& waiting, MergeKind kind) {
  const std::string merged =
      adb_merge(view_of(*db), view_of(waiting), kind, s.Settings.Def_Desc).bytes;
  db->assign(merged.begin(), merged.end());
}

}  // namespace

int view_upload_kind(const Session& s, int conference, int a) {
  int count = 0;
  if (conference == s.Conference && s.Number_Areas > 0) {
    count = s.Number_Areas;
  } else {
    platform::FindData found;
    const std::string list = conference_folder(s.YORL_Dir, conference) + "\\AREAS.LST";
    if (platform::dos_stat(list, &found) != 0) return 0;
    count = static_cast<int>(found.size / kAreaRecordSize);
  }
  if (count < 2 || a < count - 2 || a >= count) return 0;
  return a == count - 1 ? 2 : 1;
}

bool area_has_waiting(const Session& s, int conference, int a) {
  if (fexist(pending_file_path(s.YORL_Dir, conference, a).c_str()) != 0) return true;
  const int kind = view_upload_kind(s, conference, a);
  return kind != 0 && fexist(upload_path(s, conference, kind).c_str()) != 0;
}

int read_area_view(const Session& s, int conference, int a, AreaBytes* bytes) {
  bytes->clear();
  // The waiting files are read before the database, without the area's
  // lock: a shell tool merging them meanwhile replaces the database whole
  // (a rename) before it removes them, so either they are read or the
  // database read holds them, and one read twice replaces itself (the
  // merge puts an entry in the place of one of the same name).
  AreaBytes upload, pending;
  const int kind = view_upload_kind(s, conference, a);
  const int have_upload = kind != 0 ? read_if_there(upload_path(s, conference, kind), &upload) : 1;
  const int have_pending = read_if_there(pending_file_path(s.YORL_Dir, conference, a), &pending);
  const int have_db = read_if_there(conference_database(s.YORL_Dir, conference, a), bytes);
  if (have_upload < 0 || have_pending < 0 || have_db < 0) {
    bytes->clear();
    return kViewUnreadable;
  }
  if (have_upload != 0 && have_pending != 0 && have_db != 0) return kViewNoArea;
  if (have_upload == 0) merge_into(s, bytes, upload, MergeKind::kUpload);
  if (have_pending == 0) merge_into(s, bytes, pending, MergeKind::kPending);
  return 0;
}

int load_area_view(Session& s, int a, std::string_view bytes) {
  if (s.Number_Files > 0) freefilelist(s);
  s.Current_Area = -1;
  auto fail = [&s](int code) {
    freefilelist(s);
    desc_freeall(s);
    return code;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t lines_max = kAdbGroupBytes / kAdbLineSize;
  int n = 0;
  for (size_t at = 0;;) {
    const size_t lines = std::min((bytes.size() - at) / kAdbLineSize, lines_max);
    if (lines == 0) break;  // an incomplete last line is ignored
    const int count = adb_group_length(p + at, static_cast<int>(lines));
    if (adb_line_type(p + at) != kAdbSkip) {
      if (n >= kMaxFiles) return fail(kReadTooMany);
      filelist* rec = new_filelist();
      if (rec == nullptr) return fail(kReadNoMemory);
      s.file[n] = rec;
      s.Number_Files = static_cast<int16_t>(++n);
      blankfile(s, n - 1);
      rec->listed = 1;
      if (dirread(s, n - 1, p + at, count) == -2) return fail(kReadNoMemory);
    }
    at += static_cast<size_t>(count) * kAdbLineSize;
  }
  for (int k = 0; k < n; ++k) s.file[k]->order = static_cast<uint16_t>(k);
  s.Current_Area = static_cast<int16_t>(a);
  return n;
}

void view_entry_fields(const AdbEntry& e, filelist* f) {
  auto put = [](char* field, size_t width, const std::string& v) {
    std::memset(field, 0, width + 1);
    std::memcpy(field, v.data(), std::min(v.size(), width));
  };
  f->type = static_cast<uint8_t>(e.type);
  put(f->name, 8, e.name);
  put(f->ext, 3, e.ext);
  f->size = e.size;
  f->date = e.date;
  f->listed = 1;
}

}  // namespace yorl
