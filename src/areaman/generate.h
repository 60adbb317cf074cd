// The unattended listing run, `yorl --generate`, for cron and systemd
// timers: what the command line /C /X does for the start-up conference, done
// for every conference (or one) without a screen and without a key. For each
// conference that has an area list, the entries that yorl-files left in the
// areas' pending files are taken into their databases (core/pending_file.h),
// the plain file list is generated and the
// area list saved, which writes PCBoard's files as leaving the program does:
// the conference DIR file and the DIR file of every area marked for one
// (whose entries or sort settings changed since it was last written).
// DIR.LST and DLPATH.LST are written when a change of the areas (an edit,
// a sort change, an area added, deleted or moved) has not reached them yet:
// the conference's lists mark (config/conferences.h) says so, which is kept
// on disk until they are written.
//
// Output: standard output gets one line per file written, its host path,
// in the order first written, and a line for a conference that has no
// Listing File set (its plain file list is left out, and that is no
// failure: a board primer took over has none yet); standard error gets
// "yorl: " and the text of
// every error popup (title and lines joined by " | "), of every file that
// could not be written, and of every PCBoard file the safety net left alone
// because it changed outside YORL (pcb_files.h). Each of these fails the
// run. Nothing waits for a key: a question that would (none is expected
// once the set-up checks pass) ends the run with status 1.
#pragma once

#include "board/session.h"

namespace yorl {

// Every conference that has an area list (those without one are not
// YORL's and are passed over).
inline constexpr int kGenerateAll = -1;

// Exit statuses.
inline constexpr int kGenerateOk = 0;       // every file was written
inline constexpr int kGenerateFailed = 1;   // something could not be written
inline constexpr int kGenerateNoSetup = 2;  // no database, PCBoard data or area list
                                            // of the conference asked for; a YORL.CFG
                                            // of another layout

// Runs the listing run for `conference` (its number, 0 = main board, or
// kGenerateAll) on a headless console of its own; the host layer must be
// started (platform_startup). YORL.CFG is read from the current directory
// (without one, yorl's defaults are used); neither it nor CONFINFO.DAT is
// written (the run changes no setting).
// Never returns.
[[noreturn]] void generate_listings(Session& s, int conference);

}  // namespace yorl
