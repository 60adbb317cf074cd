// Plain log files named by an environment variable (a host path), appended
// one line at a time: the popup log of scripted runs; and lines on standard
// error.
#pragma once

#include <string>
#include <string_view>

namespace yorl::platform {

// Appends `line` and a line feed to the host file named by the environment
// variable `env_name`, creating it. Nothing happens when the variable is
// unset or empty; a file that cannot be written is ignored (a log must never
// stop the program). Each line goes out in one write, so lines of several
// processes sharing one log never interleave.
void host_log_line(const char* env_name, std::string_view line);

// Writes one line and a line feed to standard error (the messages of runs
// without a terminal that a script reads besides the popup log). The line is
// UTF-8 text; it is written in the locale's codeset with its control
// characters as visible escapes (cli_text.h locale_text).
void print_error_line(std::string_view line);

// The name the program's own lines on standard error start with ("yorl"
// unless the program sets another, as yorl-files does).
void set_program_name(std::string_view name);
const std::string& program_name();

// A progress line on standard error, rewritten in place, only when standard
// error is a terminal; end_progress clears it.
void print_progress(std::string_view line);
void end_progress();

}  // namespace yorl::platform
