// Small file encoders the demo board generator needs for its download files
// and PCBoard's listing files: CRC-32, ZIP archives of stored members, GIF87a
// pictures, and the lines of PCBoard's DIR layout. Pure: bytes in, bytes out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yorl::demo {

// CRC-32 as ZIP uses it (reflected polynomial 0xEDB88320, initial and final
// value 0xFFFFFFFF).
uint32_t crc32(std::string_view bytes);

struct ZipMember {
  std::string name;  // as stored, e.g. "FILE_ID.DIZ"
  std::string data;
  uint16_t date = 0;  // packed DOS date and time of the member
  uint16_t time = 0;
};

// A ZIP archive of stored (method 0) members: one local header and the data
// per member, the central directory and the end record. Names made by MS-DOS,
// archive attribute set.
std::string zip_stored(const std::vector<ZipMember>& members);

// A GIF87a picture of width x height pixels with a global colour table of
// 2^bits colours (bits 1-8), one full-size image of a band pattern that
// `seed` varies, LZW-compressed as the format asks. width and height 1-4096.
std::string gif87a(int width, int height, int bits, int seed);

// Packed DOS date of year (1980-2107), month and day; packed DOS time.
uint16_t dos_date(int year, int month, int day);
uint16_t dos_time(int hour, int minute, int second);
// "MM-DD-YY" of a packed date, as PCBoard's DIR files show it (the year
// counted from 1900, so 2000 gives "100", as the listing writer has it).
std::string dir_date(uint16_t packed);

// One file entry in PCBoard's DIR layout, each line ending in CR LF: name and
// extension left-aligned in columns 1-12 ("NAME." when there is no
// extension), the size right-aligned in columns 14-21, the date in columns
// 24-31, the first description line from column 34; every further line of
// the description as a continuation line, a vertical bar in column 32 and
// the text from column 34. Description lines are cut to 45 characters.
std::string pcb_dir_entry(std::string_view name, std::string_view ext, uint32_t size, uint16_t date,
                          const std::vector<std::string>& desc);

}  // namespace yorl::demo
