// Checked writes to standard output and standard error: a program whose
// output did not all arrive (a full disk behind `> file`, a pipe closed
// while SIGPIPE is ignored) says so and ends with a failure status instead
// of a success. SIGPIPE's own end of a program whose reader went away stays
// as it is.
#pragma once

#include <string_view>

namespace yorl::platform {

// Sets the program's name (host_log.h program_name, the start of its
// messages) and puts standard output and standard error behind writers
// that keep the cause of a failed write. Call first thing in main.
void open_standard_streams(std::string_view program);

// Flushes both streams. When a write to standard output failed, writes
// "<program>: could not write standard output: <cause>" to standard error.
// Returns the status to end with: `status`, or 1 in place of 0 when a
// write to either stream failed. program_exit calls it.
int standard_streams_status(int status);

// The cause of the first failed write to standard output (an errno value),
// 0 when none failed.
int standard_output_error();

}  // namespace yorl::platform
