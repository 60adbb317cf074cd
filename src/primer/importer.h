// primer's import of one PCBoard conference: DIR.LST, DLPATH.LST, every
// area's DIR file, the upload DIR files and the conference DIR menu read into
// the files of a YORL database (AREAS.LST, AREAINFO.DAT, one database per
// area), held in memory until the run writes them, with the notes the report
// gives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/area_record.h"
#include "core/areainfo.h"
#include "core/pcboard_dat.h"

namespace yorl::primer {

// An area database holds this many entries (file entries and comment
// lines); the entry table of yorl has one slot more, for a file found on
// disk.
inline constexpr int kMaxAreaItems = 3000;
// Additional download paths a conference keeps.
inline constexpr int kMaxExtraPaths = kDlPathSlots;

// What was found of one area, for the report.
struct AreaNotes {
  std::string dir_file;
  bool dir_missing = false;
  int entries = 0;
  int comments = 0;  // text and percent lines
  uint64_t bytes = 0;
  int missing_on_disk = 0;
  int unlisted_on_disk = 0;
  int reformatted = 0;
  int not_fitting = 0;
  std::vector<int> not_fitting_lines;
  // Text lines after the first entry of an area whose sort is not None: a
  // sort moves them before the entries.
  std::vector<int> moved_by_sort;
  int items_dropped = 0;  // entries past the database's limit (area held)
  bool held = false;
  size_t bytes_after_eof = 0;
  // Files of the download path of 4 GB and more (listed with the largest
  // size a database holds).
  std::vector<std::string> too_large;
};

// One PCBoard file primer read, with its size and hash for WRITTEN.LST.
struct ImportedFile {
  std::string dos_path;
  uint64_t size = 0;
  std::string hash;
  bool held = false;
};

struct ConferenceImport {
  int number = 0;
  std::string name;
  std::vector<arealist> areas;                   // the upload areas last
  std::vector<AreaNotes> notes;                  // one per area
  AreaInfo info;                                 // AREAINFO.DAT
  std::string header_bytes;                      // the copy of the DIR menu
  std::string header_path;                       // where it goes ("" none)
  bool header_beside_menu = false;               // not in the database folder
  std::vector<std::string> extra_paths;          // kept as additional paths
  std::vector<std::string> extra_paths_dropped;  // past 10, or too long
  std::string index_name;                        // DLPATH.LST's "%" line
  bool dirlst_missing = false;
  bool dlpath_missing = false;
  bool menu_missing = false;
  bool menu_not_kept = false;  // no header path fits the setting
  int areas_dropped = 0;       // DIR.LST records past what the list holds
  std::vector<ImportedFile> files;
  std::vector<std::string> messages;  // further notes for the report
};

// Takes the database image of area `index` (0-based) as soon as it is made,
// so a large board is never held in memory whole; false stops the import.
// It is called from several threads at once (each with its own area).
using StoreDatabase = std::function<bool(size_t index, const std::string& image)>;

// Reads conference `number` (record `conf`) of a board whose database root
// is `root`, with the sort defaults of YORL.CFG for the private upload area.
// today: the packed date stored as the last scan date. What cannot be read
// is noted and imported as empty. Returns false only when `store` failed.
bool import_conference(const conflist& conf, int number, std::string_view root,
                       const SortDefaults& defaults, uint16_t today, const StoreDatabase& store,
                       ConferenceImport* out);

}  // namespace yorl::primer
