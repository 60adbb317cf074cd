// End-to-end test support: a temporary board directory mapped as drive C:,
// and runs of the real programs on it through the headless console.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace yorl::test {

// A temporary directory that is removed (with everything in it) when the
// object goes away. Drive C: of the programs run on it is this directory.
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
  bool mkdirs(const std::string& rel) const;

 private:
  std::string root_;
};

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;  // standard output
  std::string err;  // standard error
  std::string dump; // the headless screen dump file (SNAP output and the final dump)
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

// Splits a headless dump into its frames: each frame is the text rows that
// follow one "=== snap" line.
std::vector<std::vector<std::string>> dump_frames(const std::string& dump);

}  // namespace yorl::test
