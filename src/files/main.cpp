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

const char kUsage[] =
    "Usage: yorl-files [--conference N] COMMAND [ARGUMENT]... [OPTION]...\n"
    "       yorl-files COMMAND --help\n"
    "The file areas of a YORL database from the shell, beside a running yorl.\n"
    "\n"
    "Commands:\n"
    "  list [--area AREA] [--format text|json|csv]\n"
    "                 the areas of the conference, or the entries of one area\n"
    "  add AREA FILE... [--desc TEXT | --diz] [--replace] [--write-dir]\n"
    "                 list files of the area's download paths\n"
    "  scan AREA|--all [--diz] [--dry-run] [--write-dir]\n"
    "                 list every file of the download paths that no entry names\n"
    "  import AREA FILE [--format files.bbs|descript.ion|pcboard-dir] [--replace]\n"
    "                 [--write-dir]   entries from another package's list\n"
    "  export AREA [--format files.bbs|descript.ion|json|csv]\n"
    "                 the area's entries on standard output\n"
    "\n"
    "AREA is the area's number (from 1) within the conference, or its name.\n"
    "--conference N   the conference (default 0, the main board)\n"
    "--help           show this text (after a command: the command's) and exit\n"
    "--version        show the version and exit\n"
    "\n"
    "add, scan and import never rewrite a database: they append the new entries\n"
    "to the area's pending file DIRnnnn.NEW, which yorl merges when it next loads\n"
    "the area and yorl --generate before it writes the DIR files. --write-dir\n"
    "merges them and writes the area's DIR file at once, when no yorl holds the\n"
    "area. Standard output gets one line per file written (its host path), list\n"
    "and export their output; errors go to standard error.\n"
    "\n"
    "Environment: YORL_DRIVES, YORL_DIR, PCBDAT as for yorl (see yorl --help).\n"
    "YORL.CFG (the DIZ table, the default description) is read from the current\n"
    "directory, else from YORL_DIR.\n"
    "\n"
    "Exit status: 0 done; 1 done in part (a name listed already, a line of an\n"
    "input file skipped, a file or DIR file not written: see standard error);\n"
    "2 bad usage, a missing set-up (YORL_DIR, PCBOARD.DAT, CNAMES, the area list),\n"
    "an area that does not exist, a FILE that is missing or outside the area's\n"
    "download paths.\n";

const char kListUsage[] =
    "Usage: yorl-files list [--conference N] [--area AREA] [--format text|json|csv]\n"
    "Without --area: the areas of the conference (number, name, files, bytes,\n"
    "newest date, first download path; json and csv: every field of the area\n"
    "record). With --area: the area's entries with every field and their\n"
    "description lines, including the entries still waiting in its pending (or\n"
    "upload) file, marked \"pending\". text shows entries in the DIR file layout.\n"
    "JSON and CSV are UTF-8 (the database's CP437 text converted); dates are\n"
    "YYYY-MM-DD. Exit status 0, or 2 (bad usage, no such conference or area).\n";

const char kAddUsage[] =
    "Usage: yorl-files add AREA FILE... [--desc TEXT | --diz] [--replace] [--write-dir]\n"
    "Adds an entry for each FILE to the area, with its size and date from the disk.\n"
    "FILE is a file of one of the area's download paths: a name (looked up in\n"
    "them), a host path or a DOS path.\n"
    "  --desc TEXT   the description (wrapped at 45 columns as the File Manager\n"
    "                wraps; a line feed starts a new line)\n"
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
    "area is full) or a file could not be written; 2 a FILE is missing, has no\n"
    "DOS name or lies outside the area's download paths (then nothing is added).\n";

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

const char kImportUsage[] =
    "Usage: yorl-files import AREA FILE [--format files.bbs|descript.ion|pcboard-dir]\n"
    "                  [--replace] [--write-dir]\n"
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
    "2 bad usage, or the input file cannot be read.\n";

const char kExportUsage[] =
    "Usage: yorl-files export AREA [--format files.bbs|descript.ion|json|csv]\n"
    "Writes the area's entries (with those still pending) to standard output:\n"
    "files.bbs (default) and descript.ion in CP437 with CR LF line ends, for\n"
    "another BBS package or DOS tool (comment lines have no place there and are\n"
    "left out); json and csv as list --area. Exit status 0, or 2.\n";

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const Options&);
  size_t min_args, max_args;  // positional arguments
};

const Command kCommands[] = {
    {"list", kListUsage, yorl::files::run_list, 0, 0},
    {"add", kAddUsage, yorl::files::run_add, 2, 100000},
    {"scan", kScanUsage, yorl::files::run_scan, 0, 1},
    {"import", kImportUsage, yorl::files::run_import, 2, 2},
    {"export", kExportUsage, yorl::files::run_export, 1, 1},
};

const yorl::ProgramText kProgram = {"yorl-files", kUsage};

// The value of an option: "--name=value" or the next argument.
const char* value_of(int argc, char** argv, int* i, size_t name_len) {
  const char* a = argv[*i];
  if (a[name_len] == '=') return a + name_len + 1;
  return *i + 1 < argc ? argv[++*i] : nullptr;
}

bool is(const char* arg, const char* name) {
  const size_t n = std::strlen(name);
  return std::strncmp(arg, name, n) == 0 && (arg[n] == '\0' || arg[n] == '=');
}

}  // namespace

namespace {

int run(int argc, char** argv) {
  Options o;
  const Command* cmd = nullptr;
  bool help = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!yorl::is_long_option(a)) {
      if (cmd == nullptr) {
        for (const Command& c : kCommands)
          if (std::strcmp(a, c.name) == 0) cmd = &c;
        if (cmd == nullptr)
          return yorl::usage_error(kProgram, "unknown command " + yorl::quoted(a));
      } else {
        o.args.push_back(a);
      }
      continue;
    }
    if (std::strcmp(a, "--") == 0) {
      for (++i; i < argc; ++i) o.args.push_back(argv[i]);
      break;
    }
    const yorl::ProgramText here = {"yorl-files", cmd != nullptr ? cmd->usage : kUsage};
    if (std::strcmp(a, "--help") == 0) {
      help = true;
    } else if (std::strcmp(a, "--version") == 0) {
      return yorl::print_version(kProgram);
    } else if (is(a, "--conference")) {
      if (!yorl::parse_number_argument(value_of(argc, argv, &i, 12), &o.conference))
        return yorl::usage_error(here, "--conference needs a conference number (0 = main board)");
    } else if (is(a, "--area")) {
      const char* v = value_of(argc, argv, &i, 6);
      if (v == nullptr || *v == '\0') return yorl::usage_error(here, "--area needs an area");
      o.area = v;
    } else if (is(a, "--format")) {
      const char* v = value_of(argc, argv, &i, 8);
      if (v == nullptr || *v == '\0') return yorl::usage_error(here, "--format needs a format");
      o.format = v;
    } else if (is(a, "--desc")) {
      const char* v = value_of(argc, argv, &i, 6);
      if (v == nullptr) return yorl::usage_error(here, "--desc needs the description");
      // Read in the locale's codeset and kept as CP437, as the database does.
      o.desc = yorl::platform::argument_cp437(v, &o.desc_lacking);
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
    } else {
      return yorl::unknown_option(here, a);
    }
  }
  if (help) return yorl::print_usage({"yorl-files", cmd != nullptr ? cmd->usage : kUsage});
  if (cmd == nullptr) return yorl::usage_error(kProgram, "no command given");
  const yorl::ProgramText here = {"yorl-files", cmd->usage};
  const std::string name = cmd->name;
  // Options that belong to other commands are usage errors here.
  auto only = [&](bool given, const char* option, std::initializer_list<const char*> commands) {
    if (!given) return false;
    for (const char* c : commands)
      if (name == c) return false;
    yorl::usage_error(here, std::string(option) + " does not go with " + name);
    return true;
  };
  if (only(!o.area.empty(), "--area", {"list"}) ||
      only(!o.format.empty(), "--format", {"list", "import", "export"}) ||
      only(o.desc_given, "--desc", {"add"}) || only(o.diz, "--diz", {"add", "scan"}) ||
      only(o.replace, "--replace", {"add", "import"}) ||
      only(o.write_dir, "--write-dir", {"add", "scan", "import"}) ||
      only(o.dry_run, "--dry-run", {"scan"}) || only(o.all, "--all", {"scan"}) ||
      only(o.force, "--force", {"add"}))
    return yorl::kExitBadUsage;
  if (o.desc_given && o.diz) return yorl::usage_error(here, "give --desc or --diz, not both");
  size_t min_args = cmd->min_args, max_args = cmd->max_args;
  if (name == "scan") min_args = max_args = o.all ? 0 : 1;
  if (o.args.size() < min_args)
    return yorl::usage_error(
        here, o.args.empty() && name != "add" ? "the AREA is missing" : "arguments are missing");
  if (o.args.size() > max_args)
    return yorl::usage_error(here, "too many arguments (" + yorl::quoted(o.args.back()) + ")");

  yorl::platform::platform_startup(argc > 0 ? argv[0] : "yorl-files");
  const bool writes = name == "add" || name == "scan" || name == "import";
  yorl::files::open_board(writes && !o.dry_run);
  yorl::files::load_conference(o.conference);
  yorl::files::finish(cmd->run(o));
}

}  // namespace

int main(int argc, char** argv) {
  yorl::platform::open_standard_streams("yorl-files");
  yorl::platform::program_exit(run(argc, argv));
}
