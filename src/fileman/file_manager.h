// The File Manager: the full-screen editor of one area's listing. It loads
// the area, shows its entries (listing_nav.h), and lets the sysop edit names
// and descriptions, insert and delete comment lines, list and unlist files
// and attach pending commands (copy, move, delete) to file entries, singly or
// to a marked group; on leaving, the listing is sorted and saved, or
// discarded.
#pragma once

#include <cstdint>
#include <functional>

namespace yorl {

// The commands the File Manager hands to other modules. An empty slot makes
// its key do nothing. `edit` starts as the description edit command
// (editdirbbs); tests may replace any slot.
struct FileManagerHooks {
  // ENTER / RIGHT / LEFT: edits entry index (first screen row, rows it
  // takes, mode 1 name / 2 description); returns the key that ended editing.
  std::function<int16_t(int16_t index, int16_t row, int16_t lines, int16_t mode)> edit;
  // F10: one step of the command run over the entries' pending commands.
  std::function<void()> process;
  // F7: the description matcher on the loaded area.
  std::function<void()> add_desc;
  // F8: GIF resolutions for the area.
  std::function<void(int16_t area)> add_res;
  // F9: the duplicate finder for the file entry at this index.
  std::function<void(int16_t index)> dupl_file;
  // ALT-F8: the GIF resolution format screen.
  std::function<void()> set_res;
  // ALT-F7 / F11: the DIZ import of the loaded area.
  std::function<void()> diz_import;
  // ALT-F2: "Reset All File Attributes" over the loaded area (like "Set All
  // Areas" on the same key in the Area Manager).
  std::function<void()> set_all_files;
  // ALT-S (start -1) / ALT-N (start = the next entry): the text search in
  // the loaded area; returns the index found, -1 for no more matches, other
  // values for nothing to do.
  std::function<int16_t(int16_t start)> search;
  FileManagerHooks();
};
FileManagerHooks& fm_hooks();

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
};
FileManagerState& fm_state();

// The key-hint text of the File Manager's box.
extern const char* const FM_keys;

// Runs the File Manager on area `a` of the loaded list (Areanumber = a).
// Returns 0 after a normal exit (saved or not); -1 when the area could not
// be loaded (after its popup) or the sysop declined to create its database.
int16_t fileman(int16_t a);

// A change to the listing: raises the change state by 1 unless it is
// negative (a listing that must be saved stays so).
void fm_raise_change();
// Draws the box with its title for area a, the column heads and the
// information line (no listing rows).
void fm_draw_frame(int16_t a);
// Redraws row ScreenHeight - 1: the separator and the empty information line.
void fm_draw_infoline();

// Test support: hooks, state and the listing view back to their start.
void reset_file_manager();

}  // namespace yorl
