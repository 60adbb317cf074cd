// YORL.CFG, the program-wide configuration: the settings record with the
// embedded DIZ table, viewer table and GIF resolution format, its 1100-byte
// image codec and the layout-version check. Pure: the file I/O, the popups
// and the messages shown for another layout belong to the callers.
//
// Image layout (little-endian; every byte not listed is zero when written):
//      0  10  version text of the writing program, zero-padded
//     10   2  layout version, 3
//     12  35  ListingName     47  35  HeaderName     82  35  Desc_File
//    125  35  Def_Desc (35 bytes, no terminator when 35 long)
//    198   1  Def_Op1   199 Def_Or1   200 Def_Op2   201 Def_Or2
//    202   1  AllUpper  203 FileProcessingMode  204 LastDuplMode
//    205   1  ListFilenameFormat
//    212   2  LastVideoMode   214 DirectVideoWrites   216 Conference
//    218   2  AreaAutoNumber (all four signed)
//    250 250  the first 5 entries of the DIZ table
//    500 500  the first 500 bytes of the viewer table
//   1000  25  Gifformat
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace yorl {

inline constexpr int kYorlCfgSize = 1100;
inline constexpr int kYorlCfgLayoutOffset = 10;
inline constexpr int kYorlCfgLayout = 3;

// The DIZ settings table: 10 archive types of 50 bytes each: extension
// (up to 3 characters, zero-terminated, in bytes 0-3), a zero byte at 4, the
// de-archiver command line (up to 44 characters, zero-terminated) at 5-49.
// Kept as its byte image; YORL.CFG holds the first 5 entries.
inline constexpr int kDizEntries = 10;
inline constexpr int kDizEntrySize = 50;
inline constexpr int kDizStoredEntries = 5;
inline constexpr int kDizExtWidth = 3;
inline constexpr int kDizCommandOffset = 5;
inline constexpr int kDizCommandWidth = 44;

struct DizTable {
  std::array<uint8_t, kDizEntries * kDizEntrySize> bytes{};

  // Texts up to their zero byte (the extension within its 4 bytes, the
  // command within its 45); empty for an entry out of range.
  std::string extension(int i) const;
  std::string command(int i) const;
  // Clears the entry and stores the texts with tostruct (3 and 44 wide).
  void set_entry(int i, std::string_view extension, std::string_view command);
  bool operator==(const DizTable&) const = default;
};

// The viewer table: 10 entries of 66 bytes: extension char[4] at 0 (up to
// 3 characters, upper case, zero-terminated; empty = unused), mode int16 at 4
// (0 none, 1 Passive, 2 Passive/Dest, 3 Interactive), command char[60] at 6
// ("{}" marks the file name). YORL.CFG stores the first 500 bytes: entries
// 1-7 whole, then the extension, mode and first 32 command bytes of entry 8.
inline constexpr int kViewerEntries = 10;
inline constexpr int kViewerEntrySize = 66;
inline constexpr int kViewerStoredBytes = 500;
inline constexpr int kViewerExtWidth = 3;
inline constexpr int kViewerModeOffset = 4;
inline constexpr int kViewerCommandOffset = 6;
inline constexpr int kViewerCommandWidth = 59;

struct ViewerTable {
  std::array<uint8_t, kViewerEntries * kViewerEntrySize> bytes{};

  std::string extension(int i) const;  // within its 4 bytes
  int16_t mode(int i) const;
  std::string command(int i) const;  // within its 60 bytes
  // Clears the entry, stores the extension (3 wide), the mode and the
  // command (59 wide, so the terminator stays inside the entry).
  void set_entry(int i, std::string_view extension, int16_t mode, std::string_view command);
  bool operator==(const ViewerTable&) const = default;
};

// The settings YORL.CFG holds, with their initial values (a run without the
// file starts from these). Names are the program's globals.
struct YorlConfig {
  std::string ListingName;                                     // at most 35 characters
  std::string HeaderName;                                      // at most 35
  std::string Desc_File;                                       // at most 35
  std::string Def_Desc;                                        // 35 bytes stored
  int16_t Def_Op1 = 0, Def_Or1 = 0, Def_Op2 = 0, Def_Or2 = 0;  // low byte stored
  uint8_t AllUpper = 1;
  uint8_t FileProcessingMode = 0;
  uint8_t LastDuplMode = 0;
  uint8_t ListFilenameFormat = 0;
  int16_t LastVideoMode = -1;
  int16_t DirectVideoWrites = -1;
  int16_t Conference = 0;
  int16_t AreaAutoNumber = 0;
  DizTable diz = initial_diz();
  ViewerTable viewers;
  std::string Gifformat;  // at most 24 characters

  // The Linux table: ZIP unzip, ARJ arj, LZH lhasa, 7Z 7z, RAR unrar-free
  // (the DOS program's own initial table had only ZIP with PKUNZIP.EXE,
  // which cannot run here).
  static DizTable initial_diz();
  bool operator==(const YorlConfig&) const = default;
};

// Results of the layout check.
inline constexpr int kCfgLayoutOk = 0;
inline constexpr int kCfgOtherLayout = -1;   // the version word is not 3
inline constexpr int kCfgNoLayoutWord = -2;  // the image is too short to hold it

// Checks the layout-version word at offset 10. Both failures mean the file
// is refused (the old-version message, exit code 2).
int yorl_cfg_layout(std::span<const uint8_t> image);

// Takes the settings from an image (up to its first 1100 bytes) into *cfg,
// the values in force. Returns yorl_cfg_layout(image); *cfg is changed only
// when that is kCfgLayoutOk. The four texts are read 35 wide as fromstruct
// reads them (trailing blanks removed); the sort defaults take the stored
// byte (0-255); LastVideoMode and DirectVideoWrites only while they are
// still -1 (a command-line choice wins); the DIZ table's first 5 entries,
// the viewer table's first 500 bytes (the rest stays as it is) and
// Gifformat (up to its zero byte, at most 24 characters). A field the image
// holds only in part, or not at all (a file shorter than 1100 bytes), keeps
// its value in *cfg.
int decode_yorl_cfg(std::span<const uint8_t> image, YorlConfig* cfg);

// The 1100-byte image of the settings: version (cut to 10 bytes), layout 3,
// ListingName, HeaderName and Desc_File as strings (at most 35 characters
// and their zero byte, unchanged otherwise), 35 bytes of Def_Desc, the
// single bytes, the four int16 values, the tables and Gifformat (at most 24
// characters). Every other byte is zero.
std::array<uint8_t, kYorlCfgSize> encode_yorl_cfg(const YorlConfig& cfg, std::string_view version);

// The values a first set-up gives the settings this file holds: Gifformat
// "{W}x{H}x{C} - {D}", ListFilenameFormat 0, FileProcessingMode 0 (Abort),
// AllUpper 1, and viewer entry 0 = "GIF", mode 3 (Interactive), "VPIC {}".
// (The first set-up also sets listmin 0 and listmax 500 of the conference
// configuration, and every loaded area's sort settings.)
void apply_first_run_defaults(YorlConfig* cfg);

// The six lines printed when YORL.CFG has another layout and no
// "newver.txt" is there to show instead.
extern const char* const kOldConfigLines[6];

}  // namespace yorl
