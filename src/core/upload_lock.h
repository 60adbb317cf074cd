// The lock that keeps the upload processor's appends and the merge of an
// upload file (PUBDIR.ADB, PRIVDIR.ADB) into its upload area apart, so an
// upload appended while the merge runs is never deleted with the merged file.
//
// Protocol: both sides open the upload file with kDenyWrite and retry while
// the other side holds it (kFileShared). The merge holds its lock from the
// first read until the file is deleted (finish_upload_merge deletes it and
// only then closes). The appender checks after taking the lock that the file
// it holds is still the one under the name (DosFile::still_at_path) and opens
// again when the merge has removed it meanwhile, so its lines go into a new
// upload file rather than into the deleted one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace yorl {

// Opens the upload file for appending in binary mode (created when missing)
// under the lock. Returns kFileOk, kFileShared when the lock stayed taken
// through every retry, or another FileResult when the file cannot be opened.
int open_upload_for_append(std::string_view dos_path, platform::DosFile* out);

// Puts an upload file opened by open_upload_for_append back on the line
// grid: when its length is not a multiple of the 50-byte line (an earlier
// append was cut short by a kill), the incomplete last line is cut off.
// Returns the bytes cut off (0 when none), or -1 when the file could not be
// cut (the cause is the host layer's last failure).
long trim_upload_file(platform::DosFile* file);

// Appends `bytes` bytes of lines to an upload file opened by
// open_upload_for_append, in one write, and flushes them. When the write
// fails or is cut short (a full disk), the file is cut back to `length`, its
// length before, while the lock is still held, so no part of the entry stays
// behind. 0, or -1 (the cause is the host layer's failure of the write; the
// file is closed either way).
int append_upload_lines(platform::DosFile* file, long length, const void* lines, size_t bytes);

// Opens an existing upload file for the merge, read and write, under the
// lock (an exclusive one, so two merging programs also exclude each other).
// Returns kFileOk; kFileNotFound when there is no upload file (or another
// merge removed it while this one waited); kFileShared when the lock stayed
// taken through every retry (the file is left for the next load).
int open_upload_for_merge(std::string_view dos_path, platform::DosFile* out);

// Ends a merge whose lines are safely in the area database: deletes the
// upload file while its lock is still held (or, when it cannot be deleted,
// empties it, so its entries are never merged twice), then closes it. 0, or
// -1 when it could be neither deleted nor emptied (it is closed either way;
// the host layer's last failure is then the delete's).
int finish_upload_merge(std::string_view dos_path, platform::DosFile* file);

// Ends a merge that took only part of the file (the area had no room for
// the rest): the file is replaced, through the safe replacement and still
// under the lock, by `rest`, the lines that were not merged, then closed.
// An appender waiting for the lock finds the new file under the name. 0, or
// -1 when the replacement failed (the old file stays whole: its merged
// entries are left out by the next merge).
int keep_upload_rest(std::string_view dos_path, platform::DosFile* file, std::string_view rest);

// ---- Appending one entry, at most once -------------------------------------

enum class UploadAppend {
  kAppended,        // the entry's lines were added
  kAlreadyPending,  // the upload file holds the identical entry already
  kAlreadyInArea,   // the area database holds it already
  kOpenFailed,      // the upload file could not be opened (or stayed locked)
  kWriteFailed,     // it could not be trimmed or written (nothing stays of it)
};

struct UploadAppendResult {
  UploadAppend what = UploadAppend::kOpenFailed;
  long cut = 0;  // bytes of an incomplete last line cut off before the append
  // Bytes of this entry cut short (a run of the same upload killed in the
  // middle of its append) that ended the file and were cut off before it.
  long torn = 0;
};

// Appends one entry to the upload file `upload_path` under the lock, unless
// the identical entry (the same lines, sequence numbers aside) is already
// pending there or stands in the area database `area_db_path` (empty: no
// area to look at), so a second run for the same upload, a retried queue
// line or a run repeated after a kill adds nothing twice. The check and the
// append happen under one hold of the lock, which the merge of the upload
// file also takes, so no merge can slip between them. make_lines(seq) gives
// the entry's lines with sequence number seq (the upload file's length
// under the lock, so no other writer gives its entry the same one). The
// upload file is read past damage (core/adb_recover.h): an entry waiting
// off the line grid is found all the same, and only an incomplete piece
// after its last line (a killed writer's) is cut off first, and so is this
// entry cut short (adb_torn_from) when it ends the file: the whole one
// takes its place. The cause of a failure is the host layer's last failure.
UploadAppendResult append_upload_entry(std::string_view upload_path, std::string_view area_db_path,
                                       const std::function<std::string(uint16_t seq)>& make_lines);

// True when the database image (50-byte lines) holds a group whose key
// (adb_group_key) is `key`.
bool adb_image_holds(std::string_view image, const std::string& key);

// Retry policy: attempts while kFileShared and the pause between them.
// Defaults: 50 attempts, 100 ms apart, for the append; 10 for the merge.
inline constexpr int kUploadAppendTries = 50;
inline constexpr int kUploadMergeTries = 10;
inline constexpr int kUploadPauseMs = 100;
void set_upload_lock_retry(int append_tries, int merge_tries, int pause_ms);

// Test seam: called by open_upload_for_append after each open under the
// lock and before the check that the file still stands under its name, so a
// test can remove the file there as a merge finishing at that moment would.
// nullptr (the default): none.
void set_upload_append_hook(void (*hook)());

}  // namespace yorl
