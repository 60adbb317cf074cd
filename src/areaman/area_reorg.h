// The reorganisation of the area list: adding an area (F3 / INS), deleting
// one (F4 / DEL), and the renumbering on disk of one moved to another place
// (F5; the move mode itself lives in the Area Manager).
// The position of an area is its number on the board and names its
// database DIR%04i.ADB, so each command renumbers the databases on disk in
// step with the list in memory. The two upload areas always stay last.
//
// Renaming never loses a database: every rename is logged, and when one
// fails the renames made so far are put back, the list in memory is left as
// it was before the command, and a popup names the file that could not be
// renamed. A database that is to go away (the deleted area's) is first
// renamed to YORLAREA.MOV and removed only once all renames have succeeded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "board/session.h"

namespace yorl {

// Results of the commands.
inline constexpr int16_t kReorgDone = 0;
inline constexpr int16_t kReorgNotDone = -1;       // refused, declined or cancelled
inline constexpr int16_t kReorgNoMemory = -2;      // no record for a new area
inline constexpr int16_t kReorgRenameFailed = -3;  // renames put back, list unchanged

// The temporary name of a database while the areas are reorganised.
inline constexpr const char* kReorgTempName = "YORLAREA.MOV";

// The database folder of the current conference ("%s\MAIN" or
// "%s\CONF%04i" with YORL_Dir) and the database of list position `number`
// in it ("...\DIR%04i.ADB").
std::string reorg_folder(Session& s);
std::string reorg_database(Session& s, int number);

// Each command renumbers only while this session has the conference alone
// (listing/area_list.h take_area_list_alone): while another program has
// the conference's list loaded (another yorl in the conference, yorl-files,
// yorl --generate), it is refused with a popup that says so
// (kReorgNotDone), and nothing changes. Once renumbered, the list is
// written at once, so a program that loads it next finds the databases
// under the numbers it reads.

// F3 / INS with the cursor on `position`: inserts a blank area there (just
// before the upload areas when one of them is highlighted), runs the area
// editor on it ("Add Area # %i") and renumbers the databases of the areas
// after it; the new area starts with an empty database of its own, so its
// re-sort and its first DIR file find one. kReorgNotDone when the
// list already holds 500 areas (after the "Too Many Areas" popup) or the
// editor was left with ESC; kReorgNoMemory when no record could be
// allocated (the list unchanged, no editor); kReorgRenameFailed when a rename
// failed (popup; the area is not added and the files are as before).
int16_t add_area(Session& s, int16_t position);

// F4 / DEL on `position`: after the confirmation popup removes the area and
// its database and renumbers the databases after it. kReorgNotDone for an
// upload area (popup) or any answer but Y; kReorgRenameFailed as for
// add_area (the area stays).
int16_t delete_area(Session& s, int16_t position);

// The renumbering of an area moved from list position `from` to `to` (the
// move mode lives in the Area Manager): the database of number `from` to
// YORLAREA.MOV, those in between one number towards `from`, then
// YORLAREA.MOV to number `to`, under the "Moving Area" status popup; the
// File Manager's remembered area is cleared. Called while this session has
// the conference alone (take_area_list_alone). kReorgDone (the caller
// moves the record and ends it with end_area_list_alone(true)), or
// kReorgRenameFailed when a rename failed (the renames put back, the
// conference shared again, then the popup).
int16_t move_databases(Session& s, int from, int to);

// Creates the empty database of list position `number` of the current
// conference (and its folder) when neither a database nor a pending file is
// there, so a new area is an empty area rather than one whose database is
// missing. 0 created or already there; -1 it could not be written (after the
// popup naming the file and the cause).
int create_empty_database(Session& s, int number);

// Test seam: the rename used for the databases (0 = done). An empty
// function puts back the platform's rename (which never overwrites).
void set_reorg_rename(std::function<int(const std::string& from, const std::string& to)> fn);

}  // namespace yorl
