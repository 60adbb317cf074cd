// Reading PCBoard's conferences, for both programs: PCBOARD.DAT (named by
// the environment variable PCBDAT) and the CNAMES file it names, each open
// retried as PCBoard's set-up is on a busy network, into a conference table
// whose records live on the far heap (so an exhausted heap reaches the
// allocation message as it would on DOS). What the sysop is told is the
// caller's reporter: a popup in yorl, a printed line in yorlproc. The wait
// between attempts goes through the host layer (platform::pause_ms).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/pcboard_dat.h"

namespace yorl {

struct ConfReporter {
  // Tells the sysop about one event (its texts are kConfReadMessages, or on
  // the command line conf_read_line); `attempt` counts the failed opens
  // from 0; `path` is the file concerned as the set-up names it: PCBDAT's
  // value (empty when it is unset) or the CNAMES path of PCBOARD.DAT.
  std::function<void(ConfReadEvent event, int attempt, std::string_view path)> tell;
  // Milliseconds waited after each failed open.
  int retry_wait_ms;
};

// The board's names from PCBOARD.DAT, cut to their widths.
struct PcbNames {
  bool read = false;     // PCBOARD.DAT was read (the names below are set)
  std::string sysop;     // at most kSysOpWidth
  std::string bbs_name;  // at most kBbsNameWidth
};

// Results of read_conferences.
inline constexpr int16_t kConfReadOk = 0;
inline constexpr int16_t kConfNoPcbDat = -1;      // PCBDAT unset or its file missing
inline constexpr int16_t kConfSetupFailed = -2;   // PCBOARD.DAT unopenable in five attempts,
                                                  // or CNAMES missing
inline constexpr int16_t kConfCnamesFailed = -3;  // CNAMES unopenable in six attempts
inline constexpr int16_t kConfNoMemory = -10;     // no memory for a conference record

// Reads the conferences into table[0 .. *count - 1] (records of an earlier
// read are released first; every record's lists-changed flag is 0). The
// index settings come from `confinfo`, the bytes of CONFINFO.DAT (empty:
// none). names, when given, gets the board's names. Each failure is told
// before the result is returned; on kConfNoMemory the records stored so far
// stay and *count keeps its old value.
int16_t read_conferences(const ConfReporter& reporter, std::span<const uint8_t> confinfo,
                         conflist* (&table)[kMaxConfs], int16_t* count, PcbNames* names);

// What a program without a screen prints for an event (one line, without
// the program's name): the file or variable with its value, its host path,
// the cause, and what to set on Linux.
std::string conf_read_line(ConfReadEvent event, int attempt, std::string_view path);

// Where a DOS path of the set-up leads on this host, for a message: its
// host path, also when a folder on the way is missing (*why then says so:
// "a folder of which does not exist"); "" with *why saying why it leads
// nowhere ("a drive YORL_DRIVES does not map", ...). *why is "" for a path
// whose folders are all there.
std::string setup_host_path(std::string_view dos, std::string* why);
// The same as one piece of a message: "host path /srv/bbs/c/PCB/PCBOARD.DAT"
// (", a folder of which does not exist"), or why it leads nowhere.
std::string host_note(std::string_view dos);

// Releases every record of the table (those of a failed read too); *count = 0.
void release_conferences(conflist* (&table)[kMaxConfs], int16_t* count);

}  // namespace yorl
