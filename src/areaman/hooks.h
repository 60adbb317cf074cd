// The commands of the Area Manager that other modules of the program carry
// out (File Manager, listings, tools, area reorganisation, the re-sort pass,
// PCBoard's listing files). Each is a slot the module fills at start-up;
// an empty slot makes its key or step do nothing, so the dispatch stays
// whole while a module is missing, and tests can watch what the Area
// Manager hands over.
#pragma once

#include <cstdint>
#include <functional>

namespace yorl {

struct AreaManagerHooks {
  // ENTER: the File Manager on the area at this list position. The Area
  // Manager redraws and runs the re-sort pass afterwards.
  std::function<void(int16_t position)> file_manager;
  // F6 / ALT-S: text search across areas (search(-2)).
  std::function<void()> search;
  // F3 / INS, F4 / DEL: add an area below, delete the area at this position.
  // F5: start moving the area at this position.
  std::function<void(int16_t position)> add_area;
  std::function<void(int16_t position)> delete_area;
  std::function<void(int16_t position)> move_area;
  // While an area is moved: the key translation and the list rows.
  std::function<int16_t(int16_t key)> move_translate_key;
  std::function<void(int16_t top, int16_t rows)> move_draw_rows;
  // F7: the plain file listing of the conference (makelist(Conference)).
  std::function<void()> makelist;
  // F9 and ALT-F9: the duplicate file finder over the conference and the
  // new-file duplicate scan.
  std::function<void()> dupl_finder;
  std::function<void()> new_file_scan;
  // ALT-F2: the global area reset.
  std::function<void()> set_all_areas;
  // ALT-F3 / F11: the DIZ import of the conference.
  std::function<void()> diz_import;
  // Configuration Menu items "Set DIR format" and "DIZ Configuration".
  std::function<void()> setdir;
  std::function<void()> setdiz;
  // The re-sort pass over the areas whose update flag is above 0, its box
  // at the given row.
  std::function<void(int16_t row)> resort;
  // Regenerates PCBoard's listing files of the conference (first step of
  // saving the area list).
  std::function<void()> genpcb_files;
  // Start-up: the description store's expanded memory.
  std::function<void()> ems_init;
};

// The hooks in force (all empty at program start).
AreaManagerHooks& am_hooks();

}  // namespace yorl
