// The steps of the program yorl's start-up (the database root, the first-run
// check, the command line, PCBoard's conferences, the first screen, the
// area list of the start-up conference) and the end of the program (saving,
// the exit routine `quit`). app/yorl_main.h runs them in their fixed order
// around the Area Manager.
#pragma once

#include <cstdint>
#include <string>

#include "board/session.h"

namespace yorl {

// Status of a run that could not start for want of its set-up: the database
// root (YORL_DIR), PCBoard's conference data (PCBOARD.DAT, CNAMES), a
// YORL.CFG of another layout.
inline constexpr int kExitSetupMissing = 2;

// The first steps of every run of the program: the database root YORL_Dir
// (a root that cannot be had ends the program with kExitSetupMissing and one
// line on standard error) and the handlers the lower layers call up through
// (the exit routine, the end of a run on a too-small terminal, the Area
// Manager's frame for the first-run form).
void start_program(Session& s);

// Reads PCBoard's conferences at start-up. PCBoard's conference data missing
// or unreadable ends the program with kExitSetupMissing (its message is on
// screen, nothing is written from the empty table), memory that ran out for
// the records and a CNAMES without a conference end it with exit code 1. A
// start-up conference PCBoard no longer has falls back to the main board.
void load_conferences(Session& s);

// Forgets that the conferences were loaded, as at start-up (tests: the
// records themselves belong to whoever read them).
void reset_startup_state();

// The first screen output (which applies the video mode; `start_mode` is
// the mode found at start, the one to go back to at the end), the Area
// Manager's frame and the "Reading Area List File" popup.
void open_first_screen(Session& s, int start_mode);

// Loads the area list of the start-up conference; a list that is missing and
// not created, runs out of memory or is refused ends the program through
// `quit` after its message.
void load_start_area_list(Session& s);

// Applies one command-line argument ('/' or '\' in front optional; the
// option letter in either case): 2, 4 or 5, mono (video mode), V:BIOS or
// V:other (video writes), C (F7), Dn (ALT-F9, n - 1 DOWN, ENTER), F:name
// (keystroke macro file), I (never write DLPATH.LST), X (ESC). Keys are
// pushed into the keystroke buffer. Anything else is ignored.
void getarg(Session& s, const char* arg);

// The first-run check: when the database folder MAIN does not exist, asks
// whether to run the set-up program PRIMER ("primer" or the installed
// "yorl-primer" beside the program file, else "PRIMER.EXE" through the
// command interpreter); N goes on, Y
// runs it, any other answer ends the program through `quit`. Returns 1.
int16_t CheckForPrimer(Session& s);

// The exit routine: writes CONFINFO.DAT and releases the conferences (when
// they were read), restores the video mode, clears the screen in col_exit,
// prints "YORL -- Version <Version>" and ends the program with exit code 1.
[[noreturn]] void quit();

// The end of the Area Manager: the shutdown popup, YORL.CFG, the area list
// (none is written while no conference is loaded), the help topics, the
// mouse, then `quit`.
[[noreturn]] void shutdown_program(Session& s);

// The command run by CheckForPrimer.
std::string primer_command();

}  // namespace yorl
