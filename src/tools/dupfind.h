// The duplicate file finder: a list of reference names (every file of the
// conference, the files new since the last scan, or one file), compared
// with every file entry of every area database of the current conference by
// one of four match methods; each pair found goes to the report file
// YORL.TMP in the current directory, which is then shown in the browse
// window. The databases are read straight from disk, one area at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "board/session.h"

namespace yorl {

// The names of the match methods, by number: 0 "Exact Match", 1 "Filename
// Match", 2 "Version Match", 3 "Fuzzy Match", 4 "Same Contents" (the files'
// contents compared, see dupl_contents.h).
inline constexpr int kDuplMethods = 5;
extern const char method[kDuplMethods][25];

// The reference list: at most 3000 entries of 17 bytes in one block of
// 51000 bytes on the far heap, allocated with the first name.
inline constexpr int kDuplMaxNames = 3000;
inline constexpr int kDuplEntryBytes = 17;
inline constexpr int kDuplBlockBytes = kDuplMaxNames * kDuplEntryBytes;

// One reference entry as stored: name ("NAME.EXT", at most 12 characters,
// zero-terminated), the area's 0-based list position, the entry's 0-based
// number among the entry headers of that area's database.
struct DuplEntry {
  char name[13];
  int16_t area;
  int16_t file;
};
// The block and the number of entries in use are the session's checkfile
// and checkfile_count (board/session.h).
// Entry k (0 <= k < checkfile_count) decoded from the block.
DuplEntry checkfile_entry(const Session& s, int k);

// Adds one reference name (trailing blanks removed, cut to 12 characters).
// Returns the number of entries afterwards; kDuplMaxNames when the list was
// already full (the name is not added); -2 when the block could not be
// allocated (after the "Memory Allocation Warning" popup).
int AddDuplName(Session& s, const char* name, int16_t area, int16_t file);

// Adds every entry header of the area's database, numbered from 0. Returns
// the number of entry headers (also those that did not fit into a full
// list); 0 when the database cannot be opened; -2 when the block could not
// be allocated (nothing more is added).
int AddDuplArea(Session& s, int16_t area);

// The new-file scan: adds the file entries dated on or after LastScanDate
// (two days before today when it is 0) of the areas whose newest file date
// is not before it, and of the two upload areas always, in a progress box;
// ESC stops it at the area being read. LastScanDate becomes today. Returns
// the number of new files found (also those that did not fit into a full
// list), or -2 when the block could not be allocated.
int AddDuplNew(Session& s);

// Releases the block; the count becomes 0. Returns 0.
int ClearDuplName(Session& s);

class DuplContentsReport;

// The scan of the finder without its screen and report file: compares the
// reference list with every file entry of the conference by the method
// (as the finder's screen, screens/dupfind_screen.h) and hands each pair, the notes of Same
// Contents and the progress to `report` (tools/dupl_contents.h), whose progress() returning false
// stops the scan. Returns the number of pairs. The shell tool (yorl-files dupes) and the finder's
// screen both run it.
int dupl_scan(Session& s, int method_number, DuplContentsReport* report);

// Calls fn(name, ext, file) for every entry header of the area's database
// in order (file = its number among the headers, from 0; name and ext
// without their padding) until fn returns false. Returns the number of
// headers seen, or -1 when the database cannot be opened.
int dupl_read_headers(Session& s, int16_t area,
                      const std::function<bool(const char* name, const char* ext, int file)>& fn);

// The match rules: 1 when the candidate name c matches the reference name r
// ("NAME.EXT" texts, bytes compared as they are, so case matters), else 0.
int exactmat(const char* r, const char* c);
int namemat(const char* r, const char* c);
int vermat(const char* r, const char* c);
int fuzzymat(const char* r, const char* c);

// The 0-based number among the entry headers of the area's database on disk
// of the first header whose "NAME.EXT" equals name; -1 when there is none
// or the database cannot be opened.
int dupl_file_number(Session& s, int16_t area, const char* name);

// The report line of one match (without the report head), as the finder
// writes it: n, the candidate's name and extension, its area and file
// numbers (0-based), the reference entry.
void dupl_report_line(char* out, size_t size, int n, const char* cand_name, const char* cand_ext,
                      int area, int file_number, const DuplEntry& ref);

}  // namespace yorl
