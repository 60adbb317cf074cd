// The upload processor's conferences: PCBoard's PCBOARD.DAT and CNAMES read
// with the conference reader both programs share (core/conf_reader.h), every
// message printed on standard output instead of a popup, and without
// CONFINFO.DAT (the processor needs only the upload DIR file paths).
#pragma once

#include <cstdint>

#include "core/conf_reader.h"

namespace yorl {

// The conference table: Proc_Conf[i] is conference i (0 = main board), the
// first Number_Proc_Confs entries are in use; records live on the far heap.
extern conflist* Proc_Conf[kMaxConfs];
extern int16_t Number_Proc_Confs;

// Milliseconds waited after a failed open of PCBOARD.DAT or CNAMES: 3000, or
// the value of YORL_RETRY_MS (a decimal number of milliseconds, 0 allowed),
// which scripted runs and tests use to shorten the waits. The attempts stay
// five and six.
int conf_retry_wait_ms();

// Reads the conferences. Results as read_conferences (core/conf_reader.h):
// 0; -1 PCBDAT unset or its file missing; -2 PCBOARD.DAT unopenable in five
// attempts, or CNAMES missing; -3 CNAMES unopenable in six attempts; -10 no
// memory for a conference record. Each failure prints its message first.
int16_t proc_readconf();

// Releases every conference record; Number_Proc_Confs = 0.
void proc_freeconf();

}  // namespace yorl
