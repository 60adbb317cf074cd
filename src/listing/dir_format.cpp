// The DIR format records of the conference and the text each produces.
#include "listing/dir_format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/conf_config.h"
#include "core/areainfo.h"
#include "core/dates.h"
#include "core/fields.h"

namespace yorl {

// Reads and edits the field records in the session's `dirinfo` table and turns each into its piece
// of an area line. The accessors share one index check, so dir_field, which goes through them,
// gives an empty piece for an index out of range. Text is padded to the width and then cut to it,
// so a piece that is not empty has exactly |width| characters.
const char kDirFieldOptions[] =
    "(None)          ,Text            ,Area Number    ,Area Name       ,Area Description,"
    "Number Files    ,Total Bytes     ,Last Date       ,Newline (\\n)    ";

// Indexed by field type, so the order must follow DirFieldType. The doubled backslash shows \n
// literally instead of breaking the line.
const char* const kDirFieldLabels[kDirFieldTypes] = {"",
                                                     "Text",
                                                     "Area Number",
                                                     "Area Name",
                                                     "Area Description",
                                                     "Number Files",
                                                     "Total Bytes",
                                                     "Last Date",
                                                     "Newline (\\n)"};

namespace {

bool valid(int i) { return i >= 0 && i < kDirInfoRecords; }

// printf with the record's width as the field width; a negative width aligns
// left, as printf's own "%*" does.
std::string pad(const char* s, int width) {
  const int len = static_cast<int>(std::strlen(s));
  const int w = std::abs(width);
  // A longer text comes back whole; dir_field makes the cut. A shorter one is filled up: "abc"
  // becomes "  abc" at width 5 and "abc  " at -5.
  if (len >= w) return s;
  std::string out;
  if (width > 0) out.assign(w - len, ' ');
  out += s;
  if (width < 0) out.append(w - len, ' ');
  return out;
}

}  // namespace

int8_t dir_width(const Session& s, int i) {
  // The stored byte is read back as signed: 246 gives -10, left-aligned in 10 columns.
  return valid(i) ? static_cast<int8_t>(s.dirinfo[i][0]) : 0;
}
uint8_t dir_type(const Session& s, int i) { return valid(i) ? s.dirinfo[i][1] : 0; }

std::string dir_text(const Session& s, int i) {
  if (!valid(i)) return {};
  const char* p = reinterpret_cast<const char*>(&s.dirinfo[i][kDirInfoTextOffset]);
  // The limit keeps a text without a terminating zero from running into the next record.
  return std::string(p, strnlen(p, kDirInfoTextSize));
}

void set_dir_width(Session& s, int i, int8_t width) {
  if (valid(i)) s.dirinfo[i][0] = static_cast<uint8_t>(width);
}
void set_dir_type(Session& s, int i, uint8_t type) {
  if (valid(i)) s.dirinfo[i][1] = type;
}
// Writes through this pointer change the table itself; an index out of range gives null.
char* dir_text_field(Session& s, int i) {
  return valid(i) ? reinterpret_cast<char*>(&s.dirinfo[i][kDirInfoTextOffset]) : nullptr;
}

int dir_width_sum(const Session& s) {
  int w = 0;
  for (int i = 0; i < kDirInfoRecords; ++i) w += dir_width(s, i);
  return w;
}

void normalise_dirinfo_table(Session& s) {
  for (auto& record : s.dirinfo) normalise_dirinfo(record);
}

std::string dir_field(const Session& s, int i, const arealist& rec, int index) {
  const int width = dir_width(s, i);
  if (width == 0) return {};
  char buf[32];
  std::string field;
  switch (dir_type(s, i)) {
    case kDirText:
      field = pad(dir_text(s, i).c_str(), width);
      break;
    case kDirAreaNumber:
      std::snprintf(buf, sizeof buf, "%i", index + 1);
      field = pad(buf, width);
      break;
    case kDirAreaName:
      field = pad(rec.name().c_str(), width);
      break;
    case kDirAreaDescription:
      field = pad(rec.description().c_str(), width);
      break;
    case kDirNumberFiles:
      // The count is 16 bits and read as unsigned here.
      longcomma(buf, static_cast<uint16_t>(rec.num_files()));
      field = pad(buf, width);
      break;
    case kDirTotalBytes:
      field = pad(total_bytes_text(rec.total_bytes()).c_str(), width);
      break;
    case kDirLastDate: {
      // Packed as day in bits 0-4, month in bits 5-8 and years since 1980 above. 23150 holds day
      // 14, month 3 and year 45, which the two-digit form below turns into (45 + 80) % 100 = 25.
      const uint16_t d = rec.newest_date();
      decode_date(buf, d);
      // Years from 2080 on keep three digits; cut to a field of 8 they would
      // read as another year. Where it does not fit, two digits instead.
      if (static_cast<int>(std::strlen(buf)) > std::abs(width))
        std::snprintf(buf, sizeof buf, "%02i/%02i/%02i", (d >> 5) & 15, d & 31,
                      ((d >> 9) + 80) % 100);
      field = pad(buf, width);
      break;
    }
    case kDirNewline:
      // Width 1 gives the bare line feed; 3 puts two blanks before it, -3 two after it, where they
      // open the next line.
      field = pad("\n", width);
      break;
    default:
      return {};
  }
  if (static_cast<int>(field.size()) > std::abs(width)) field.resize(std::abs(width));
  return field;
}

}  // namespace yorl
