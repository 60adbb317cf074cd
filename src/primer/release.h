// Releasing a held DIR file: a DIR file that listed more entries than an area
// database holds was imported as far as it fits and is kept as it is (held,
// WRITTEN.LST mark "H"), since writing it from the database would drop the
// entries only it lists. The release puts those entries, read again from the
// DIR file, into the pending file of an area with room for them (the area's
// own, once the sysop has made room, or a new one), and marks the DIR file
// as imported, so yorl writes it again from its areas (keeping a copy of it
// in BACKUP first) and writes the entries where they went.
#pragma once

#include <string>

#include "core/area_record.h"
#include "core/pcboard_dat.h"

namespace yorl::primer {

struct ReleaseRequest {
  int conference = 0;
  int area = 0;  // the area (from 1) whose DIR file is held
  int to = 0;    // the area (from 1) that takes the entries (0: `area`)
  bool dry_run = false;
  // What the import needs (primer's own run): YORL.CFG's sort defaults and
  // today's packed date.
  SortDefaults defaults;
  uint16_t today = 0;
};

// Releases the held DIR file of the request's area of conference `conf` of
// the board whose database root is `root`. Prints what it did (or would
// do) on standard output and its refusals on standard error ("yorl-primer:
// ..."). Returns 0 done (also: the DIR file is not held, nothing to do); 1
// refused (the DIR file changed since it was read, no room in the target
// area, a file that could not be written: nothing was changed); 2 bad
// usage (no such area, an upload area as the target).
int release_held(const std::string& root, const conflist& conf, const ReleaseRequest& req);

}  // namespace yorl::primer
