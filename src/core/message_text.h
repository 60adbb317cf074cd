// The text of a popup's message string, apart from any screen: the pieces a
// popup shows, the line the popup log (YORL_POPUP_LOG) and the command-line
// programs' standard error give of it, and the message of a failed write.
#pragma once

#include <string>
#include <string_view>

namespace yorl {

// The popup log's line of a message string "title,prompt,line,...": the
// title and the body lines (from the third field on) that hold more than
// blanks, joined by " | ", in UTF-8. The prompt and the blank lines that
// space a popup out carry nothing a reader of the log needs.
std::string popup_log_entry(std::string_view message);

// The message string of a write failure:
// "<title>,<prompt>,,<what>,<file>,<cause>,<outcome>,". The file is a DOS
// path (cut from the left when it is too long for the screen); the cause is
// the host layer's text for the failure ("The disk is full."), and when it
// is empty a plain "The file could not be written."; an empty outcome is
// left out. Commas in the pieces become blanks, so they never split a line.
std::string write_failure_text(std::string_view title, std::string_view prompt,
                               std::string_view what, std::string_view dos_path,
                               std::string_view outcome, std::string_view cause);

}  // namespace yorl
