// The demo board generator: writes a small but complete PCBoard board with
// YORL's database beside it into a host directory, which stands for drive
// C: (PCBoard's set-up in C:\PCB, download and upload directories with real
// files, PCBoard's DIR files, and the database in C:\YORL). Everything is
// written with the project's own record encoders, so the board is what the
// programs themselves would read and write.
#pragma once

#include <string>

namespace yorl::demo {

struct DemoOptions {
  // Absolute host directory that becomes drive C:. It is created when
  // missing.
  std::string host_root;
  // Replace a board that is already there (the old C:\PCB and C:\YORL go
  // first) instead of refusing.
  bool force = false;
  // 0: the demo board (three conferences). 3-500: a board of one conference
  // with this many areas, the two upload areas included (for benchmarks).
  int areas = 0;
  // With areas: every regular area holds this many file entries (1-3000)
  // with sizes, dates, three-line descriptions and names shared across
  // areas (so the duplicate finder has work); only the first area's files
  // are on disk. 0: one note file per area.
  int entries = 0;
};

// Results of make_demo_board.
inline constexpr int kDemoOk = 0;
inline constexpr int kDemoExists = -1;       // a board is there and force is off
inline constexpr int kDemoWriteFailed = -2;  // a directory or file could not be written
inline constexpr int kDemoBadOptions = -3;   // areas or entries out of range, root not absolute

// Writes the board. Returns kDemoOk, or a negative result with *err set to
// a one-line message. Installs a drive map of C: = host_root for the
// process (the writer works in DOS paths like the programs).
int make_demo_board(const DemoOptions& opt, std::string* err);

// The DOS paths the board uses, for the programs' environment.
inline constexpr const char* kDemoPcbDat = "C:\\PCB\\PCBOARD.DAT";
inline constexpr const char* kDemoYorlDir = "C:\\YORL";

}  // namespace yorl::demo
