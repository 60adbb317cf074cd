// PCBoard's DIR file lines both ways: the standard layout that the listing
// writer puts out, and the one reader that turns the lines of any DIR file
// (written by PCBoard, by a sysop's editor, by an older tool) back into area
// database entries. Pure: bytes in, entries and counts out.
//
// Standard layout (columns from 1; line ends are the caller's):
//   entry line    1-12 "NAME.EXT" blank-filled (no extension: "NAME", no
//                 dot), 14-21 the size "%8lu" (9 digits take column 22 too;
//                 from 1,000,000,000 bytes on, kilobytes rounded up and a
//                 "K": "1464844K"), 24-31 the date MM-DD-YY, 34- the first
//                 description line
//   continuation  1-31 blanks, 32 "|" (a blank in plain listings), 33 blank,
//                 34- one more description line; an empty one with its bar
//                 is the 31 blanks and the bar alone
//   percent line  "%" and the text after it
//   text line     the text
//
// Reading, line by line:
//   - An entry line starts a file entry: a DOS file name (a base of 1-8
//     characters, an optional "." and extension of up to 3) from column 1,
//     blanks, the size in digits ending before column 23 (digits and a "K"
//     are kilobytes, held at 4,294,967,295 bytes), blanks, a date
//     MM-DD-YY (month 1-12, day 1-31) at column 24, then the end of the line
//     or the description from column 34. Two-digit years 80-99 are
//     1980-1999 and 00-79 are 2000-2079.
//   - A continuation line adds a description line to the entry it follows
//     (right after the entry line or another continuation): blanks to
//     column 31, "|" or a blank in 32, text from 34; or, in another column,
//     leading blanks and a "|" ("  | text"), the text after the bar and
//     one blank. The same line after anything but an entry is a text line.
//   - A line starting with "%" is a percent line.
//   - Every other line is a text line: entirely blank lines, headers and
//     separators, damaged lines, "DELETED" markers with their descriptions.
//     Nothing of the file is dropped.
// Tabs count to the next multiple of 8 when the columns are read; a text
// line, and a description from the column where it starts, keep their
// tabs. A line that the standard layout writes otherwise, byte for byte,
// counts as reformatted (a tab between the columns, a "|" elsewhere than in
// column 32, "NAME." with its dot, other blanks after the date of an entry
// without a description). What the database format cannot hold whole is
// kept as well as it allows and counted as not fitting: a description line
// over 45 characters goes on in further description lines, description
// lines past 49 of one entry become text lines, a text line over 78
// characters goes on in further text lines, a percent line over 48
// characters becomes a text line (or lines), a zero byte becomes a blank.
// A long line is cut at its last blank that leaves a piece of at most 45
// (or 78) characters, so no word is cut unless it is longer than a line (it
// then fills the line it starts):
// the blanks at the cut are dropped. Each piece of a text line reads back
// as a text line: the cut moves to an earlier blank (or, with none, left)
// while the rest would read as an entry line, and a piece that starts with
// "%" is filled with blanks past 48 characters. Blanks that end a line past
// the 45 or 78 characters it holds are dropped (they would only make one
// more line). Every line that will not come back as it stood gets a note
// with its number and what became of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/adb_line.h"

namespace yorl {

// ---- Writing ----------------------------------------------------------------

// Appends the entry line of a file (no line end). name is cut to 8, ext to 3
// and desc to 45 characters; a name without an extension has no dot.
void append_dir_entry_line(std::string& out, std::string_view name, std::string_view ext,
                           uint32_t size, uint16_t date, std::string_view desc);
// Appends a continuation line (no line end): with_bar for PCBoard DIR files,
// a blank in column 32 for plain listings. text is cut to 45 characters.
void append_dir_desc_line(std::string& out, std::string_view text, bool with_bar);

// ---- Reading one line -------------------------------------------------------

enum class DirLineKind { kEntry, kContinuation, kPercent, kText };

struct DirLine {
  DirLineKind kind = DirLineKind::kText;
  // Entry lines: the file's name, extension, size and packed date.
  std::string_view name, ext;
  uint32_t size = 0;
  uint16_t date = 0;
  // Entry line: its description (the first description line, possibly over
  // 45 characters). Continuation: its text. Percent and text lines: the
  // whole line as read (tabs unexpanded).
  std::string_view text;
  // The standard layout writes this line otherwise (trailing blanks aside).
  bool reformatted = false;
};

// Classifies one line (without its line end; a zero byte counts as a
// blank). in_entry: the line follows an entry line or a continuation of it,
// so a continuation line continues it. The views point into `line` or into
// *scratch (the line with its tabs expanded), which must outlive the result.
// may_have_tabs false: the caller knows the line holds no tab.
DirLine classify_dir_line(std::string_view line, bool in_entry, std::string* scratch,
                          bool may_have_tabs = true);

// ---- Reading a whole file -----------------------------------------------------

struct DirReadStats {
  int lines = 0;              // lines read
  int entries = 0;            // file entries
  int description_lines = 0;  // description lines of the entries, the first ones included
  int percent_lines = 0;
  int text_lines = 0;          // text-line entries made
  int reformatted = 0;         // lines read in another layout than the standard one
  int not_fitting = 0;         // lines the database format could not hold whole
  size_t bytes_after_eof = 0;  // bytes after a Ctrl-Z that ended the file
  // How the lines read_dir_lines split ended: CR LF, a bare LF (the last
  // line without a line end counts in neither).
  int crlf_ends = 0, lf_ends = 0;
};

// What became of a line that a DIR file written from the database will not
// hold as it stood.
enum class DirNoteKind {
  kLayout,         // another layout: written in the standard one
  kSplit,          // too long for a line: goes on in the next one, cut at a blank
  kZeroByte,       // a zero byte: kept as a blank
  kBlanksDropped,  // blanks past the 45 or 78 characters a line holds: dropped
  kAsTextLine,     // a description line past the 49 an entry holds: a text
                   // line in the continuation layout (a sort moves it away)
};

struct DirNote {
  int line = 0;  // from 1
  DirNoteKind kind = DirNoteKind::kLayout;
  bool operator==(const DirNote&) const = default;
};

// One entry of the database made from the file, where it began and whether a
// line of it was reformatted or did not fit.
struct DirItem {
  AdbEntry entry;
  int line = 0;       // number of its first line, from 1
  size_t offset = 0;  // byte offset of its first line in the file
  bool reformatted = false;
  bool not_fitting = false;
};

// Streaming reader: feed the lines in order, then take the entries.
class DirReader {
 public:
  // One line without its line feed (a CR before the LF, if any, is
  // removed here), starting at byte `offset` of the file.
  void add_line(std::string_view line, size_t offset);
  // Notes bytes after a Ctrl-Z that ended the file.
  void add_after_eof(size_t bytes) { stats_.bytes_after_eof += bytes; }
  // Notes how a line ended (read_dir_lines).
  void add_line_end(bool crlf) { ++(crlf ? stats_.crlf_ends : stats_.lf_ends); }
  // The whole text the lines to come are taken from: what it cannot hold
  // (a zero byte, a tab) is not looked for in each line.
  void hint_text(std::string_view text);
  const std::vector<DirItem>& items() const { return items_; }
  std::vector<DirItem>& items() { return items_; }
  const DirReadStats& stats() const { return stats_; }
  // The notes in line order (a line may have more than one).
  const std::vector<DirNote>& notes() const { return notes_; }

 private:
  void note(int line, DirNoteKind kind);
  void add_text(std::string_view text, int line, size_t offset, bool reformatted, bool clipped);
  // Adds description lines to the open entry; true when some did not fit
  // it and went on as text lines.
  bool add_description(std::string_view text, int line, size_t offset, bool reformatted);
  std::vector<DirItem> items_;
  std::vector<DirNote> notes_;
  DirReadStats stats_;
  bool in_entry_ = false;
  size_t open_entry_ = 0;  // index of the entry continuation lines go to
  int desc_lines_ = 0;     // its description lines
  bool may_have_zeros_ = true, may_have_tabs_ = true;
  std::string scratch_;
  std::string clean_;
};

// Reads a whole DIR file as DOS reads a text file: lines end at LF (a CR
// before it is dropped), a final line without a line end counts, a Ctrl-Z
// ends the file (the bytes after it are counted, not read).
void read_dir_file(std::string_view bytes, DirReader* reader);

// Reads a piece of a DIR file that the caller has cut out (it starts at a
// line start, at byte `base` of the file): lines as read_dir_file splits
// them, without the Ctrl-Z rule (a byte search found the piece, so what
// stands in it is read).
void read_dir_lines(std::string_view bytes, size_t base, DirReader* reader);

// A DIR file's text read whole past end-of-file marks. A Ctrl-Z ends a text
// file for DOS, but PCBoard appends its entries to a file that ends in one
// (after the mark), and so may other programs: the text is the file's
// bytes without every Ctrl-Z that has other bytes after it (a final run of
// them stays: the end of the file, where read_dir_file stops). Into *out,
// whose room is kept.
struct DirEndMarks {
  size_t first = std::string_view::npos;  // offset of the first mark left out
  int line = 0;                           // its line, from 1 (0: none)
  int lines_after = 0;                    // line ends after it: the lines appended after the mark
};
DirEndMarks dir_text_past_marks(std::string_view bytes, std::string* out);

}  // namespace yorl
