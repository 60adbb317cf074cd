// Entering and leaving a conference: the area list file AREAS.LST of the
// conference `Conference` loaded into the table `area` (with its upload
// areas rebuilt from PCBoard's conference data and the conference
// configuration), and written back and released.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "board/session.h"
#include "core/area_record.h"

namespace yorl {

// Results of load_area_list besides the count.
inline constexpr int16_t kAreaListDeclined = -1;  // missing, creation declined
inline constexpr int16_t kAreaListNoMemory = -2;  // nothing stays loaded
inline constexpr int16_t kAreaListRefused = -3;   // unreadable or too long (after its popup)

// "%s\MAIN\AREAS.LST" (conference 0) or "%s\CONF%04i\AREAS.LST" with
// YORL_Dir.
std::string area_list_file(const Session& s, int16_t conference);

// Why a conference named on a command line (yorl --generate, yorl-files)
// cannot be worked on: "conference 7 does not exist: PCBoard has conferences
// 0 to 3" or "conference 2 has no area list (<its file>)"; "" when it exists
// and has an area list. PCBoard's conferences must be loaded.
std::string conference_unusable(const Session& s, int conference);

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
int16_t load_area_list(Session& s, const std::function<bool(arealist*)>& first_area);

// Several programs may have a conference's list loaded at once (two yorl
// sessions in it, yorl-files, yorl --generate). None writes its list over
// the others': each write merges what this program changed since it last
// read or wrote the file into the file as it stands (core/area_list_merge.h),
// under the list's write lock. And while a program has the list loaded it
// holds the conference's hold (core/area_lock.h), so no other renumbers the
// areas under it: an area is added, deleted or moved only by a yorl that has
// the conference to itself (take_area_list_alone).

// Regenerates the conference's PCBoard files (through the hook), saves the
// conference configuration, writes AREAS.LST through a safe replacement and
// releases every record; Number_Areas is 0 afterwards in every case. What
// other programs wrote to the list since it was loaded here is merged in
// first, so the PCBoard files show their changes too, and the list is
// written merged (sync_area_list). When the file cannot be written the
// "File Creation Error" popup shows and the old file stays whole. When
// another program renumbered the areas meanwhile (without the hold), nothing
// is written from this list (a popup says so). With no conference loaded
// (Conference < 0) nothing is written and the records (if any) are
// released. Returns 0.
int16_t savearealist(Session& s);

// Releases every loaded record without writing anything; Number_Areas 0.
void release_area_list(Session& s);

// Results of sync_area_list, take_area_list_alone.
inline constexpr int16_t kListSynced = 0;
inline constexpr int16_t kListNotWritten = -1;           // could not be read or written (popup)
inline constexpr int16_t kListRenumberedElsewhere = -2;  // (popup) nothing merged or written
inline constexpr int16_t kAreaListShared = -3;           // another program holds the conference

// How far sync_area_list goes.
enum class ListSync {
  kTakeIn,        // the table takes in what others wrote; the file stays
  kWriteQuietly,  // and the merged list is written; a failure is left to the leave
  kWrite,         // and written, a failure told with the retry popup (the leave)
};

// Brings the loaded list and AREAS.LST together: under the list's write
// lock, the file as it stands now gets what this program changed in the
// table since it last read or wrote the file, field by field, and the table
// gets what other programs changed (core/area_list_merge.h); when `mode`
// writes, the merged list is written (otherwise the file stays as it is,
// and the next merge goes against it as read); a list that comes out as
// the file holds it is not written again. The record at `skip` (a new area
// not yet on disk) takes no part. A setting both sides changed keeps this
// program's value, with a warning popup naming the area; one that another
// session changed and PCBoard's DIR.LST or DLPATH.LST shows marks them for
// writing (config/conferences.h). A table filled in without load_area_list
// is written as it stands and takes nothing in. kListSynced;
// kListNotWritten when the file could not be read or written (kWrite: after
// the retry popup; the table is as before); kListRenumberedElsewhere when
// another program added, deleted or moved areas without the hold (a popup,
// once a load).
int16_t sync_area_list(Session& s, ListSync mode, int skip = -1);

// Before an area is added, deleted or moved: the conference becomes this
// program's alone (its hold exclusive) when no other program holds it, and
// the table takes in what others wrote (sync_area_list kTakeIn, leaving
// out the record at `skip`). kListSynced (end it with
// end_area_list_alone), kAreaListShared when another program holds the
// conference (nothing changed; the caller tells the sysop),
// kListRenumberedElsewhere (popup; nothing held). A lock file that cannot
// be opened stands in no one's way (kListSynced).
int16_t take_area_list_alone(Session& s, int skip = -1);
// Ends it: with `renumbered` the list is first written as the table holds
// it (the databases now carry its numbers, and no other program may load
// the old ones), then the hold is shared again.
void end_area_list_alone(Session& s, bool renumbered);

// Forgets the loaded list's file and gives back its hold (the layer reset).
void reset_area_list_link();

}  // namespace yorl
