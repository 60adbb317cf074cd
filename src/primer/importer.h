// primer's import of one PCBoard conference: DIR.LST, DLPATH.LST, every
// area's DIR file, the upload DIR files and the conference DIR menu read into
// the files of a YORL database (AREAS.LST, AREAINFO.DAT, one database per
// area), held in memory until the run writes them, with the notes the report
// gives: every line of PCBoard's files that YORL will not write back as it
// stood, by its number and what becomes of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/area_record.h"
#include "core/areainfo.h"
#include "core/dir_line.h"
#include "core/file_layout.h"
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
  int dir_index = -1;  // its DIR file in ConferenceImport::dir_files
  int entries = 0;
  int comments = 0;  // text and percent lines
  uint64_t bytes = 0;
  int missing_on_disk = 0;
  int unlisted_on_disk = 0;
  // Entries whose file's date on disk is not the listed date (the File
  // Manager's disk check takes the file's date).
  int dates_differ = 0;
  // Download paths of DLPATH.LST in no area that hold files this area
  // lists: made its second and third download path, each with the count of
  // its files there.
  std::vector<std::pair<std::string, int>> paths_added;
  int items_dropped = 0;  // entries past the database's limit (area held)
  bool held = false;
  std::vector<AdbEntry> left_out;  // those entries, in the DIR file's order
  // Files of the download paths of 4 GB and more (listed with the largest
  // size a database holds).
  std::vector<std::string> too_large;
};

// One DIR file of the conference and what becomes of its lines when YORL
// writes it from the areas that name it.
struct DirFileNotes {
  std::string path;
  std::vector<int> areas;  // the areas (0-based) that name it, in order
  FileLayout layout;
  std::vector<DirNote> lines;   // the reader's notes (core/dir_line.h)
  std::vector<int> moved;       // lines a re-sort of its areas moves
  std::vector<int> line_ends;   // lines ending otherwise than the file's layout
  bool ctrl_z_dropped = false;  // an upload DIR file's final Ctrl-Z
  size_t bytes_after_eof = 0;   // after a Ctrl-Z that ended the file
  // A Ctrl-Z within the file (PCBoard appended after it): its line, and
  // the lines after it, read too.
  int eof_mark_line = 0;
  int lines_after_eof = 0;
  int entries_by_disk = 0;   // shared: entries given to an area by the disk
  int entries_to_first = 0;  // shared: entries in no area's path
};

// A file on disk that an entry names, with the listed date and the file's.
struct DiskEntry {
  std::string dos_path;  // the file, as the disk check finds it
  uint16_t listed = 0;
  uint16_t on_disk = 0;
};

// One PCBoard file primer read, with its size and hash for WRITTEN.LST.
struct ImportedFile {
  std::string dos_path;
  uint64_t size = 0;
  std::string hash;
  bool held = false;
  FileLayout layout;
};

struct ConferenceImport {
  int number = 0;
  std::string name;
  std::vector<arealist> areas;                   // the upload areas last
  std::vector<AreaNotes> notes;                  // one per area
  std::vector<DirFileNotes> dir_files;           // one per DIR file read
  AreaInfo info;                                 // AREAINFO.DAT
  std::string header_bytes;                      // the copy of the DIR menu
  std::string header_path;                       // where it goes ("" none)
  bool header_beside_menu = false;               // not in the database folder
  std::vector<std::string> extra_paths;          // kept as additional paths
  std::vector<std::string> extra_paths_dropped;  // past 10, or too long
  // DLPATH.LST lines that name an area's own path once more (kept as
  // additional paths, so the file stays as it is), with the area (0-based).
  std::vector<std::pair<std::string, int>> repeated_paths;
  // Additional paths made the download path of more than one area: DLPATH.LST
  // then names them once for each.
  std::vector<std::string> paths_shared;
  std::string index_name;  // DLPATH.LST's "%" line
  bool dirlst_missing = false;
  bool dlpath_missing = false;
  bool menu_missing = false;
  bool menu_not_kept = false;  // no header path fits the setting
  FileLayout menu_layout;
  std::vector<int> menu_line_ends;  // menu lines ending otherwise than the menu
  int areas_dropped = 0;            // DIR.LST records past what the list holds
  std::vector<ImportedFile> files;
  std::vector<DiskEntry> disk_entries;  // every entry found on disk
  std::vector<std::string> messages;    // further notes for the report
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
