// The description lists other BBS packages and DOS tools keep beside their
// files, read and written: FILES.BBS (Maximus, RemoteAccess, Mystic,
// Synchronet's ADDFILES and many more) and DESCRIPT.ION (4DOS, Take Command,
// file managers). Pure: bytes in, names and description lines out.
//
// Both are DOS text files: lines end at LF (a CR before it is dropped), a
// Ctrl-Z ends the file, tabs and other control characters count as blanks,
// trailing blanks are dropped.
//
// FILES.BBS, in its common forms:
//   NAME.EXT  description           name from column 1, blanks, the text
//   NAME.EXT                        a file without a description
//      | more text / (blanks) more  a continuation line: leading blanks, an
//   |more text                      optional "|" and one blank after it,
//                                   then one more description line
// A blank line ends the entry above it. Any other line (a header, a
// separator, a name that is no DOS name, a continuation with no entry
// before it) is a problem line: reported, not read.
//
// DESCRIPT.ION: one line per file, the name, a blank, the description. A
// name holding blanks stands in double quotes ("long name.zip" text). A
// description may end in a Ctrl-D (4) followed by data of the program that
// wrote it; after the pair Ctrl-D 0xC2 the text holds several lines
// separated by the two characters "\n". Names that are not DOS names (long
// file names) are problem lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/adb_line.h"

namespace yorl {

struct ListedFile {
  std::string name;                // upper-cased DOS name, "NAME.EXT" or "NAME"
  std::vector<std::string> lines;  // description lines as written (not wrapped)
  int line = 0;                    // its line in the file, from 1
};

struct ListProblem {
  int line = 0;      // from 1
  std::string text;  // the line as read
  std::string why;   // what is wrong with it
};

struct DescList {
  std::vector<ListedFile> files;
  std::vector<ListProblem> problems;
};

DescList read_files_bbs(std::string_view bytes);
DescList read_descript_ion(std::string_view bytes);

// The lists of the file entries among `entries` (comment lines have no place
// in them), with CR LF line ends. FILES.BBS: the name in 12 columns and a
// blank, the first description line; each further line as a continuation,
// 13 blanks, "| " and the line. DESCRIPT.ION: the name, a blank and the
// description, several lines joined by "\n" and marked with Ctrl-D 0xC2
// (joined by blanks instead, unmarked, when a line holds "\n" itself, which
// would read back as a line break).
std::string write_files_bbs(const std::vector<AdbEntry>& entries);
std::string write_descript_ion(const std::vector<AdbEntry>& entries);

// The lines of a text split at every LF ("" gives one empty line).
std::vector<std::string> split_lines(const std::string& text);

}  // namespace yorl
