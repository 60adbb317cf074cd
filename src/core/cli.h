// The command-line conventions every program follows (and any new shell
// tool should): --help prints the usage on standard output and ends with
// status 0; --version prints "<program> <version>" in UTF-8 and ends with
// status 0; an unknown option prints one line naming it in quotes
// ('yorl-files: unknown option "--x"') and then the usage on standard error
// and ends with status 2. Neither --help nor --version starts anything else.
// Errors go to standard error, prefixed with the program's name, in the
// locale's codeset with control characters shown as escapes
// (platform/cli_text.h).
#pragma once

#include <string>
#include <string_view>

namespace yorl {

// Status of a command line the program cannot use (also of a missing
// set-up, for the programs that say so).
inline constexpr int kExitBadUsage = 2;

struct ProgramText {
  const char* name;   // the installed name: "yorl", "yorlproc", "yorl-update"
  const char* usage;  // the whole --help text, ending in a line feed
};

// True for a long option: an argument starting with "--".
bool is_long_option(const char* arg);

// A number argument (a conference number): one to five digits, nothing else.
// False, and *out unchanged, for anything else or a null text.
bool parse_number_argument(const char* text, int* out);

// Writes the usage to standard output. Returns 0.
int print_usage(const ProgramText& program);
// Writes "<name> <version>" (the version text in UTF-8) and a line feed to
// standard output. Returns 0.
int print_version(const ProgramText& program);
// Writes "<name>: <problem>" and then the usage to standard error. Returns
// kExitBadUsage. The problem is UTF-8 text (an argument in it goes through
// quoted()).
int usage_error(const ProgramText& program, std::string_view problem);
// usage_error with 'unknown option "<arg>"'.
int unknown_option(const ProgramText& program, std::string_view arg);
// An argument in double quotes, as UTF-8 (read in the locale's codeset).
std::string quoted(std::string_view arg);

// For programs whose only long options are --help and --version: the status
// to end with when the command line holds a long option (the first one
// decides: --help 0, --version 0, anything else the usage error), or -1 to
// go on.
int standard_long_options(int argc, char** argv, const ProgramText& program);

}  // namespace yorl
