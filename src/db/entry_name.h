// An entry's name and the place of its file, built one way for every module:
// "NAME.EXT" as the programs show and compare names, the name of the file on
// disk, and its path in the area's download path. The name and extension
// fields are taken up to their NUL, trailing blanks removed.
#pragma once

#include <cstddef>
#include <string>

#include "db/file_table.h"

namespace yorl {

// Room entry_dos_name needs in a buffer: 8 + 1 + 3 characters and a NUL.
inline constexpr size_t kEntryDosNameBytes = 13;

// "NAME.EXT", with the dot for a name without an extension ("README.").
std::string entry_dos_name(const filelist* f);
// The same into out (kEntryDosNameBytes), NUL-terminated; returns its length.
// For loops over whole areas, which build one name per entry.
size_t entry_dos_name(const filelist* f, char* out);
// The file's name on disk: "NAME.EXT", plain "NAME" without an extension.
std::string entry_file_name(const filelist* f);

// The download path of area `a` (0-based, of the loaded list) that holds the
// entry's file, trailing blanks removed, ending in a backslash; "" when the
// area or that path is not there.
std::string entry_folder(const Session& s, int a, const filelist* f);
// The entry's file in it: entry_folder and entry_file_name ("\NAME.EXT" when
// there is no folder).
std::string entry_path(const Session& s, int a, const filelist* f);

}  // namespace yorl
