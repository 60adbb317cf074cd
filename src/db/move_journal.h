// The journal of the File Manager's moves, copies and deletes between
// areas, so that a program killed at any point of one leaves, once the next
// yorl has started, every entry in exactly one area database (two after a
// copy) with its file where that database says, and every area touched
// marked for its DIR file.
//
// Why a journal: a move writes the destination's database at once, but the
// source's only when the File Manager is left, so a kill in between left the
// entry in both; a delete took the file at once and the entry only at that
// save. The journal, MOVES.JNL in YORL_Dir, is one small text file written
// whole through the safe replacement (under its deny-write lock, so
// programs that write it at the same time never lose each other's records).
// A record is written before the work starts (before a file is renamed,
// copied or deleted) and removed when nothing is left to do: a copy's once
// its entry is in the destination database, a move's and a delete's once
// the source area's database is saved without the entry.
//
// Finish or undo: a record left behind by a program that is gone is played
// at the next start-up (journal_replay):
//   - a copy or move whose entry reached the destination database (it lists
//     the name, and the database is no longer the one the record saw before
//     the commit) is finished: a move's entry leaves the source database and
//     its source file goes when it is still there; a replaced destination
//     file kept aside is deleted;
//   - one whose entry did not reach it is undone: the file is taken back
//     (renamed back, or the copy deleted) and a replaced destination file
//     put back; no database changes;
//   - a delete whose file is gone is finished (the entry leaves the source
//     database); one whose file is still there is undone (nothing changed).
// Every area touched gets the mark of its DIR file (an empty pending file,
// core/pending_file.h) when the record is written, before the work: the
// next save of its conference, or yorl --generate, follows it (the area is
// sorted, saved and its DIR file written), also after a kill between the
// end of the work and that save, when the flags in memory are lost.
//
// Who is gone: each program that writes records holds an exclusive lock on
// one byte of MOVES.LCK (its slot, named in its records) until it ends; the
// lock dies with it. A record whose slot can be locked is a dead program's.
// A record whose source area another program has loaded waits for a later
// start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/session.h"

namespace yorl {

enum class JournalOp : char { kMove = 'M', kCopy = 'C', kDelete = 'D' };

struct JournalRecord {
  JournalOp op = JournalOp::kCopy;
  int owner = 0;  // the writer's slot
  int src_conf = 0, src_area = 0;
  int dest_conf = -1, dest_area = -1;  // -1 for a delete
  std::string name, ext;               // the entry's name and extension fields
  std::string src_path;                // DOS path of the source file
  std::string dest_path;               // DOS path of the destination file ("" for a delete)
  std::string kept_path;               // a replaced destination file kept aside ("" when none)
  // The destination database as the record saw it before the commit: its
  // size and content hash (core/written_list.h), "" when there was none.
  uint64_t dest_size = 0;
  std::string dest_hash;
  bool operator==(const JournalRecord&) const = default;
};

// "<YORL_Dir>\MOVES.JNL".
std::string journal_path(const Session& s);

// The journal's text: a first line "YORL-JOURNAL 1", then one line per
// record of tab-separated fields (op, owner, source conference and area,
// destination conference and area, name, extension, destination size and
// hash, source, destination and kept paths).
std::string encode_journal(const std::vector<JournalRecord>& records);
// Reads the records of a journal's text; a line that is not a whole record
// (a damaged file) is passed over and counted in *bad when given.
std::vector<JournalRecord> decode_journal(std::string_view text, int* bad = nullptr);

// Adds a record (its owner is set to this program's slot) and marks the
// areas it touches for their DIR files. Returns its id (> 0), or 0 when the
// journal could not be written (after a popup that says the work is not
// done): the caller must then not start the work.
int journal_begin(Session& s, JournalRecord record);
// Removes the record of an id (0 does nothing). The mark of its areas'
// DIR files is not needed then: the program goes on and flags them.
void journal_end(Session& s, int id);
// Removes this program's records whose source is area `area` of conference
// `conference` (its database was saved without their entries).
void journal_area_saved(Session& s, int conference, int area);

// Plays the records of programs that are gone (see above) and removes them.
// `tell` gets one text for each (what was found and done), for the
// start-up's popup or report. Returns the number of records played.
int journal_replay(Session& s, const std::function<void(const std::string&)>& tell);

// Test seam: called with the name of each step of a move, copy or delete
// once it is done ("journal", "file", "database", "source"), so a test can
// end the program there.
void set_journal_step_hook(std::function<void(const char* step)> hook);
void journal_step(const char* step);

// Forgets this program's slot and records and the step hook (tests).
void reset_move_journal();

}  // namespace yorl
