// The write-failure popup.
#include "ui/write_failure.h"

#include <cstdint>

#include "core/message_text.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {

// Builds the popup shown when a write fails and picks its form by whether someone can answer. With
// an open console whose backend is not headless, the popup carries a key prompt and gets a time of
// 0; otherwise the prompt is empty and it gets 2000 ms, so an unattended run is not left waiting
// for a key.
bool interactive_run() {
  const platform::ConsoleBackend* be = platform::console_backend();
  return platform::console_is_open() && be != nullptr && !be->is_headless();
}

std::string write_failure_text(std::string_view title, std::string_view prompt,
                               std::string_view what, std::string_view dos_path,
                               std::string_view outcome) {
  // The sixth argument selects the other overload; the failure text is fetched at this moment, so
  // call this before further file work.
  return ::yorl::write_failure_text(title, prompt, what, dos_path, outcome,
                                    platform::last_file_failure_text());
}

void write_failure(std::string_view title, std::string_view what, std::string_view dos_path,
                   std::string_view outcome) {
  const bool ask = interactive_run();
  const std::string text =
      write_failure_text(title, ask ? "Press any key" : "", what, dos_path, outcome);
  int32_t result = 0;
  if (ask) {
    message(col_errormsg, col_errormsg, text.c_str(), &result, 1, 0);
  } else {
    message(col_errormsg, col_errormsg, text.c_str(), &result, 0, 2000);
  }
}

bool write_failure_retry(std::string_view title, std::string_view what, std::string_view dos_path,
                         std::string_view outcome) {
  const bool ask = interactive_run();
  std::string text = write_failure_text(title, ask ? "Select Y/N" : "", what, dos_path, outcome);
  int32_t result = 0;
  if (!ask) {
    message(col_errormsg, col_errormsg, text.c_str(), &result, 0, 2000);
    // With nobody to answer, the reply is no, so a caller that repeats while this returns true
    // stops.
    return false;
  }
  text += ",Try again? (Y/N),";
  const int16_t key = message(col_errormsg, col_errormsg, text.c_str(), &result, 2, 0);
  // Only y or Y means retry; every other key counts as no.
  return key == 'y' || key == 'Y';
}

}  // namespace yorl
