// The command run of the File Manager (F10): the pending delete, copy and
// move commands of the loaded area's entries carried out one entry at a
// time, with a status line on the bottom row, the configured reaction to
// failures (FileProcessingMode: Abort, Skip, Pause) and ESC to stop. A copy
// adds the entry to the destination area's database directly, without
// loading that area; an area of another conference is found through that
// conference's DIR.LST.
#pragma once

#include <cstdint>

#include "board/session.h"

namespace yorl {

// Results of copyfile, fman_copy and fman_move.
inline constexpr int16_t kCopyOk = 0;           // copied, entry added
inline constexpr int16_t kCopyDbFail = -1;      // destination database not opened or written
inline constexpr int16_t kCopyDestExists = -3;  // the file exists in the destination; nothing done
inline constexpr int16_t kCopyFailed = -4;      // the copy failed (fcopy showed why)
inline constexpr int16_t kCopySourceMissing = -5;  // no source file; entry added anyway
inline constexpr int16_t kCopyBadDrive = -6;       // invalid destination drive
inline constexpr int16_t kCopyNoDirLst = -7;       // DIR.LST of the destination conference
inline constexpr int16_t kCopyDeclined = -8;       // replace declined, or no destination directory
inline constexpr int16_t kCopyRenamed = -10;       // moved by renaming (one drive); entry added
// The destination area is open in the File Manager of another yorl, whose
// save would drop the entry; nothing done.
inline constexpr int16_t kCopyAreaBusy = -11;
// The destination database holds as many entries as it may
// (kAreaEntryLimit); nothing done.
inline constexpr int16_t kCopyAreaFull = -12;

// Reactions to failures (FileProcessingMode).
inline constexpr uint8_t kProcessAbort = 0;
inline constexpr uint8_t kProcessSkip = 1;
inline constexpr uint8_t kProcessPause = 2;

// Copies entry i's file (DOS path `source`) to the first download path of
// its destination area (dest_conf, dest_area) and appends the entry to that
// area's database. A move (command 3) renames the file when it can. The
// database is rewritten whole under a deny-write lock through a safe
// replacement, so a failure leaves it as it was. Nothing is left half done:
// when the entry cannot be written the copied (or renamed) file is taken
// back, and a replaced destination file is put back when no new one took
// its place. Before any file is touched the work is written to the journal
// (db/move_journal.h): a copy's record goes once its entry is written, a
// move's when the source area is saved. Result: one of the codes above.
int16_t copyfile(Session& s, const char* source, int16_t i);

// Copies entry i of the loaded area (status text, counters of a destination
// in the current conference, "Ok"/"Warn" in the command column; command 16
// when done). Returns the copyfile result.
int16_t fman_copy(Session& s, int16_t i);

// Deletes entry i's file and removes the entry from the table (counters of
// area Areanumber, which is marked for re-sorting). Returns 0.
int16_t fman_delete(Session& s, int16_t i);

// fman_copy, then fman_delete when the file reached the destination (or the
// source was missing). The source is deleted only after the destination was
// found whole (its size equal to the source's). Returns 0 for a rename,
// otherwise the copy's result.
int16_t fman_move(Session& s, int16_t i);

// One step of the command run (key F10): starts a run, or carries out the
// command of entry `processing` and moves on, pushing F10 for the next step
// so that keys typed meanwhile are seen.
void process_commands();

// Test support: no run in progress, Pause waits for keys again.
void reset_process_marks();

}  // namespace yorl
