// Listing status of an entry and the area's file count.
#include "db/set_status.h"

#include "board/session.h"
#include "db/file_table.h"

namespace yorl {

int16_t set_status(Session& s, int16_t i, int16_t value) {
  if (i < 0 || i >= s.Number_Files || s.file[i] == nullptr) return -1;
  filelist* f = s.file[i];
  const uint16_t old = f->listed != 0 ? 1 : 0;
  // Any nonzero `listed` counts as 1, so toggling a stored 2 gives 0. Every negative value
  // toggles, not just -1.
  const uint16_t now = value < 0 ? static_cast<uint16_t>(1 - old) : (value != 0 ? 1 : 0);
  f->listed = now;
  // Only a real change moves the count: setting 1 twice adds one file, not two.
  if (now != old && s.Areanumber >= 0 && s.Areanumber < s.Number_Areas &&
      s.area[s.Areanumber] != nullptr) {
    arealist* rec = s.area[s.Areanumber];
    rec->set_num_files(static_cast<int16_t>(rec->num_files() + (now ? 1 : -1)));
  }
  return static_cast<int16_t>(now);
}

}  // namespace yorl
