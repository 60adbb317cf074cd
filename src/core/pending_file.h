// The pending file of an area, DIRnnnn.NEW beside its database DIRnnnn.ADB:
// entries that the shell tools (yorl-files add, scan, import) bring to an
// area that a running yorl may hold in memory. They never rewrite such a
// database; they append here, under the lock protocol of the upload files
// (core/upload_lock.h), and yorl merges the file into the database the next
// time it loads the area (core/adb_merge.h, the pending rules), as
// `yorl --generate` does before it writes the DIR files. A pending file
// standing there (an empty one too) is the mark that the area's DIR file
// must be written again.
//
// The file holds database lines (core/adb_line.h), read past damage as the
// upload files are (core/adb_recover.h, adb_recover_pending): bytes that
// are no whole line of an entry are skipped and told, never made into an
// entry. Each append numbers its entries on from the last line there, so
// no entry joins the one before it;
// an entry that replaces a listed one (--replace, describe) follows a
// replace mark; an entry to take out (remove, move) is a remove mark alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/adb_line.h"

namespace yorl {

// "<conference folder>\DIR0003.NEW" for area 3 (0-based).
std::string pending_file_path(std::string_view root, int conference, int area);

struct PendingEntry {
  AdbEntry entry;
  bool replace = false;  // takes the place of the listed entry of its name
  // Takes the listed entry of its name, size and date out (a remove mark,
  // core/adb_merge.h: only those fields are written).
  bool remove = false;
};

// Appends the entries (which must fit the line format) to the pending file
// at dos_path, created when missing, in one write under the upload-file
// lock, numbered on from the last line the file's reader takes
// (adb_recover_pending). An incomplete piece after that line, left by a
// killed writer, is cut off first (its length goes to *cut when given). Returns 0; kFileShared when
// the lock stayed taken; -1 or another FileResult when the file could not be opened or written (the
// host layer's last failure says why; nothing of these entries stays in the file).
int append_pending(std::string_view dos_path, const std::vector<PendingEntry>& entries,
                   long* cut = nullptr);

// The lines that append_pending writes for the entries, numbered from
// first_seq (exposed for the tests and the dry runs).
std::string pending_lines(const std::vector<PendingEntry>& entries, uint16_t first_seq);

}  // namespace yorl
