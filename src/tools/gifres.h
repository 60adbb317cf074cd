// GIF resolution tagging: reads the header of every GIF file of the area
// loaded in the File Manager and puts the picture's width, height and number
// of colours into the file's description, laid out by the format string
// Settings.Gifformat; and the small screen that edits that format.
//
// The format's placeholders are "{", a letter, "}" (the letter in either
// case): {W} width, {H} height, {C} colours, {D} the current description;
// any other letter repeats what the placeholder before it produced (for the
// first placeholder, "WxHxC"). A brace not followed by a letter and a
// closing brace is plain text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/session.h"

namespace yorl {

// The longest format kept (the configuration stores 24 characters and a
// zero byte).
inline constexpr size_t kGifformatLen = 24;

// Bytes of the file read for the header, and the fewest that hold the
// logical screen descriptor's size and flags (bytes 6-10).
inline constexpr size_t kGifHeaderRead = 20;
inline constexpr size_t kGifHeaderMin = 11;

// What the header tells.
struct GifInfo {
  uint32_t width = 0;    // logical screen width (bytes 6-7, little-endian)
  uint32_t height = 0;   // logical screen height (bytes 8-9)
  uint32_t colours = 0;  // 2 to the power ((flags AND 7) + 1): 2 to 256
};

// base raised to the exponent by repeated multiplication; an exponent of 0
// (or below) gives 1.
int32_t ipow(int32_t base, int32_t exponent);

// Decodes the first n bytes of a file. 0 and *out filled; -1 (and *out
// untouched) when fewer than kGifHeaderMin bytes are given or the file does
// not start with the signature "GIF" (the version is not looked at), so a
// truncated or foreign file is never read past its bytes nor tagged with
// made-up numbers.
int gif_header_info(const unsigned char* bytes, size_t n, GifInfo* out);

// Reads the first kGifHeaderRead bytes of the file at the DOS path and
// decodes them. 0, or -1 when the file cannot be opened or read, or the
// header is damaged (gif_header_info).
int gif_file_info(std::string_view dos_path, GifInfo* out);

// Whether a file with this description is to be tagged, decided by the
// start of the format: {W}, {H} or {C} first: 1 unless the description
// begins with that number in decimal; {D} first: 1 unless the number of the
// next placeholder ({H} height, {C} colours, anything else or none: width)
// occurs anywhere in the description; any other start: 0.
int gif_needs_tag(std::string_view format, const GifInfo& info, std::string_view desc);

// The format with every placeholder replaced (before rewrapping).
std::string gif_format_text(std::string_view format, const GifInfo& info, std::string_view desc);

// Rewraps text in place into lines of at most width characters separated by
// line feeds: line feeds become blanks, runs of blanks collapse
// (strip_excess_blanks), and each line is broken at the last blank that
// keeps it within width; a word longer than width is broken at the width.
// Blanks left at the end of a line (or of the text) are removed, as a
// description line never ends in one. A width below 1 leaves text alone.
// Returns 0.
int16_t res_reflow(std::string& text, int width);

// F8 "Add GIF Resolutions" on the loaded table (area is the loaded area's
// 0-based number, whose download paths hold the files): tags every entry
// whose extension is exactly "GIF" and whose description does not show its
// resolution yet, in the "Resolution Identifier" box. A tagged entry becomes
// listed (set_status); when the description store cannot make room for the
// longer text the description stays as it was, though the entry still
// counts. Files that cannot be opened, or whose header is damaged, are
// skipped. Returns the number of entries tagged.
int16_t add_res(Session& s, int16_t area);

}  // namespace yorl
