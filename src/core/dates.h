// Packed DOS dates and times (the directory-entry format the databases use)
// and their texts: "MM/DD/YY" with a two-digit year (80-99 are 1980-1999,
// 00-79 are 2000-2079, as in PCBoard's listings) and "HH:MM:SS".
#pragma once

#include <cstdint>

namespace yorl {

// Packed date: bits 15-9 year - 1980, 8-5 month, 4-0 day. Packed time: bits
// 15-11 hours, 10-5 minutes, 4-0 seconds / 2. Both compare chronologically as
// unsigned numbers.

// Packs a date text: month, day and year are the decimal numbers at
// positions 0, 3 and 6 (leading blanks skipped, reading stops at the first
// non-digit; any separator; a number past the end of a short text reads 0).
// Years 00-79 are 2000-2079 and 80-99 1980-1999; a three-digit year counts
// from 1900 (100 is 2000, as texts written before two-digit years read). The
// result is (month << 5) + day + ((year - 1980) << 9) in 16-bit arithmetic.
// Nothing is validated: out-of-range numbers spill into the neighbouring
// bits.
uint16_t code_date(const char* text);
// The packed date of a date in a PCBoard listing line ("MM-DD-YY"): the same
// reading as code_date.
uint16_t code_listing_date(const char* text);
// Writes "%02i/%02i/%02i" (month, day, two-digit year) into out (10 bytes):
// 12/31/91, 01/05/00 for 5 January 2000. Years 2080-2107, which two digits
// cannot tell from 1980-2007, keep the year from 1900 (01/01/180). Returns
// out.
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
