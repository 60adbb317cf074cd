// Helpers shared by the host-layer modules that implement the DOS file system
// (paths, files, directory search, safe replacement). Not for use above
// src/platform.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"

namespace yorl::platform::detail {

// A DOS path taken apart: drive letter and the components below the root, in
// the case they were written (relative parts joined to the current directory,
// "." and ".." applied). `wild` is true when the last component holds '*' or
// '?'.
struct DosParts {
  char drive = 0;
  std::vector<std::string> comps;
  bool wild = false;
};

// Parses and canonicalises a DOS path; returns a PathResult.
int split_dos_path(std::string_view dos_path, DosParts* out);

// ASCII upper case (DOS names keep bytes >= 128 as they are).
std::string upper(std::string_view s);

// Host path of dir joined with one name ("/" + "X" gives "/X").
std::string host_join(const std::string& dir, std::string_view name);

// Finds the host entry of one DOS name in a host directory: the name as
// written, else its upper-case form, else the first (by sorted host name)
// case-insensitive match. Returns false when there is none.
bool find_entry(const std::string& dir, const std::string& name, std::string* host_name);

// Resolves parsed parts to a host path (see dos_to_host). Returns a PathResult.
// follow_last false: the caller acts on the last component's own directory
// entry (deletes or renames it), never on what a link there points to, so
// only the folders on the way must lie inside the drives.
int resolve_parts(const DosParts& parts, std::string* host, bool follow_last = true);

// Records why resolve_parts failed as the host layer's last failure: a
// link out of the drives, or a missing file or folder.
void note_path_failure(int path_result);

// Maps a PathResult to a FileResult.
int path_to_file_result(int path_result);

// Packs a host time stamp into DOS date and time (clamped to 1980-2107).
void pack_time(time_t t, uint16_t* date, uint16_t* time);
// Fills attributes, size, date and time from a stat result and the host name.
void fill_find_data(const struct stat& st, std::string_view host_name, FindData* out);

// True when the SafeWriter failure hook says this write must fail (and
// counts the write otherwise).
bool safe_write_should_fail();

// Records the cause of a failure from the host's error number; in_folder:
// the call was making, renaming or removing a name in a folder, so a denied
// permission is the folder's.
void note_failure(int err, bool in_folder = false);
void note_cause(int cause);

// The disk-full seam: how many of `want` bytes a write may still put on
// disk, and the bytes it did put there.
size_t disk_room(size_t want, bool append);
void disk_used(size_t n, bool append);

}  // namespace yorl::platform::detail
