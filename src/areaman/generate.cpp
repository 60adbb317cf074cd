// The unattended listing run (yorl --generate): the set-up checks that
// would otherwise end in a question, the conferences one after the other
// through the same routines the Area Manager uses, and the report on
// standard output and standard error.
#include "areaman/generate.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "areaman/area_list.h"
#include "areaman/startup.h"
#include "board/cli_reporter.h"
#include "board/session.h"
#include "config/conf_config.h"
#include "config/conferences.h"
#include "core/conf_paths.h"
#include "core/fileutil.h"
#include "core/yorl_cfg.h"
#include "db/area_db.h"
#include "db/desc_store.h"
#include "db/move_journal.h"
#include "listing/file_list.h"
#include "listing/pcb_files.h"
#include "platform/dos_file.h"
#include "platform/host_log.h"
#include "platform/process.h"
#include "screens/yorl_config.h"

namespace yorl {

namespace con = platform;

namespace {

// Attempts at a listing file that another node holds before the run reports
// it and goes on (an interactive run retries for as long as it is held).
constexpr int kSharedAttempts = 20;

void print_error(const std::string& text) { con::print_error_line("yorl: " + text); }

[[noreturn]] void finish(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  con::program_exit(status);
}

// The run's reporter: every file written is printed once, and a message
// that would wait ends the run, naming the message before it.
CliReporter& report() {
  static CliReporter r({true, true, [] { finish(kGenerateFailed); }});
  return r;
}

void fail(const std::string& text) { report().fail(text); }

[[noreturn]] void no_setup(const std::string& text) {
  print_error(text);
  finish(kGenerateNoSetup);
}

// Every error message is a failure on standard error, except the warnings,
// which say that something was written as the settings ask but may not be
// what the sysop wants (a conference DIR file of no length). A PCBoard file
// that the safety net left alone (changed outside YORL) is a failure too;
// the safety net names it on standard error itself (board/cli_reporter.h).
void watch_the_run(Session& s) {
  set_conference_messages_on_stderr(true);
  s.set_report(&report());
}

void check_database(const Session& s) {
  char probe[128];
  if (fexist(primer_ready_mark(s.YORL_Dir).c_str()) != 0)
    no_setup(std::string("yorl-primer stopped before its database in ") + s.YORL_Dir +
             " was in place: run yorl-primer again to finish it");
  std::snprintf(probe, sizeof probe, "%s\\MAIN\\DIR0000.ADB", s.YORL_Dir);
  if (chkpath(probe) == 1) return;
  no_setup(std::string("no YORL database in ") + s.YORL_Dir +
           " (its folder MAIN is missing): set YORL_DIR to the board's YORL folder, or set the "
           "database up with yorl-primer or yorl");
}

// YORL.CFG, when there is one, must be of this layout: otherwise the
// program would show the old-version text. Without one (a board primer has
// just taken over) the run uses yorl's defaults instead of the first-time
// form. True when there is one.
bool check_config() {
  con::DosFile f;
  if (f.open("YORL.CFG", con::kOpenRead, false) != con::kFileOk) {
    if (fexist("YORL.CFG") == 0) return false;
    no_setup(
        "YORL.CFG in the current directory cannot be read (the current directory must lie "
        "inside a drive of YORL_DRIVES)");
  }
  std::vector<uint8_t> image(kYorlCfgSize);
  const long n = f.read(image.data(), image.size());
  image.resize(n > 0 ? static_cast<size_t>(n) : 0);
  if (yorl_cfg_layout(image) != kCfgLayoutOk)
    no_setup(
        "YORL.CFG in the current directory is of another layout: convert it with yorl-update, "
        "or erase it and set YORL up again with yorl");
  return true;
}

// The conferences to write: the one asked for (which must have an area
// list), or every one that has an area list.
std::vector<int> chosen_conferences(const Session& s, int conference) {
  std::vector<int> out;
  if (conference != kGenerateAll) {
    const std::string unusable = conference_unusable(s, conference);
    if (!unusable.empty()) no_setup(unusable);
    out.push_back(conference);
    return out;
  }
  for (int c = 0; c < s.Number_Confs; ++c)
    if (fexist(area_list_file(s, static_cast<int16_t>(c)).c_str()) != 0) out.push_back(c);
  if (out.empty()) no_setup("no conference has an area list in " + std::string(s.YORL_Dir));
  return out;
}

// One conference: the plain file list (as F7), then the area list saved
// with PCBoard's files (as leaving the conference). A failure already
// reported by a popup is not reported again.
void generate_conference(Session& s, int c) {
  const int before = report().failures();
  s.Conference = static_cast<int16_t>(c);
  if (readarealist(s) < 0) {
    if (report().failures() == before)
      fail("the area list of conference " + std::to_string(c) + " could not be loaded (" +
           area_list_file(s, static_cast<int16_t>(c)) + ")");
    s.Conference = -1;
    return;
  }
  // Entries the shell tools left pending go into their databases first, so
  // the file list shows them too (saving the list writes their DIR files).
  for (int a = 0; a < s.Number_Areas; ++a) merge_pending_area(s, a);
  if (s.ConfListingName[0] == 0) {
    // A board taken over has no Listing File set yet: that is no failure
    // of a nightly run (cron mails what reaches standard error).
    std::printf(
        "conference %d: no Listing File is set (Configure Conference), so no plain file "
        "list was written\n",
        c);
    std::fflush(stdout);
  } else if (makelist(s, static_cast<int16_t>(c)) != 0 && report().failures() == before) {
    fail("the file list of conference " + std::to_string(c) + " was not written");
  }
  savearealist(s);
}

}  // namespace

[[noreturn]] void generate_listings(Session& s, int conference) {
  start_program(s);
  watch_the_run(s);
  EMS_init(s);
  check_database(s);
  if (check_config())
    readconfig(s);
  else
    use_default_config(s);
  s.Shared_Retry_Limit = kSharedAttempts;
  // The popups of readconf are on standard error already.
  const int16_t confs = readconf(s);
  if (confs == kConfNoMemory) finish(kGenerateFailed);
  if (confs < 0) finish(kGenerateNoSetup);
  if (s.Number_Confs < 1) no_setup("PCBoard's conference file (CNAMES) holds no conference");
  // Moves, copies and deletes that a killed yorl left half done are
  // finished or undone before the listings are written from the databases.
  journal_replay(s, [](const std::string& told) { print_error("note: " + told); });
  for (int c : chosen_conferences(s, conference)) generate_conference(s, c);
  finish(report().failures() == 0 ? kGenerateOk : kGenerateFailed);
}

}  // namespace yorl
