// AREAINFO.DAT, the configuration of one conference kept beside its
// AREAS.LST: additional download paths, the upload area descriptions, the
// file-list and DIR-file names, the DIR format table, the listing range and
// exclusion keywords, two dates and the DIZ path. Pure codec: the loading
// rules for missing and short files are applied to the settings in memory;
// the file I/O and the popups belong to the callers.
//
// Image layout (1418 bytes, little-endian):
//      0 300  dlpathlist, 10 slots of 30 bytes, each zero-terminated
//    300 100  public upload area description, blank-padded, no terminator
//    400 100  private upload area description, blank-padded
//    500  35  ConfHeaderName    535  35  ConfListingName   (zero-padded)
//    570  30  ConfDirHeader (zero-padded)
//    600 500  dirinfo, 10 DIR format records of 50 bytes
//   1100   2  listmin (signed)   1102  2  listmax (signed)
//   1104 250  keyword, 10 slots of 25 bytes
//   1354   2  LastScanDate       1356  2  LastAccessDate   (packed dates)
//   1358  60  DizPath
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace yorl {

inline constexpr int kAreaInfoSize = 1418;
inline constexpr int kDlPathSlots = 10;
inline constexpr int kDlPathSlotSize = 30;
inline constexpr int kDlPathMax = 29;  // characters, so the slot keeps its terminator
inline constexpr int kUploadDescSize = 100;
inline constexpr int kDirInfoRecords = 10;
inline constexpr int kDirInfoSize = 50;
inline constexpr int kDirInfoTextOffset = 2;
inline constexpr int kDirInfoTextSize = 48;
inline constexpr int kKeywordSlots = 10;
inline constexpr int kKeywordSlotSize = 25;
inline constexpr int kKeywordMax = 20;
inline constexpr int kDizPathSize = 60;

// DIR format field types.
inline constexpr int kDirFieldNone = 0;
inline constexpr int kDirFieldText = 1;

// The settings of the current conference, named as the program's globals.
struct AreaInfo {
  std::array<uint8_t, kDlPathSlots * kDlPathSlotSize> dlpathlist{};
  std::string ConfHeaderName;   // at most 35 characters
  std::string ConfListingName;  // at most 35
  std::string ConfDirHeader;    // at most 30
  std::array<uint8_t, kDirInfoRecords * kDirInfoSize> dirinfo{};
  int16_t listmin = 1;
  int16_t listmax = 500;
  std::array<uint8_t, kKeywordSlots * kKeywordSlotSize> keyword{};
  uint16_t LastScanDate = 0;
  uint16_t LastAccessDate = 0;
  std::array<uint8_t, kDizPathSize> DizPath{};

  // Slot texts up to their zero byte (bounded by the slot).
  std::string dlpath(int slot) const;
  // Clears the slot and stores at most 29 characters of text.
  void set_dlpath(int slot, std::string_view text);
  std::string keyword_text(int slot) const;
  // Clears the first 20 bytes of the slot and stores at most 20 characters.
  void set_keyword(int slot, std::string_view text);
  std::string diz_path() const;
  void set_diz_path(std::string_view text);  // at most 59 characters, zero-padded

  // DIR format record i: width (signed), type, text (up to its zero byte
  // within the 48 text bytes).
  int8_t dir_width(int i) const;
  uint8_t dir_type(int i) const;
  std::string dir_text(int i) const;
  // Clears the record and stores width, type and at most 47 text characters.
  void set_dirinfo(int i, int8_t width, uint8_t type, std::string_view text);

  bool operator==(const AreaInfo&) const = default;
};

// What loading found besides the settings: the saved descriptions of the
// public and private upload areas. A description is present when its first
// byte is not zero; its text is then the 100 bytes up to a zero byte with
// trailing blanks removed (possibly empty). The caller stores a present one
// into its upload area's record (69 wide).
struct AreaInfoUploads {
  std::optional<std::string> pub_desc;
  std::optional<std::string> priv_desc;
};

// Normalises one 50-byte DIR format record as saving does: type 1 (text)
// keeps its text up to |width| characters (text bytes from |width| to 47
// become zero); every other type gets 48 zero text bytes.
void normalise_dirinfo(uint8_t* record);
void normalise_dirinfo(AreaInfo* info);  // all 10 records

// The settings of a conference without AREAINFO.DAT: every DIR format
// record cleared, listmin 1, listmax 500, no keywords, no additional paths,
// and no file names of its own (listing, header, DIR header, DIZ path): the
// conference loaded before had its own, and a file list or DIZ import made
// with them would overwrite or read that conference's files. The dates keep
// their values.
void areainfo_missing(AreaInfo* info);

// Loads an AREAINFO.DAT image into *info (the settings in memory), block by
// block; a block the image is too short for takes its default:
//   dlpathlist: the bytes the image lacks are zero;
//   upload descriptions: both absent unless all 200 bytes are there;
//   each name: empty unless the image holds all of its bytes;
//   dirinfo: the records from the first incomplete one on are cleared;
//   listmin/listmax: 1 and 500 unless both are there;
//   keyword: the bytes the image lacks are zero;
//   dates: LastScanDate = today, LastAccessDate = 0 unless both are there;
//   DizPath: read as far as the image goes, the rest of it zero; unchanged
//   when the image ends before it.
// Bytes past 1418 are ignored. Returns 0.
int decode_areainfo(std::span<const uint8_t> image, uint16_t today, AreaInfo* info,
                    AreaInfoUploads* uploads);

// The 1418-byte image: the settings as they are (names zero-padded, the DIR
// format records normalised, the dates as given: the caller sets
// LastAccessDate to today before saving) and the two upload descriptions
// blank-padded to 100 characters (longer texts cut, a zero byte ends them).
std::array<uint8_t, kAreaInfoSize> encode_areainfo(const AreaInfo& info, std::string_view pub_desc,
                                                   std::string_view priv_desc);

}  // namespace yorl
