// Fixed-width text fields of the records and the small text helpers around
// them: storing a C string into a field and reading it back, stripping and
// collapsing blanks, and numbers with thousands commas.
#pragma once

#include <cstdint>
#include <string>

namespace yorl {

// Stores text into a field of `width` bytes: trailing blanks of text removed
// (leading and inner blanks kept), cut to `width` characters, the rest of the
// field filled with zero bytes, and a zero byte written into the byte after
// the field (so field needs width + 1 bytes). Returns 0. A width below 1
// stores nothing but the zero byte at field[0] (width 0) or nothing at all.
int16_t tostruct(char* field, const char* text, int width);
inline int16_t tostruct(uint8_t* field, const char* text, int width) {
  return tostruct(reinterpret_cast<char*>(field), text, width);
}

// Copies the width bytes of a field into out (width + 1 bytes) and
// terminates it after width characters. With pad non-zero, everything from
// the first zero byte on becomes blanks, so out is exactly width characters
// long; with pad 0 the text ends at the first zero byte and trailing blanks
// are removed. Returns 0.
int16_t fromstruct(char* out, const char* field, int width, int pad);
inline int16_t fromstruct(char* out, const uint8_t* field, int width, int pad) {
  return fromstruct(out, reinterpret_cast<const char*>(field), width, pad);
}

// In place: with trailing_only non-zero removes the blanks after the last
// non-blank character; with 0 removes every blank. Returns s.
char* strip_blanks(char* s, int trailing_only);

// In place: collapses every run of blanks to one blank, except that a run
// right after a period keeps up to two. The start of the text counts as a
// non-blank character, so a leading run becomes one blank. Returns s.
char* strip_excess_blanks(char* s);

// Writes value in decimal with a comma between groups of three digits
// (0, 999, 1,000, 12,345,678, 4,294,967,295) into out (15 bytes for any
// 32-bit value, signed or not; 27 for any value; a negative value gets a
// leading '-'). Returns out.
char* longcomma(char* out, int64_t value);

// The text of an area's byte total (arealist::total_bytes): longcomma, and
// the total the field stops at (4,294,967,295, kTotalBytesFull) marked with
// a "+" after it, since the area may hold more: "4,294,967,295+" (at most 14
// characters).
std::string total_bytes_text(uint32_t total);

}  // namespace yorl
