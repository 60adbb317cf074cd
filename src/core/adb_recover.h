// Reading an upload file (PUBDIR.ADB, PRIVDIR.ADB) past damage. The upload
// processor appends whole entries to it while PCBoard is on line; a write
// cut short, two writers at once on a network drive or a damaged disk can
// leave bytes in it that are no line of an entry, and every line after them
// then stands off the 50-byte grid. Read by the plain grouping rule, such a
// file gives entries made of misread bytes (nameless, absurd sizes and
// dates). Here every line is checked field by field against what the
// writers of this format make before it is taken, and past bytes that fail
// the check the reader looks, byte by byte, for the next line that does not.
// Pure: bytes in, groups out.
//
// A line is well formed when, by its type (byte 0):
//   0 header       a name of 1-8 and an extension of 0-3 characters DOS
//                  allows in file names, each NUL-padded to its end (bytes
//                  11 and 15 zero); a packed date whose month is 0-12 (an
//                  older upload processor packed "00-00-96" as it stood);
//                  bytes 22-49 zero
//   1 description  a text of at most 45 bytes, zero to byte 49
//   2 percent      a text of at most 47 bytes, zero to byte 49
//   3 text half    half 0 or 1; a text of at most 39 bytes, zero to byte 49
//   anything else  not well formed
// where a text may hold any byte but a NUL (CP437 glyphs below 32 stand in
// real listings), but a percent line's none below 32 other than a tab or
// an escape (it may fill its field, so only its bytes tell it from junk);
// the size and the sequence number may hold any value.
//
// Groups: a group starts at a header, a percent line, a text line's first
// half, or (read on the grid, not right after damage, and of another
// sequence number than the group before) a description line, which joins
// the entry above it when merged, as the format has always been read. A
// line joins the group while it is well formed, is no header, has the
// group's whole sequence number (every writer gives all lines of one entry
// the same) and follows on: a description line numbered above the
// description line before it (a gap is a line damage took), a text line's
// second half after its first; at most kAdbMaxGroupLines lines.
//
// Damage: a line that neither joins the open group nor starts one begins a
// damaged run. From the byte after its start the reader looks for the first
// place where a line joins the open group (the rest of an entry whose
// middle was damaged) or starts a group other than by a description line,
// confirmed by the line after it (which joins it, or starts a group too, or
// is not there), and reads on from there; the bytes passed over are
// skipped. A group whose header was damaged is skipped whole, its
// description lines with it: they never become an entry of their own.
// In an upload file, a run of zero bytes right after a line the group took
// (the zero tail of that line, pushed on by bytes put into its text or
// fields) takes that line out too: it cannot be trusted, and its entry is
// then one cut short (core/adb_merge.h), which gives way to the whole copy
// PCBoard's upload DIR file holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/adb_line.h"

namespace yorl {

struct AdbRecovered {
  // The groups found, in file order, each as its lines (the lines of one
  // group stand together here even when damage stood between them).
  std::vector<std::string> groups;
  // Where each group ends in the file: the offset after its last line (the
  // file up to there holds the groups up to it, read as here).
  std::vector<size_t> ends;
  size_t skipped = 0;  // bytes of damaged runs passed over
  int places = 0;      // damaged runs
  // Lines of an upload file taken out right before a damaged run (they may
  // hold some of the damage); not counted in `skipped`.
  int dropped_lines = 0;
  // Bytes after the last line taken that are too few for a line (an append
  // cut short at the end of the file); not counted in `skipped`.
  size_t tail = 0;
};

// True when the line (kAdbLineSize bytes) is well formed, as above.
bool adb_line_well_formed(const unsigned char* line);

// Reads an upload file's bytes into its groups.
AdbRecovered adb_recover_upload(std::string_view bytes);

// Reads an area's pending file (DIRnnnn.NEW, core/pending_file.h) the same
// way, by what its writer makes: besides the lines above, a replace or
// remove mark (core/adb_merge.h: type 4, a name and extension as in a
// header, its tag, zero after it; a replace mark without size or date, a
// remove mark with a date as a header's) is a group of its own; a
// description line never starts a group (the writer makes none alone).
AdbRecovered adb_recover_pending(std::string_view bytes);

}  // namespace yorl
