// Screen tests: the headless console in the test process and golden screen
// files (see screen_test.h).
#include "support/screen_test.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "support/files.h"
#include "support/recording_backend.h"

namespace yorl::test {
namespace {

// Opens the console on a scripted headless backend and turns its screens into text that tests can
// search or compare. A test first opens the console with a key script; after that, the screen and
// cell readers look at the live console, while the script_ functions read the dump file of this
// process. The counter here is raised by the handler that open_headless installs. Golden checks
// end in text_matches_file, which either compares or, in update mode, rewrites the expected file.
int exhausted = 0;

std::string dump_path() {
  // The process id keeps test processes running at the same time from sharing one dump.
  return ::testing::TempDir() + "/yorl_screen_test_" + std::to_string(getpid()) + ".snap";
}

std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// The dump file belongs to this test process; it goes when the process ends.
struct DumpFileCleanup {
  ~DumpFileCleanup() { std::remove(dump_path().c_str()); }
} dump_file_cleanup;

}  // namespace

std::unique_ptr<platform::ConsoleBackend> headless_from_script(const std::string& script, int mode,
                                                               const std::string& dump_file) {
  platform::HeadlessOptions opt;
  opt.initial_mode = mode;
  opt.dump_file = dump_file;
  // A dump left by an earlier open would otherwise be read as part of this run.
  std::remove(opt.dump_file.c_str());
  std::string bad;
  auto backend = platform::headless_backend_from_script(script, opt, &bad);
  if (!backend) {
    ADD_FAILURE() << "malformed key script token: " << bad;
    // The failure is already recorded, so an empty script stands in and the caller still gets a
    // backend to open.
    backend = platform::headless_backend_from_script(std::string());
  }
  return backend;
}

void open_recorded_headless(const std::string& script, int mode, const std::string& dump_file,
                            std::vector<std::string>* waits) {
  // Empties the caller's list, so it holds only the waits of this console. Unlike open_headless,
  // this neither resets the exhausted counter nor installs its handler.
  waits->clear();
  platform::console_open_with(
      std::make_unique<RecordingBackend>(headless_from_script(script, mode, dump_file), waits));
}

bool any_screen_has(const std::vector<std::string>& screens, const std::string& text) {
  for (const std::string& s : screens)
    if (s.find(text) != std::string::npos) return true;
  return false;
}

std::string dump_snap(const std::string& dump, int n) {
  // The space after the number keeps snap 1 from matching the header of snap 10.
  const std::string head = "=== snap " + std::to_string(n) + " ";
  const size_t at = dump.find(head);
  if (at == std::string::npos) return std::string();
  // The snap runs up to the next header, or to the end of the dump when it is the last one.
  const size_t end = dump.find("=== snap ", at + head.size());
  return dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string dump_snap_row(const std::string& dump, int n, int r) {
  const std::string s = dump_snap(dump, n);
  // Row 1 is the line after the header: for r = 1 the loop does not run and the text between the
  // first and second newline is returned; for r = 3 it steps over two more newlines. A missing
  // snap or a row past the end gives an empty string.
  size_t at = s.find('\n');
  for (int i = 1; i < r && at != std::string::npos; ++i) at = s.find('\n', at + 1);
  if (at == std::string::npos) return std::string();
  const size_t end = s.find('\n', at + 1);
  return s.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

void open_headless(const std::string& script, int mode) {
  platform::console_open_with(headless_from_script(script, mode, dump_path()));
  // Each open starts counting from zero, so a test does not see the count of the one before.
  exhausted = 0;
  platform::set_console_exhausted_handler([] { ++exhausted; });
}

int exhausted_count() { return exhausted; }

std::string script_dump() { return read_file(dump_path()); }

std::string script_snap(int n) { return dump_snap(script_dump(), n); }

std::string screen_snapshot() {
  platform::TextInfo ti;
  platform::con_gettextinfo(&ti);
  // The cursor is relative to the text window, both counted from 1: with winleft 10 and curx 3 the
  // screen column is 12.
  return platform::format_snap(platform::con_buffer(), platform::con_rows(),
                               ti.winleft + ti.curx - 1, ti.wintop + ti.cury - 1,
                               platform::con_getcursortype() != platform::kCursorNone, 1);
}

std::string screen_row(int row) {
  auto rows = platform::con_dump_text();
  // Rows count from 1; one outside the screen gives an empty string instead of a bad index.
  return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[row - 1] : std::string();
}

std::string screen_attr_row(int row) {
  auto rows = platform::con_dump_attr();
  return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[row - 1] : std::string();
}

uint8_t cell_attr(int col, int row) { return platform::con_readcell(col, row).attr; }
uint8_t cell_char(int col, int row) { return platform::con_readcell(col, row).ch; }

::testing::AssertionResult screen_matches_file(const std::string& path) {
  return text_matches_file(screen_snapshot(), path);
}

::testing::AssertionResult text_matches_file(const std::string& got, const std::string& path) {
  const char* update = std::getenv("YORL_UPDATE_GOLDEN");
  // Only the exact value 1 rewrites golden files; with any other value the comparison runs.
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << got;
    if (!out) return ::testing::AssertionFailure() << "cannot write golden file " << path;
    return ::testing::AssertionSuccess();
  }
  const std::string want = read_file(path);
  // read_file gives the same empty string for a missing and an empty file, so an empty golden file
  // counts as missing too.
  if (want.empty())
    return ::testing::AssertionFailure()
           << "missing golden file " << path << " (run with YORL_UPDATE_GOLDEN=1 to write it)";
  if (want == got) return ::testing::AssertionSuccess();
  auto w = split_lines(want), g = split_lines(got);
  // Finds the first line that differs; when one text is a prefix of the other, i stops at the
  // shorter one's end, which is shown as <end>.
  size_t i = 0;
  while (i < w.size() && i < g.size() && w[i] == g[i]) ++i;
  return ::testing::AssertionFailure()
         << "screen differs from " << path << " at line " << i + 1
         << "\n  want: " << (i < w.size() ? w[i] : "<end>")
         << "\n  got:  " << (i < g.size() ? g[i] : "<end>") << "\nwhole screen:\n"
         << got;
}

}  // namespace yorl::test
