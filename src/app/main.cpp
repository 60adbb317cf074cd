// yorl, the interactive file-area database manager: reads the long options
// (--help, --version, the unattended listing run --generate), sets up the
// host layer and the console, then runs the program (app/yorl_main.h) or
// the listing run (areaman/generate.h).
#include <cstdio>
#include <cstring>
#include <string>

#include "app/yorl_main.h"
#include "areaman/generate.h"
#include "board/session.h"
#include "core/cli.h"
#include "platform/console.h"
#include "platform/host_log.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "platform/std_streams.h"

namespace {

// Adjacent literals join into one string, so each line needs its own \n. The text repeats by hand
// what read_long_options accepts and the statuses the program ends with; a change there has to be
// made here too.
const char kUsage[] =
    "Usage: yorl [OPTION]...\n"
    "       yorl --generate [--conference N]\n"
    "The file-area database manager for PCBoard BBS systems: the Area Manager,\n"
    "full screen, on this terminal (80x25 or larger).\n"
    "\n"
    "Options, DOS style: '/' or '\\' in front or nothing, letters in any case,\n"
    "applied in order; keys they push run when the Area Manager starts:\n"
    "  /2          colour 80x25 screen\n"
    "  /4, /5      colour 80x43/50 screen (the terminal needs that many rows)\n"
    "  /mono       monochrome screen\n"
    "  /V:BIOS     video writes through the console (/V:other: direct writes);\n"
    "              kept in YORL.CFG, the terminal shows both alike\n"
    "  /C          generate the conference's file list (as F7)\n"
    "  /Dn         new-file duplicate scan (as ALT-F9) with match method n (1-5;\n"
    "              5 = Same Contents)\n"
    "  /F:name     play the keystroke macro file name (.KEY added without a '.')\n"
    "  /I          never write DLPATH.LST\n"
    "  /X          leave the program once the keys before it have run\n"
    "              (/C /X: write the file list and leave)\n"
    "\n"
    "Long options:\n"
    "  --generate       write the plain file list and PCBoard's files of every\n"
    "                   conference that has an area list, without a screen and\n"
    "                   without waiting for a key (for cron); prints one line per\n"
    "                   file written, errors on standard error\n"
    "  --conference N   with --generate: conference N only (0 = main board)\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Environment:\n"
    "  YORL_DRIVES   drive map, L=/host/dir pairs separated by ';' (default C=/)\n"
    "  YORL_DIR      the database folder (DOS path or host path in a mount);\n"
    "                required when the program is installed\n"
    "  PCBDAT        PCBoard's PCBOARD.DAT (DOS path or host path in a mount)\n"
    "  COMSPEC       the shell for ALT-D (else SHELL, else /bin/sh)\n"
    "  YORL_CHARSET  the terminal's character set instead of the locale's:\n"
    "                utf-8, cp437, latin1 or ascii\n"
    "  ESCDELAY      ms to wait after ESC for the rest of a key (default 300)\n"
    "  YORL_PRINTER  command the browse window prints through (default lpr)\n"
    "  YORL_CONSOLE  headless: scripted run with YORL_KEYS (key script) and\n"
    "                YORL_SCREEN_DUMP (screen dumps)\n"
    "  YORL_POPUP_LOG  file every popup is appended to\n"
    "  YORL_CLOCK    pinned clock, \"2026-12-19 10:30:00\"\n"
    "  YORL_HEAP_KB  memory budget in KB;  YORL_EMS_PAGES  expanded memory pages\n"
    "  YORL_DISK_FULL_AFTER  bytes written before the disk counts as full (tests)\n"
    "  YORL_STOP_AFTER_RENAMES  the program kills itself right after its n-th\n"
    "                file replacement (tests of a kill at a rename)\n"
    "  YORL_ARCHIVE_TIMEOUT  seconds a de-archiver or passive viewer may run, and\n"
    "                reading one archive may take (default 30)\n"
    "YORL.CFG is read from and written to the current directory.\n"
    "\n"
    "Exit status: 1 after a normal end (ESC in the Area Manager, /X); 2 when the\n"
    "program cannot start: no terminal, one smaller than 80x25 or of a type that\n"
    "cannot position the cursor, a missing set-up (YORL_DIR, PCBOARD.DAT, CNAMES,\n"
    "a YORL.CFG of another layout), or bad usage; 99 when a headless key script\n"
    "is used up. --generate: 0 when every file was\n"
    "written, 1 when something could not be, 2 for bad usage or a missing\n"
    "set-up (database, YORL.CFG, PCBOARD.DAT, CNAMES, the conference asked for).\n";

const yorl::ProgramText kProgram = {"yorl", kUsage};

// Filled by read_long_options and meaningful only when that returns -1. conference_given is kept
// apart from the number because --conference without --generate has to be refused whatever its
// value, and 0 is a real conference, the main board.
struct LongOptions {
  bool generate = false;
  bool conference_given = false;
  int conference = yorl::kGenerateAll;
};

// Reads the long options; the status to end with when the command line is
// settled by them (--help, --version, bad usage), else -1.
int read_long_options(int argc, char** argv, LongOptions* o) {
  // DOS options are only noted here, for the check against --generate; yorl_main walks the same
  // argv again and gives them to getarg.
  bool other_dos_option = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!yorl::is_long_option(a)) {
      other_dos_option = true;
      continue;
    }
    // The first option that settles the run wins: "--help --bogus" prints the help, while "--bogus
    // --help" ends at the unknown option.
    if (std::strcmp(a, "--help") == 0) return yorl::print_usage(kProgram);
    if (std::strcmp(a, "--version") == 0) return yorl::print_version(kProgram);
    if (std::strcmp(a, "--generate") == 0) {
      o->generate = true;
    } else if (std::strcmp(a, "--conference") == 0 || std::strncmp(a, "--conference=", 13) == 0) {
      // "--conference" has 12 characters, so a[12] is either '=' or the terminating NUL.
      // "--conference=3" reads "3" from a + 13; "--conference 3" takes the next argument and moves
      // i past it, or the 3 would count as a DOS option. With nothing after it, value is nullptr.
      const char* value = a[12] == '=' ? a + 13 : (i + 1 < argc ? argv[++i] : nullptr);
      if (!yorl::parse_number_argument(value, &o->conference))
        return yorl::usage_error(kProgram,
                                 "--conference needs a conference number (0 = main board)");
      o->conference_given = true;
    } else {
      return yorl::unknown_option(kProgram, a);
    }
  }
  // Tested after the loop so that the order of the options does not matter: "--conference 2
  // --generate" is accepted, and "--conference 2" alone is refused.
  if (o->conference_given && !o->generate)
    return yorl::usage_error(kProgram, "--conference goes with --generate");
  // The listing run never gets to getarg, so "--generate /X" is refused instead of the /X being
  // dropped silently.
  if (o->generate && other_dos_option)
    return yorl::usage_error(kProgram, "--generate takes no option but --conference N");
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the options are read, because --help and usage errors already print.
  yorl::platform::open_standard_streams("yorl");
  LongOptions opts;
  const int settled = read_long_options(argc, argv, &opts);
  // Any status from 0 up ends the program here, before the host layer and the console are set up,
  // so --help and --version need no terminal. Only -1 goes on.
  if (settled >= 0) yorl::platform::program_exit(settled);
  // argc can be 0, and argv[0] is then a null pointer, hence the fixed name.
  yorl::platform::platform_startup(argc > 0 ? argv[0] : "yorl");
  // Nothing below tests opts.generate again, so the listing run has to end the process itself; a
  // return would go on to open the console.
  if (opts.generate) yorl::generate_listings(yorl::program_session(), opts.conference);
  std::string err;
  // A program that cannot start its screen did not run: no terminal, one
  // too small, or one whose type cannot take the screen's output.
  if (yorl::platform::console_open(&err) != 0) {
    yorl::platform::print_error_line("yorl: " + err);
    // Shares its status with bad usage, as the help text's list of exit statuses says.
    yorl::platform::program_exit(yorl::kExitBadUsage);
  }
  // Gets the whole argv, but no long option can be left in it: each one has ended the program or
  // started the listing run by now.
  yorl::yorl_main(argc, argv);
}
