// The area record (`arealist`, 250 bytes, the same in memory and in
// AREAS.LST) kept as its byte image with typed accessors at named offsets,
// the blank record, the upload-area rebuild and the codec of a whole AREAS.LST
// image. Pure: no files, no screen. Reserved bytes are carried unchanged.
//
// Record layout (little-endian):
//     0  35  area name            35  zero byte
//    36  69  area description    105  zero byte
//   106  30  download path 1     136  zero byte
//   137  30  download path 2     167  zero byte
//   168  30  download path 3     198  zero byte
//   199  30  PCBoard DIR file    229  zero byte
//   230   2  newest file date (packed DOS date, unsigned)
//   232   2  number of files (signed)
//   234   1  primary sort key     235  1  secondary sort key
//   236   1  primary sort order   237  1  secondary sort order
//   238   4  total bytes (unsigned; a larger total stays at 4,294,967,295)
//   242   6  reserved             248  1  update flag (signed)   249  1  reserved
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yorl {

struct conflist;

inline constexpr int kAreaRecordSize = 250;
// The table of loaded areas holds 500 areas (plus one spare slot).
inline constexpr int kMaxAreas = 500;

// Sort keys (index into Sort_Options) and orders (index into Sort_Order).
inline constexpr int kSortFilename = 0;
inline constexpr int kSortExtension = 1;
inline constexpr int kSortDate = 2;
inline constexpr int kSortSize = 3;
inline constexpr int kSortDescription = 4;
inline constexpr int kSortNone = 5;
inline constexpr int kSortAscending = 0;
inline constexpr int kSortDescending = 1;

// Names of the sort keys, 15-byte slots blank-padded to 11 characters, and of
// the sort orders, 15-byte slots.
extern const char Sort_Options[6][15];
extern const char Sort_Order[2][15];

// Update flag values (any value above 0 also means "re-sort").
inline constexpr int8_t kAreaNeedsSort = 1;
inline constexpr int8_t kAreaUpToDate = 0;
inline constexpr int8_t kAreaNeedsDirFile = -1;  // stored as 255

// The text fields of the record.
enum class AreaField { kName, kDescription, kPath1, kPath2, kPath3, kDirFile };

struct AreaFieldLayout {
  int offset;
  int width;  // text bytes; the byte at offset + width is the field's zero byte
};
AreaFieldLayout area_field_layout(AreaField f);

// The largest byte total the record holds: an area of more bytes keeps this.
inline constexpr uint32_t kTotalBytesFull = 0xFFFFFFFFu;
// A byte total for the record: the sum, or kTotalBytesFull past the range.
inline uint32_t total_bytes_of(uint64_t sum) {
  return sum >= kTotalBytesFull ? kTotalBytesFull : static_cast<uint32_t>(sum);
}

// Offsets of the number fields.
inline constexpr int kAreaNewestDateOff = 230;
inline constexpr int kAreaNumFilesOff = 232;
inline constexpr int kAreaSortKey1Off = 234;
inline constexpr int kAreaSortKey2Off = 235;
inline constexpr int kAreaSortOrder1Off = 236;
inline constexpr int kAreaSortOrder2Off = 237;
inline constexpr int kAreaTotalBytesOff = 238;
inline constexpr int kAreaUpdateFlagOff = 248;

// The default sort settings a blank record takes (`Def_Op1`, `Def_Or1`,
// `Def_Op2`, `Def_Or2` of the configuration; only their low byte is stored).
struct SortDefaults {
  int op1 = 0;
  int or1 = 0;
  int op2 = 0;
  int or2 = 0;
};

// One file area. `bytes` is the record exactly as in AREAS.LST; every
// accessor reads or writes it at its offset, nothing else is kept.
struct arealist {
  std::array<uint8_t, kAreaRecordSize> bytes{};

  // Text of a field, up to its first zero byte, trailing blanks removed
  // (fromstruct with pad 0), at most the field's width.
  std::string text(AreaField f) const;
  // The same padded with blanks to exactly the field's width (pad 1).
  std::string padded(AreaField f) const;
  // Stores text with tostruct across the field's full width (its zero byte
  // included).
  void set_text(AreaField f, std::string_view text);
  // Stores text with tostruct `width` wide (clamped to the field's width):
  // bytes from offset + width + 1 to the end of the field are left as they
  // were. Used where texts are stored narrower than their field (upload area
  // names 30 wide, descriptions 40 wide).
  void set_text(AreaField f, std::string_view text, int width);
  // Pointer to the first byte of a field (for tostruct/fromstruct callers).
  uint8_t* field(AreaField f) { return bytes.data() + area_field_layout(f).offset; }
  const uint8_t* field(AreaField f) const { return bytes.data() + area_field_layout(f).offset; }

  std::string name() const { return text(AreaField::kName); }
  std::string description() const { return text(AreaField::kDescription); }
  std::string dirfile() const { return text(AreaField::kDirFile); }
  // Download path n (1-3).
  std::string path(int n) const;

  uint16_t newest_date() const;
  int16_t num_files() const;
  // The byte total, 0 to kTotalBytesFull. A total of kTotalBytesFull means
  // "this much or more": the field holds no more, and sums stop there.
  uint32_t total_bytes() const;
  uint8_t sort_key1() const { return bytes[kAreaSortKey1Off]; }
  uint8_t sort_key2() const { return bytes[kAreaSortKey2Off]; }
  uint8_t sort_order1() const { return bytes[kAreaSortOrder1Off]; }
  uint8_t sort_order2() const { return bytes[kAreaSortOrder2Off]; }
  int8_t update_flag() const { return static_cast<int8_t>(bytes[kAreaUpdateFlagOff]); }

  void set_newest_date(uint16_t v);
  void set_num_files(int16_t v);
  void set_total_bytes(uint32_t v);
  // Adds a file's size to the total (or takes it away, delta < 0), held
  // at 0 and at kTotalBytesFull rather than wrapping round.
  void add_total_bytes(int64_t delta);
  void set_sort(int key1, int order1, int key2, int order2);  // low bytes stored
  void set_update_flag(int8_t v) { bytes[kAreaUpdateFlagOff] = static_cast<uint8_t>(v); }

  bool operator==(const arealist&) const = default;
};

// Makes a blank record: all 250 bytes zero, sort keys and orders from the
// defaults, update flag 1. Returns 0.
int blankarea(arealist* rec, const SortDefaults& defaults);

// Sort settings of a conference's upload sort code (from CNAMES). Codes
// outside 0-4 give the settings of code 0 (no sorting).
struct UploadSort {
  uint8_t key1, order1, key2, order2;
};
UploadSort upload_sort_settings(int code);

// Names and description prefixes of the two upload areas.
inline constexpr std::string_view kPublicUploadName = "Public Uploads";
inline constexpr std::string_view kPrivateUploadName = "Private Uploads";
inline constexpr std::string_view kPublicUploadDesc = "Files in the Public Upload Area";
inline constexpr std::string_view kPrivateUploadDesc = "Files in the Private Upload Area";

// Rebuilds a record as the conference's public (is_private false) or private
// upload area: name 30 wide, description 40 wide, download path 1 the
// conference's upload directory (read 30 wide, one trailing backslash
// removed), paths 2 and 3 emptied, the DIR file the conference's upload DIR
// file (30 wide), sort settings from the conference's upload sort code (the
// private area's secondary key and order are defaults.op1 / defaults.or1),
// update flag 0. Other bytes (dates, counts, reserved) stay. Returns 0.
int set_upload_area(arealist* rec, bool is_private, const conflist& conf,
                    const SortDefaults& defaults);

// True when the list ends in its upload areas: at least 2 records and the
// name of the second-to-last one (its first 30 characters, trailing blanks
// removed) is exactly "Public Uploads" (case-sensitive).
bool upload_areas_present(std::span<const arealist> list);

// Result of the AREAS.LST codec when the list does not fit the table.
inline constexpr int kAreaListTooLong = -3;

// Splits an AREAS.LST image into records: the count is size / 250, a trailing
// partial record is ignored (its byte count goes to *ignored_bytes when
// given). Returns the number of records, or kAreaListTooLong when the list
// cannot be held with its upload areas: more than 500 records, or more than
// 498 when the upload areas are missing and two would be appended. *out is
// then left empty: the caller must not load (and later save over) a list it
// could hold only in part.
int decode_area_list(std::span<const uint8_t> image, std::vector<arealist>* out,
                     size_t* ignored_bytes = nullptr);

// The AREAS.LST image of a list: the records' bytes in order.
std::vector<uint8_t> encode_area_list(std::span<const arealist> list);

// The upload-area steps of loading a list: when upload_areas_present is
// false, two blank records are appended; then the last two records are
// rebuilt from the conference. Returns the new count, or kAreaListTooLong
// (list unchanged) when appending would pass 500 records.
int place_upload_areas(std::vector<arealist>* list, const conflist& conf,
                       const SortDefaults& defaults);

}  // namespace yorl
