// The line writer of the DIR files: turns the 50-byte lines of an area
// database (core/adb_line.h) into the lines of a PCBoard DIR file
// (pcbmode 1) or of the plain file listing (pcbmode 0). Pure and streaming:
// the caller feeds the lines as it reads them and writes out what comes back.
//
// Output per database line (columns from 1; every line ends in a line feed,
// which the text output turns into CR LF):
//   header (type 0) + the description line after it: columns 1-12 "%s.%s"
//     (name, extension; a name without extension stands without a dot, as
//     DOS lists it), 14- size "%8lu", 24-31 the date MM-DD-YY, 34- the
//     first description line (the others blank)
//   description line (type 1): 31 blanks, "|" (pcbmode 1) or a blank, a
//     blank, the text (pcbmode 1: an empty one is the bar alone)
//   percent line (type 2): pcbmode 1 "%" and the text; pcbmode 0 the file
//     the text names is copied in by the caller (no line of its own)
//   text line (type 3, two halves): the text
//   any other type: nothing
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace yorl {

// The line of a file entry, without its line feed. The year is
// written with two digits (the year modulo 100), so the date fills columns
// 24-31 as PCBoard reads it.
std::string dir_file_line(std::string_view name, std::string_view ext, uint32_t size, uint16_t date,
                          std::string_view desc);
// A description continuation line, without its line feed.
std::string dir_desc_line(std::string_view text, int pcbmode);

class DirLineConverter {
 public:
  // Called for a percent line in pcbmode 0 with the file name it holds
  // (trailing blanks removed). The converter's pending output has been
  // handed to `flush` first, so the caller can write the file in place.
  using PercentFile = std::function<void(std::string_view name)>;
  using Flush = std::function<void(std::string& out)>;

  // With crlf the lines end in CR LF (for an output in binary mode), else
  // in a line feed.
  DirLineConverter(int pcbmode, Flush flush, PercentFile percent_file, bool crlf = false);

  // Converts the `count` complete lines at `lines` and appends the output to
  // the pending text (handed to `flush` whenever it grows past a block).
  // An entry header or a first text half as the last of the lines given
  // needs the line after it: unless `at_end`, it is left unconverted and the
  // result counts only the lines used; the caller passes it again with the
  // lines that follow. Returns the number of lines used.
  size_t feed(const unsigned char* lines, size_t count, bool at_end);
  // Hands the pending text to `flush`.
  void finish();

 private:
  int pcbmode_;
  bool crlf_;
  Flush flush_;
  PercentFile percent_file_;
  std::string out_;
  void end_line() {
    if (crlf_) out_ += '\r';
    out_ += '\n';
  }
};

}  // namespace yorl
