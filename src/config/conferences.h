// PCBoard's conferences: PCBOARD.DAT and CNAMES read at start-up into the
// conference table, CONFINFO.DAT, and the conference chooser.
#pragma once

#include <cstdint>

#include "core/conf_reader.h"
#include "core/pcboard_dat.h"

namespace yorl {

extern conflist* Conf[kMaxConfs];
extern int16_t Number_Confs;
extern char SysOp[21];
extern char BBS_Name[31];

// Reads the conferences (core/conf_reader.h) with CONFINFO.DAT's index
// settings, each failure told by a popup, 3 seconds between attempts. 0; -1
// PCBOARD.DAT not found (ESC pushed); -2 PCBOARD.DAT unreadable in five
// attempts or CNAMES missing; -3 CNAMES unreadable in six attempts; -10
// (kConfNoMemory) out of memory.
int16_t readconf();
// Writes CONFINFO.DAT and releases the conference records. Returns 0.
int16_t freeconf();
// The conference chooser: the chosen conference number, or -1.
int16_t selectconf();

}  // namespace yorl
