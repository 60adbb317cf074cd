// One upload through the upload processor: the name looked for in the
// conferences' upload DIR files and its entry appended, at most once, to the
// conference's upload file. Shared by the single run PCBTEST.BAT starts and
// by the queue runner, which differ only in how they report the outcome.
#pragma once

#include <string>

namespace yorl {

enum class UploadOutcome {
  kAppended,        // the entry was appended to the upload file
  kAlreadyPending,  // the identical entry waits in the upload file already
  kAlreadyInArea,   // the upload area holds the identical entry already
  kNotFound,        // the name is in no upload DIR file (yet)
  kDirOpenFailed,   // an upload DIR file is there but could not be read (a
                    // missing one is passed over: no upload reached it yet)
  kUploadFailed,    // the upload file could not be opened or written
};

struct UploadReport {
  UploadOutcome outcome = UploadOutcome::kNotFound;
  std::string name;  // the upper-cased name looked for
  // The DIR file (kDirOpenFailed, with its host path) or upload file
  // concerned.
  std::string file;
  // The lines the single run prints on standard output for this outcome
  // (each ending in a line feed); empty for kAppended.
  std::string printed;
  std::string cause;  // the host layer's cause of a kUploadFailed or kDirOpenFailed
};

// Processes one upload given as PCBoard passes it (a full path or a bare
// name) with the conferences read by proc_readconf (proc_conf.h) and the database
// root yorl_dir (ending in '\'). Never exits.
UploadReport process_upload(const std::string& yorl_dir, const std::string& arg);

// The database of a conference's public or private upload area (the
// second-to-last and last areas of its AREAS.LST), or "" when the conference
// has no area list with both.
std::string upload_area_database(const std::string& yorl_dir, int conf, bool is_private);

}  // namespace yorl
