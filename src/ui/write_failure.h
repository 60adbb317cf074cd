// The popup that tells the sysop a file could not be written (a save, a
// merge, a copy, a listing): which file, and why, in the host's words.
#pragma once

#include <string>
#include <string_view>

namespace yorl {

// True when a person answers the popups: the console is open on a terminal.
// Headless runs (key scripts, cron) and runs without a console answer none.
bool interactive_run();

// The message string of a write failure:
// "<title>,<prompt>,,<what>,<file>,<cause>,<outcome>,". The file is a DOS
// path (cut from the left when it is too long for the screen); the cause is
// the host layer's text for the last failure (platform::last_file_failure_text,
// "The disk is full."); an empty outcome is left out. Commas in the pieces
// become blanks, so they never split a line.
std::string write_failure_text(std::string_view title, std::string_view prompt,
                               std::string_view what, std::string_view dos_path,
                               std::string_view outcome);

// Shows that popup in col_errormsg. In an interactive run it waits for a key
// ("Press any key"); otherwise it is only logged (YORL_POPUP_LOG) and the run
// goes on, so scripted and unattended runs never block. Call it right after
// the failure, before another file operation can record a cause of its own.
void write_failure(std::string_view title, std::string_view what, std::string_view dos_path,
                   std::string_view outcome);

// The same popup asking "Try again? (Y/N)": true when the sysop answers yes.
// Outside interactive runs it is logged and the answer is no.
bool write_failure_retry(std::string_view title, std::string_view what, std::string_view dos_path,
                         std::string_view outcome);

}  // namespace yorl
