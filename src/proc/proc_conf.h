// The upload processor's conference reader: PCBoard's PCBOARD.DAT and CNAMES
// read into the conference table as the interactive program reads them, with
// every message printed on standard output instead of a popup, and without
// CONFINFO.DAT (the processor needs only the upload DIR file paths).
#pragma once

#include <cstdint>

#include "core/pcboard_dat.h"

namespace yorl {

// The conference table: Conf[i] is conference i (0 = main board), the first
// Number_Confs entries are in use; records live on the far heap.
extern conflist* Conf[kMaxConfs];
extern int16_t Number_Confs;
extern char SysOp[21];
extern char BBS_Name[31];

// Milliseconds waited after a failed open of PCBOARD.DAT or CNAMES: 3000, or
// the value of YORL_RETRY_MS (a decimal number of milliseconds, 0 allowed),
// which scripted runs and tests use to shorten the waits. The attempts stay
// five and six.
int conf_retry_wait_ms();

// Reads the conferences. 0 on success; -1 PCBDAT unset or its file missing;
// -2 PCBOARD.DAT unopenable in five attempts, or CNAMES missing; -3 CNAMES
// unopenable in six attempts; -10 no memory for a conference record (the
// records read so far stay, Number_Confs stays as it was). Each failure
// prints its message first.
int16_t readconf();

// Releases every conference record; Number_Confs = 0.
void freeconf();

}  // namespace yorl
