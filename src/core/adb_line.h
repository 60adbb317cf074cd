// The line format of the area databases (DIRnnnn.ADB) and of the upload files
// (PUBDIR.ADB, PRIVDIR.ADB): fixed 50-byte lines grouped into entries. Pure
// functions over byte buffers; the entry table, the description store and
// the file I/O wrap them (dirread / dirwrite / readfilelist in the db layer,
// the upload processor's converter).
//
// Line layout (numbers little-endian):
//   byte 0      line type (signed): 0 header, 1 description, 2 percent,
//               3 text half, 4 skipped group
//   bytes 1-2   sequence number of the entry (every line of one entry alike)
//   type 0:  3 name (9, NUL-padded), 12 extension (4), 16 size (4),
//            20 packed DOS date (2), 22-49 zero
//   type 1:  3 line number within the description, 4-49 text (45 + NUL)
//   type 2:  3-49 the text after the leading "%" (all 47 bytes may be text)
//   type 3:  3 half (0 or 1), 4-42 characters 1-39 or 40-78, 43-49 zero
//
// Texts are C strings of CP437 bytes: a NUL byte ends them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yorl {

inline constexpr int kAdbLineSize = 50;
// A group holds a header and at most 49 description lines.
inline constexpr int kAdbMaxGroupLines = 50;
inline constexpr int kAdbGroupBytes = kAdbLineSize * kAdbMaxGroupLines;

inline constexpr int kAdbNameMax = 8;       // characters of a file name
inline constexpr int kAdbExtMax = 3;        // characters of an extension
inline constexpr int kAdbDescTextMax = 45;  // characters of one description line
inline constexpr int kAdbDescLinesMax = kAdbMaxGroupLines - 1;
inline constexpr int kAdbPercentMax = 47;  // characters after the "%"
inline constexpr int kAdbTextHalf = 39;    // characters in one text half
inline constexpr int kAdbTextMax = 2 * kAdbTextHalf;

// Line types as stored in byte 0.
inline constexpr int kAdbHeader = 0;
inline constexpr int kAdbDescription = 1;
inline constexpr int kAdbPercent = 2;
inline constexpr int kAdbText = 3;
inline constexpr int kAdbSkip = 4;

// One entry as a plain value: what the entry record and its stored text hold.
struct AdbEntry {
  int type = kAdbHeader;  // 0 file entry, 2 percent line, 3 text line
  std::string name;       // file entries: up to 8 characters
  std::string ext;        // file entries: up to 3 characters
  uint32_t size = 0;      // file entries: bytes
  uint16_t date = 0;      // file entries: packed DOS date
  // File entry: the description lines joined by LF, no LF at the end (the
  // empty description is ""). Percent line: the whole line with its "%".
  // Text line: the line, up to 78 characters.
  std::string text;

  bool operator==(const AdbEntry&) const = default;
};

// ---- Single lines -------------------------------------------------------
// Each writes one complete line of kAdbLineSize bytes at `line` (all bytes
// not named are zero). Longer texts are cut to the field; the result is true
// when nothing had to be cut.

// Type 0. name cut to 8, ext cut to 3 characters.
bool adb_put_header(unsigned char* line, uint16_t seq, std::string_view name, std::string_view ext,
                    uint32_t size, uint16_t date);
// Type 1, line number k (0-255), text cut to 45 characters.
bool adb_put_description(unsigned char* line, uint16_t seq, int k, std::string_view text);
// Type 2. `after_percent` is the text without its leading "%", cut to 47.
bool adb_put_percent(unsigned char* line, uint16_t seq, std::string_view after_percent);
// Type 3: two lines (2 × kAdbLineSize bytes), halves 0 and 1; text cut to 78.
bool adb_put_text(unsigned char* lines, uint16_t seq, std::string_view text);

// Fields common to every line.
int adb_line_type(const unsigned char* line);  // byte 0, signed (-128..127)
uint16_t adb_line_seq(const unsigned char* line);

// The fields of single lines, read in place (no line type is checked). Each
// text runs up to its first NUL and at most the width given, as adb_decode
// takes it.
std::string_view adb_header_name(const unsigned char* line);  // type 0, at most 8
std::string_view adb_header_ext(const unsigned char* line);   // type 0, at most 3
uint32_t adb_header_size(const unsigned char* line);          // type 0
uint16_t adb_header_date(const unsigned char* line);          // type 0
// Type 1: byte 3, the line number within the description; type 3: the half
// (0 or 1).
int adb_line_number(const unsigned char* line);
// Type 1: bytes 4-49 (a text without NUL gives all 46 bytes).
std::string_view adb_description_text(const unsigned char* line);
// Type 2: the text after the "%", at most 47.
std::string_view adb_percent_text(const unsigned char* line);
// Type 3: the characters of this half, at most 39.
std::string_view adb_text_half(const unsigned char* line);

// ---- An entry's name ----------------------------------------------------

// "NAME.EXT": the name and the extension joined by a dot, which a name
// without an extension keeps ("README."). The form in which the programs
// show and compare entries' names.
std::string adb_dos_name(std::string_view name, std::string_view ext);
// The same into *out, whose room is kept (for loops over whole databases).
void adb_dos_name(std::string_view name, std::string_view ext, std::string* out);
// The same into out, which has room for name.size() + ext.size() + 2 bytes
// (13 for fields of a line), NUL-terminated; returns the length without the
// NUL. For loops that keep names in fixed buffers.
size_t adb_dos_name(std::string_view name, std::string_view ext, char* out);
// The name of the entry's file: "NAME.EXT", and plain "NAME" for a file
// without an extension (the same file on DOS, and the only form a host file
// system knows).
std::string adb_file_name(std::string_view name, std::string_view ext);
inline std::string adb_file_name(const AdbEntry& e) { return adb_file_name(e.name, e.ext); }

// ---- Whole entries ------------------------------------------------------

struct AdbEncoded {
  // The entry's type (0, 2, 3), or -1 for an entry of any other type, which
  // has no line form (count 0, nothing written).
  int type = -1;
  int count = 0;  // lines made, 0 to kAdbMaxGroupLines
  // True when some of the entry did not fit the line format and was left
  // out: a name over 8 or extension over 3 characters, a description line
  // over 45 characters, more than 49 description lines, a percent text over
  // 47 or a text line over 78 characters.
  bool clipped = false;
};

// Converts one entry into its lines, all carrying sequence number seq, into
// `lines` (room for kAdbGroupBytes). File entry: a header and one
// description line per piece of the text split at every LF (the empty
// description still gives one line with empty text); at most 49 description
// lines are made, so the group stays readable. Percent line: one type-2 line
// with the text after its "%" (a text without a leading "%" is taken whole).
// Text line: two type-3 lines.
AdbEncoded adb_encode(const AdbEntry& entry, uint16_t seq, unsigned char* lines);

// Result codes of adb_decode.
inline constexpr int kAdbReadHeader = 0;   // the group made a file entry
inline constexpr int kAdbReadPercent = 2;  // the group made a percent line
inline constexpr int kAdbReadOther = 1;    // text line, or description lines alone

// Converts the `count` lines of one group (as adb_group_length delimits it)
// into *out, which starts from a cleared entry (type 0, all fields empty).
// The lines are taken in order:
//   0: type 0; name, extension, size, date from the line; description empty
//   1: its text appended to the description, LF before all but the first
//   2: type 2; name/ext/size/date cleared; text "%" + bytes 3-49
//   3, half 0: type 3; name/ext/size/date cleared; text = characters 1-39
//   3, half 1: characters 40-78, appended when the first half filled all 39
//      characters (a half 1 without a half 0 before it is ignored)
//   other types, other halves: ignored
// If any description line was seen, the description becomes the text (it
// replaces a percent or text line's text, as the database has always been
// read). Each text field is taken up to its first NUL, at most its width
// (a name or extension without NUL gives 8 or 3 characters, a description
// field without NUL all 46 bytes). Returns kAdbReadHeader when the entry is a
// file entry made from a header line, kAdbReadPercent when it is a percent
// line, else kAdbReadOther (a group of description lines alone leaves a file
// entry with an empty name).
int adb_decode(const unsigned char* lines, int count, AdbEntry* out);

// ---- Grouping -----------------------------------------------------------

// Number of lines of the group that starts at lines[0], among `available`
// complete lines (0 when none): each following line joins while its type is
// not 0 and its byte 1 (the sequence number's low byte) equals that of the
// line before it; at most kAdbMaxGroupLines.
int adb_group_length(const unsigned char* lines, int available);

struct AdbGroup {
  size_t first = 0;   // index of the group's first line in the image
  int count = 0;      // lines, 1 to kAdbMaxGroupLines
  bool skip = false;  // first line has type 4: not an entry, to be skipped
  // The lines of this group would have joined the group before it, which was
  // cut at kAdbMaxGroupLines lines (a file that no encoder here writes).
  bool overflow = false;
};

// Splits a whole database image into groups by the grouping rule. A final
// piece shorter than kAdbLineSize is ignored.
std::vector<AdbGroup> adb_split_groups(const unsigned char* data, size_t size);

// The bytes of one group of `count` lines with the sequence-number bytes (1
// and 2) of every line set to zero: two groups with equal keys are the same
// entry whatever number each was given when it was written.
std::string adb_group_key(const unsigned char* lines, int count);

}  // namespace yorl
