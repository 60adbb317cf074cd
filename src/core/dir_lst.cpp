// DIR.LST records both ways.
#include "core/dir_lst.h"

#include <algorithm>
#include <cstring>

namespace yorl {
namespace {

// Blanks and zero bytes both count as padding, in any mix at the end; leading blanks stay.
std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

uint8_t dirlst_sort_byte(int key, int order) {
  // Rows are sort keys, columns the order: key 2 with order 1 gives 4. Keys without a sort type
  // hold 0, the same answer as the range check below.
  static constexpr uint8_t kTable[6][2] = {{1, 3}, {0, 0}, {2, 4}, {0, 0}, {0, 0}, {0, 0}};
  if (key < 0 || key > 5 || order < 0 || order > 1) return 0;
  return kTable[key][order];
}

void dirlst_sort_settings(uint8_t sort_byte, int* key, int* order) {
  struct Settings {
    int key, order;
  };
  // Indexed by the sort byte, this must stay the inverse of kTable above. An old blank (32) fails
  // the bound check and takes entry 0.
  static constexpr Settings kBack[5] = {{kSortNone, kSortAscending},
                                        {kSortFilename, kSortAscending},
                                        {kSortDate, kSortAscending},
                                        {kSortFilename, kSortDescending},
                                        {kSortDate, kSortDescending}};
  const Settings s = sort_byte < 5 ? kBack[sort_byte] : kBack[0];
  *key = s.key;
  *order = s.order;
}

std::array<uint8_t, kDirLstRecordSize> dirlst_record(const arealist& rec) {
  std::array<uint8_t, kDirLstRecordSize> r{};
  // Each field as a zero-terminated string at its offset, cut to its room.
  auto put = [&r](int offset, const std::string& s, size_t room) {
    // A text that fills its room gets no zero byte, so the next field starts right behind it.
    const size_t n = std::min(s.size(), room);
    if (n > 0) std::memcpy(r.data() + offset, s.data(), n);
  };
  put(0, rec.dirfile(), 30);
  put(30, rec.path(1) + "\\", 30);
  put(60, rec.name(), 35);
  // The text fields are blank-filled; the sort byte stays binary (0 is no
  // sort), as PCBoard reads it.
  for (int i = 0; i < kDirLstRecordSize - 1; ++i)
    if (r[i] == 0) r[i] = ' ';
  r[95] = dirlst_sort_byte(rec.sort_key1(), rec.sort_order1());
  return r;
}

DirLstEntry parse_dirlst_record(std::string_view record) {
  DirLstEntry e;
  // A short record yields empty texts and sort 0; bytes past 96 are ignored.
  if (record.size() < kDirLstRecordSize) return e;
  e.dir_file = trimmed(record.substr(0, 30));
  e.path = trimmed(record.substr(30, 30));
  // "C:\DL\" becomes "C:\DL", while a lone "\" stays.
  if (e.path.size() > 1 && e.path.back() == '\\') e.path.pop_back();
  e.name = trimmed(record.substr(60, 35));
  e.sort = static_cast<uint8_t>(record[95]);
  return e;
}

}  // namespace yorl
