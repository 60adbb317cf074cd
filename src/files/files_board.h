// The board as yorl-files sees it: the set-up (database root, YORL.CFG,
// PCBoard's conferences) read without a screen, the area list of one
// conference loaded read-only (it is never saved: a running yorl may hold
// it), areas named on the command line, and an area's entries as they will
// be once its waiting files are merged.
#pragma once

#include <string>
#include <vector>

#include "board/session.h"
#include "core/adb_line.h"
#include "core/pending_file.h"

namespace yorl::files {

// Exit statuses (the programs' conventions).
inline constexpr int kExitOk = 0;
inline constexpr int kExitPartly = 1;
inline constexpr int kExitSetup = 2;  // bad usage, missing set-up, bad arguments

// Writes "yorl-files: <text>" to standard error.
void say(const std::string& text);
// say(), counted as a failure of the run (the exit status becomes 1).
void fail(const std::string& text);
// Failures so far.
int failures();
// say() and exit with kExitSetup.
[[noreturn]] void give_up(const std::string& text);
// Flushes and ends the program with `status` (or kExitPartly when a failure
// was counted and status is kExitOk).
[[noreturn]] void finish(int status);

// Makes the run's reporter (board/cli_reporter.h: error messages go to
// standard error and count as failures), sets the database root, reads YORL.CFG (the current
// directory's, else the one in the database root; the built-in settings
// when there is none) and PCBoard's conferences. Ends the program with
// kExitSetup when the set-up is missing. With print_writes, every file the
// safe replacement writes is printed (its host path) on standard output.
// While a yorl-primer run is unfinished (core/conf_paths.h,
// primer_ready_mark) a command that `changes` the board ends the program
// with kExitSetup and a message to run yorl-primer again; one that only
// reads goes on after a warning (unless the database is not there).
void open_board(Session& s, bool print_writes, bool changes);

// Loads the area list of a conference (Conference, area, Number_Areas);
// ends the program with kExitSetup when the conference does not exist or
// has no area list.
void load_conference(Session& s, int conference);

// The 0-based number of the area a command-line AREA names: its 1-based
// number, or its name (any case). Ends the program with kExitSetup when no
// area (or more than one) fits.
int find_area(Session& s, const std::string& which);

// "area 3 (General Utilities)".
std::string area_label(const Session& s, int a);

// Writes the newest date, file count and bytes of area a's record (as a
// merge of its pending file just set them) into the conference's area list
// on disk, the rest of the list as it stands there, so the Area Manager and
// PCBoard's menu show the entries at once. The list is otherwise never
// written here: when its record of the area no longer names the area as it
// was loaded (a yorl saved the list meanwhile), nothing is written. True
// when written (or the fields stand so already).
bool store_area_counts(Session& s, int a);

// One entry of an area as it will be after its waiting files are merged.
struct AreaEntry {
  AdbEntry entry;
  bool pending = false;  // still in the pending file (or the upload file)
};

// The entries of area a: its database with its upload file and pending
// file merged in memory, in the order of the file (nothing is written).
std::vector<AreaEntry> area_entries(Session& s, int a);

// The entries that may still be added to area a: the database's limit
// (kAreaEntryLimit, core/adb_merge.h) less its entries with the waiting
// ones (area_entries); 0 when it is full. Past the limit the area could no
// longer be loaded.
int entry_room(Session& s, int a);

// Keeps of `entries` (in order) those that fit area a: every entry that
// replaces a listed one (it adds nothing) and the others up to the room
// left. The rest are refused: the run fails with a message that names the
// area, the limit and the refused names; none of them is to be written.
std::vector<PendingEntry> entries_that_fit(Session& s, int a, std::vector<PendingEntry> entries);

}  // namespace yorl::files
