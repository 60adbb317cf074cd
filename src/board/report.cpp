// The reporter's shared calls and the program's reporter.
#include "board/report.h"

#include <cstdio>
#include <string>

#include "board/session.h"
#include "core/message_text.h"
#include "platform/cli_text.h"
#include "platform/dos_file.h"
#include "platform/host_log.h"

namespace yorl {

namespace {

// Builds the calls that reporters share on top of the virtual popup(), and supplies the fallback
// reporter, which logs a popup and answers 0. The wording and the wait of a failure message depend
// on interactive(), the extra output line on unattended(). The free functions at the end reach the
// reporter through the program's session.
class LogOnlyReporter : public Reporter {
 public:
  bool interactive() const override { return false; }
  int16_t popup(const Popup& p) override {
    platform::host_log_line("YORL_POPUP_LOG", popup_log_entry(p.text));
    return 0;
  }
};

}  // namespace

Reporter& log_only_reporter() {
  // Built at the first call, so it is ready whenever a session without a reporter asks for it.
  static LogOnlyReporter log_only;
  return log_only;
}

bool Reporter::ask(std::string_view text, Tone tone) {
  // Every key but y or Y means no, including 0 from a popup that did not wait, -1 from one not
  // shown and 27 for ESC.
  const int16_t key = popup({text, tone, Wait::kYesNo, 0});
  return key == 'y' || key == 'Y';
}

void Reporter::file_failure(std::string_view title, std::string_view what,
                            std::string_view dos_path, std::string_view outcome) {
  // Read once, so that the prompt in the text and the wait of the popup agree.
  const bool wait = interactive();
  const std::string text = write_failure_text(title, wait ? "Press any key" : "", what, dos_path,
                                              outcome, platform::last_file_failure_text());
  if (wait)
    popup({text, Tone::kError, Wait::kKey, 0});
  else
    popup({text, Tone::kError, Wait::kNone, 2000});
}

bool Reporter::file_failure_retry(std::string_view title, std::string_view what,
                                  std::string_view dos_path, std::string_view outcome) {
  const bool wait = interactive();
  std::string text = write_failure_text(title, wait ? "Select Y/N" : "", what, dos_path, outcome,
                                        platform::last_file_failure_text());
  if (!wait) {
    // Returning no without asking ends a caller's retry loop when nobody can answer.
    popup({text, Tone::kError, Wait::kNone, 2000});
    return false;
  }
  text += ",Try again? (Y/N),";
  return ask(text, Tone::kError);
}

void Reporter::left_alone(std::string_view popup, std::string_view line) {
  // The parameter hides the member popup() here, so the call goes through error(); held() names
  // its parameter popup_text and can call popup() directly.
  error(popup, 3000);
  if (unattended()) platform::print_error_line(line);
}

void Reporter::held(std::string_view popup_text, std::string_view line) {
  popup({popup_text, Tone::kWarning, Wait::kNone, 3000});
  if (unattended()) print_note(line);
}

void print_note(std::string_view line) {
  // The newline is added after the conversion, which is meant for the control bytes within the
  // line.
  const std::string out = platform::visible_controls(line, false) + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

// Looked up at each call, so a reporter set later takes effect at once; a reference kept by a
// caller would not follow the change.
Reporter& reporter() { return program_session().report(); }

void set_reporter(Reporter* r) { program_session().set_report(r); }

}  // namespace yorl
