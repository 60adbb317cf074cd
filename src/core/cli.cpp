// The command-line conventions shared by the programs.
#include "core/cli.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/version.h"
#include "platform/cli_text.h"
#include "platform/cp437.h"
#include "platform/host_log.h"

namespace yorl {

// Recognises the shared options and prints the usage, version and error texts. The functions
// return an exit status and leave ending the program to the caller; standard_long_options gives -1
// when there is no long option to act on.
bool is_long_option(const char* arg) { return arg != nullptr && arg[0] == '-' && arg[1] == '-'; }

bool parse_number_argument(const char* text, int* out) {
  // Five digits at most keep the value at 99999 or below, well inside the range of int for atoi.
  if (text == nullptr || *text == '\0' || std::strlen(text) > 5) return false;
  // Signs and blanks fail here too, so "-5" and " 5" are rejected before *out is touched.
  for (const char* p = text; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  *out = std::atoi(text);
  return true;
}

int print_usage(const ProgramText& program) {
  std::fputs(program.usage, stdout);
  std::fflush(stdout);
  return 0;
}

int print_version(const ProgramText& program) {
  const std::string version = platform::cp437_to_utf8(kVersionText);
  std::printf("%s %s\n", program.name, platform::locale_text(version).c_str());
  std::fflush(stdout);
  return 0;
}

int usage_error(const ProgramText& program, std::string_view problem) {
  platform::print_error_line(std::string(program.name) + ": " + std::string(problem));
  std::fputs(program.usage, stderr);
  std::fflush(stderr);
  return kExitBadUsage;
}

std::string quoted(std::string_view arg) { return "\"" + platform::argument_utf8(arg) + "\""; }

int unknown_option(const ProgramText& program, std::string_view arg) {
  return usage_error(program, "unknown option " + quoted(arg));
}

int standard_long_options(int argc, char** argv, const ProgramText& program) {
  for (int i = 1; i < argc; ++i) {
    // Other arguments are skipped wherever they stand, so "3 --help" still prints the usage. A
    // bare "--" counts as a long option and ends as an unknown one.
    if (!is_long_option(argv[i])) continue;
    if (std::strcmp(argv[i], "--help") == 0) return print_usage(program);
    if (std::strcmp(argv[i], "--version") == 0) return print_version(program);
    return unknown_option(program, argv[i]);
  }
  return -1;
}

}  // namespace yorl
