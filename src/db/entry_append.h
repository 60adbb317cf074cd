// An entry of the loaded table written into the database of another area
// without loading that area: appended, or put in the place of the entry of
// the same name listed there. The database is read whole and written back
// whole through a safe replacement, under the area's lock and a deny-write
// lock on the database, both held from open until the object ends: no other
// writer (nor a shell tool rewriting the area) slips in between, and a
// failed write leaves the old database as it was. The caller may do its own
// work on the area's files while it holds them (the copy and move commands
// copy the file between open and commit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/session.h"
#include "core/adb_line.h"
#include "core/area_lock.h"
#include "platform/dos_file.h"

namespace yorl {

// What the database already lists under a name.
struct ListedEntry {
  uint32_t size = 0;
  uint16_t date = 0;    // packed DOS date
  std::string desc[2];  // its first two description lines ("" for a line it lacks)
};

class EntryAppend {
 public:
  // Writes into the databases of session s's board.
  explicit EntryAppend(Session& s) : s_(s) {}
  EntryAppend(const EntryAppend&) = delete;
  EntryAppend& operator=(const EntryAppend&) = delete;

  // Takes the lock of area `a` of conference `conf` (shared, with the usual
  // tries; an area that stays locked is written all the same, as before),
  // opens the replacement of the area's database under a deny-write lock and
  // reads the database; a missing database reads as empty, and a trailing
  // piece of a line is dropped (it would shift every line after it). false
  // when the database cannot be opened or read: nothing was changed, and
  // the host layer's last failure says why. Also false, with busy() true,
  // when another yorl edits the area (core/area_lock.h): its save would
  // drop the entry again. An area of another conference than the loaded
  // one is held (core/area_lock.h AreaListHold) until the object ends, so
  // no yorl renumbers that conference's areas meanwhile; false when one is
  // renumbering them all through the tries.
  bool open(int16_t conf, int16_t a);
  bool busy() const { return busy_; }

  // The entries (groups not skipped) of the database read, and its bytes.
  int entries() const;
  const std::string& image() const { return content_; }
  // Whether the database read existed.
  bool existed() const { return existed_; }

  // The first file entry of the database read whose name and extension
  // fields are `name` and `ext`: true, its size, date and first two
  // description lines in *out (when given). false when there is none.
  bool find(std::string_view name, std::string_view ext, ListedEntry* out);

  // Appends entry i of the loaded table, as the database writer makes its
  // lines, with the sequence number after the database's last line, and puts
  // the new database in place. With `replace`, the entry find found last is
  // left in the file as skipped lines (type 4), so the new one takes its
  // place. true when the new database is in place; false leaves the old one
  // (the host layer's last failure says why). Once after a successful open.
  // An area of another conference than the loaded one (whose area list no
  // program here holds) is then brought up to date on disk: its record in
  // that conference's AREAS.LST gets the entry's file and bytes (a replaced
  // entry adds no file) and the re-sort flag, under the list's write lock
  // (core/area_list_file.h), and
  // the area gets the mark of its DIR file (an empty pending file), which
  // the next save of that conference follows, also in a yorl that holds
  // that conference's list now and saves it over this record.
  bool commit(int16_t i, bool replace);

 private:
  unsigned char* line(size_t k) {
    return reinterpret_cast<unsigned char*>(&content_[k * kAdbLineSize]);
  }

  Session& s_;
  int16_t conf_ = 0, area_ = 0;
  bool busy_ = false;
  bool existed_ = false;
  AreaListHold hold_;  // of another conference than the loaded one
  AreaLock lock_;
  platform::SafeWriter out_;
  std::string content_;
  size_t lines_ = 0;
  size_t found_ = std::string::npos;  // first line of the entry find found
};

}  // namespace yorl
