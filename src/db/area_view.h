// An area as its next load will have it, read without loading or changing
// anything: its database with the entries waiting for it merged in, in
// memory, as the load merges them (the upload file of an upload area, then
// the area's pending file DIRnnnn.NEW, each after the database's entries
// or in the place of an entry of the same name). The tools that read every
// area (the duplicate finder, the text search, the plain file list) read
// areas through it, so an entry added from the shell is part of its area
// before any load, and stays pending.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/adb_line.h"
#include "db/file_table.h"

namespace yorl {

// The bytes of an area's lines. Its elements are left as they are when it
// grows (an allocator that does not clear them): each area is read straight
// into it, and clearing the memory first cost the tools that read every
// area about a tenth of their time.
template <typename T>
struct UnclearedAllocator : std::allocator<T> {
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using AreaBytes = std::vector<char, UnclearedAllocator<char>>;

inline std::string_view view_of(const AreaBytes& bytes) { return {bytes.data(), bytes.size()}; }

// Results of read_area_view besides 0.
inline constexpr int kViewNoArea = -1;      // no database and nothing waiting
inline constexpr int kViewUnreadable = -2;  // a database or waiting file there but unreadable

// Whether area a (0-based) of conference `conference` is an upload area,
// and which: 0 no, 1 the public one, 2 the private one (the last two areas
// of the conference's list). For the loaded conference from Number_Areas,
// for another from the size of its area list.
int view_upload_kind(const Session& s, int conference, int a);

// Reads area a of conference `conference` into *bytes (database lines, as
// in DIRnnnn.ADB): the database, then what its upload file (upload areas)
// and its pending file hold merged in. Returns 0 (also for waiting entries
// without a database), kViewNoArea or kViewUnreadable (*bytes empty).
int read_area_view(const Session& s, int conference, int a, AreaBytes* bytes);

// Puts the entries of a view of area a (of the loaded conference) into the
// entry table in their order, as readfilelist_unsorted loads a database
// (no disk scan; nothing is merged or written, so the table is for reading
// only: the caller releases it with freefilelist and saves nothing).
// Returns the number of entries (Current_Area = a), kReadNoMemory or
// kReadTooMany (db/area_db.h; the table then empty, Current_Area -1).
int load_area_view(Session& s, int a, std::string_view bytes);

// The fields of a table record (type, name, extension, size, date, listed)
// from a decoded entry, as a load sets them; its text is not stored.
void view_entry_fields(const AdbEntry& e, filelist* f);

// Whether entries wait for area a of conference `conference` (its pending
// file, or the upload file of an upload area): one look-up each.
bool area_has_waiting(const Session& s, int conference, int a);

}  // namespace yorl
