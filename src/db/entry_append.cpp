// An entry written into another area's database (see entry_append.h).
#include "db/entry_append.h"

#include <cstring>

#include "board/session.h"
#include "core/adb_merge.h"
#include "core/area_list_file.h"
#include "core/area_lock.h"
#include "core/area_record.h"
#include "core/conf_paths.h"
#include "core/fileutil.h"
#include "core/pending_file.h"
#include "db/area_db.h"

namespace yorl {

namespace con = platform;

namespace {

// An entry went into area a of conference conf, whose area list is not the
// loaded one.
void note_in_other_conference(const Session& s, int16_t conf, int16_t a, uint32_t size,
                              bool counted) {
  append_pending(pending_file_path(s.YORL_Dir, conf, a), {});
  const size_t at = static_cast<size_t>(a) * kAreaRecordSize;
  // A list that cannot be written keeps its old numbers; the pending mark
  // still brings the DIR file and the counts at the next save there.
  rewrite_area_list(s.YORL_Dir, conf, [&](std::string* image, bool exists) {
    if (!exists || image->size() < at + kAreaRecordSize) return false;
    arealist rec;
    std::memcpy(rec.bytes.data(), image->data() + at, kAreaRecordSize);
    if (counted) rec.set_num_files(static_cast<int16_t>(rec.num_files() + 1));
    rec.add_total_bytes(size);
    if (rec.update_flag() <= 0) rec.set_update_flag(kAreaNeedsSort);
    std::memcpy(image->data() + at, rec.bytes.data(), kAreaRecordSize);
    return true;
  });
}

}  // namespace

bool EntryAppend::open(int16_t conf, int16_t a) {
  const std::string db = area_database_path(s_, conf, a);
  conf_ = conf;
  area_ = a;
  existed_ = false;
  // Another conference's areas keep their numbers while the entry goes in:
  // a yorl there renumbers them only while no other program holds them.
  if (conf != s_.Conference &&
      hold_.take(s_.YORL_Dir, conf, area_lock_shared_tries()) == con::kFileShared)
    return false;
  busy_ = area_edited_elsewhere(s_.YORL_Dir, conf, a);
  if (busy_) return false;
  lock_.take(s_.YORL_Dir, conf, a, false, area_lock_shared_tries());
  if (out_.open(db, false, con::kDenyWrite) != con::kFileOk) return false;
  content_.clear();
  con::FindData d;
  if (con::dos_stat(db, &d) == 0 && (d.attrib & con::kAttrDirectory) == 0) {
    existed_ = true;
    con::DosFile in;
    if (in.open(db, con::kOpenRead, false) != con::kFileOk) return false;
    char chunk[8192];
    long got;
    while ((got = in.read(chunk, sizeof chunk)) > 0)
      content_.append(chunk, static_cast<size_t>(got));
    if (got < 0 || in.error()) return false;
  }
  content_.resize(content_.size() / kAdbLineSize * kAdbLineSize);
  lines_ = content_.size() / kAdbLineSize;
  found_ = std::string::npos;
  return true;
}

bool EntryAppend::find(std::string_view name, std::string_view ext, ListedEntry* out) {
  for (size_t k = 0; k < lines_; ++k) {
    const unsigned char* l = line(k);
    if (adb_line_type(l) != kAdbHeader) continue;
    if (adb_header_name(l) != name || adb_header_ext(l) != ext) continue;
    found_ = k;
    if (out != nullptr) {
      *out = ListedEntry();
      out->size = adb_header_size(l);
      out->date = adb_header_date(l);
      for (size_t d = 0; d < 2 && k + 1 + d < lines_; ++d)
        if (adb_line_type(line(k + 1 + d)) == kAdbDescription)
          out->desc[d] =
              std::string(adb_description_text(line(k + 1 + d)).substr(0, kAdbDescTextMax));
    }
    return true;
  }
  return false;
}

bool EntryAppend::commit(int16_t i, bool replace) {
  if (replace && found_ != std::string::npos) {
    const uint16_t seq = adb_line_seq(line(found_));
    for (size_t m = found_; m < lines_ && adb_line_seq(line(m)) == seq; ++m) line(m)[0] = kAdbSkip;
  }
  const uint16_t seq = lines_ == 0 ? 0 : static_cast<uint16_t>(adb_line_seq(line(lines_ - 1)) + 1);
  unsigned char group[kAdbGroupBytes];
  int count = 0;
  dirwrite(s_, i, group, &count, seq);
  content_.append(reinterpret_cast<const char*>(group), static_cast<size_t>(count) * kAdbLineSize);
  const bool ok =
      out_.file().write(content_.data(), content_.size()) == static_cast<long>(content_.size()) &&
      out_.commit() == 0;
  if (ok && conf_ != s_.Conference)
    note_in_other_conference(s_, conf_, area_, s_.file[i]->size, !replace);
  return ok;
}

int EntryAppend::entries() const { return adb_entry_count(content_); }

}  // namespace yorl
