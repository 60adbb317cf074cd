// Test support: an old PCBoard board, written as boards are after years of
// use by PCBoard, its set-up program, DOS editors and the sysop's Linux
// editor, for the end-to-end runs of primer and yorl that take it over:
// three conferences; text and "%" lines between the entries of unsorted and
// sorted areas; a DIR file that two areas share; DIR files, a menu and a
// DLPATH.LST with bare LF line ends, with a final Ctrl-Z; tabs, a zero byte,
// overlong lines, names without extension, CP437 text; files whose dates on
// disk differ from the listing; a DLPATH.LST in no order, with a path in no
// area that holds listed files and an area's path listed twice; a
// conference without a DIR menu. Drive C: is the board's root.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "support/e2e.h"

namespace yorl::test {

struct OldBoard {
  // Every file PCBoard owns (DIR.LST, DLPATH.LST, the menus, the DIR files),
  // by its path relative to the board's root, with its bytes as written.
  std::map<std::string, std::string> pcb_files;
  // Of the DIR files, the lines (numbered from 1) that cannot come back as
  // they stand, which primer's report must name: a line split, one with a
  // zero byte, one in another layout, one a sort moves.
  std::map<std::string, std::set<int>> changing_lines;
  // The DIR file of each area of each conference (conference, area from 1).
  std::map<std::pair<int, int>, std::string> dir_file_of;
  // Files on disk whose date is not the one their entry lists, and that
  // date (board-relative path, listed packed date).
  std::map<std::string, uint16_t> misdated;
  // The environment the programs run in on the board (YORL_DIR, PCBDAT).
  std::map<std::string, std::string> env;
  int conferences = 0;
};

// Writes the board into `board` (YORL's folder C:\YORL is made, empty).
// Returns false when a file could not be written.
bool write_old_board(const TempBoard& board, OldBoard* out);

}  // namespace yorl::test
