// The description matcher: fills in the empty (or still default)
// descriptions of the loaded area's file entries from the description file
// the sysop keeps (Settings.Desc_File), one line per file name with its
// description, and removes the lines it used from that file.
//
// Description file lines: the file name in columns 1-12 ("NAME.EXT"), two
// blanks, the description from column 15 (at most 72 characters count). The
// four heading lines the configuration screen writes are read like any
// other line. A used line has its first 10 characters overwritten with
// asterisks until the file is rewritten at the end of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/session.h"

namespace yorl {

// Lines are read in batches of up to 500 names of 13 bytes each, in one
// buffer of 7500 bytes on the far heap.
inline constexpr int kDescBatch = 500;
inline constexpr int kDescNameBytes = 13;
inline constexpr int kDescBufferBytes = 7500;
// Characters of a line that count (the rest of a longer line is skipped
// over, never taken as a line of its own).
inline constexpr int kDescLineMax = 199;
// Characters of a description that count (the heading says the rest is
// cut off).
inline constexpr size_t kDescTextMax = 72;
// The mark of a used line.
inline constexpr char kDescUsedMark[] = "**********";

// The file name a line names, upper-cased, cut to 13 characters (the line
// may end in its line feed, which is ignored):
// - a "." within the first 13 characters: those 13 characters with every
//   blank removed ("FOO.ZIP      Text" gives "FOO.ZIP");
// - otherwise the first word, and when one of the 9 characters after the
//   blank that ends it is not a blank, "." and the 3 characters from the
//   first such one ("FOO      ZIP" gives "FOO.ZIP").
// An empty line gives "", which names no entry.
std::string desc_line_name(std::string_view line);

// The description a line gives: from the first character at column 15 or
// later that is not a blank (column 73 when columns 15-72 are all blank),
// without its line feed, cut to kDescTextMax characters, trailing blanks
// removed. "" for a line shorter than 15 characters.
std::string desc_line_text(std::string_view line);

// F7 "Description Matcher" on the loaded table. Every file entry whose
// description is empty or equals Settings.Def_Desc gets the description of
// the first line of the file that names it (compared without regard to
// case), rewrapped into lines of at most 45 characters; the entry becomes
// listed (set_status) and the line is marked used. When anything was added
// the file is rewritten without its used lines, empty lines and lines that
// begin with a blank (replacing it safely; when the new file cannot be
// written the old one stays, its used lines marked). An entry whose text
// cannot be given room in the description store keeps its description, and
// its line stays unused in the file.
// Returns the number of descriptions added; -1 when the description file
// cannot be opened (after the popup "Description file not found"); -2 when
// the buffer cannot be allocated (after its popup).
int16_t add_desc(Session& s);

}  // namespace yorl
