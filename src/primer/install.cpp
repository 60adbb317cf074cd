// Putting primer's staged database in place (see install.h).
#include "primer/install.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/fileutil.h"
#include "core/written_list.h"
#include "platform/backup.h"
#include "platform/dos_file.h"

namespace yorl::primer {
namespace {

namespace pf = platform;

// Name of the mark inside the staging folder. Its presence alone tells a finished staging from a
// half-written one.
constexpr char kReady[] = "\\READY";

// True only for a directory: a plain file of that name counts as absent.
bool folder_exists(const std::string& folder) {
  pf::FindData d;
  return pf::dos_stat(folder, &d) == 0 && (d.attrib & pf::kAttrDirectory) != 0;
}

// MAIN or CONFnnnn: a conference folder of a database.
bool conference_folder_name(const std::string& name) {
  if (name == "MAIN") return true;
  return name.size() == 8 && name.compare(0, 4, "CONF") == 0 &&
         std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The staged name of header copy k, counted from 0: 12 gives "\HEAD0012". Staging and installing
// both build the name here, so the number is what ties a copy to its line in HEADERS.LST.
std::string header_copy(size_t k) {
  char name[32];
  std::snprintf(name, sizeof name, "\\HEAD%04zu", k);
  return name;
}

}  // namespace

// For files outside the staging folder. A short write returns before commit, so incomplete bytes
// are never committed.
bool write_safely(const std::string& path, std::string_view bytes) {
  pf::SafeWriter w;
  if (w.open(path, false) != pf::kFileOk) return false;
  if (!bytes.empty() &&
      w.file().write(bytes.data(), bytes.size()) != static_cast<long>(bytes.size()))
    return false;
  return w.commit() == 0;
}

// Writes directly to the path, which is enough for staged files because nothing counts until the
// READY mark exists. Empty bytes still create the file, as the mark itself needs.
bool write_file(const std::string& path, std::string_view bytes) {
  pf::DosFile f;
  if (f.open(path, pf::kOpenWrite, false) != pf::kFileOk) return false;
  if (!bytes.empty() && f.write(bytes.data(), bytes.size()) != static_cast<long>(bytes.size()))
    return false;
  return f.close() == 0;
}

// Turns the last failure text into a suffix for a message: "Disk full." becomes " (disk full)",
// and no text gives nothing. Callers clear the recorded failure before each step, so an older
// cause is not reported for a new error.
std::string failure_cause() {
  std::string t = pf::last_file_failure_text();
  if (t.empty()) return "";
  if (t.back() == '.') t.pop_back();
  t[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(t[0])));
  return " (" + t + ")";
}

std::string staging_folder(const std::string& root) { return root + "\\PRIMER.NEW"; }

bool staged_run_pending(const std::string& root) {
  pf::FindData d;
  return pf::dos_stat(staging_folder(root) + kReady, &d) == 0;
}

// Adds the remaining files to a staging folder that must already exist, then sets the mark. On
// failure, err names the step.
bool stage_and_mark_ready(const std::string& root, const StagedExtras& extras, std::string* err) {
  const std::string staging = staging_folder(root);
  std::string headers;
  for (size_t k = 0; k < extras.headers.size(); ++k) headers += extras.headers[k].first + "\r\n";
  struct Piece {
    std::string name;
    // Not owned: points into extras or at the local headers string, which must be complete before
    // the pieces are written.
    const std::string* bytes;
  };
  std::vector<Piece> pieces = {{"\\CONFINFO.DAT", &extras.confinfo},
                               {"\\WRITTEN.ADD", &extras.written_add},
                               {"\\HEADERS.LST", &headers},
                               {"\\PRIMER.LOG", &extras.log}};
  for (size_t k = 0; k < extras.headers.size(); ++k)
    pieces.push_back({header_copy(k), &extras.headers[k].second});
  for (const Piece& p : pieces) {
    pf::clear_file_failure();
    if (!write_file(staging + p.name, *p.bytes)) {
      *err = "cannot write " + staging + p.name + failure_cause();
      return false;
    }
  }
  // Everything staged is on disk before the mark says so, and the mark
  // before anything outside the staging folder changes.
  pf::clear_file_failure();
  // Evaluated left to right, so a failed first flush leaves the mark unwritten.
  if (pf::sync_files(staging) != 0 || !write_file(staging + kReady, "") ||
      pf::sync_files(staging) != 0) {
    *err = "cannot flush the new database to disk" + failure_cause();
    return false;
  }
  return true;
}

// Can be called again after a stop: folders already moved are no longer in staging, while the
// other staged files stay there until the end and are simply written again. The done list receives
// only the backups made by this call.
bool put_in_place(const std::string& root, std::vector<std::string>* done, std::string* err) {
  const std::string staging = staging_folder(root);
  const std::string backups = backup_folder(root);
  // The conference folders still in the staging folder, in order.
  std::vector<std::string> folders;
  pf::DirSearch s;
  for (int r = s.first(staging + "\\*.*", pf::kAttrDirectory); r == 0; r = s.next())
    if ((s.data().attrib & pf::kAttrDirectory) != 0 && conference_folder_name(s.data().name))
      folders.push_back(s.data().name);
  std::sort(folders.begin(), folders.end());
  for (const std::string& name : folders) {
    const std::string target = root + "\\" + name;
    pf::clear_file_failure();
    // The target may be absent because the conference is new, or because an earlier run stopped
    // between the backup and the rename. Either way only the rename is left to do.
    if (folder_exists(target)) {
      std::string kept;
      if (pf::backup_move(target, backups, &kept) != 0) {
        *err = "cannot move the old database " + target + " into " + backups + failure_cause();
        return false;
      }
      done->push_back(kept);
    }
    if (pf::dos_rename(staging + "\\" + name, target) != 0) {
      *err = "cannot move the new database into " + target + failure_cause();
      return false;
    }
  }
  // The moved folders are flushed before the files that go with them are written.
  if (pf::sync_files(root) != 0) {
    *err = "cannot flush the database to disk" + failure_cause();
    return false;
  }

  // Header copies beside the menus, CONFINFO.DAT, the records of the files
  // read (as YORL's own, so writing them back is not taken for an outside
  // change) and the report.
  std::string headers;
  read_whole_file(staging + "\\HEADERS.LST", &headers);
  size_t k = 0;
  // Line k names the destination of copy k. With "C:\A" and "C:\B", each ended by CR LF, the paths
  // start at 0 and 6, and at reaches 12, the size, which ends the loop.
  for (size_t at = 0; at < headers.size(); ++k) {
    size_t eol = headers.find("\r\n", at);
    if (eol == std::string::npos) eol = headers.size();
    const std::string path = headers.substr(at, eol - at);
    at = eol + 2;
    std::string bytes;
    pf::clear_file_failure();
    if (read_whole_file(staging + header_copy(k), &bytes) != 0 || !write_safely(path, bytes)) {
      *err = "cannot write the header file " + path + failure_cause();
      return false;
    }
  }
  std::string confinfo, add, log;
  pf::clear_file_failure();
  if (read_whole_file(staging + "\\CONFINFO.DAT", &confinfo) != 0 ||
      !write_safely(root + "\\CONFINFO.DAT", confinfo)) {
    *err = "cannot write " + root + "\\CONFINFO.DAT" + failure_cause();
    return false;
  }
  read_whole_file(staging + "\\WRITTEN.ADD", &add);
  WrittenList written;
  pf::clear_file_failure();
  if (written.load(root) != 0) {
    *err = "cannot read " + written_list_path(root) + failure_cause();
    return false;
  }
  // The new records join the list just loaded from the root, so the save keeps records of files
  // this run did not read.
  for (const auto& [path, rec] : WrittenList::parse(add)) written.set(path, rec);
  pf::clear_file_failure();
  if (written.save() != 0) {
    *err = "cannot write " + written_list_path(root) + failure_cause() +
           ": until it is written, yorl asks before it replaces PCBoard's files";
    return false;
  }
  read_whole_file(staging + "\\PRIMER.LOG", &log);
  pf::clear_file_failure();
  if (!write_safely(root + "\\PRIMER.LOG", log)) {
    *err = "cannot write " + root + "\\PRIMER.LOG" + failure_cause();
    return false;
  }
  // The mark goes with the folder: the run is complete.
  pf::dos_unlink(staging + kReady);
  pf::remove_tree(staging);
  return true;
}

}  // namespace yorl::primer
