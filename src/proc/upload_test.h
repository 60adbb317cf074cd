// The upload test (yorlproc --test FILE [DESCFILE], PCBTEST.BAT's checks
// done on the host): the archive's integrity, its members' names, the same
// contents already on the board, a virus scanner, and the description
// taken from the archive's FILE_ID.DIZ. Shared by the program PCBTEST.BAT
// runs and by the queue runner, which answers the test requests of a board
// under DOSBox; they differ only in where the reasons of a failure go
// (PCBFAIL.TXT in the current folder, or the request's answer file).
#pragma once

#include <string>
#include <vector>

namespace yorl {

// The settings of the checks: options on the PCBTEST.BAT line.
struct UploadTestOptions {
  bool allow_encrypted = false;   // --allow-encrypted: encrypted members pass
  bool no_dupes = false;          // --no-dupes: no duplicate check
  bool scan_errors_pass = false;  // --scan-errors-pass: a scanner error passes
  bool keep_description = false;  // --keep-description: DESCFILE is left as it is
};

// Takes one option word into *opt. False (with *err) for a word that is no
// option of the test.
bool upload_test_option(const std::string& word, UploadTestOptions* opt, std::string* err);

enum class CheckState { kPassed, kFailed, kSkipped };

// One check's outcome, as the report shows it: "<name>: <word>[: <detail>]".
struct CheckReport {
  std::string name;  // "integrity", "names", "duplicate", "virus scan", "description"
  CheckState state = CheckState::kSkipped;
  std::string word;    // "passed", "failed", "skipped", or the description's own
  std::string detail;  // one line (may be empty)
  // A failed check's reasons, one line each, for PCBFAIL.TXT.
  std::vector<std::string> reasons;
  // More lines for the report only (a tester's or scanner's output).
  std::vector<std::string> notes;
};

struct UploadTestResult {
  int status = 2;           // 0 passed, 1 failed, 2 the test could not run
  std::string setup_error;  // status 2: why
  std::string name;         // the upload's file name, as the report shows it
  std::vector<CheckReport> checks;
};

// Tests the upload at `file` (a DOS path as PCBoard passes it, or a host
// path starting with "/") and, when it passes, replaces the description
// file `desc` (DOS or host path, may be empty) with the archive's
// FILE_ID.DIZ or DESC.SDI. yorl_dir is the database root (ending in '\'):
// its YORL.CFG gives the de-archiver table, its HASHES.DAT the digests
// known; the conferences (proc_readconf) give the download paths. Never
// exits; writes nothing but DESCFILE and HASHES.DAT.
UploadTestResult run_upload_test(const std::string& yorl_dir, const std::string& file,
                                 const std::string& desc, const UploadTestOptions& opt);

// The report lines (each ending in a line feed): one per check, then the
// verdict.
std::string upload_test_report(const UploadTestResult& r);

// The reasons of a failed test as PCBFAIL.TXT holds them: "<check>:
// <reason>" lines ended by CR LF; "" for a test that did not fail.
std::string upload_test_failure_text(const UploadTestResult& r);

// PCBoard's convention in the current folder: a failed test leaves
// PCBFAIL.TXT with the reasons (replacing one that was there), any other
// outcome leaves none. 0, or -1 when PCBFAIL.TXT could not be written or
// removed (the cause is the host layer's).
int settle_pcbfail(const UploadTestResult& r);

}  // namespace yorl
