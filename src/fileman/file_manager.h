// The File Manager: the full-screen editor of one area's listing. It loads
// the area, shows its entries (listing_nav.h), and lets the sysop edit names
// and descriptions, insert and delete comment lines, list and unlist files
// and attach pending commands (copy, move, delete) to file entries, singly or
// to a marked group; on leaving, the listing is sorted and saved, or
// discarded.
#pragma once

#include <cstdint>
#include <functional>

#include "board/session.h"

namespace yorl {

// What the File Manager hands to other screens, given to it as a value so
// that a test can watch the hand-over (or stand in for the editor). The
// program's are made once, in app/commands.h; every other command the
// screen calls directly.
struct FileManagerCommands {
  // ENTER / RIGHT / LEFT: edits entry index (first screen row, rows it
  // takes, mode 1 name / 2 description); returns the key that ended editing.
  // The program's is the description edit command (editdirbbs).
  std::function<int16_t(int16_t index, int16_t row, int16_t lines, int16_t mode)> edit;
  // F10: one step of the command run over the entries' pending commands
  // (process_commands).
  std::function<void()> process;
};

// The File Manager's state while it runs.
struct FileManagerState {
  // 0 unchanged; > 0 changed (ask before saving); < 0 must be saved.
  int16_t changed = 0;
  // At least one entry was marked with F and no command was given to the
  // marks yet.
  bool marked = false;
  int16_t redraw = 0;      // request after the key: 0, 1 all, 2 bar
  int16_t edit_start = 0;  // 0, 1 name, 2 description (the next edit)
  int16_t exit = 0;        // 0 stay, -1 save and leave, -2 leave unsaved
  int16_t last_click_x = -1, last_click_y = -1;
  // Another yorl edits the area (its editing lock, core/area_lock.h): the
  // listing can be looked at and searched, every key that would change it
  // is refused with a notice, and leaving never saves.
  bool read_only = false;
  // The session whose loaded area the File Manager works on (fileman's).
  Session* session = nullptr;
};
FileManagerState& fm_state();
// The session of the running File Manager; the program's while none runs
// (the pieces of the listing are also used on their own).
Session& fm_session();

// The key-hint text of the File Manager's box.
extern const char* const FM_keys;

// Runs the File Manager on area `a` of the loaded list (Areanumber = a).
// Returns 0 after a normal exit (saved or not); -1 when the area could not
// be loaded (after its popup) or the sysop declined to create its database.
int16_t fileman(Session& s, int16_t a, const FileManagerCommands& commands);

// A change to the listing: raises the change state by 1 unless it is
// negative (a listing that must be saved stays so).
void fm_raise_change();
// Draws the box with its title for area a, the column heads and the
// information line (no listing rows).
void fm_draw_frame(int16_t a);
// Redraws row ScreenHeight - 1: the separator and the empty information line.
void fm_draw_infoline();

// Test support: state and the listing view back to their start.
void reset_file_manager();

}  // namespace yorl
