// The texts of the upload queue (yorlproc --queue, proc/upload_queue.h):
// the lines DOS appends to the queue file, and the runner's record (.RUN) of
// the names taken and not yet done. Pure: bytes in, lines and records out.
//
// The record is a DOS text file:
//   ; comment
//   W <size> <sha-256>        the .WRK taken into the record (until deleted)
//   Q <first seen> <line>     a queued line taken
//   D <k>                     the k-th Q line of the file (from 1) is done
// A D line is appended as each line is done, so a backlog of N lines costs
// N short appends rather than N rewrites of the whole record; the record
// is written whole (without its done lines) when it takes a queue, when
// its done lines outnumber the rest and when no line waits. A last line
// without a line end is a write cut short and is not read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yorl {

// The queue lines of a queue file: split at CR or LF, blanks and tabs
// around them dropped, Ctrl-Z and zero bytes left out, empty lines left
// out. (ECHO %1>>FILE writes the name, maybe trailing blanks, and CR LF.)
std::vector<std::string> queue_lines(std::string_view bytes);

// The upload a queue line names: its first word (PCBTEST.BAT's %1).
std::string queue_line_name(const std::string& line);

struct QueuedLine {
  long long first_seen = 0;  // epoch seconds
  std::string line;
  bool operator==(const QueuedLine&) const = default;
};

struct QueueRecord {
  uint64_t taken_size = 0;
  std::string taken_hash;         // empty: no .WRK noted
  std::vector<QueuedLine> lines;  // the Q lines not done, in file order
  bool operator==(const QueueRecord&) const = default;
};

// Reads a record's text; damaged lines are passed over (a D line naming no
// Q line among them), and so is a last line without a line end (*torn,
// when given, tells that there was one: the record is then to be written
// whole before anything is appended to it).
QueueRecord parse_queue_record(std::string_view text, bool* torn = nullptr);
// The text of a record, with CR LF line ends (no D lines: the lines given
// are the ones not done).
std::string format_queue_record(const QueueRecord& record);
// The line appended when the k-th Q line (from 1) of the record's file is
// done, with its CR LF.
std::string queue_done_line(size_t k);

}  // namespace yorl
