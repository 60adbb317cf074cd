// PCBoard's conferences: PCBOARD.DAT and CNAMES read at start-up into the
// conference table, and CONFINFO.DAT.
#pragma once

#include <cstdint>
#include <string>

#include "board/session.h"
#include "core/conf_reader.h"
#include "core/pcboard_dat.h"

namespace yorl {

// The conference table (Conf, Number_Confs) and the names of PCBOARD.DAT
// (SysOp, BBS_Name) are the session's (board/session.h).

// Reads the conferences (core/conf_reader.h) with CONFINFO.DAT's index
// settings, each failure told by a popup, 3 seconds between attempts. 0; -1
// PCBOARD.DAT not found; -2 PCBOARD.DAT unreadable in five
// attempts or CNAMES missing; -3 CNAMES unreadable in six attempts; -10
// (kConfNoMemory) out of memory.
int16_t readconf(Session& s);
// For the programs without a screen (yorl-files, yorl --generate): readconf
// prints its failures on standard error ("<program>: " and conf_read_line)
// instead of showing popups. Off at the start (and after the layer reset).
// Either way it forgets the last failure below.
void set_conference_messages_on_stderr(bool on);
// The last failure readconf showed by a popup, as conf_read_line words it
// for the command line (UTF-8; "" none): what yorl prints on standard error
// once its screen is gone, so a sysop who missed the popup still learns
// which variable or file to set.
const std::string& last_conference_failure();
// Writes CONFINFO.DAT and releases the conference records. Returns 0.
int16_t freeconf(Session& s);

// The mark that a conference's DIR.LST and DLPATH.LST must be written again
// (its lists-changed flag) is kept on disk too, as the empty file
// "<conference folder>\LISTS.NEW" below YORL_Dir, so a change made by a
// program that ends before its next save (a kill, a failed write, a run
// that writes no lists) still reaches PCBoard's lists at the next save of
// the conference, also by yorl --generate.
std::string lists_mark_path(const Session& s, int16_t conference);
// Sets the conference's flag and writes the mark (when it is not there).
// A mark that cannot be written is said by the write-failure popup; the
// flag is set either way.
void mark_lists_changed(Session& s, int16_t conference);
// Sets the flag when the mark is there (on loading the area list).
void load_lists_mark(Session& s, int16_t conference);
// Makes the mark follow the flag after a save: removed once the lists are
// written (flag 0), written when they are still due.
void settle_lists_mark(Session& s, int16_t conference);

}  // namespace yorl
