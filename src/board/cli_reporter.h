// The reporter of the programs without a screen (yorl-files, yorl
// --generate): errors on standard error, counted as failures of the run,
// and the files written on standard output. Nobody answers: a message that
// would wait for a key ends the run.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "board/report.h"

namespace yorl {

struct CliReportOptions {
  // Each file the safe replacement writes is printed once (its host path)
  // on standard output.
  bool print_writes = false;
  // The line that ends a run at a message that would wait names that
  // message: "(last message: ...)".
  bool name_last_message = false;
  // Ends the program after that line (it must not return); the run has
  // failed.
  std::function<void()> stop;
};

class CliReporter : public Reporter {
 public:
  // Watches every file the safe replacement writes from now on
  // (platform::set_safe_write_observer) until it is destroyed.
  explicit CliReporter(CliReportOptions options);
  ~CliReporter() override;
  CliReporter(const CliReporter&) = delete;
  CliReporter& operator=(const CliReporter&) = delete;

  bool interactive() const override { return false; }
  bool unattended() const override { return true; }
  // Logs the popup (YORL_POPUP_LOG). An error is written to standard error
  // ("<program>: " and its popup log line) and counted; one whose title
  // starts with "Warning" is written as "<program>: warning: ..." and not
  // counted. Other tones are not shown. A popup that waits (a key, Y/N)
  // ends the run: "the run stopped where it would wait for a key".
  int16_t popup(const Popup& p) override;
  // A failure of the run; the line is the safety net's own.
  void left_alone(std::string_view popup, std::string_view line) override;
  // Logged, the line on standard output; no failure.
  void held(std::string_view popup, std::string_view line) override;

  // "<program>: <text>" on standard error.
  void say(const std::string& text);
  // say(), counted as a failure of the run.
  void fail(const std::string& text);
  int failures() const { return failures_; }

 private:
  void committed(const std::string& host_path, bool ok);

  CliReportOptions options_;
  int failures_ = 0;
  std::string last_message_;
  std::set<std::string> printed_;
};

}  // namespace yorl
