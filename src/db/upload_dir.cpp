// Taking PCBoard's upload DIR file entries into the upload area.
#include "db/upload_dir.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "board/report.h"
#include "board/session.h"
#include "core/adb_line.h"
#include "core/adb_merge.h"
#include "core/adb_recover.h"
#include "core/dir_line.h"
#include "core/fileutil.h"
#include "core/upload_entry.h"
#include "core/upload_lock.h"
#include "core/written_list.h"
#include "db/area_db.h"
#include "platform/dos_file.h"

namespace yorl {

namespace {

// "NAME.EXT" (or "NAME") of a header line.
std::string header_name(const unsigned char* line) {
  return adb_file_name(adb_header_name(line), adb_header_ext(line));
}

// The file names of the headers of a database image.
void add_names(std::string_view image, std::set<std::string>* names) {
  const auto* data = reinterpret_cast<const unsigned char*>(image.data());
  // The bound leaves out a partial last line, so no header is read past the end of the image.
  for (size_t at = 0; at + kAdbLineSize <= image.size(); at += kAdbLineSize)
    if (adb_line_type(data + at) == kAdbHeader) names->insert(header_name(data + at));
}

// The same of an upload file, read past damage (core/adb_recover.h); its
// groups' keys go to *keys.
void add_upload_names(std::string_view image, std::set<std::string>* names,
                      std::set<std::string>* keys) {
  for (const std::string& g : adb_recover_upload(image).groups) {
    const auto* data = reinterpret_cast<const unsigned char*>(g.data());
    if (adb_line_type(data) == kAdbHeader) names->insert(header_name(data));
    keys->insert(adb_group_key(data, static_cast<int>(g.size() / kAdbLineSize)));
  }
}

// Gives every line of a group the sequence number seq.
void number_group(std::string* group, uint16_t seq) {
  // The number goes into bytes 1 and 2 of each line, low byte first: 258 is stored as 2, 1.
  for (size_t at = 0; at + kAdbLineSize <= group->size(); at += kAdbLineSize) {
    (*group)[at + 1] = static_cast<char>(seq & 0xFF);
    (*group)[at + 2] = static_cast<char>(seq >> 8);
  }
}

}  // namespace

int take_in_upload_dir(Session& s, int a, WrittenList* written, UploadDirIntake* out,
                       IntakeInto into) {
  *out = UploadDirIntake{};
  if (s.Number_Areas < 2 || a < s.Number_Areas - 2 || a >= s.Number_Areas || s.area[a] == nullptr)
    return 0;
  const std::string path = s.area[a]->dirfile();
  if (path.empty()) return 0;
  const WrittenRecord* rec = written->find(path);
  platform::FileIdentity id;
  const bool have_id = platform::dos_identity(path, &id) == 0;
  if (rec != nullptr && have_id && record_stands(*rec, id)) return 0;
  std::string bytes;
  if (read_whole_file(path, &bytes) != 0) return 0;
  rec = written->settled(path, bytes);
  if (rec != nullptr && rec->mark == kWrittenHeld) return 0;
  // A file YORL never wrote is PCBoard's (it makes a conference's upload
  // DIR file at its first upload, after the takeover too): every entry of
  // it whose file name no area of the conference holds is taken in, as of
  // a file whose start changed, so none is dropped when the file is
  // written from the database (the safety net keeps a copy of it then).
  const bool unknown = rec == nullptr;
  const bool same_start = !unknown && rec->size <= bytes.size() &&
                          content_hash(std::string_view(bytes).substr(0, rec->size)) == rec->hash;
  out->start_changed = !unknown && !same_start;
  WrittenRecord now{bytes.size(), content_hash(bytes), unknown ? kWrittenByYorl : rec->mark,
                    unknown ? FileLayout{} : rec->layout};
  // The file as read is the one looked at (an append makes it longer).
  if (have_id && id.size == bytes.size()) {
    now.mtime_ns = id.mtime_ns;
    now.inode = id.inode;
  }
  if (same_start && rec->size == bytes.size()) return 0;
  // What PCBoard appended (the whole file when its start changed), read
  // whole past end-of-file marks (core/dir_line.h): PCBoard appends after
  // a Ctrl-Z that ends the file, and yorl writes the file without it.
  std::string added;
  dir_text_past_marks(std::string_view(bytes).substr(same_start ? rec->size : 0), &added);
  // A file that ends in a line end (marks after it aside) has no entry
  // half written.
  const size_t text_end = added.find_last_not_of('\x1a');
  const bool ends_whole = text_end == std::string::npos || added[text_end] == '\n';
  std::vector<size_t> starts = upload_entry_starts(added, 0);
  if (!starts.empty() && !ends_whole && added.find('\n', starts.back()) == std::string::npos)
    starts.pop_back();

  const std::string db_path = area_database_path(s, s.Conference, a);
  const std::string up_path = upload_file_path(s, s.Conference, a == s.Number_Areas - 1);
  platform::DosFile lock;
  if (!starts.empty() && open_upload_for_append(up_path, &lock) != platform::kFileOk) {
    s.report().file_failure("Upload DIR File", "Couldn't take the upload file's lock for", path,
                            "The DIR file stays as it is.");
    return -1;
  }
  std::string pending, db;
  const long pending_size = lock.is_open() ? lock.size() : 0;
  if (pending_size > 0) read_whole_file(up_path, &pending);
  const int dr = read_whole_file(db_path, &db);
  if (dr != 0 && dr != platform::kFileNotFound) {
    lock.close();
    s.report().file_failure("Upload DIR File", "Couldn't read the area database", db_path,
                            "The DIR file stays as it is.");
    return -1;
  }
  db.resize(db.size() - db.size() % kAdbLineSize);

  // What counts as held already.
  std::set<std::string> names, pending_keys;
  add_upload_names(pending, &names, &pending_keys);
  if (!same_start && !starts.empty()) {
    for (int k = 0; k < s.Number_Areas; ++k) {
      std::string other;
      if (k == a) {
        add_names(db, &names);
      } else if (read_whole_file(area_database_path(s, s.Conference, k), &other) == 0) {
        add_names(other, &names);
      }
    }
  }
  std::set<std::string> keys;
  std::string add;
  bool replaced = false;
  // Numbered on from the last line of the file they join, so none joins
  // the entry before it.
  const std::string& joined = into == IntakeInto::kDatabase ? db : pending;
  const size_t whole = joined.size() - joined.size() % kAdbLineSize;
  uint16_t seq = 0;
  if (whole >= static_cast<size_t>(kAdbLineSize))
    seq = static_cast<uint16_t>(
        adb_line_seq(reinterpret_cast<const unsigned char*>(joined.data()) + whole - kAdbLineSize) +
        1);
  for (size_t pos : starts) {
    std::string group = upload_entry_group(added, pos, 0);
    if (group.empty()) continue;
    const auto* g = reinterpret_cast<const unsigned char*>(group.data());
    const int count = static_cast<int>(group.size() / kAdbLineSize);
    const std::string key = adb_group_key(g, count);
    if (!keys.insert(key).second) continue;
    // The entry cut short by a kill of its upload run (core/adb_merge.h)
    // and merged since: the whole entry takes its place (in the upload
    // file, it does so when the file is merged).
    if (adb_image_holds(db, key)) continue;
    if (into == IntakeInto::kDatabase && adb_replace_torn(&db, group)) {
      replaced = true;
      out->listing_differs = !out->start_changed;
      ++out->taken;
      continue;
    }
    // A file the sysop listed before its upload entry came: the caller's
    // entry takes the place of one without a description of its own (the
    // upload file's merge does the same with the entries put there).
    if (into == IntakeInto::kDatabase) {
      const ListedName listed = adb_upload_over_listed(&db, group, s.Settings.Def_Desc);
      if (listed == ListedName::kKept) {
        out->listing_differs = !out->start_changed;
        continue;
      }
      if (listed == ListedName::kReplaced) {
        replaced = true;
        out->listing_differs = !out->start_changed;
        ++out->taken;
        continue;
      }
    }
    if (same_start) {
      if (adb_image_holds(db, key) || pending_keys.count(key) != 0) continue;
    } else {
      const std::string name = header_name(g);
      if (!names.insert(name).second) continue;
    }
    number_group(&group, seq++);
    add += group;
    ++out->taken;
  }

  if (!add.empty() && into == IntakeInto::kUploadFile) {
    // Held since it was read: the entries follow what was read, on the
    // line grid (a piece a killed writer left is cut off first).
    const long cut = trim_upload_file(&lock);
    const long length = cut < 0 ? -1 : lock.size();
    if (length < 0 || append_upload_lines(&lock, length, add.data(), add.size()) != 0) {
      const platform::FileFailure why = platform::last_file_failure();
      lock.close();
      platform::restore_file_failure(why);
      s.report().file_failure("Upload DIR File", "Couldn't add PCBoard's upload entries to",
                              up_path, "The DIR file stays as it is.");
      out->taken = 0;
      return -1;
    }
  } else if (!add.empty() || replaced) {
    platform::SafeWriter w;
    bool ok = w.open(db_path, false) == platform::kFileOk;
    ok = ok && w.file().write(db.data(), db.size()) == static_cast<long>(db.size());
    ok = ok && w.file().write(add.data(), add.size()) == static_cast<long>(add.size());
    if (!ok || w.commit() != 0) {
      const platform::FileFailure why = platform::last_file_failure();
      w.abort();
      lock.close();
      platform::restore_file_failure(why);
      s.report().file_failure("Upload DIR File", "Couldn't add PCBoard's upload entries to",
                              db_path, "The DIR file stays as it is.");
      out->taken = 0;
      out->listing_differs = false;
      return -1;
    }
  }
  if (lock.is_open()) {
    // An upload file made only to hold the lock goes again.
    if (pending_size == 0 && lock.size() == 0) platform::dos_unlink(up_path);
    lock.close();
  }
  // A file that does not end in a line end may be in the middle of an
  // append: its last entry is taken whole only once it is complete.
  if (same_start && ends_whole) {
    written->set(path, now);
    out->accounted = true;
  } else if (out->taken > 0 && !unknown) {
    char text[500];
    const bool one = out->taken == 1;
    std::snprintf(text, sizeof text,
                  "Upload DIR File,,,%s,does not start as YORL last wrote it.,%d %s of it "
                  "that no area holds,%s added to the upload area.,",
                  path.c_str(), out->taken, one ? "entry" : "entries", one ? "was" : "were");
    s.report().error(text, 3000);
  }
  return 0;
}

}  // namespace yorl
