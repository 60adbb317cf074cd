// A conference's AREAS.LST rewritten by one of several programs that share
// it: under the area list's write lock (core/area_lock.h) the file is read
// as it stands now, the caller changes the bytes, and the new file replaces
// the old one through the safe replacement, so a change another program
// made in between is never written over with an old copy.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace yorl {

// "<conference folder>\AREAS.LST" below database root `root`.
std::string area_list_path(std::string_view root, int conference);

// Results of rewrite_area_list.
inline constexpr int kListRewritten = 0;     // the new file is in place
inline constexpr int kListLeft = 1;          // change left the file as it was
inline constexpr int kListUnreadable = -1;   // the file is there but could not be read
inline constexpr int kListWriteFailed = -2;  // the new file could not be written

// Reads the list of `conference` below `root` under its write lock, hands
// its bytes to `change` (exists false and empty bytes when there is no
// file), and when change returns true with other bytes, writes them in
// its place. A write lock another writer keeps through every attempt is
// gone round (the write goes ahead unlocked, as every writer did before the
// lock existed): a list must not stay unwritten for a stuck lock. On a
// failure the host layer's last failure says why; the old file is whole.
int rewrite_area_list(std::string_view root, int conference,
                      const std::function<bool(std::string* bytes, bool exists)>& change);

}  // namespace yorl
