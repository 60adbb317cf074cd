// The reorganisation of the area list: adding an area (F3 / INS), deleting
// one (F4 / DEL) and moving one to another place (F5 and the move mode).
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
std::string reorg_folder();
std::string reorg_database(int number);

// F3 / INS with the cursor on `position`: inserts a blank area there (just
// before the upload areas when one of them is highlighted), runs the area
// editor on it ("Add Area # %i") and renumbers the databases of the areas
// after it; the new area starts without a database. kReorgNotDone when the
// list already holds 500 areas (after the "Too Many Areas" popup) or the
// editor was left with ESC; kReorgNoMemory when no record could be
// allocated (the list unchanged, no editor); kReorgRenameFailed when a rename
// failed (popup; the area is not added and the files are as before).
int16_t add_area(int16_t position);

// F4 / DEL on `position`: after the confirmation popup removes the area and
// its database and renumbers the databases after it. kReorgNotDone for an
// upload area (popup) or any answer but Y; kReorgRenameFailed as for
// add_area (the area stays).
int16_t delete_area(int16_t position);

// F5. While no area is moved (Move == -1) picks up the area at `position`
// (an upload area cannot be picked up: popup, kReorgNotDone) and starts the
// move mode with its key-hint line. While moving, ends the move by
// Move_Code: 13 drops the held area at `position` (at the last regular
// position at the latest) and renumbers the databases in between; 27 puts
// it back where it was and touches no file. kReorgRenameFailed when a rename
// of the drop failed (popup; the area is put back, the files as before).
int16_t move_area(int16_t position);

// The key translation of the move mode: ESC, ENTER and F5 become F5 (with
// Move_Code 27 for ESC, 13 for the others); the cursor keys, the mouse and
// the functions menu stay as they are; every other key becomes 0 and is
// ignored, since the commands behind them would work on a list whose
// positions no longer match the databases on disk (and F8 or ESC would save
// or release it in that state).
int16_t move_translate_key(int16_t key);

// Draws the list rows during a move: the held record in the cursor row,
// the entries before it above and those after it below, each row numbered
// by its screen position.
void move_draw_rows(int16_t top, int16_t rows);

// Test seam: the rename used for the databases (0 = done). An empty
// function puts back the platform's rename (which never overwrites).
void set_reorg_rename(std::function<int(const std::string& from, const std::string& to)> fn);

}  // namespace yorl
