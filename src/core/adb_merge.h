// Merging a file of waiting entries into an area database, as bytes: the
// upload files the upload processor appends to (PUBDIR.ADB, PRIVDIR.ADB) and
// the pending files of the shell tools (DIRnnnn.NEW, core/pending_file.h)
// both go through here, so a merge interrupted at any point and made again
// gives the same database. Pure: bytes in, bytes out.
//
// Both kinds: the database's lines come first, unchanged (an incomplete
// last line is cut off); an entry of the waiting file that the database
// holds already with the same lines (whatever their sequence numbers) is
// left out.
// Upload files: the file is read past damage (core/adb_recover.h), so a
// misaligned or damaged one gives the whole entries it holds and never one
// made of misread bytes; an entry it holds twice is appended once; so is
// an entry whose lines the database holds byte for byte
// (merged before, it may have joined the entry before it), and one that the
// database holds with this file's stray description lines joined to it. Every other
// entry is appended as it stands, but for one that would join the line
// before it by its sequence number (no header, the same low byte): only
// description lines at the start of what is appended join the database's
// last entry, as the format has always been read; any other such entry
// takes the number after that line's, so it neither clears the name of the
// entry before it nor hides from the next merge of the same file.
// An entry cut short by a kill in the middle of its append (torn: its
// first lines alone, adb_torn_from) stands for the same upload as the whole
// entry a run made again appends: of the two only the whole one goes in,
// and a torn one merged before is replaced by it where it stands.
// A file entry whose file name the database lists already under another
// entry (the sysop listed the upload before its entry came) takes the place
// of the database's first entry of that name when that one has no
// description of its own (no text, or only `undescribed`, the default
// description a listed file gets) and it has one; otherwise it is left out,
// and the sysop's description stays.
// Pending files, besides:
//   - a file entry whose name the database lists already is left out (the
//     entry there wins: the sysop may have listed the file meanwhile);
//   - a replace mark (a type-4 line naming a file, written before an entry
//     by `--replace`) makes the entry after it take the place of the first
//     entry of that name in the database (appended when there is none);
//   - a remove mark (a type-4 line naming a file with its size and date,
//     tagged "REMOVE", written by `yorl-files remove` and `move`) takes the
//     first entry of that name, size and date out of the database (nothing
//     when there is none, so a merge made again after an interruption
//     removes nothing more);
//   - appended entries are numbered on from the line before them, so a
//     comment line never joins the entry above it by its number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace yorl {

enum class MergeKind { kUpload, kPending };

struct MergeResult {
  std::string bytes;  // the database after the merge
  int added = 0;      // entries appended
  int replaced = 0;   // entries put in the place of one of the same name
  int removed = 0;    // entries taken out by a remove mark
  int left_out = 0;   // entries the database held already (or listed by name)
  // Of those, upload entries left out for their file name alone (the
  // database lists it under a description the sysop gave): a DIR file
  // PCBoard appended them to lists that name twice until it is written again.
  int left_out_by_name = 0;
  size_t db_cut = 0;  // bytes of an incomplete last line of the database
  // The same of the waiting file (of an upload file: the bytes after its
  // last line taken, too few for a line).
  size_t waiting_cut = 0;
  // Upload files: bytes of damaged runs passed over, and how many runs.
  size_t waiting_skipped = 0;
  int waiting_damaged = 0;
  // Upload files: lines taken out before those runs (they may hold damage).
  int waiting_dropped = 0;
};

MergeResult adb_merge(std::string_view db, std::string_view waiting, MergeKind kind,
                      std::string_view undescribed = {});

// ---- Entries torn by a kill ------------------------------------------------
// A kill in the middle of an append leaves the first lines of an upload
// entry (its header, or a text line's first half, and the lines written
// before the stop) as an entry of their own. The upload run again appends
// the whole entry, whose lines differ (more of them), so it is no copy by
// the key; kept both, the area would list the upload twice, once cut short.

// Damage inside an entry of an upload file does the same: the reader
// (core/adb_recover.h) gives the entry without the lines the damage stood
// in, so it too is taken for a part of the whole one.

// True when `part` holds fewer lines than `whole`, its first line is that
// of `whole` and its other lines are lines of `whole` in the same order
// (the first lines after a kill; those damage left), sequence numbers
// aside, and both start with a header or a text line's first half (a group
// of description lines alone is never taken for the start of an entry).
// Whole lines only.
bool adb_torn_from(std::string_view part, std::string_view whole);

// Puts the entry `whole` in the place of the first group of the database
// image *db (whole lines) that is torn from it, with that group's sequence
// number (so it groups with its neighbours as before). False, *db as it
// was, when there is none.
bool adb_replace_torn(std::string* db, std::string_view whole);

// The upload's file entry `entry` over a database image *db (whole lines)
// that may list its file name already, by the rule of the upload merge
// above: kNone when no entry of *db has its name; kReplaced when the first
// one had no description of its own, `entry` has one, and it took that
// one's place (with its sequence number); kKept otherwise (*db as it was).
enum class ListedName { kNone, kReplaced, kKept };
ListedName adb_upload_over_listed(std::string* db, std::string_view entry,
                                  std::string_view undescribed);

// The most entries (groups of any kind that are not skipped: files and
// comment lines) an area database may hold: the entry table holds one more,
// the spare the File Manager works with, so every database within the
// limit can be loaded.
inline constexpr int kAreaEntryLimit = 3000;

// The entries (not skipped groups) of a database image.
int adb_entry_count(std::string_view db);

// adb_merge of as much of the waiting file as keeps the database within
// `max_entries`: the longest run of its first groups (a replace mark stays
// with the entry after it) whose merge does not pass the limit. The bytes
// of the waiting file after that run go to *rest ("" when all of it was
// merged): they stay waiting. A database that holds more than the limit
// already takes nothing (its waiting file stays whole).
MergeResult adb_merge_capped(std::string_view db, std::string_view waiting, MergeKind kind,
                             int max_entries, std::string* rest, std::string_view undescribed = {});

// The replace mark of a file: one type-4 line, sequence number seq, the
// name at byte 3 and the extension at byte 12 as in a header line, and the
// tag "REPLACE" at byte 22.
void adb_put_replace_mark(unsigned char* line, uint16_t seq, std::string_view name,
                          std::string_view ext);
// True when the line is a replace mark; its name and extension go to *name
// and *ext.
bool adb_is_replace_mark(const unsigned char* line, std::string* name, std::string* ext);

// The remove mark of an entry: as the replace mark, with the entry's size
// and date where a header has them and the tag "REMOVE" (and a zero byte
// after it) at byte 22.
void adb_put_remove_mark(unsigned char* line, uint16_t seq, std::string_view name,
                         std::string_view ext, uint32_t size, uint16_t date);
bool adb_is_remove_mark(const unsigned char* line, std::string* name, std::string* ext);

}  // namespace yorl
