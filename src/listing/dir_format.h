// The DIR format of a conference: the 10 field records (`dirinfo`) that make
// up one area line of the conference DIR file, their field types with the
// names the DIR Format Configuration screen shows, and the text each record
// produces for an area. The records are kept as their 50-byte images in
// `dirinfo` (config/conf_config.h):
//     0  1  width, signed: > 0 right-aligned, < 0 left-aligned, 0 nothing
//     1  1  field type, 0 to 8 (below)
//     2 48  literal text of type 1, zero-terminated, at most 47 characters
// The normalisation applied when the table is saved is core's
// normalise_dirinfo (text cut to |width| for type 1, cleared otherwise).
#pragma once

#include <cstdint>
#include <string>

#include "board/session.h"
#include "core/area_record.h"
#include "core/areainfo.h"

namespace yorl {

// Field types.
enum DirFieldType : uint8_t {
  kDirNone = 0,
  kDirText = 1,
  kDirAreaNumber = 2,
  kDirAreaName = 3,
  kDirAreaDescription = 4,
  kDirNumberFiles = 5,
  kDirTotalBytes = 6,
  kDirLastDate = 7,
  kDirNewline = 8,
};
inline constexpr int kDirFieldTypes = 9;
// Widths are kept within -70 to 70 by the screen.
inline constexpr int kDirWidthMax = 70;
// Characters a Text record can hold (48 bytes with the terminator).
inline constexpr int kDirTextMax = 47;

// The option list of the type column ("(None)          ,Text            ,...")
// and the label each type shows in the table (type 0: blank).
extern const char kDirFieldOptions[];
extern const char* const kDirFieldLabels[kDirFieldTypes];

// Accessors of record i (0-9) of `dirinfo`.
int8_t dir_width(const Session& s, int i);
uint8_t dir_type(const Session& s, int i);
// The text bytes up to the first zero (at most 48 characters).
std::string dir_text(const Session& s, int i);
void set_dir_width(Session& s, int i, int8_t width);
void set_dir_type(Session& s, int i, uint8_t type);
// Pointer to the 48 text bytes of record i.
char* dir_text_field(Session& s, int i);

// Sum of the signed widths of the 10 records, whatever their types.
int dir_width_sum(const Session& s);

// Normalises all 10 records as saving does (see core/areainfo.h).
void normalise_dirinfo_table(Session& s);

// The text record i adds to the area line of the area at list position
// `index` (0-based; the number shown is index + 1): the field text by type
// formatted with the width as a printf field width ("%*s" / "%*i"), then cut
// to |width| characters. Width 0, type 0 and unknown types give "".
// Type 8 gives a line feed (formatted with the width like any text).
std::string dir_field(const Session& s, int i, const arealist& rec, int index);

}  // namespace yorl
