// Tests of the text of message strings: the popup log's line and the
// message of a failed write.
#include "core/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace yorl {
namespace {

TEST(PopupLogEntry, TitleAndTheLinesThatHoldSomething) {
  struct Case {
    const char* message;
    const char* want;
  } cases[] = {
      {"READFLST ERROR,,,Cannot open file,", "READFLST ERROR | Cannot open file"},
      // The prompt is never logged; blank lines are left out.
      {"Save Error,Press any key,,Couldn't open,   ,C:\\YORL\\X,",
       "Save Error | Couldn't open | C:\\YORL\\X"},
      {"Title only", "Title only"},
      {"Title,prompt", "Title"},
      {"Title,prompt,", "Title"},
      {",,,a line,", " | a line"},
      {"", ""},
      // A last line without its comma still counts.
      {"T,,,one,two", "T | one | two"},
      // Code page 437 comes out as UTF-8 (225 is a beta).
      {"YORL \xE1,,,v\xE1,", "YORL \xC3\x9F | v\xC3\x9F"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(popup_log_entry(c.message), c.want) << "message: " << c.message;
}

TEST(WriteFailureText, PiecesInTheirFieldsAndCommasBlanked) {
  struct Case {
    const char* what;
    std::string path;
    const char* outcome;
    const char* cause;
    std::string want;
  } cases[] = {
      {"YORL could not write", "C:\\PCB\\DIR1", "The old file was kept.", "The disk is full.",
       "Error,Press any key,,YORL could not write,C:\\PCB\\DIR1,The disk is full.,The old file was "
       "kept.,"},
      // No outcome: its line is left out; no cause: the plain one.
      {"w", "C:\\A", "", "", "Error,Press any key,,w,C:\\A,The file could not be written.,"},
      // Commas would split lines.
      {"a,b", "C:\\X,Y", "o,k", "c,d", "Error,Press any key,,a b,C:\\X Y,c d,o k,"},
      // A path longer than a popup line is cut from the left to 72 columns.
      {"w", "C:\\" + std::string(80, 'D'), "", "x",
       "Error,Press any key,,w,..." + std::string(69, 'D') + ",x,"},
      {"w", "C:\\" + std::string(69, 'D'), "", "x",
       "Error,Press any key,,w,C:\\" + std::string(69, 'D') + ",x,"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(write_failure_text("Error", "Press any key", c.what, c.path, c.outcome, c.cause),
              c.want)
        << "what: " << c.what << " path: " << c.path;
}

}  // namespace
}  // namespace yorl
