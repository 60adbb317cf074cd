// The board a test works on, shared by the fixtures of the layers: the
// session the board's functions are handed, a temporary board mounted as
// drive C: with the database root C:\YORL, areas of the loaded list made in
// memory, and the release of what a test loaded.
//
// The session is the program's (program_session()): the code that is not
// handed a session yet reaches the same one under the old names.
#pragma once

#include <cstdio>
#include <string>

#include "board/session.h"
#include "core/area_record.h"
#include "db/area_db.h"
#include "db/desc_store.h"
#include "platform/dos_path.h"
#include "support/e2e.h"

namespace yorl::test {

class BoardFixture {
 protected:
  // Mounts the temporary board as C: and makes the database root C:\YORL
  // with its MAIN folder.
  void mount_board() {
    platform::set_drive_map({platform::Mount{'C', board_.root()}});
    std::snprintf(s.YORL_Dir, sizeof s.YORL_Dir, "C:\\YORL");
    board_.mkdirs("YORL/MAIN");
  }

  // Appends an area (sort settings None / None unless given) with download
  // paths (DOS paths) to the loaded list. Returns its number. (Not named
  // add_area: the fixtures' own would hide the Area Manager's.)
  int append_area(const std::string& name, const std::string& p1 = "", const std::string& p2 = "",
                  const std::string& p3 = "", int key1 = 5, int or1 = 0, int key2 = 5,
                  int or2 = 0) {
    const int a = s.Number_Areas++;
    s.area[a] = new arealist();
    blankarea(s.area[a], SortDefaults{});
    s.area[a]->set_text(AreaField::kName, name);
    s.area[a]->set_text(AreaField::kPath1, p1);
    s.area[a]->set_text(AreaField::kPath2, p2);
    s.area[a]->set_text(AreaField::kPath3, p3);
    s.area[a]->set_sort(key1, or1, key2, or2);
    return a;
  }

  // Releases the loaded entries, the description store and every area
  // record (made with new, as add_area makes them).
  void release_board() {
    freefilelist(s);
    desc_store_reset(s);
    for (arealist*& rec : s.area) {
      delete rec;
      rec = nullptr;
    }
    s.Number_Areas = 0;
  }

  Session& s = program_session();
  TempBoard board_;
};

}  // namespace yorl::test
