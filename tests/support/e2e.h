// End-to-end test support: a temporary board directory mapped as drive C:,
// and runs of the real programs on it through the headless console.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace yorl::test {

// A temporary directory that is removed (with everything in it) when the
// object goes away. Drive C: of the programs run on it is this directory.
// The constructor throws std::runtime_error with the cause when the folder
// cannot be made, so the test fails there (in the fixture's constructor or
// the test body) instead of running on another folder.
class TempBoard {
 public:
  TempBoard();
  ~TempBoard();
  TempBoard(const TempBoard&) = delete;
  TempBoard& operator=(const TempBoard&) = delete;

  const std::string& root() const { return root_; }
  // Host path of a path relative to the root ("PCB/PCBOARD.DAT").
  std::string host(const std::string& rel) const;
  // Writes a file (parent directories created). Returns false on failure.
  bool write(const std::string& rel, const std::string& bytes) const;
  // Reads a whole file; empty when missing (see exists).
  std::string read(const std::string& rel) const;
  bool exists(const std::string& rel) const;
  // Sets a file's modification time to noon (local time) of a packed DOS
  // date. Returns false on failure.
  bool set_dos_date(const std::string& rel, unsigned date) const;
  bool mkdirs(const std::string& rel) const;

 private:
  std::string root_;
};

struct RunResult {
  int status = -1;   // exit status, or 128 + signal number
  std::string out;   // standard output
  std::string err;   // standard error
  std::string dump;  // the headless screen dump file (SNAP output and the final dump)
};

struct RunOptions {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // added to a clean environment
  std::string keys;                        // headless key script (YORL_KEYS)
  std::string cwd;                         // host working directory; default the board root
  int timeout_seconds = 60;
};

// Runs one of the programs (by name, from the build's bin directory) with
// YORL_CONSOLE=headless, YORL_DRIVES="C=<board root>", YORL_CLOCK pinned to
// "2026-12-19 10:30:00" unless options override them.
RunResult run_program(const TempBoard& board, const std::string& program, const RunOptions& opt);

// The path of a built program.
std::string program_file(const std::string& program);

// Runs any executable by its host path, with the same environment and
// options as run_program (the tools in the build's tools directory, e.g.).
RunResult run_file(const TempBoard& board, const std::string& path, const RunOptions& opt);

// Starts an executable by its host path without waiting for it, with
// exactly the environment given, standard output and error both written to
// the host file out_host (made anew, or added to when append is set), and
// the working directory cwd (unchanged when empty). Returns its process id
// (reap it with waitpid), or -1 when it could not be started.
pid_t spawn_file(const std::string& path, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, const std::string& out_host,
                 const std::string& cwd = "", bool append = false);

// A program started on the board and left running, as run_program runs it
// but with files of its own (".<tag>.keys", ".<tag>.dump", ".<tag>.out",
// ".<tag>.err" in the board's root), so several can run at once: a key
// script's TOUCH and AWAIT (platform/headless_backend.h) hold one at a
// point while another runs. A program still running when the object goes
// is killed.
class Started {
 public:
  Started(const TempBoard& board, const std::string& program, const RunOptions& opt,
          const std::string& tag);
  ~Started();
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  // Waits for the end (killed once opt.timeout_seconds have passed since
  // the start): the exit status, what it wrote and its screen dump.
  RunResult finish();

 private:
  std::string keys_, dump_, out_, err_;
  std::chrono::steady_clock::time_point deadline_;
  pid_t pid_ = -1;
};

// Waits until the board's file `rel` exists: true, or false after
// `seconds`.
bool wait_for_file(const TempBoard& board, const std::string& rel, int seconds = 60);

// The path of a built helper tool (mkhelp, mkdemo) in the build's tools
// directory.
std::string tool_file(const std::string& tool);

// A folder holding an ISO-8859-1 locale, en_US.ISO-8859-1, made with
// localedef once per test program (the machine need not have one): give it
// as LOCPATH with LANG=en_US.ISO-8859-1 (it holds the system's C.UTF-8
// too, which the C library would not find beside LOCPATH). Empty, with *why
// set, when
// localedef could not make it (the Debian package locales provides it).
std::string latin1_locale_path(std::string* why);

// Writes the demo board into the board's root with the mkdemo tool (extra
// arguments, e.g. "--areas", "500", go before the directory). Returns the
// tool's run.
RunResult make_demo(const TempBoard& board, const std::vector<std::string>& args = {});

// One file of a board as a snapshot keeps it.
struct FileState {
  std::string bytes;
  int64_t mtime_ns = 0;
  bool operator==(const FileState&) const = default;
};
// Every file below the board's root (path relative to it, "/" separated),
// except the run's own files at the top (names starting with "."), which
// run_program writes, and empty lock files (*.LCK), which hold no data. Two snapshots compare equal
// when no file was added, removed, rewritten or touched.
std::map<std::string, FileState> snapshot(const TempBoard& board);
// The relative paths whose state differs between two snapshots (added,
// removed or changed), for failure messages.
std::vector<std::string> changed_files(const std::map<std::string, FileState>& before,
                                       const std::map<std::string, FileState>& after);

// Whether text holds part.
inline bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
// How many times needle stands in hay (overlapping ones too).
inline size_t count_of(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

// Splits a headless dump into its frames: each frame is the text rows that
// follow one "=== snap" line.
std::vector<std::vector<std::string>> dump_frames(const std::string& dump);
// A frame's rows as one text, each row ended by a newline.
std::string frame_text(const std::vector<std::string>& frame);

}  // namespace yorl::test
