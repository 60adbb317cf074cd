// Showing and adding the PCBTEST.BAT line.
#include "primer/pcbtest.h"

#include <cstdio>

#include "core/fileutil.h"
#include "core/text.h"
#include "core/written_list.h"
#include "platform/backup.h"
#include "platform/dos_file.h"
#include "platform/host_log.h"

namespace yorl::primer {
namespace {

// True when a line of the batch file is the line (case and blanks aside).
bool holds_line(std::string_view bat, const std::string& line) {
  // Walks the text line by line, with at on the start of the current line, and stops at the first
  // match.
  size_t at = 0;
  while (at < bat.size()) {
    size_t lf = bat.find('\n', at);
    // A last line without a line end counts too; at then moves past the end and the loop stops.
    if (lf == std::string_view::npos) lf = bat.size();
    std::string l(bat.substr(at, lf - at));
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
    size_t lead = l.find_first_not_of(' ');
    // An empty or blank line has no first character to compare from and is skipped.
    if (lead != std::string::npos && equals_no_case(l.substr(lead), line)) return true;
    at = lf + 1;
  }
  return false;
}

}  // namespace

std::string pcbtest_line(std::string_view emulator, std::string_view root) {
  // root must come without a trailing backslash, as run in main.cpp passes it: C:\YORL gives ECHO
  // %1>>C:\YORL\UPLOADS.QUE. ECHO would write a blank before the >> after the name, so there is
  // none.
  if (emulator == "dosbox") return "ECHO %1>>" + std::string(root) + "\\UPLOADS.QUE";
  // Used for every other name, so callers must have checked it, as parse_args does.
  return "unix /usr/local/bin/yorlproc-bbs %1 %2";
}

int pcbtest(std::string_view pcbdat, std::string_view root, std::string_view emulator, bool apply) {
  const std::string dat(pcbdat);
  const size_t slash = dat.rfind('\\');
  // The backslash is kept: C:\PCB\PCBOARD.DAT gives C:\PCB\PCBTEST.BAT. A bare file name means the
  // current folder.
  const std::string bat =
      (slash == std::string::npos ? std::string() : dat.substr(0, slash + 1)) + "PCBTEST.BAT";
  std::string bytes;
  const bool exists = read_whole_file(bat, &bytes) == 0;
  if (emulator.empty()) {
    std::printf(
        "PCBTEST.BAT (%s) runs for every upload. Add the line for your emulator:\n\n"
        "  dosemu2 (its unix command runs the wrapper script of the README):\n    %s\n\n"
        "  DOSBox (queues the upload for the upload processor on the host):\n    %s\n\n"
        "primer --pcbtest=dosemu --apply (or =dosbox) adds it once.\n",
        bat.c_str(), pcbtest_line("dosemu", root).c_str(), pcbtest_line("dosbox", root).c_str());
    return 0;
  }
  const std::string line = pcbtest_line(emulator, root);
  const bool present = exists && holds_line(bytes, line);
  if (!apply) {
    std::printf("Add this line to the end of %s:\n\n    %s\n\n%s\n", bat.c_str(), line.c_str(),
                present ? "It is there already." : "primer --pcbtest=... --apply adds it.");
    return 0;
  }
  // The batch file is never created here, only added to.
  if (!exists) {
    platform::print_error_line("yorl-primer: " + bat + " was not found; nothing was changed");
    return 1;
  }
  // Makes a second --apply harmless: no new backup, no second line.
  if (present) {
    std::printf("%s already holds the line:\n    %s\n", bat.c_str(), line.c_str());
    return 0;
  }
  std::string shown;
  // The copy must exist before the file is changed; without it nothing is written.
  if (platform::backup_copy(bat, backup_folder(root), &shown) != 0) {
    platform::print_error_line("yorl-primer: cannot keep a copy of " + bat + " in " +
                               backup_folder(root) + "; nothing was changed");
    return 1;
  }
  // A batch file may end in a Ctrl-Z or without a line end.
  while (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  // Otherwise the new line would be joined to the last command and both would be lost.
  if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
  bytes += line + "\r\n";
  // The tests run in this order, so commit is reached only after a complete write.
  platform::SafeWriter w;
  if (w.open(bat, false) != platform::kFileOk ||
      w.file().write(bytes.data(), bytes.size()) != static_cast<long>(bytes.size()) ||
      w.commit() != 0) {
    platform::print_error_line("yorl-primer: cannot write " + bat + "; it was left as it was");
    return 1;
  }
  std::printf("Added to %s:\n    %s\nThe old file is kept in %s\n", bat.c_str(), line.c_str(),
              shown.c_str());
  return 0;
}

}  // namespace yorl::primer
