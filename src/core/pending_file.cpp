// Appending to an area's pending file.
#include "core/pending_file.h"

#include <cstdio>

#include "core/adb_merge.h"
#include "core/adb_recover.h"
#include "core/conf_paths.h"
#include "core/fileutil.h"
#include "core/upload_lock.h"
#include "platform/dos_file.h"

namespace yorl {

namespace con = platform;

// Adds entries to the end of an area's pending file. append_pending opens the file under the
// upload lock, trims a broken last line, finds the next sequence number, has pending_lines encode
// the entries in memory and hands the bytes over as one block. The trim must come before the
// length is taken, since the last line is found by counting back one line size from the end.
std::string pending_file_path(std::string_view root, int conference, int area) {
  char name[24];
  std::snprintf(name, sizeof name, "\\DIR%04i.NEW", area);
  return conference_folder(root, conference) + name;
}

std::string pending_lines(const std::vector<PendingEntry>& entries, uint16_t first_seq) {
  std::string out;
  uint16_t seq = first_seq;
  unsigned char lines[kAdbGroupBytes];
  for (const PendingEntry& p : entries) {
    if (p.remove) {
      adb_put_remove_mark(lines, seq++, p.entry.name, p.entry.ext, p.entry.size, p.entry.date);
      out.append(reinterpret_cast<const char*>(lines), kAdbLineSize);
      continue;
    }
    if (p.replace && p.entry.type == kAdbHeader) {
      adb_put_replace_mark(lines, seq++, p.entry.name, p.entry.ext);
      out.append(reinterpret_cast<const char*>(lines), kAdbLineSize);
    }
    const AdbEncoded enc = adb_encode(p.entry, seq++, lines);
    out.append(reinterpret_cast<const char*>(lines), static_cast<size_t>(enc.count) * kAdbLineSize);
  }
  return out;
}

int append_pending(std::string_view dos_path, const std::vector<PendingEntry>& entries, long* cut) {
  if (cut != nullptr) *cut = 0;
  con::DosFile f;
  const int r = open_upload_for_append(dos_path, &f);
  if (r != con::kFileOk) return r;
  long length = f.size();
  if (length < 0) return -1;
  // The file as its reader takes it (read past damage, core/adb_recover.h),
  // through a second handle (the locked one only appends; the lock keeps
  // the file as it is meanwhile): only an incomplete piece after its last
  // line taken (a killed writer's) is cut off, not the end of a whole line
  // that damage before it put off the line grid, and the entries are
  // numbered on from that line.
  uint16_t seq = 0;
  std::string held;
  if (length > 0 && read_whole_file(dos_path, &held) == 0 &&
      held.size() == static_cast<size_t>(length)) {
    const AdbRecovered found = adb_recover_pending(held);
    if (found.tail > 0) {
      if (f.truncate(length - static_cast<long>(found.tail)) != 0) return -1;
      length -= static_cast<long>(found.tail);
      if (cut != nullptr) *cut = static_cast<long>(found.tail);
    }
    if (!found.groups.empty()) {
      const std::string& last = found.groups.back();
      seq = static_cast<uint16_t>(adb_line_seq(reinterpret_cast<const unsigned char*>(last.data()) +
                                               last.size() - kAdbLineSize) +
                                  1);
    }
  } else if (length > 0) {
    // Not readable apart: on the line grid, as before.
    const long trimmed = trim_upload_file(&f);
    if (trimmed < 0) return -1;
    if (cut != nullptr) *cut = trimmed;
    length = f.size();
    if (length < 0) return -1;
    con::DosFile in;
    unsigned char last[kAdbLineSize];
    if (length >= kAdbLineSize &&
        in.open_host(f.host_path(), con::kOpenRead, false) == con::kFileOk &&
        in.seek(length - kAdbLineSize, SEEK_SET) >= 0 && in.read(last, sizeof last) == kAdbLineSize)
      seq = static_cast<uint16_t>(adb_line_seq(last) + 1);
  }
  const std::string bytes = pending_lines(entries, seq);
  return append_upload_lines(&f, length, bytes.data(), bytes.size());
}

}  // namespace yorl
