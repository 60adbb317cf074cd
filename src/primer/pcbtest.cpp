// Showing and adding the PCBTEST.BAT lines.
#include "primer/pcbtest.h"

#include <cstdio>
#include <vector>

#include "core/fileutil.h"
#include "core/text.h"
#include "core/written_list.h"
#include "platform/backup.h"
#include "platform/dos_file.h"
#include "platform/host_log.h"
#include "platform/process.h"

namespace yorl::primer {
namespace {

constexpr const char* kWaitProgram = "YORLTEST.COM";

// The test's virus scan and what it needs: ClamAV installed without its
// signatures makes every scan a scanner error, and a scanner error fails
// the upload.
constexpr const char* kScanNote =
    "The test's virus scan uses ClamAV when it is installed (clamdscan or\n"
    "clamscan), which needs its signatures: run freshclam once (Debian's\n"
    "clamav-freshclam keeps them current). Without them every upload fails\n"
    "with \"scanner error: no signature database: run freshclam\"; add\n"
    "--scan-errors-pass to the test line to let uploads pass when the scanner\n"
    "cannot scan.\n";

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

// The lines of an emulator, the test first.
std::vector<std::string> lines_for(std::string_view emulator, std::string_view root) {
  return {pcbtest_test_line(emulator, root), pcbtest_line(emulator, root)};
}

// The built or installed YORLTEST.COM: beside the program (a build tree, or
// a board's YORL folder), else in the installed share/yorl. "" when neither
// has it.
std::string wait_program_host() {
  const std::string exe = platform::program_path();
  std::vector<std::string> places = {exe.substr(0, exe.rfind('/') + 1) + kWaitProgram};
  const std::string data = platform::installed_data_dir();
  if (!data.empty()) places.push_back(data + kWaitProgram);
  for (const std::string& p : places) {
    platform::DosFile f;
    if (f.open_host(p, platform::kOpenRead, false) == platform::kFileOk) return p;
  }
  return "";
}

// Puts YORLTEST.COM into the YORL folder (unless the same is there). 0, or
// -1 after a line on standard error.
int install_wait_program(std::string_view root) {
  const std::string from = wait_program_host();
  if (from.empty()) {
    platform::print_error_line(std::string("yorl-primer: ") + kWaitProgram +
                               " was not found beside the program or in share/yorl (it is "
                               "built with nasm); nothing was changed");
    return -1;
  }
  std::string bytes, there;
  platform::DosFile in;
  char buf[8192];
  if (in.open_host(from, platform::kOpenRead, false) != platform::kFileOk) return -1;
  for (long n; (n = in.read(buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
  in.close();
  const std::string to = std::string(root) + "\\" + kWaitProgram;
  if (read_whole_file(to, &there) == 0 && there == bytes) return 0;
  platform::SafeWriter w;
  if (w.open(to, false) != platform::kFileOk ||
      w.file().write(bytes.data(), bytes.size()) != static_cast<long>(bytes.size()) ||
      w.commit() != 0) {
    platform::print_error_line("yorl-primer: cannot write " + to + ": " +
                               platform::last_file_failure_text() + "; nothing else was changed");
    return -1;
  }
  std::printf("Put %s into %s\n", kWaitProgram, to.c_str());
  return 0;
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

std::string pcbtest_test_line(std::string_view emulator, std::string_view root) {
  if (emulator == "dosbox") return std::string(root) + "\\" + kWaitProgram + " %1 %3";
  return "unix /usr/local/bin/yorlproc-bbs --test %1 %3";
}

int pcbtest(std::string_view pcbdat, std::string_view root, std::string_view emulator, bool apply) {
  const std::string dat(pcbdat);
  const size_t slash = dat.rfind('\\');
  const std::string bat =
      (slash == std::string::npos ? std::string() : dat.substr(0, slash + 1)) + "PCBTEST.BAT";
  std::string bytes;
  const bool exists = read_whole_file(bat, &bytes) == 0;
  const auto shown = [](const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "    " + l + "\n";
    return out;
  };
  if (emulator.empty()) {
    std::printf(
        "PCBTEST.BAT (%s) runs for every upload. Add the lines for your emulator\n"
        "(the upload test, then the recording of the upload):\n\n"
        "  dosemu2 (its unix command runs the wrapper script of the README):\n%s\n"
        "  DOSBox (YORLTEST.COM asks the queue runner on the host to test the\n"
        "  upload and waits for its answer; the ECHO line queues the upload):\n%s\n"
        "primer --pcbtest=dosemu --apply (or =dosbox) adds them once.\n\n%s",
        bat.c_str(), shown(lines_for("dosemu", root)).c_str(),
        shown(lines_for("dosbox", root)).c_str(), kScanNote);
    return 0;
  }
  const std::vector<std::string> lines = lines_for(emulator, root);
  std::vector<std::string> missing;
  for (const std::string& l : lines)
    if (!exists || !holds_line(bytes, l)) missing.push_back(l);
  if (!apply) {
    std::printf(
        "Add these lines to the end of %s:\n\n%s\n%s\n\n%s", bat.c_str(), shown(lines).c_str(),
        missing.empty() ? "They are there already." : "primer --pcbtest=... --apply adds them.",
        kScanNote);
    return 0;
  }
  if (!exists) {
    platform::print_error_line("yorl-primer: " + bat + " was not found; nothing was changed");
    return 1;
  }
  if (emulator == "dosbox" && install_wait_program(root) != 0) return 1;
  if (missing.empty()) {
    std::printf("%s already holds the lines:\n%s", bat.c_str(), shown(lines).c_str());
    return 0;
  }
  // The file is opened for its replacement first: one that cannot be
  // written (read-only, a folder that is not writable) is said so, with the
  // cause, before a copy of it is kept.
  const auto cannot_write = [&bat]() {
    platform::print_error_line("yorl-primer: cannot write " + bat + ": " +
                               platform::last_file_failure_text() + " It was left as it was.");
    return 1;
  };
  platform::SafeWriter w;
  platform::clear_file_failure();
  if (w.open(bat, false) != platform::kFileOk) return cannot_write();
  std::string kept;
  platform::clear_file_failure();
  if (platform::backup_copy(bat, backup_folder(root), &kept) != 0) {
    platform::print_error_line("yorl-primer: cannot keep a copy of " + bat + " in " +
                               backup_folder(root) + ": " + platform::last_file_failure_text() +
                               " Nothing was changed.");
    return 1;
  }
  // A batch file may end in a Ctrl-Z or without a line end.
  while (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
  for (const std::string& l : missing) bytes += l + "\r\n";
  platform::clear_file_failure();
  if (w.file().write(bytes.data(), bytes.size()) != static_cast<long>(bytes.size()) ||
      w.commit() != 0)
    return cannot_write();
  std::printf("Added to %s:\n%sThe old file is kept in %s\n", bat.c_str(), shown(missing).c_str(),
              kept.c_str());
  if (emulator == "dosbox")
    std::printf("The upload test is answered by the queue runner: yorlproc --queue (README).\n");
  std::printf("\n%s", kScanNote);
  return 0;
}

}  // namespace yorl::primer
