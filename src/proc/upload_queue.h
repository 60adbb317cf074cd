// The upload queue runner (yorlproc --queue): for a board under DOSBox,
// where PCBTEST.BAT cannot start a Linux program, PCBTEST.BAT adds the
// upload's name to a queue file (ECHO %1>>C:\YORL\UPLOADS.QUE) and this
// runner, on the Linux side, processes every queued name exactly once.
//
// Files beside the queue file (the same name with another extension):
//   .QUE  the queue DOS appends to (no lock is shared with DOS)
//   .WRK  the queue taken over: the runner renames .QUE to .WRK, so DOS's
//         next ">>" makes a new .QUE, and reads it after a settle of about a
//         second (a DOS write that had the file open lands in it meanwhile);
//         a last line without a line end is taken once it has not grown for
//         2 seconds
//   .RUN  the runner's own record of the names taken and not yet done
//         (proc/queue_text.h), so a kill at any moment loses and repeats
//         nothing: it is replaced whole when it takes a queue, and .WRK is
//         deleted only after its lines stand in .RUN (which notes the size
//         and hash of the .WRK it took, so a kill between the two does not
//         take it twice; the note stands only while that .WRK does, and is
//         written away before .QUE becomes the next .WRK, so a queue of the
//         same bytes is never taken for it); a name leaves .RUN, by a line
//         appended, only after
//         its entry is in the upload file (an entry appended just before a
//         kill is found there on the retry and not added again)
//   .BAD  the queue lines that failed, as queued (to queue them again)
//   .LCK  held by the one runner; a second one ends with status 3
#pragma once

#include <string>

namespace yorl {

struct QueueOptions {
  std::string queue;        // DOS path of the queue file
  bool once = false;        // process what is queued, then end
  bool verbose = false;     // --once: also the line that says the run started
  int retry_seconds = 300;  // how long a name not (yet) in an upload DIR file is tried
};

// Exit statuses.
inline constexpr int kQueueOk = 0;  // every line processed (or still waiting, --once)
// Some lines failed (logged, kept in .BAD), or, with --once, an entry could
// not be written to its upload file (the line waits for the next run).
inline constexpr int kQueueFailed = 1;
inline constexpr int kQueueSetup = 2;   // usage or set-up error
inline constexpr int kQueueLocked = 3;  // another runner holds the queue lock

// Runs the queue of `opt.queue` with the database root yorl_dir (ending in
// '\'). What it did goes to standard output, one line per event ("<date>
// <time> <queued name> <result>"; a queue line's control bytes shown as
// escapes), errors to standard error. A run with once and nothing queued
// prints nothing (with verbose, the line that it started). Follows the
// queue until SIGTERM, SIGINT or SIGHUP unless opt.once. Returns the exit
// status.
int run_upload_queue(const std::string& yorl_dir, const QueueOptions& opt);

// The companion file of a queue file: its name with extension `ext`
// ("C:\YORL\UPLOADS.QUE", "BAD" -> "C:\YORL\UPLOADS.BAD").
std::string queue_companion(const std::string& queue, const char* ext);

}  // namespace yorl
