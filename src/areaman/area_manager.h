// The Area Manager, the program's home screen: the list of the current
// conference's areas with a cursor and a status line, its key and mouse
// commands, the functions menu, the Configuration Menu and the conference
// switch.
#pragma once

#include <cstdint>
#include <functional>

#include "board/session.h"
#include "core/area_record.h"

namespace yorl {

// The key-hint line on the bottom border, made from the screen's key table.
extern const char* const AM_keys;
// -1, or the list position of the area being moved / the key that ends the
// move (13 drop, 27 cancel).
extern int16_t Move;
extern int16_t Move_Code;
// -1, or the conference to return to when a conference switch failed.
extern int16_t PrevConference;

// The loop's state: `top` is the list position in the first list row, `cur`
// the cursor row (0 = first list row), so the highlighted area is top + cur.
struct AreaManagerState {
  int16_t top = 0, cur = 0, oldcur = 0;
  bool redraw = true, rehighlight = true, exit = false;
  int16_t last_click_x = 0, last_click_y = 0;  // the last click taken
  // The session whose area list the Area Manager works on (area_manager's).
  Session* session = nullptr;
};
AreaManagerState& am_state();
// The session of the running Area Manager; the program's while none runs
// (its screen and its commands are also drawn and used on their own).
Session& am_session();
// Puts the Area Manager's state back as at start-up: the loop's state, no
// running commands, no move in progress, the configuration menu's highlight
// on its first item.
void reset_area_manager();

// Clears the screen in col_clear and draws the frame: title, box with the
// free-memory indicator, headings, status row (no area rows, no values);
// the second title line names s's conference.
void refresh_screen(const Session& s);
// Draws the area row of list position `position` (rec may be null past the
// end) in screen row `row`: a blank row when position >= s.Number_Areas.
void listarea(const Session& s, const arealist* rec, int16_t position, int16_t row);
// Writes the status values of s's area at the list position (500 = the
// spare slot); nothing for a position that holds no area.
void showauxinfo(const Session& s, int16_t position);

// The cursor rules of the list for HOME, UP, PGUP, END, DOWN, PGDN with
// `rows` list rows and `count` areas. Returns true when the list must be
// redrawn, false when only the highlight moved (or nothing changed);
// another key changes nothing and gives false. An empty list keeps the
// cursor on the first row.
bool am_cursor_key(int16_t key, int16_t* top, int16_t* cur, int16_t count, int16_t rows);

// What the Area Manager hands to another screen, given to it as a value so
// that a test can watch the hand-over. The program's are made once, in
// app/commands.h; every other command the screen calls directly.
struct AreaManagerCommands {
  // ENTER: the File Manager on the area at this list position. The Area
  // Manager redraws and runs the re-sort pass afterwards.
  std::function<void(int16_t position)> file_manager;
};

// Runs the Area Manager on the loaded list until ESC: draws the screen,
// pushes "areaman.hlp", switches keystroke playback on, and returns when the
// exit flag is set (the caller saves and ends the program). Returns 0.
int16_t area_manager(Session& s, const AreaManagerCommands& commands);

// F5. While no area is moved (Move == -1) picks up the area at `position`
// (an upload area cannot be picked up: popup, kReorgNotDone) and starts the
// move mode with its key-hint line and help topic "areamove.hlp". While
// moving, ends the move by Move_Code: 13 drops the held area at `position`
// (at the last regular position at the latest) and has area_reorg renumber
// the databases in between (move_databases); 27 puts it back where it was
// and touches no file. kReorgRenameFailed when a rename of the drop failed
// (popup; the area is put back, the files as before). Results as in
// area_reorg.h.
int16_t move_area(int16_t position);

// The key translation of the move mode: ESC, ENTER and F5 become F5 (with
// Move_Code 27 for ESC, 13 for the others); the cursor keys, the mouse and
// the functions menu stay as they are; every other key becomes 0 and is
// ignored, since the commands behind them would work on a list whose
// positions no longer match the databases on disk (and F8 or ESC would save
// or release it in that state).
int16_t move_translate_key(int16_t key);

// The F8 command: picks a conference with the chooser and switches to it
// (see the Area Manager's help for the rules when a list cannot be loaded).
void switch_conference();

}  // namespace yorl
