// Entering and leaving a conference: the area list file AREAS.LST of the
// conference `Conference` loaded into the table `area` (with its upload
// areas rebuilt from PCBoard's conference data and the conference
// configuration), and written back and released.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/area_record.h"

namespace yorl {

// Results of load_area_list besides the count.
inline constexpr int16_t kAreaListDeclined = -1;  // missing, creation declined
inline constexpr int16_t kAreaListNoMemory = -2;  // nothing stays loaded
inline constexpr int16_t kAreaListRefused = -3;   // unreadable or too long (after its popup)

// "%s\MAIN\AREAS.LST" (conference 0) or "%s\CONF%04i\AREAS.LST" with
// YORL_Dir.
std::string area_list_file(int16_t conference);

// Why a conference named on a command line (yorl --generate, yorl-files)
// cannot be worked on: "conference 7 does not exist: PCBoard has conferences
// 0 to 3" or "conference 2 has no area list (<its file>)"; "" when it exists
// and has an area list. PCBoard's conferences must be loaded.
std::string conference_unusable(int conference);

// Loads the list of conference `Conference` (which must name a loaded
// conference). Returns the number of areas loaded (the two upload areas
// included) and sets Number_Areas to it; kAreaListDeclined when the file is
// missing and the sysop declined to create it; kAreaListNoMemory when memory
// ran out (every record released); kAreaListRefused when the file cannot be
// read or holds more areas than the table can take with its upload areas
// (more than 498 regular areas): the sysop is told, nothing is loaded and
// the file stays as it is. A missing file that the sysop agrees to create
// gets its first area from `first_area` (which fills in the record and
// returns true; without it, or when it returns false, the creation counts
// as declined) and sets the conference's lists-changed flag (DIR.LST and
// DLPATH.LST are written at the next save). Loads the conference
// configuration as its last step.
int16_t load_area_list(const std::function<bool(arealist*)>& first_area);

// Regenerates the conference's PCBoard files (through the hook), saves the
// conference configuration, writes AREAS.LST through a safe replacement and
// releases every record; Number_Areas is 0 afterwards in every case. When
// the file cannot be written the "File Creation Error" popup shows and the
// old file stays whole. With no conference loaded (Conference < 0) nothing
// is written and the records (if any) are released. Returns 0.
int16_t savearealist();

// Releases every loaded record without writing anything; Number_Areas 0.
void release_area_list();

}  // namespace yorl
