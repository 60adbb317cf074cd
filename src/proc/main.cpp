// yorlproc, the upload processor: PCBoard's PCBTEST.BAT runs it for every
// upload ("YORLPROC %1 %2"). It finds the upload's entry in the upload DIR
// files of the conferences and appends it, as area database lines, to the
// conference's PUBDIR.ADB or PRIVDIR.ADB, which yorl merges into the upload
// area the next time it loads that area. With --queue it processes the
// upload queue that PCBTEST.BAT fills on a board under DOSBox.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/cli.h"
#include "core/text.h"
#include "platform/cli_text.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host_log.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "platform/std_streams.h"
#include "proc/proc_conf.h"
#include "proc/upload_queue.h"
#include "proc/upload_run.h"
#include "proc/upload_test.h"

namespace yorl {
namespace {

// Exit codes.
constexpr int kExitOk = 0;
// These numbers belong to run() alone: run_queue and run_test return results of their own, in
// which 1 stands for failed lines or a failed upload.
constexpr int kExitUsage = 1;
constexpr int kExitNotUpload = 2;  // also: name not found
constexpr int kExitDirOpen = 3;
constexpr int kExitUploadOpen = 11;

// Printed piece by piece with fputs, so the %1 and %2 in it are plain text; given to printf as a
// format they would be read as conversions.
const char* const kUsage[] = {
    "YORLPROC:  YORL's upload processor\n\n",
    "Usage: YORLPROC filename UPLOAD\n\n",
    "YORLPROC should be placed in your PCBTEST.BAT file.\n",
    "Its function is to update YORL's database files with\n",
    "new uploads to your board.\n\n",
    "It should be called from PCBTEST.BAT as follows:\n\n",
    "        YORLPROC %1 %2\n\n",
    "When you run PRIMER, it should add the above line\n",
    "to your PCBTEST.BAT file\n\n",
};

// The defaults and exit numbers written here are also held in code, such as the 3000 ms of
// YORL_RETRY_MS in proc_conf.cpp, so a change there has to be made here too.
const char kHelp[] =
    "Usage: yorlproc FILENAME UPLOAD\n"
    "       yorlproc --queue [--queue-file PATH] [--once [--verbose]] [--retry-seconds N]\n"
    "       yorlproc --test FILE [DESCFILE] [--allow-encrypted] [--no-dupes]\n"
    "                [--scan-errors-pass] [--keep-description]\n"
    "YORL's upload processor: finds the entry of the uploaded file FILENAME in\n"
    "the public and private upload DIR files of PCBoard's conferences and appends\n"
    "it to the conference's upload file (PUBDIR.ADB or PRIVDIR.ADB in its\n"
    "database folder), which yorl merges when the upload area is next opened.\n"
    "PCBoard's PCBTEST.BAT runs it for every upload: YORLPROC %1 %2\n"
    "\n"
    "  FILENAME     the uploaded file (its name after the last \\, / or : is\n"
    "               looked for)\n"
    "  UPLOAD       the word PCBoard passes (any case)\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "The upload queue (a board under DOSBox, whose PCBTEST.BAT cannot start a\n"
    "Linux program, ends PCBTEST.BAT with ECHO %1>>C:\\YORL\\UPLOADS.QUE):\n"
    "  --queue      process every name queued in UPLOADS.QUE in the YORL folder\n"
    "               exactly once, following the file for new lines until SIGTERM;\n"
    "               one line per upload on standard output (date, time, name,\n"
    "               result), errors on standard error\n"
    "  --queue-file PATH  the queue file (a DOS path, or a host path in a drive)\n"
    "  --once       process what is queued and exit (for cron); prints nothing\n"
    "               when nothing is queued\n"
    "  --verbose    with --once: also the line that says the run started\n"
    "  --retry-seconds N  how long a name not yet in an upload DIR file is tried\n"
    "               again before it fails and goes to UPLOADS.BAD (default 300)\n"
    "\n"
    "The upload test (PCBTEST.BAT: yorlproc --test %1 %3; under DOSBox the\n"
    "YORLTEST.COM line queues the test for the queue runner instead):\n"
    "  --test FILE [DESCFILE]  test the uploaded FILE: integrity (every member\n"
    "               of an archive read through; ARJ and other kinds with the\n"
    "               de-archiver table's program in its test mode), names (no\n"
    "               DOS device, absolute path or ..), duplicate (the same\n"
    "               contents in a download path of the conference), virus scan\n"
    "               (YORL_SCAN_COMMAND, clamdscan or clamscan), and with\n"
    "               DESCFILE the description (FILE_ID.DIZ or DESC.SDI replaces\n"
    "               the caller's when the upload passes). A failure leaves the\n"
    "               reasons in PCBFAIL.TXT in the current folder; a pass leaves\n"
    "               no PCBFAIL.TXT\n"
    "  --allow-encrypted   encrypted archives pass the integrity check\n"
    "  --no-dupes          no duplicate check\n"
    "  --scan-errors-pass  a scanner that fails (not a finding) passes\n"
    "  --keep-description  DESCFILE is left as the caller wrote it\n"
    "\n"
    "Environment:\n"
    "  YORL_DRIVES    drive map, L=/host/dir pairs separated by ';' (default C=/)\n"
    "  YORL_DIR       the database folder (DOS path or host path in a mount);\n"
    "                 required when the program is installed\n"
    "  PCBDAT         PCBoard's PCBOARD.DAT\n"
    "  YORL_RETRY_MS  milliseconds between attempts to open PCBOARD.DAT or CNAMES\n"
    "                 (default 3000)\n"
    "  YORL_SCAN_COMMAND  the virus scanner of --test (the file's path follows;\n"
    "                 exit 0 clean, 1 found, other an error)\n"
    "  YORL_ARCHIVE_TIMEOUT  seconds an archive test or scan may take (30)\n"
    "  YORL_WATCH     poll: --queue looks at the queue once a second instead of\n"
    "                 being woken by inotify\n"
    "  YORL_DISK_FULL_AFTER  bytes written before the disk counts as full (tests)\n"
    "\n"
    "Exit status: 0 the entry was appended; 1 no argument (the usage was printed);\n"
    "2 the second argument is not UPLOAD, the name is in no upload DIR file, bad\n"
    "usage, or YORL_DIR missing or unusable; 3 an upload DIR file could not be\n"
    "opened; 11 the upload file could not be opened or written. An entry that\n"
    "waits in the upload file or stands in the upload area already is not added\n"
    "again (status 0).\n"
    "With --queue: 0 every line processed; 1 some lines failed (each logged and\n"
    "added to UPLOADS.BAD); 2 bad usage or set-up; 3 another queue runner holds\n"
    "the queue's lock.\n"
    "With --test: 0 the upload passed; 1 it failed (the reasons on standard output\n"
    "and in PCBFAIL.TXT); 2 bad usage or set-up (the file missing, YORL_DIR).\n";

// Handed to the shared option code, so that usage errors, --help and --version speak with one name
// and one text in every mode.
const ProgramText kProgram = {"yorlproc", kHelp};

// The common end of the three working modes; it does not return, so main needs nothing after a
// call. After run_queue the conference table has been released once already, so proc_freeconf has
// to accept an empty table here.
[[noreturn]] void finish(int code) {
  // Flushed by hand, so that the report's arrival does not depend on how program_exit ends the
  // process.
  std::fflush(stdout);
  proc_freeconf();
  platform::program_exit(code);
}

// The plain call from PCBTEST.BAT: the arguments are checked, the database folder is found, the
// conferences are read, and process_upload does the work. What remains here is printing its report
// and turning its outcome into an exit code.
int run(int argc, char** argv) {
  if (argc < 2) {
    for (const char* piece : kUsage) std::fputs(piece, stdout);
    return kExitUsage;
  }
  // The count is tested first, so argv[2] is read only when it exists. "GAME.ZIP upload" goes on,
  // while "GAME.ZIP TEST" ends here with 2 and prints nothing.
  if (argc < 3 || !equals_no_case(argv[2], "UPLOAD")) return kExitNotUpload;

  std::string yorl_dir, err;
  if (platform::yorl_dir(&yorl_dir, &err) != 0) {
    // A set-up the program cannot work without, like a bad YORL_DRIVES.
    platform::print_error_line("yorlproc: " + err);
    return kExitBadUsage;
  }
  proc_readconf();  // when nothing could be read, nothing is found
  const UploadReport rep = process_upload(yorl_dir, argv[1]);
  // The name comes from the command line: its control bytes are shown.
  const std::string printed = platform::locale_text(platform::argument_utf8(rep.printed), true);
  // The report can hold a % from the file name, which fputs writes as it stands.
  std::fputs(printed.c_str(), stdout);
  switch (rep.outcome) {
    // All three leave the entry where yorl will find it, so a second call for the same upload ends
    // with 0 as well.
    case UploadOutcome::kAppended:
    case UploadOutcome::kAlreadyPending:
    case UploadOutcome::kAlreadyInArea:
      return kExitOk;
    case UploadOutcome::kNotFound:
      return kExitNotUpload;
    case UploadOutcome::kDirOpenFailed:
      return kExitDirOpen;
    // Leaves the switch for the return below it, which also gives a result for an outcome that has
    // no case.
    case UploadOutcome::kUploadFailed:
      break;
  }
  return kExitUploadOpen;
}

// yorlproc --queue [--queue-file PATH] [--once] [--retry-seconds N].
int run_queue(int argc, char** argv) {
  // Options not given keep the defaults of QueueOptions; one given twice keeps its last value.
  QueueOptions opt;
  std::string queue_file;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Fetches an option's value from either spelling: "--retry-seconds=60" yields the text after
    // the =, while "--retry-seconds 60" takes the next argument and moves i past it, so the loop
    // does not read 60 as an option. False means that no argument was left; an empty value is
    // refused by the callers.
    auto value = [&](std::string* out) {
      const size_t eq = a.find('=');
      // The first = is the one that counts, so --queue-file=/a=b names the file /a=b.
      if (eq != std::string::npos) {
        *out = a.substr(eq + 1);
        return true;
      }
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    // The word that chose this mode needs no action, but without this branch it would end in
    // unknown_option.
    if (a == "--queue") {
    } else if (a == "--once") {
      opt.once = true;
    } else if (a == "--verbose") {
      // Without --once this changes nothing, because the runner then logs its start line anyway.
      opt.verbose = true;
    } else if (a == "--queue-file" || a.rfind("--queue-file=", 0) == 0) {
      // An empty path is refused because an empty queue_file stands for the default queue further
      // down.
      if (!value(&queue_file) || queue_file.empty())
        return usage_error(kProgram, "--queue-file needs a file");
    } else if (a == "--retry-seconds" || a.rfind("--retry-seconds=", 0) == 0) {
      char* end = nullptr;
      if (!value(&v) || v.empty()) return usage_error(kProgram, "--retry-seconds needs a number");
      // strtol stops at the first character it cannot use: "90" leaves end at the terminating
      // zero, "90s" leaves it at the s and is refused. The test for an empty v comes first because
      // empty text would pass as 0.
      const long n = std::strtol(v.c_str(), &end, 10);
      // The range also catches numbers too big for a long, which strtol returns as its limits, and
      // it keeps the cast to int exact.
      if (*end != '\0' || n < 0 || n > 86400)
        return usage_error(kProgram, "--retry-seconds needs a number of seconds (0-86400): " + v);
      opt.retry_seconds = static_cast<int>(n);
    } else if (a == "--help" || a == "--version") {
      // A two-entry argument list of program name and this option is built, so the shared code
      // sees the option alone wherever it stood. The temporary array lives until the call has
      // returned.
      return standard_long_options(2, std::array<char*, 2>{argv[0], argv[i]}.data(), kProgram);
    } else {
      return unknown_option(kProgram, a);
    }
  }
  std::string yorl_dir, err;
  if (platform::yorl_dir(&yorl_dir, &err) != 0) {
    platform::print_error_line("yorlproc: " + err);
    return kQueueSetup;
  }
  // The default name is joined on directly, so yorl_dir has to end in a separator. A leading /
  // marks a host path, which must map to a DOS path; other text is taken as a DOS path unchanged.
  if (queue_file.empty()) {
    opt.queue = yorl_dir + "UPLOADS.QUE";
  } else if (queue_file[0] == '/') {
    if (!platform::host_to_dos(queue_file, &opt.queue)) {
      platform::print_error_line("yorlproc: --queue-file " + quoted(queue_file) +
                                 " lies outside every drive of YORL_DRIVES");
      return kQueueSetup;
    }
  } else {
    opt.queue = queue_file;
  }
  // The conferences must be readable before anything is taken from the
  // queue; each pass reads them again, so PCBoard's set-up may change.
  if (proc_readconf() != 0) {
    platform::print_error_line(
        "yorlproc: PCBoard's conferences could not be read (PCBDAT, CNAMES: see above)");
    return kQueueSetup;
  }
  // The runner's passes fill this same global table and release it themselves, so it is handed
  // over empty.
  proc_freeconf();
  return run_upload_queue(yorl_dir, opt);
}

// yorlproc --test FILE [DESCFILE] [options].
int run_test(int argc, char** argv) {
  UploadTestOptions opt;
  // Holds the words that are not options, in their order: first the upload, then the description
  // file if there is one. Options may stand before, between or after them.
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Skipped at any position, since main looks for the word at any position too.
    if (a == "--test") continue;
    if (a == "--help" || a == "--version")
      return standard_long_options(2, std::array<char*, 2>{argv[0], argv[i]}.data(), kProgram);
    std::string err;
    if (a.rfind("--", 0) == 0) {
      // Test requests from the queue go through the same parser, so an option added there works in
      // both places.
      if (!upload_test_option(a, &opt, &err)) return usage_error(kProgram, err);
      continue;
    }
    files.push_back(a);
  }
  if (files.empty() || files.size() > 2)
    return usage_error(kProgram, "--test needs the uploaded FILE and at most a DESCFILE");
  std::string yorl_dir, err;
  if (platform::yorl_dir(&yorl_dir, &err) != 0) {
    platform::print_error_line("yorlproc: " + err);
    return kExitBadUsage;
  }
  // With --no-dupes the read is left out, and with it the waits for a PCBOARD.DAT or CNAMES that
  // cannot be opened.
  if (!opt.no_dupes) proc_readconf();  // without conferences the check is skipped
  const UploadTestResult r =
      run_upload_test(yorl_dir, files[0], files.size() > 1 ? files[1] : "", opt);
  // Names from the command line and the archive: control bytes shown.
  std::fputs(platform::locale_text(platform::argument_utf8(upload_test_report(r)), true).c_str(),
             stdout);
  // A test that could not run gives no verdict, so this returns before settle_pcbfail can touch
  // PCBFAIL.TXT.
  if (r.status == 2) return kExitBadUsage;
  if (settle_pcbfail(r) != 0) {
    // Puts the report ahead of the error line when both streams go to the same place.
    std::fflush(stdout);
    platform::print_error_line(
        std::string("yorlproc: PCBFAIL.TXT in the current folder could not be ") +
        (r.status == 1 ? "written" : "removed") + ": " + platform::last_file_failure_text());
    // A failed upload stays failed even when its reasons could not be written. A pass turns into
    // 2, because a PCBFAIL.TXT left behind would contradict it.
    return r.status == 1 ? 1 : kExitBadUsage;
  }
  return r.status;
}

// Compares whole arguments with their case: --queue matches, --QUEUE and --queue=1 do not.
bool has_word(int argc, char** argv, std::string_view word) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == word) return true;
  return false;
}

}  // namespace
}  // namespace yorl

// The standard streams are opened before anything can print. The mode words are looked for before
// the general options, so "--queue --help" is answered by run_queue, and --queue wins when --test
// is given as well.
int main(int argc, char** argv) {
  yorl::platform::open_standard_streams("yorlproc");
  // PCBoard passes a DOS path, which never starts with "--".
  if (yorl::has_word(argc, argv, "--queue")) {
    yorl::platform::platform_startup(argv[0]);
    yorl::finish(yorl::run_queue(argc, argv));
  }
  if (yorl::has_word(argc, argv, "--test")) {
    yorl::platform::platform_startup(argv[0]);
    yorl::finish(yorl::run_test(argc, argv));
  }
  // A negative result means that no option settled the run and the plain call goes on; zero or
  // more is the exit code. This stands before platform_startup, so --help and --version answer
  // without it.
  const int settled = yorl::standard_long_options(argc, argv, yorl::kProgram);
  // Leaves without finish(), as no conference has been read on this path.
  if (settled >= 0) yorl::platform::program_exit(settled);
  yorl::platform::platform_startup(argv[0]);
  yorl::finish(yorl::run(argc, argv));
}
