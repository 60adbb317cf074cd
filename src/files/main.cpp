// yorl-files, the file tools from the shell: lists the areas and entries of
// a YORL database, adds files, scans the download paths for unlisted files,
// imports and exports FILES.BBS, DESCRIPT.ION, PCBoard DIR files, JSON and
// CSV, working beside a running yorl (files_board.h, files_commands.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/cli.h"
#include "files/files_board.h"
#include "files/files_commands.h"
#include "platform/cli_text.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "platform/std_streams.h"

namespace {

using yorl::files::Options;

// The general help: run() gives it for --help without a command and for mistakes found before a
// command is known. The usage texts are plain strings with no tie to the parser, so a new option
// or limit has to be entered both here and in run().
const char kUsage[] =
    "Usage: yorl-files [--conference N] COMMAND [ARGUMENT]... [OPTION]...\n"
    "       yorl-files COMMAND --help\n"
    "The file areas of a YORL database from the shell, beside a running yorl.\n"
    "\n"
    "Commands:\n"
    "  list [--area AREA] [--new DAYS] [--format text|json|csv]\n"
    "                 the areas of the conference, the entries of one area, or\n"
    "                 the files new in the last DAYS days\n"
    "  add AREA FILE... [--desc TEXT | --diz] [--replace] [--force]\n"
    "                 list files of the area's download paths\n"
    "  scan AREA|--all [--diz]\n"
    "                 list every file of the download paths that no entry names\n"
    "  import AREA FILE [--format files.bbs|descript.ion|pcboard-dir] [--replace]\n"
    "                 entries from another package's list\n"
    "  export AREA [--format files.bbs|descript.ion|json|csv]\n"
    "                 the area's entries on standard output\n"
    "  dupes [--method exact|filename|version|fuzzy | --contents]\n"
    "        [--format text|json|csv]\n"
    "                 the duplicate finder over the conference\n"
    "  move AREA NAME... --to AREA\n"
    "                 entries and their files to another area\n"
    "  remove AREA NAME... [--delete-file]\n"
    "                 entries out of an area (and their files)\n"
    "  describe AREA NAME (--desc TEXT | --diz) [--force]\n"
    "                 a new description for an entry\n"
    "Every command that changes something takes --dry-run (print what it would\n"
    "do, write nothing) and --write-dir.\n"
    "\n"
    "AREA is the area's number (from 1) within the conference, or its name.\n"
    "--conference N   the conference (default 0, the main board)\n"
    "--help           show this text (after a command: the command's) and exit\n"
    "--version        show the version and exit\n"
    "\n"
    "These commands never rewrite a database yorl may hold: they append their\n"
    "changes (new entries, replaced and removed ones) to the area's pending file\n"
    "DIRnnnn.NEW, which yorl merges when it next loads the area and yorl\n"
    "--generate before it writes the DIR files. --write-dir merges them and\n"
    "writes the area's DIR file at once, when no yorl holds the area. Standard\n"
    "output gets one line per file written (its host path), list, export and\n"
    "dupes their output; errors go to standard error. Text is read and written\n"
    "in the locale's codeset; JSON and CSV are UTF-8. Runs of more than a few\n"
    "seconds show their progress on standard error when it is a terminal.\n"
    "\n"
    "Environment: YORL_DRIVES, YORL_DIR, PCBDAT as for yorl (see yorl --help).\n"
    "YORL.CFG (the DIZ table, the default description) is read from the current\n"
    "directory, else from YORL_DIR.\n"
    "\n"
    "Exit status: 0 done; 1 done in part (a name listed already, a line of an\n"
    "input file skipped, a file or DIR file not written: see standard error);\n"
    "2 bad usage, a missing set-up (YORL_DIR, PCBOARD.DAT, CNAMES, the area list),\n"
    "an area that does not exist, a FILE that is missing or outside the area's\n"
    "download paths; for a command that changes something, a yorl-primer run\n"
    "stopped before its new database was in place (run yorl-primer again).\n";

// The 0 that --new allows is why run() tells a given --new by a value of 0 or more, not by a value
// other than 0.
const char kListUsage[] =
    "Usage: yorl-files list [--conference N] [--area AREA] [--new DAYS]\n"
    "                       [--format text|json|csv]\n"
    "Without --area: the areas of the conference (number, name, files, bytes,\n"
    "newest date, first download path; json and csv: every field of the area\n"
    "record). With --area: the area's entries with every field and their\n"
    "description lines, including the entries still waiting in its pending (or\n"
    "upload) file, marked \"pending\". text shows entries in the DIR file layout,\n"
    "in the locale's codeset (control bytes shown as ^X).\n"
    "  --new DAYS    only the file entries dated within the last DAYS days (0:\n"
    "                today), of every area or of --area AREA, by area\n"
    "JSON and CSV are UTF-8 (the database's CP437 text converted; a tab stays a\n"
    "tab); dates are YYYY-MM-DD; booleans true and false. Exit status 0, or 2\n"
    "(bad usage, no such conference or area).\n";

// Neither --desc nor --diz is required here, unlike describe, because the default description
// fills in; run() refuses only the two together.
const char kAddUsage[] =
    "Usage: yorl-files add AREA FILE... [--desc TEXT | --diz] [--replace] [--force]\n"
    "                      [--dry-run] [--write-dir]\n"
    "Adds an entry for each FILE to the area, with its size and date from the disk.\n"
    "FILE is a file of one of the area's download paths: a name (looked up in\n"
    "them), a host path or a DOS path.\n"
    "  --desc TEXT   the description (wrapped at 45 columns as the File Manager\n"
    "                wraps; a line feed starts a new line), read in the locale's\n"
    "                codeset and kept in code page 437: a character it lacks gets\n"
    "                an ASCII stand-in, is named on standard error and makes the\n"
    "                status 1\n"
    "  --force       take such stand-ins without failing\n"
    "  --dry-run     print the entries that would be added; write nothing\n"
    "  --diz         the description from the archive's FILE_ID.DIZ or DESC.SDI\n"
    "                (the DIZ table of YORL.CFG); without either, or when the\n"
    "                archive has none, the default description of YORL.CFG\n"
    "  --replace     a file the area lists already gets the new entry in place of\n"
    "                its old one (without it, such a file is refused)\n"
    "  --write-dir   merge and write the area's DIR file now (when no yorl holds\n"
    "                the area)\n"
    "An area holds at most 3000 entries (files and comment lines, those still\n"
    "waiting in its pending file counted): entries past that are refused and\n"
    "named, so the area can still be opened.\n"
    "Exit status: 0 added; 1 some names were refused (listed already, or the\n"
    "area is full), a character needed a stand-in, or a file could not be\n"
    "written; 2 a FILE is missing, has no DOS name or lies outside the area's\n"
    "download paths (then nothing is added).\n";

// AREA and --all exclude each other. The table's range of 0 to 1 arguments cannot say that, so
// run() narrows it to exactly one of the two.
const char kScanUsage[] =
    "Usage: yorl-files scan AREA|--all [--diz] [--dry-run] [--write-dir]\n"
    "Adds an entry for every file of the area's download paths that no entry\n"
    "names (the File Manager's unlisted files), with its size and date and the\n"
    "default description. --all scans every area of the conference but the two\n"
    "upload areas (their entries come from the upload processor).\n"
    "  --diz         descriptions from the archives' FILE_ID.DIZ or DESC.SDI\n"
    "  --dry-run     print the entries that would be added; write nothing\n"
    "  --write-dir   merge and write the DIR file now (when no yorl holds the area)\n"
    "Files whose host names are no DOS names are named on standard error.\n"
    "Entries past the area's limit of 3000 (as for add) are refused and named.\n"
    "Exit status: 0 done; 1 a file could not be written or the area is full;\n"
    "2 bad usage.\n";

// The --format names here differ from those of list and dupes, though all of them arrive in the
// same Options field; run() passes the word on unchecked.
const char kImportUsage[] =
    "Usage: yorl-files import AREA FILE [--format files.bbs|descript.ion|pcboard-dir]\n"
    "                  [--replace] [--dry-run] [--write-dir]\n"
    "Adds the entries of a description list (a host path) to the area:\n"
    "  files.bbs     (default) NAME.EXT, blanks, the description; continuation\n"
    "                lines start with blanks or \"|\"\n"
    "  descript.ion  NAME.EXT or \"quoted long name\", a blank, the description;\n"
    "                long names that are no DOS names are skipped and named\n"
    "  pcboard-dir   a PCBoard DIR file: entries with their sizes and dates,\n"
    "                comment lines as they stand\n"
    "For files.bbs and descript.ion the files must be in the area's download\n"
    "paths (size and date come from the disk); long description lines are\n"
    "wrapped at 45 columns. --replace and --write-dir as for add.\n"
    "Entries past the area's limit of 3000 (as for add) are refused and named.\n"
    "Exit status: 0 every entry was added; 1 lines were skipped (named on\n"
    "standard error with their line numbers), names were listed already or the\n"
    "area is full;\n"
    "2 bad usage, or the input file cannot be read. --dry-run prints the entries\n"
    "that would be added.\n";

const char kExportUsage[] =
    "Usage: yorl-files export AREA [--format files.bbs|descript.ion|json|csv]\n"
    "Writes the area's entries (with those still pending) to standard output:\n"
    "files.bbs (default) and descript.ion in CP437 with CR LF line ends, for\n"
    "another BBS package or DOS tool (comment lines have no place there and are\n"
    "left out; shown on a terminal, in the locale's codeset); json and csv as\n"
    "list --area. Exit status 0, or 2.\n";

const char kDupesUsage[] =
    "Usage: yorl-files dupes [--conference N] [--method exact|filename|version|fuzzy]\n"
    "                        [--contents] [--format text|json|csv]\n"
    "The duplicate finder of yorl (F9) over the conference: every file entry is\n"
    "compared with every other by the method (default exact: the same name;\n"
    "filename: the same name before the dot; version: the same name but for its\n"
    "version digits; fuzzy: one name begins the other). --contents (the method\n"
    "contents) compares the files' contents instead: files of equal size by\n"
    "their SHA-256, kept in HASHES.DAT in the YORL folder so a second run reads\n"
    "only new or changed files; the files it could not read follow the pairs.\n"
    "text: the finder's report lines, Filename [Area#,File#] --- Filename\n"
    "[Area#,File#] (File# counts the file entries of the area's database);\n"
    "json: \"pairs\" of name, area, file and \"source\"; csv: one pair a line.\n"
    "Exit status 0, or 2.\n";

// The destination is an option and not the last argument, so the number of NAMEs can vary: in
// "move 2 A.ZIP B.ZIP --to 5" the arguments are 2, A.ZIP and B.ZIP.
const char kMoveUsage[] =
    "Usage: yorl-files move AREA NAME... --to AREA [--dry-run] [--write-dir]\n"
    "Moves the entries of the files NAME from the first area to the one --to\n"
    "names, with their files, as the File Manager's F5 moves them: the file goes\n"
    "to the first download path of that area (renamed on one file system, else\n"
    "copied and then deleted); when both areas share the folder, only the entry\n"
    "moves. The entry is added to the new area's pending file and taken out of\n"
    "the old one's (a remove mark), so a running yorl loses nothing.\n"
    "Refused: an upload area as destination, a name the destination lists\n"
    "already or whose file is there already, and a file another area lists too\n"
    "(it is moved only with its entry); an entry whose file is not on disk moves\n"
    "alone, with a warning.\n"
    "Exit status: 0 moved; 1 some names were refused or not moved (said on\n"
    "standard error); 2 bad usage, no such area.\n";

const char kRemoveUsage[] =
    "Usage: yorl-files remove AREA NAME... [--delete-file] [--dry-run] [--write-dir]\n"
    "Takes the entries of the files NAME out of the area (a remove mark in its\n"
    "pending file, as the File Manager's F4 deletes them once yorl merges it).\n"
    "  --delete-file  delete the file from the download path too (after its\n"
    "                entry is out); a file another area lists too is kept\n"
    "Exit status: 0 removed; 1 a name is not listed, a file was kept or could\n"
    "not be deleted; 2 bad usage, no such area.\n";

const char kDescribeUsage[] =
    "Usage: yorl-files describe AREA NAME (--desc TEXT | --diz) [--force]\n"
    "                           [--dry-run] [--write-dir]\n"
    "Gives the entry of the file NAME a new description: TEXT (as add --desc\n"
    "reads it) or the archive's FILE_ID.DIZ or DESC.SDI. Name, size and date\n"
    "stay; the new entry takes the old one's place when yorl merges the pending\n"
    "file. Exit status: 0 done; 1 the archive has no description, or a character\n"
    "needed a stand-in; 2 bad usage, no such area or entry.\n";

// One row ties a command word to its help text, its handler and its argument limits, so run() can
// parse and check the whole line before the handler is called.
struct Command {
  const char* name;
  const char* usage;
  int (*run)(yorl::Session&, const Options&);
  // Both limits are inclusive and leave out the command word and the options with their values.
  // For "export 3 --format csv" the count is 1.
  size_t min_args, max_args;  // positional arguments
};

// The lookup goes through this table, but run() also compares command names as strings. A new
// command that changes something needs its row here, its name in `changing` and in `writes`, and
// its name in the list of each option it takes. The 2 of add, move and remove stands for the area
// and at least one name; 100000 is in effect no upper limit.
const Command kCommands[] = {
    {"list", kListUsage, yorl::files::run_list, 0, 0},
    {"add", kAddUsage, yorl::files::run_add, 2, 100000},
    {"scan", kScanUsage, yorl::files::run_scan, 0, 1},
    {"import", kImportUsage, yorl::files::run_import, 2, 2},
    {"export", kExportUsage, yorl::files::run_export, 1, 1},
    {"dupes", kDupesUsage, yorl::files::run_dupes, 0, 0},
    {"move", kMoveUsage, yorl::files::run_move, 2, 100000},
    {"remove", kRemoveUsage, yorl::files::run_remove, 2, 100000},
    {"describe", kDescribeUsage, yorl::files::run_describe, 2, 2},
};

// Used where no command is known yet, so the error goes with the general help and not with one
// command's.
const yorl::ProgramText kProgram = {"yorl-files", kUsage};

// The value of an option: "--name=value" or the next argument.
const char* value_of(int argc, char** argv, int* i, size_t name_len) {
  // name_len counts the dashes, so it is 6 for "--area". The caller must have matched the name
  // with is() first: that guarantees the argument has at least name_len characters and that
  // a[name_len] is either '=' or the end of the string.
  const char* a = argv[*i];
  // "--area=" gives an empty string here, not null, which is why callers that need some text test
  // for both.
  if (a[name_len] == '=') return a + name_len + 1;
  // Moving the caller's index makes the loop in run() skip the value, which would otherwise be
  // read as a command or argument. The next word is taken whatever it looks like: "--desc --diz"
  // gives the description "--diz". At the end of the line the result is null and the index stays.
  return *i + 1 < argc ? argv[++*i] : nullptr;
}

// Accepts the bare name or the name followed by '='. The test of the character after the name
// keeps a longer word out: "--description" begins with "--desc" but has 'r' at position 6, so it
// ends up as an unknown option. Reading arg[n] is within the string because the first n characters
// were equal.
bool is(const char* arg, const char* name) {
  const size_t n = std::strlen(name);
  return std::strncmp(arg, name, n) == 0 && (arg[n] == '\0' || arg[n] == '=');
}

}  // namespace

namespace {

// Works in three stages: read the arguments into Options, check them against the command, then
// open the board and run the handler. Help, version and usage errors return in the first two
// stages, before the board is opened.
int run(int argc, char** argv) {
  Options o;
  // Points into the static table, so it stays valid throughout; null means no command word has
  // been met yet.
  const Command* cmd = nullptr;
  // Only noted during the loop, so that "--help list" and "list --help" both print the text of
  // list.
  bool help = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // Options may stand before or after the command and between its arguments, as only words that
    // are not options are counted as positional.
    if (!yorl::is_long_option(a)) {
      if (cmd == nullptr) {
        for (const Command& c : kCommands)
          if (std::strcmp(a, c.name) == 0) cmd = &c;
        // This ends the run at once, so a --help later on the line is not reached when the command
        // word is unknown.
        if (cmd == nullptr)
          return yorl::usage_error(kProgram, "unknown command " + yorl::quoted(a));
      } else {
        o.args.push_back(a);
      }
      continue;
    }
    // Ends the options, so that file names beginning with dashes can be given. The command word
    // has to come before it, since what follows goes to the arguments only. The test must come
    // before the option tests below, which would report "--" as unknown.
    if (std::strcmp(a, "--") == 0) {
      for (++i; i < argc; ++i) o.args.push_back(argv[i]);
      break;
    }
    // Made anew for each option because the command may be found on the way: in "--area= list" the
    // mistake is met before list is read and gets the general help, in "list --area=" that of
    // list.
    const yorl::ProgramText here = {"yorl-files", cmd != nullptr ? cmd->usage : kUsage};
    // Options without a value are compared whole, so "--help=x" or "--diz=1" is an unknown option
    // and not a switch with an ignored value.
    if (std::strcmp(a, "--help") == 0) {
      help = true;
    } else if (std::strcmp(a, "--version") == 0) {
      // Acts at once, also after an earlier --help, and whatever follows on the line is not looked
      // at.
      return yorl::print_version(kProgram);
    } else if (is(a, "--conference")) {
      // The 12 is the length of "--conference" with its dashes; the lengths in the branches below
      // are counted likewise and must change with the names. Whether the conference exists is not
      // tested here, since that takes the opened board.
      if (!yorl::parse_number_argument(value_of(argc, argv, &i, 12), &o.conference))
        return yorl::usage_error(here, "--conference needs a conference number (0 = main board)");
    } else if (is(a, "--area")) {
      const char* v = value_of(argc, argv, &i, 6);
      // An empty value is refused because the checks after the loop take an empty string for
      // "option not given"; "--area=" would otherwise pass unnoticed.
      if (v == nullptr || *v == '\0') return yorl::usage_error(here, "--area needs an area");
      o.area = v;
    } else if (is(a, "--format")) {
      const char* v = value_of(argc, argv, &i, 8);
      if (v == nullptr || *v == '\0') return yorl::usage_error(here, "--format needs a format");
      // Kept as typed, because which names are valid depends on the command, and that may still
      // follow on the line.
      o.format = v;
    } else if (is(a, "--desc")) {
      const char* v = value_of(argc, argv, &i, 6);
      // Only a missing value is an error: "--desc=" is a valid, empty description.
      if (v == nullptr) return yorl::usage_error(here, "--desc needs the description");
      // Read in the locale's codeset and kept as CP437, as the database does.
      o.desc = yorl::platform::argument_cp437(v, &o.desc_lacking);
      // A flag of its own is needed because an empty text is allowed, so o.desc cannot show
      // whether the option was there.
      o.desc_given = true;
    } else if (std::strcmp(a, "--diz") == 0) {
      o.diz = true;
    } else if (std::strcmp(a, "--replace") == 0) {
      o.replace = true;
    } else if (std::strcmp(a, "--write-dir") == 0) {
      o.write_dir = true;
    } else if (std::strcmp(a, "--dry-run") == 0) {
      o.dry_run = true;
    } else if (std::strcmp(a, "--all") == 0) {
      o.all = true;
    } else if (std::strcmp(a, "--force") == 0) {
      o.force = true;
    } else if (std::strcmp(a, "--delete-file") == 0) {
      o.delete_file = true;
    } else if (std::strcmp(a, "--contents") == 0) {
      o.contents = true;
    } else if (is(a, "--new")) {
      if (!yorl::parse_number_argument(value_of(argc, argv, &i, 5), &o.new_days))
        return yorl::usage_error(here, "--new needs a number of days");
    } else if (is(a, "--to")) {
      const char* v = value_of(argc, argv, &i, 4);
      if (v == nullptr || *v == '\0') return yorl::usage_error(here, "--to needs an area");
      o.to = v;
    } else if (is(a, "--method")) {
      const char* v = value_of(argc, argv, &i, 8);
      if (v == nullptr || *v == '\0') return yorl::usage_error(here, "--method needs a method");
      o.method = v;
    } else {
      // Stops at the first option not recognized; an option known to another command gets past
      // this point and is caught after the loop.
      return yorl::unknown_option(here, a);
    }
  }
  // Comes before the checks of options and argument counts, so "move --help" works without an
  // area, a name or --to. Mistakes found inside the loop still win over it.
  if (help) return yorl::print_usage({"yorl-files", cmd != nullptr ? cmd->usage : kUsage});
  if (cmd == nullptr) return yorl::usage_error(kProgram, "no command given");
  const yorl::ProgramText here = {"yorl-files", cmd->usage};
  // As a std::string, the comparisons below are of the characters; two const char pointers would
  // be compared by address.
  const std::string name = cmd->name;
  // Options that belong to other commands are usage errors here.
  auto only = [&](bool given, const char* option, std::initializer_list<const char*> commands) {
    // Returns true when the option was given but the command is not in its list, after reporting
    // it. For --replace with scan, neither "add" nor "import" matches, so the message reads
    // "--replace does not go with scan".
    if (!given) return false;
    for (const char* c : commands)
      if (name == c) return false;
    yorl::usage_error(here, std::string(option) + " does not go with " + name);
    return true;
  };
  // The commands that take both --dry-run and --write-dir; the same six names make up `writes`
  // further down, and the two must agree.
  const std::initializer_list<const char*> changing = {"add",  "scan",   "import",
                                                       "move", "remove", "describe"};
  // The calls are joined by ||, so the first misplaced option ends the chain and a line with
  // several of them gets a single message. Text options count as given when not empty, --new when
  // its number is 0 or more.
  if (only(!o.area.empty(), "--area", {"list"}) || only(o.new_days >= 0, "--new", {"list"}) ||
      only(!o.format.empty(), "--format", {"list", "import", "export", "dupes"}) ||
      only(o.desc_given, "--desc", {"add", "describe"}) ||
      only(o.diz, "--diz", {"add", "scan", "describe"}) ||
      only(o.replace, "--replace", {"add", "import"}) ||
      only(o.write_dir, "--write-dir", changing) || only(o.dry_run, "--dry-run", changing) ||
      only(o.all, "--all", {"scan"}) || only(o.force, "--force", {"add", "describe"}) ||
      only(!o.to.empty(), "--to", {"move"}) || only(o.delete_file, "--delete-file", {"remove"}) ||
      only(!o.method.empty(), "--method", {"dupes"}) || only(o.contents, "--contents", {"dupes"}))
    return yorl::kExitBadUsage;
  if (o.desc_given && o.diz) return yorl::usage_error(here, "give --desc or --diz, not both");
  // The description is all this command changes, so there is no default to fall back on as add
  // has.
  if (name == "describe" && !o.desc_given && !o.diz)
    return yorl::usage_error(here, "describe needs --desc TEXT or --diz");
  if (name == "move" && o.to.empty())
    return yorl::usage_error(here, "move needs --to AREA, the area to move to");
  if (!o.method.empty() && o.contents)
    return yorl::usage_error(here, "give --method or --contents, not both");
  // Copies, because the table is constant and scan needs limits that depend on its options.
  size_t min_args = cmd->min_args, max_args = cmd->max_args;
  // With --all the count must be 0, without it 1: "scan" alone is reported as a missing AREA, and
  // "scan 3 --all" as having too many arguments, naming 3.
  if (name == "scan") min_args = max_args = o.all ? 0 : 1;
  // With no argument at all the area is what is named as missing, except for add, which gets the
  // general wording. "remove 3" has one argument of the two needed and gets the general wording
  // too.
  if (o.args.size() < min_args)
    return yorl::usage_error(
        here, o.args.empty() && name != "add" ? "the AREA is missing" : "arguments are missing");
  // The last argument is named, not the first one too many: "export 3 4 5" names 5.
  if (o.args.size() > max_args)
    return yorl::usage_error(here, "too many arguments (" + yorl::quoted(o.args.back()) + ")");

  // Start-up comes only after the command line has passed its checks, so a usage error is reported
  // without opening the board.
  yorl::platform::platform_startup(argc > 0 ? argv[0] : "yorl-files");
  // Stays true under --dry-run; whether anything may be written is settled separately in the call
  // of open_board.
  const bool writes = name == "add" || name == "scan" || name == "import" || name == "move" ||
                      name == "remove" || name == "describe";
  yorl::Session& s = yorl::program_session();
  // The two flags differ only in a dry run: add passes true and true, add --dry-run passes false
  // and true, list passes false and false.
  yorl::files::open_board(s, writes && !o.dry_run, writes);
  // The order matters: the conference is loaded from the opened board, and the handlers work on
  // the areas of the loaded conference.
  yorl::files::load_conference(s, o.conference);
  // The handler's result is the exit status described in the help texts, and finish() receives it
  // as it is.
  yorl::files::finish(cmd->run(s, o));
}

}  // namespace

// The streams are opened before run() because parsing can already print help or an error. The
// status that run() returns goes through program_exit() and not through a plain return.
int main(int argc, char** argv) {
  yorl::platform::open_standard_streams("yorl-files");
  yorl::platform::program_exit(run(argc, argv));
}
