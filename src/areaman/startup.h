// The program yorl: start-up in its fixed order (database root, expanded
// memory, colours, mouse, first-run check, command line, configuration,
// PCBoard's conferences, the area list), the Area Manager, and the end of
// the program (saving, the exit routine `quit`).
#pragma once

#include <cstdint>
#include <string>

namespace yorl {

// Status of a run that could not start for want of its set-up: the database
// root (YORL_DIR), PCBoard's conference data (PCBOARD.DAT, CNAMES), a
// YORL.CFG of another layout.
inline constexpr int kExitSetupMissing = 2;
// readconf's result when memory ran out for the conference records (not a
// set-up fault).
inline constexpr int16_t kConfNoMemory = -10;

// The program (the console must be open). Never returns: it ends through
// `quit` (exit code 1), or with kExitSetupMissing when the database root or
// PCBoard's conference data cannot be found or read, or YORL.CFG has another
// layout.
[[noreturn]] void yorl_main(int argc, char** argv);

// The first steps of every run of the program: the database root YORL_Dir
// (a root that cannot be had ends the program with kExitSetupMissing and one
// line on standard error) and the modules that carry out the Area Manager's
// commands installed in their slots.
void start_program();

// Applies one command-line argument ('/' or '\' in front optional; the
// option letter in either case): 2, 4 or 5, mono (video mode), V:BIOS or
// V:other (video writes), C (F7), Dn (ALT-F9, n - 1 DOWN, ENTER), F:name
// (keystroke macro file), I (never write DLPATH.LST), X (ESC). Keys are
// pushed into the keystroke buffer. Anything else is ignored.
void getarg(const char* arg);

// The first-run check: when the database folder MAIN does not exist, asks
// whether to run the set-up program PRIMER ("primer" or the installed
// "yorl-primer" beside the program file, else "PRIMER.EXE" through the
// command interpreter); N goes on, Y
// runs it, any other answer ends the program through `quit`. Returns 1.
int16_t CheckForPrimer();

// The exit routine: writes CONFINFO.DAT and releases the conferences (when
// they were read), restores the video mode, clears the screen in col_exit,
// prints "YORL -- Version <Version>" and ends the program with exit code 1.
[[noreturn]] void quit();

// The end of the Area Manager: the shutdown popup, YORL.CFG, the area list
// (none is written while no conference is loaded), the help topics, the
// mouse, then `quit`.
[[noreturn]] void shutdown_program();

// The command run by CheckForPrimer.
std::string primer_command();

}  // namespace yorl
