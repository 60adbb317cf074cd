// AREAS.LST rewritten under its write lock (see area_list_file.h).
#include "core/area_list_file.h"

#include "core/area_lock.h"
#include "core/conf_paths.h"
#include "core/fileutil.h"
#include "platform/dos_file.h"

namespace yorl {

namespace con = platform;

std::string area_list_path(std::string_view root, int conference) {
  return conference_folder(root, conference) + "\\AREAS.LST";
}

int rewrite_area_list(std::string_view root, int conference,
                      const std::function<bool(std::string* bytes, bool exists)>& change) {
  const std::string path = area_list_path(root, conference);
  // Declared before the read and held to the return, so the lock spans read, change and commit.
  AreaListWriteLock lock(root, conference);
  std::string bytes;
  con::clear_file_failure();
  const int r = read_whole_file(path, &bytes);
  const bool exists = r == 0;
  if (!exists) {
    // A failed read counts as "no file" only when the stat fails too; otherwise `change` would
    // start from empty bytes and its result would replace a list that exists.
    con::FindData d;
    if (con::dos_stat(path, &d) == 0) return kListUnreadable;
    bytes.clear();
  }
  const std::string before = bytes;
  // With no file there is nothing to compare with, so a true from `change` creates one even from
  // empty bytes.
  if (!change(&bytes, exists) || (exists && bytes == before)) return kListLeft;
  // Drops what the failed read of a missing list left behind.
  con::clear_file_failure();
  con::SafeWriter out;
  if (out.open(path, false) != con::kFileOk) return kListWriteFailed;
  if (out.file().write(bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) {
    out.abort();
    return kListWriteFailed;
  }
  return out.commit() == 0 ? kListRewritten : kListWriteFailed;
}

}  // namespace yorl
