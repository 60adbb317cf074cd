// Finding an upload's entry in PCBoard's upload DIR file and turning it into
// lines of the area database format, as the upload processor appends them to
// PUBDIR.ADB / PRIVDIR.ADB, and as yorl takes PCBoard's entries into the
// upload area before it rewrites an upload DIR file (the same conversion, so
// the two make identical lines of one entry). Pure functions over bytes.
//
// What belongs to the entry is PCBoard's upload layout: the entry line and
// the lines below it that have "|" in column 32, at most 3000 bytes. Those
// lines are read by the one DIR file line reader (dir_line.h), so an upload
// converts by the same rules as a DIR file imported whole.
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
// in its 32nd character. Only whole lines: a line the byte limit cuts is left
// out (one cut right after its CR is whole), and a last line without a line
// end counts only when it ends the file; but an entry line longer than the
// limit is kept, cut there.
std::string_view upload_entry_text(std::string_view dir_bytes, size_t pos);

// The database lines of the entry that starts at `pos` of the DIR file
// bytes, all carrying sequence number seq: the entry text read by the DIR
// file line reader, of which the first entry it makes is taken (a file
// entry with its description lines, at most the 50 lines of one group; or,
// when the line at `pos` is no entry line, that line as a text or percent
// line). The lines of the text after that entry (ones the reader does not
// read as its description) are left out, since in the same group the
// database would read them as part of it. Empty when the text holds no line.
std::string upload_entry_group(std::string_view dir_bytes, size_t pos, uint16_t seq);

// Offsets of the lines at or after `from` (which must be a line start) that
// the DIR file line reader reads as entry lines; headers, blank lines,
// continuations and other lines start none.
std::vector<size_t> upload_entry_starts(std::string_view dir_bytes, size_t from);

}  // namespace yorl
