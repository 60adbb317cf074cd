// CONFINFO.DAT, the per-conference index settings kept beside the database:
// a 2-byte record length r (written as 52), then one record per conference
// in conference-number order: the index file name (50 bytes, zero-padded),
// the use-indexing flag (0 or 1) and a zero byte. Pure codec over bytes and
// `conflist` records; the file I/O is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/pcboard_dat.h"

namespace yorl {

inline constexpr int kConfInfoRecordLength = 52;
inline constexpr int kConfInfoNameWidth = 50;
inline constexpr int kConfInfoFlagOffset = 50;

// Takes the index settings of each conference from a CONFINFO.DAT image, as
// the conferences are read one after the other. An empty image stands for a
// missing file. r is the 16-bit length at offset 0 (an image shorter than 2
// bytes gives r = 0). With r = 0 every conference gets an empty name and
// flag 0. Otherwise conference i reads the r bytes of its record into one
// record buffer (zero at the start, max(r, 51) bytes) and takes the name
// from its first 50 bytes (as tostruct stores it) and the flag from byte 50,
// unreduced. A record the image holds only in part overwrites the start of
// the buffer; one it lacks reads nothing, so such conferences take the
// values read last (a file of 2 records gives conference 2 the settings of
// conference 1). Any r is safe; only the first 51 bytes of a record count.
// Returns the number of conferences that found a whole record.
int apply_confinfo(std::span<const uint8_t> image, std::span<conflist> confs);

// The CONFINFO.DAT image of the conferences: length 52, then per conference
// its index name (trailing blanks removed, cut to 50, zero-padded), its flag
// reduced to the lowest bit, and a zero byte.
std::vector<uint8_t> encode_confinfo(std::span<const conflist> confs);
// Reduces every use-indexing flag to its lowest bit, as writing the file
// does to the records too.
void reduce_indexing_flags(std::span<conflist> confs);

}  // namespace yorl
