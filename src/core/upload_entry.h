// Finding an upload's entry in PCBoard's upload DIR file and turning it into
// lines of the area database format, as the upload processor appends them to
// PUBDIR.ADB / PRIVDIR.ADB, and as yorl takes PCBoard's entries into the
// upload area before it rewrites an upload DIR file (the same conversion, so
// the two make identical lines of one entry). Pure functions over bytes.
//
// A DIR file entry is an entry line (name in columns 1-12, size right-aligned
// in 14-21, date MM-DD-YY in 24-31, description from 34) followed by
// continuation lines that have "|" in column 32 and their text from 34.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/adb_line.h"

namespace yorl {

// At most this many bytes of the DIR file, from the entry's start, make up
// the entry text.
inline constexpr size_t kUploadEntryMaxBytes = 3000;
// The appended entry holds at most this many database lines (one group).
inline constexpr int kUploadMaxLines = kAdbMaxGroupLines;

// The name searched for: PCBoard passes the upload's full path
// ("C:\PCB\UPLOAD\FOO.ZIP"), the DIR file holds only the name, so the part after the
// last '\', '/' or ':' is taken, upper-cased (ASCII letters only, as DOS
// does). A bare name is only upper-cased.
std::string upload_search_name(std::string_view arg);

// Offset of the first place in the DIR file bytes where `name` starts an
// entry line: at offset 0 or right after a line feed, the first character
// equal exactly, the others without regard to case, and a blank right after
// the name (so BAR.ZIP never matches FOOBAR.ZIP or BAR.ZIP.OLD). npos when
// there is none or the name is empty.
size_t find_upload_entry(std::string_view dir_bytes, std::string_view name);

// The entry text starting at `pos`: at most kUploadEntryMaxBytes bytes,
// ending after the first line feed that is not followed by a line with "|"
// in its 32nd character. *to_end is set when the text runs to the end of the
// file (so an unterminated last line is a whole line, not a cut one).
std::string_view upload_entry_text(std::string_view dir_bytes, size_t pos, bool* to_end);

// Converts an entry text into database lines, all carrying sequence number
// seq, into `lines` (room for kUploadMaxLines lines). Lines of the text end
// at a CR (a LF after it belongs to it) or at a lone LF; text after the last
// line end is a line only when last_line_whole. Each text line becomes, by
// the first rule that fits (columns from 1):
//   blank in 1 and "|" in 32:             description line, text from 34
//   "%" in 1:                             percent line, text after the "%"
//   code 32-127 in 1, "-" in 26 and 29,
//   digit in 21:                          header (name and extension from
//                                         1-13, size from 14, date from 24)
//                                         and description line 0 from 34
//   anything else:                        text line (two halves)
// Description lines are numbered on from the header's line 0. Lines that
// would not fit the kUploadMaxLines lines are left out, so the entry stays one
// group. Returns the number of database lines made.
int convert_upload_entry(std::string_view text, bool last_line_whole, uint16_t seq,
                         unsigned char* lines);

// The database lines (a whole group, sequence number seq) of the entry that
// starts at `pos` of the DIR file bytes: upload_entry_text, then
// convert_upload_entry.
std::string upload_entry_group(std::string_view dir_bytes, size_t pos, uint16_t seq);

// Offsets of the entry lines that start at or after `from` (which must be a
// line start): lines whose first character is not a blank and that
// convert_upload_entry reads as a header. Continuation, percent and other
// lines (PCBoard's header above the entries, blank lines) start none.
std::vector<size_t> upload_entry_starts(std::string_view dir_bytes, size_t from);

// The name of the entry line at `pos` as the header holds it ("FOO.ZIP",
// "README"): the first 13 characters cut at the first blank, upper-cased.
std::string upload_entry_name(std::string_view dir_bytes, size_t pos);

}  // namespace yorl
