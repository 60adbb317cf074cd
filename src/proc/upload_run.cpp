// The upload processor's work on one upload: search, conversion, append.
#include "proc/upload_run.h"

#include <cstdio>

#include "core/area_record.h"
#include "core/conf_paths.h"
#include "core/dir_line.h"
#include "core/pending_file.h"
#include "core/upload_entry.h"
#include "core/upload_lock.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "proc/proc_conf.h"

namespace yorl {

namespace {

enum class DirRead { kRead, kMissing, kFailed };

// Reads a whole DIR file, opened read only and shared (PCBoard on another
// node may be writing it), past end-of-file marks (PCBoard appends its
// uploads after one, core/dir_line.h). kMissing when the file or its folder
// does not exist (PCBoard makes an upload DIR file at its conference's first
// upload); kFailed when it is there but cannot be read (the host layer's
// failure says why).
DirRead read_dir_file(const std::string& path, std::string* bytes) {
  platform::clear_file_failure();
  platform::DosFile f;
  if (f.open(path, platform::kOpenRead, false, platform::kDenyNone) != platform::kFileOk) {
    return platform::last_file_cause() == platform::kCauseMissing ? DirRead::kMissing
                                                                  : DirRead::kFailed;
  }
  std::string raw;
  char chunk[8192];
  long n;
  while ((n = f.read(chunk, sizeof chunk)) > 0) raw.append(chunk, static_cast<size_t>(n));
  if (n < 0 || f.error()) return DirRead::kFailed;
  f.close();
  dir_text_past_marks(raw, bytes);
  return DirRead::kRead;
}

std::string format(const char* fmt, const std::string& a) {
  char buf[400];
  std::snprintf(buf, sizeof buf, fmt, a.c_str());
  return buf;
}

// The index of the public (or private) upload area of the conference: the
// last two areas of its area list; -1 when the list has fewer.
int upload_area_index(const std::string& yorl_dir, int conf, bool is_private) {
  platform::FindData fd;
  if (platform::dos_stat(conference_folder(yorl_dir, conf) + "\\AREAS.LST", &fd) != 0) return -1;
  const int areas = static_cast<int>(fd.size / kAreaRecordSize);
  if (areas < 2) return -1;
  return is_private ? areas - 1 : areas - 2;
}

// The upload area lists the file already (the sysop listed it before its
// upload's entry came): PCBoard has appended the caller's entry to its
// upload DIR file all the same, which now lists the file twice. The mark
// that the area's DIR file is due (an empty pending file, as a save of the
// area leaves it) makes the next leave of yorl or listing run take the
// entry in and write the file again. A mark or waiting entries already
// there do the same.
void mark_upload_area_due(const std::string& yorl_dir, int conf, bool is_private) {
  const int a = upload_area_index(yorl_dir, conf, is_private);
  if (a < 0) return;
  const std::string path = pending_file_path(yorl_dir, conf, a);
  platform::FindData fd;
  if (platform::dos_stat(path, &fd) == 0) return;
  append_pending(path, {});
}

}  // namespace

std::string upload_area_database(const std::string& yorl_dir, int conf, bool is_private) {
  const int a = upload_area_index(yorl_dir, conf, is_private);
  return a < 0 ? "" : conference_database(yorl_dir, conf, a);
}

UploadReport process_upload(const std::string& yorl_dir, const std::string& arg) {
  UploadReport rep;
  rep.name = upload_search_name(arg);
  // Searches the public, then the private upload DIR file of each
  // conference in order.
  std::string bytes;
  int conf = -1;
  bool is_private = false;
  size_t pos = std::string::npos;
  for (int n = 0; n < Number_Proc_Confs && conf < 0; ++n) {
    for (int priv = 0; priv < 2; ++priv) {
      const std::string& path = priv ? Proc_Conf[n]->priv_dir_file : Proc_Conf[n]->pub_dir_file;
      const DirRead got = read_dir_file(path, &bytes);
      // A conference with no upload yet has no file to search.
      if (got == DirRead::kMissing) continue;
      if (got == DirRead::kFailed) {
        rep.outcome = UploadOutcome::kDirOpenFailed;
        rep.file = path;
        rep.cause = platform::last_file_failure_text();
        std::string host;
        if (platform::dos_to_host(path, &host) == platform::kPathOk && host != path)
          rep.file += " (" + host + ")";
        rep.printed = format("YORLPROC:  Couldn't read %s\n", rep.file) +
                      format("YORLPROC:  %s\n", rep.cause);
        return rep;
      }
      pos = find_upload_entry(bytes, rep.name);
      if (pos == std::string::npos) continue;
      conf = n;
      is_private = priv != 0;
      break;
    }
  }
  if (conf < 0) {
    rep.outcome = UploadOutcome::kNotFound;
    rep.printed = format("YORLPROC:  %s not found in upload DIR files\n", rep.name);
    return rep;
  }

  rep.file = conference_upload_file(yorl_dir, conf, is_private);
  const UploadAppendResult r =
      append_upload_entry(rep.file, upload_area_database(yorl_dir, conf, is_private),
                          [&](uint16_t seq) { return upload_entry_group(bytes, pos, seq); });
  if (r.cut > 0) {
    char line[400];
    std::snprintf(line, sizeof line,
                  "YORLPROC:  %s ended in an incomplete line of %ld bytes, which was cut off\n",
                  rep.file.c_str(), r.cut);
    rep.printed += line;
  }
  if (r.torn > 0) {
    char line[400];
    std::snprintf(line, sizeof line,
                  "YORLPROC:  %s ended in %s's entry cut short (%ld bytes: a run stopped in "
                  "the middle of its write), which the whole entry replaced\n",
                  rep.file.c_str(), rep.name.c_str(), r.torn);
    rep.printed += line;
  }
  switch (r.what) {
    case UploadAppend::kAppended:
      rep.outcome = UploadOutcome::kAppended;
      break;
    case UploadAppend::kAlreadyPending:
      rep.outcome = UploadOutcome::kAlreadyPending;
      rep.printed += format("YORLPROC:  %s is waiting in the upload file already\n", rep.name);
      break;
    case UploadAppend::kAlreadyInArea:
      rep.outcome = UploadOutcome::kAlreadyInArea;
      rep.printed += format("YORLPROC:  %s is in the upload area already\n", rep.name);
      mark_upload_area_due(yorl_dir, conf, is_private);
      break;
    case UploadAppend::kOpenFailed:
      rep.outcome = UploadOutcome::kUploadFailed;
      rep.cause = platform::last_file_failure_text();
      rep.printed += format("Couldn't open %s\n", rep.file) + format("YORLPROC:  %s\n", rep.cause);
      break;
    case UploadAppend::kWriteFailed:
      rep.outcome = UploadOutcome::kUploadFailed;
      rep.cause = platform::last_file_failure_text();
      rep.printed += format("Couldn't write %s\n", rep.file) +
                     format("YORLPROC:  %s The entry was not added.\n", rep.cause);
      break;
  }
  return rep;
}

}  // namespace yorl
