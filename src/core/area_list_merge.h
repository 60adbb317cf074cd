// The three-way merge of a conference's area list: what this program
// changed in its loaded list since it last read the file (`base`, the file
// as it stood then; `ours`, the list in memory) applied to the file as it
// stands now (`theirs`, which other programs may have written meanwhile),
// field by field, so two yorl sessions in one conference (or a yorl and the
// shell tools) keep each other's changes. Pure: no files.
//
// Per field of each record:
//   settings (name, description, download paths, DIR file, sort settings):
//     the side that changed it; changed on both sides to different values,
//     ours (this program saves last), and the area is reported;
//   the file count, newest date and byte total, and the reserved bytes:
//     ours when changed here, else theirs (no report: the side that changed
//     them last counted the area last);
//   the update flag: a need (re-sort, DIR file) is never dropped. Ours when
//     it asks for work, or theirs when that asks for more (re-sort before DIR
//     file before nothing); ours of 0 where the base asked for work (this
//     program did it) unless theirs changed meanwhile; else theirs. At worst
//     a DIR file is written once more than needed.
// The two upload areas (the last two records of ours) keep ours' settings,
// which every load rebuilds from PCBoard's conference data.
//
// The numbers must agree: ours holds base's records in order (plus the two
// upload areas appended when base lacked them), and theirs holds as many
// records as base (or base with those two appended). Otherwise another
// program added, deleted or moved areas without the hold (core/area_lock.h)
// and no record can be matched: the merge says so and merges nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/area_record.h"

namespace yorl {

// The settings of an area, as bits of AreaConflict::fields.
enum AreaSetting : uint8_t {
  kSettingName = 1,
  kSettingDescription = 2,
  kSettingPaths = 4,
  kSettingDirFile = 8,
  kSettingSort = 16,
};

// An area whose settings both sides changed to different values.
struct AreaConflict {
  int area = 0;        // 0-based position
  uint8_t fields = 0;  // AreaSetting bits
  bool operator==(const AreaConflict&) const = default;
};

struct AreaListMerge {
  std::vector<arealist> list;           // the merged list (empty when renumbered)
  std::vector<AreaConflict> conflicts;  // in area order
  // Theirs changed a setting PCBoard's DIR.LST or DLPATH.LST shows (name,
  // download path, DIR file, sort settings) that the merged list took.
  bool took_list_settings = false;
  // The numbers do not agree (see above): nothing was merged.
  bool renumbered = false;
};

AreaListMerge merge_area_lists(std::span<const arealist> base, std::span<const arealist> ours,
                               std::span<const arealist> theirs);

// The words for the bits of an AreaConflict, without a comma (a popup line
// may hold them): "name", "name and sort settings", "description and
// download paths and DIR file".
std::string area_setting_words(uint8_t fields);

}  // namespace yorl
