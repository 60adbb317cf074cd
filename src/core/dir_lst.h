// DIR.LST, PCBoard's list of a conference's file areas: one 96-byte record
// per area (the upload areas have none). Pure codec both ways, so the
// listing writer and primer's import share one definition.
//
// Record layout:
//    0 30  path of the area's DIR file      blank-filled
//   30 30  first download path and "\"      blank-filled (a 30-character
//                                            path loses the "\")
//   60 35  area name                        blank-filled
//   95  1  sort type, binary: 0 no sort, 1 file name ascending, 2 file date
//          ascending, 3 file name descending, 4 file date descending
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/area_record.h"

namespace yorl {

inline constexpr int kDirLstRecordSize = 96;

// The sort type of a primary sort key and order: Filename ascending 1, Date
// ascending 2, Filename descending 3, Date descending 4, every other key
// (and any value outside the tables) 0.
uint8_t dirlst_sort_byte(int key, int order);

// The sort settings a sort type stands for: 1-4 as above, anything else
// (0, an old blank) the key None, ascending.
void dirlst_sort_settings(uint8_t sort_byte, int* key, int* order);

// The record of one area.
std::array<uint8_t, kDirLstRecordSize> dirlst_record(const arealist& rec);

// One record read back: its texts with trailing blanks removed (the
// download path without its "\"), and the sort type.
struct DirLstEntry {
  std::string dir_file;
  std::string path;
  std::string name;
  uint8_t sort = 0;
};
DirLstEntry parse_dirlst_record(std::string_view record);

}  // namespace yorl
