// The file-system questions the rest of the programs ask, in DOS terms: does
// a file or a directory exist, create a directory path, delete a file, read a
// block of whole lines, and remove a trailing end-of-file mark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace yorl {

// 1 when at least one ordinary file (not a directory, hidden or system file)
// matches name, which may hold wildcards; else 0.
int16_t fexist(const char* name);

// Deletes the named file. Callers ignore the result (0, or -1 on failure).
int16_t ferase(const char* name);

// Whether a directory exists: 1 = it exists (a file of that name counts too,
// and a drive root always does), 0 = it does not, -2 = the drive letter names
// no valid drive. A path without a drive gets the current drive; a drive
// without a backslash after the ':' is taken from the root. A path with a '.'
// anywhere is taken to name a file, and the directory before its last
// backslash is checked (so "C:\DIR\FILE.TXT" checks C:\DIR, and a directory
// name holding a dot is checked one level up). A path ending in a backslash
// (other than a root) names nothing and gives 0.
int16_t chkpath(const char* path);

// Creates every missing directory level of path and returns the final chkpath
// result for the whole path: 1 on success, 0 when a level could not be
// created, -2 for an invalid drive. A path that names a file (see chkpath)
// gets its directory created. Trailing backslashes (other than a root's) are
// ignored.
int16_t makepath(const char* path);

// Reads a block of whole lines from the current position of a file opened in
// binary mode. count is capped at 100; up to count * 80 bytes are read into
// buf (at least that large), at most count - 1 whole lines (each up to and
// including its line feed) are kept, and the file position is moved back to
// just after the last line kept. Returns the byte count of those lines; 0 at
// the end of the file, or when what is left holds no line feed. buf is not
// terminated.
int16_t readlines(platform::DosFile& file, char* buf, int count);

// When the last byte of the file is a Ctrl-Z (26), replaces it by CR LF so
// text appended afterwards is not hidden behind it. 1 when replaced, 0 when
// the file did not end with one (nothing changed), -1 when the file cannot
// be opened for update or the new bytes cannot be written.
int16_t f_noeof(const char* name);

// Reads a whole file as raw bytes (opened read only, shared). Returns 0, the
// platform's FileResult (< 0) when it cannot be opened, or -5 when reading
// failed.
int read_whole_file(std::string_view dos_path, std::string* out);

}  // namespace yorl
