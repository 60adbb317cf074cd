// The last step of a primer run: the database staged in PRIMER.NEW put in
// place so that it appears for every conference or not at all. Everything
// is staged first: the conference folders (MAIN, CONF0001, ...), the new
// CONFINFO.DAT, the records WRITTEN.LST gets, the header copies that stand
// beside the menus, and the report. Then the staging folder is flushed and
// marked ready (the file READY in it, the journal of the run: what stands
// in PRIMER.NEW is to be put in place); only then is anything outside it
// changed. Putting it in place takes each conference folder in turn (the
// old one moved into BACKUP first), then writes the rest, and removes the
// staging folder last. Every step finds out from the folders whether it
// was done, so a run stopped at any point (killed, a full disk) is finished
// by the next primer, and until then yorl asks to run it.
//
// PRIMER.NEW, once ready:
//   MAIN, CONFnnnn   the conference folders
//   CONFINFO.DAT     the new CONFINFO.DAT
//   WRITTEN.ADD      the records of the PCBoard files read, in WRITTEN.LST's
//                    own text (core/written_list.h), merged into it
//   HEADERS.LST      one DOS path a line: the header copy HEADnnnn (n from
//                    0, in order) goes there
//   PRIMER.LOG       the report
//   READY            empty; written last, removed with the folder
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yorl::primer {

// "<root>\PRIMER.NEW".
std::string staging_folder(const std::string& root);
// True when the staging folder of `root` is marked ready: a run that was
// stopped while it put its database in place.
bool staged_run_pending(const std::string& root);

// What goes in place besides the conference folders.
struct StagedExtras {
  std::string confinfo;                                      // CONFINFO.DAT
  std::string written_add;                                   // WRITTEN.LST records
  std::vector<std::pair<std::string, std::string>> headers;  // DOS path, bytes
  std::string log;                                           // PRIMER.LOG
};

// Writes the extras into the staging folder, flushes it to disk and marks
// it ready. False with *err (the file and the cause) when it could not.
bool stage_and_mark_ready(const std::string& root, const StagedExtras& extras, std::string* err);

// Puts a ready staging folder in place (as far as it is not yet), then
// removes it. *done gets a line for each old conference folder kept in
// BACKUP. False with *err when a step failed: the run is then still
// pending, and the next run goes on from there.
bool put_in_place(const std::string& root, std::vector<std::string>* done, std::string* err);

// The cause of the last failed file operation, for a message: " (the disk is
// full)", or "" when none was recorded.
std::string failure_cause();

// Writes bytes to a DOS path: through a safe writer (a temporary file put in
// place whole), or as a plain file (a new file of a staged folder). False
// when the file could not be written (failure_cause() says why).
bool write_safely(const std::string& path, std::string_view bytes);
bool write_file(const std::string& path, std::string_view bytes);

}  // namespace yorl::primer
