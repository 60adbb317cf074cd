// The area file database: loading an area's DIRnnnn.ADB into the entry table
// (with the merge of the upload files and the reconcile with the files in the
// area's download paths), writing it back, and the conversion of one entry to
// and from its group of 50-byte lines (the line format is in core/adb_line.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/session.h"
#include "db/file_table.h"

namespace yorl {

// Results of readfilelist besides the entry count.
inline constexpr int kReadMissing = -1;   // no database, mode 0
inline constexpr int kReadNoMemory = -2;  // out of memory; nothing stays loaded
inline constexpr int kReadDeclined = -3;  // no database, the user declined to create it
// The database holds more entries than the table (kMaxFiles): nothing is
// loaded (after an error popup), so no save can drop the rest.
inline constexpr int kReadTooMany = -4;

// "<YORL_Dir>\MAIN\DIR0003.ADB", "<YORL_Dir>\CONF0002\DIR0003.ADB": the
// database of area (0-based) of a conference (0 = main board).
std::string area_database_path(const Session& s, int conference, int area);
// The upload file of a conference's public or private upload area.
std::string upload_file_path(const Session& s, int conference, bool is_private);
// The pending file of area (0-based) of a conference: entries the shell
// tools added, merged at the area's next load (core/pending_file.h).
std::string area_pending_path(const Session& s, int conference, int area);

// Loads the database of area `a` of the current conference into the entry
// table and sorts it (the area's sort settings). Mode 0: no questions, no
// disk scan. Mode 1: asks before going on without a database ("File List Not
// Found, Create One?") and reconciles the entries with the area's download
// paths, storing the area's file count and byte total. The area's newest
// file date is reset and raised to the newest file found on disk. Loading
// one of the two upload areas first merges its upload file into the
// database; loading any area merges its pending file (which also counts
// as a database when none is there yet) and flags the area for a re-sort
// (not for the empty mark of this run's own save of the area);
// the merged pending file is left empty, the mark that the area's DIR file
// is due (mark_dir_file_due).
// A merge takes only what keeps the database within kAreaEntryLimit
// (core/adb_merge.h): the rest stays in its waiting file, with a popup, and
// the area loads.
// While the entries are loaded the area's lock (core/area_lock.h) is held
// shared; freefilelist and savefilelist give it back. An area already
// loaded is released first.
// A database that exists but cannot be read gives the "Cannot open file"
// popup and loads as empty; the next savefilelist then leaves it alone.
// Result: the number of entries (Current_Area = a), or kReadMissing,
// kReadNoMemory, kReadDeclined, kReadTooMany (Number_Files 0, Current_Area -1).
int readfilelist(Session& s, int a, int mode);

// Merges the pending file of area `a` of the current conference (when there
// is one) and writes the area's database at once, sorted, with its file
// count and bytes taken from its download paths; the area is then flagged
// for a new DIR file. Used before PCBoard's files are written (the
// unattended listing run, yorl-files --write-dir). No area may be loaded.
// An area that another yorl edits (core/area_lock.h) is left as it is
// (result 0): that yorl merges the file at its next save of the conference.
// The merged pending file is left empty: it stays the mark that the area's
// DIR file is to be written (so a stop before that file is in place leaves
// the next run to write it), until drop_pending_mark removes it.
// An empty pending file of an area this run saved sorted (its flag says the
// DIR file is due) is not loaded again.
// Returns 1 when merged, 0 when there was no pending file, -1 when the merge
// or the save failed (after its popup; the pending file stays), or
// kMergeAreaFull when what fits was merged and saved but the rest would
// take the area past the database's limit (kAreaEntryLimit): it stays in
// the pending file (after a popup that says so).
inline constexpr int kMergeAreaFull = 2;
int merge_pending_area(Session& s, int a);

// Makes the mark that the DIR file of area `a` of the current conference is
// due (an empty pending file) unless a pending file is there already; true
// when it made one.
// savefilelist makes it before every database save; the listing writers
// remove it (drop_pending_mark) once the DIR file is in place, and yorl's
// leave and `yorl --generate` write the DIR file of every area that has it.
bool mark_dir_file_due(Session& s, int a);

// Removes the pending file of area `a` of the current conference when it is
// empty (the mark merge_pending_area leaves), once the area's DIR file is in
// place; one that entries joined since stays.
void drop_pending_mark(Session& s, int a);

// readfilelist(a, 0) without the sort: the table stays in the order of the
// database (sortfile(a) puts it in the area's order). For a search, which
// sorts only an area that holds what it looks for.
int readfilelist_unsorted(Session& s, int a);

// Host names of the files in the area's download paths that have no DOS
// name ("a long name.zip"), so no DOS program sees them under it and they
// cannot be listed; gathered by the last mode-1 load (sorted within each
// path, paths in order), empty after any other load.
const std::vector<std::string>& unnamed_disk_files(const Session& s);

// DOS names of the files in the area's download paths that are 4 GB or
// larger: the database's size field holds less, so their entries keep
// 4,294,967,295 as their size. Gathered by the last mode-1 load (paths in
// order), empty after any other load.
const std::vector<std::string>& too_large_disk_files(const Session& s);

// DOS names (as "C:\PCB\FILES\FOO.ZIP") of the area's files that are
// symbolic links to places outside the drives (YORL_DRIVES): the scan
// passes over them, so they are never read, copied or replaced; gathered
// by the last mode-1 load like unnamed_disk_files.
const std::vector<std::string>& outside_disk_files(const Session& s);

// Releases the loaded table (freefilelist) and forgets what the last load
// found and set: the current area, its database path, the unnamed files
// and the links out of the drives, the DIZ import flag, the databases saved.
void reset_area_db(Session& s);

// Sorts the table, makes the mark that the area's DIR file is due
// (mark_dir_file_due), writes every listed entry to dirbbspath through a safe
// replacement (the old database stays whole until the new one is complete),
// raises the area's newest file date over the listed entries, and releases
// every entry and its text (Number_Files 0, Current_Area -1). Returns 0; -1
// when the database could not be written (the file on disk is unchanged, and
// a mark made for this save is removed again):
// the popup "Couldn't open output DIR file" names the file and the cause and,
// in an interactive run, offers to try again; also -1 when it was left alone
// because it could not be read at the load.
int savefilelist(Session& s, int a);

// Releases every entry (last to first) and its text without writing;
// Number_Files = 0. Returns 0.
int freefilelist(Session& s);

// Converts the `count` lines of one group into entry i (a record that exists
// and has been cleared) and stores its text. 0 when the group made a file
// entry from a header, 2 a percent line, otherwise 1; -2 out of memory.
int dirread(Session& s, int i, const unsigned char* lines, int count);

// Converts entry i into its lines (a buffer of kAdbGroupBytes), all with
// sequence number seq; *count gets the number of lines. Returns the entry's
// type (0, 2, 3); -1 for a record of any other type (no lines). The text is
// read in place, so no memory is needed. A description of more than 49 lines
// gives its first 49 here (savefilelist writes the rest).
int dirwrite(Session& s, int i, unsigned char* lines, int* count, uint16_t seq);

// 1 when entry i stands for the disk file name (base, dot, extension; no dot
// means an empty extension), both parts compared whole and byte by byte.
int fnmatch(const Session& s, int i, const char* name);

}  // namespace yorl
