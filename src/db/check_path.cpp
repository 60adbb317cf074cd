// The directory check of the area editor, the marked-file copy and the
// Configure Conference form: an invalid drive is reported, a missing
// directory is offered for creation with the caller's question.
#include "db/check_path.h"

#include <cstdio>

#include "board/report.h"
#include "core/fileutil.h"

namespace yorl {

int16_t CheckPath(Session& s, const char* path, const char* question) {
  char msg[200];
  int16_t found = chkpath(path);
  if (found == 1) return 1;
  if (found == -2) {
    std::snprintf(msg, sizeof msg,
                  "Directory Error,,,Invalid Drive Letter,%s,Please correct and try again,", path);
    s.report().error(msg, 2000);
    return -2;
  }
  if (!s.report().ask(question, Tone::kWarning)) return 0;
  makepath(path);
  if (chkpath(path) != 0) return 1;
  std::snprintf(
      msg, sizeof msg,
      "Directory Warning,,,Couldn't create directory,%s,Check the drive letter and retry,", path);
  s.report().error(msg, 2500);
  return 0;
}

}  // namespace yorl
