// Packed DOS dates and times (the directory-entry format the databases use)
// and their texts: "MM/DD/YY" with the year counted from 1900 and
// "HH:MM:SS".
#pragma once

#include <cstdint>

namespace yorl {

// Packed date: bits 15-9 year - 1980, 8-5 month, 4-0 day. Packed time: bits
// 15-11 hours, 10-5 minutes, 4-0 seconds / 2. Both compare chronologically as
// unsigned numbers.

// Packs a date text: month, day and year are the decimal numbers at
// positions 0, 3 and 6 (leading blanks skipped, reading stops at the first
// non-digit; any separator; a number past the end of a short text reads 0).
// The result is (month << 5) + day + ((year - 80) << 9) in 16-bit arithmetic,
// so text years 80-127 give 1980-2027 and 0-79 give 2028-2107. Nothing is
// validated: out-of-range numbers spill into the neighbouring bits.
uint16_t code_date(const char* text);
// The packed date of a date in a PCBoard listing line ("MM-DD-YY"): PCBoard
// writes two-digit years, so 80-99 are 1980-1999 and 00-79 are 2000-2079
// (code_date would read "12-19-26" as 2054). Years of three digits are read
// as code_date reads them.
uint16_t code_listing_date(const char* text);
// Writes "%02i/%02i/%02i" (month, day, year - 1900) into out (10 bytes):
// 12/31/91, 01/05/100 for 5 January 2000. Returns out.
char* decode_date(char* out, uint16_t packed);

// Packs a time text: (hours << 11) + (minutes << 5) + seconds / 2, the
// numbers read as for code_date.
uint16_t code_time(const char* text);
// Writes "%02i:%02i:%02i" into out (9 bytes); seconds are twice the stored
// field. Returns out.
char* decode_time(char* out, uint16_t packed);

// Today's date and the time now, packed, from the program's clock.
uint16_t datecode();
uint16_t timecode();

}  // namespace yorl
