// The listing run works on the session it is handed: run on a session of
// its own while the program's holds nothing, it writes PCBoard's files
// byte for byte as a run on the program's session does, and leaves the
// program's session as it was.
#include "board/session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/pending_file.h"
#include "db/area_db.h"
#include "db/desc_store.h"
#include "listing/dir_format.h"
#include "listing/listing_fixture.h"
#include "listing/pcb_files.h"

namespace yorl::listtest {
namespace {

class SessionHandedIn : public ListingTest {
 protected:
  // The board's conference and areas in session `t`: two areas whose DIR
  // files are due (one with entries waiting in its pending file), the
  // upload areas, the lists to write and a menu of the area names.
  void set_up(Session& t) {
    std::snprintf(t.YORL_Dir, sizeof t.YORL_Dir, "C:\\YORL");
    auto* c = new conflist();
    c->name = "Main Board";
    c->conf_dir_file = "C:\\PCB\\DIR";
    c->dir_lst = "C:\\PCB\\DIR.LST";
    c->dlpath_lst = "C:\\PCB\\DLPATH.LST";
    c->lists_changed = 1;
    t.Conf[0] = c;
    t.Number_Confs = 1;
    t.Conference = 0;
    const arealist recs[] = {
        make_area("Games", "Fun", "C:\\GAMES", "C:\\PCB\\DIR1"),
        make_area("Tools", "Work", "C:\\TOOLS", "C:\\PCB\\DIR2"),
        make_area("Public Uploads", "", "C:\\PCB\\UP", "C:\\PCB\\UPLOAD"),
        make_area("Private Uploads", "", "C:\\PCB\\PRIV", "C:\\PCB\\PRIVUPL"),
    };
    for (const arealist& r : recs) {
      t.area[t.Number_Areas] = new arealist(r);
      t.area[t.Number_Areas]->set_update_flag(kAreaNeedsDirFile);
      ++t.Number_Areas;
    }
    set_dir_width(t, 0, -20);
    set_dir_type(t, 0, kDirAreaName);
    set_dir_width(t, 1, 1);
    set_dir_type(t, 1, kDirNewline);
    std::snprintf(t.dlpathlist[0], sizeof t.dlpathlist[0], "C:\\EXTRA");
  }
  void write_board() {
    write_db(0, Db().file("ARCADE", "ZIP", 1200, dos_date(2024, 3, 1), {"An arcade game"}));
    write_db(1, Db().file("EDITOR", "ZIP", 800, dos_date(2024, 2, 1), {"A text editor"}));
    PendingEntry waiting;
    waiting.entry.name = "PUZZLE";
    waiting.entry.ext = "ZIP";
    waiting.entry.size = 300;
    waiting.entry.date = dos_date(2024, 4, 1);
    waiting.entry.text = "A puzzle";
    ASSERT_EQ(append_pending(pending_file_path("C:\\YORL", 0, 0), {waiting}), 0);
  }
  // PCBoard's files and the databases as they stand.
  std::map<std::string, std::string> board_files() {
    std::map<std::string, std::string> out;
    for (const char* f : {"PCB/DLPATH.LST", "PCB/DIR.LST", "PCB/DIR", "PCB/DIR1", "PCB/DIR2",
                          "YORL/MAIN/DIR0000.ADB", "YORL/MAIN/DIR0001.ADB"})
      out[f] = board_.read(f);
    return out;
  }
  static void release(Session& t) {
    freefilelist(t);
    desc_store_reset(t);
    for (int i = 0; i < t.Number_Areas; ++i) {
      delete t.area[i];
      t.area[i] = nullptr;
    }
    t.Number_Areas = 0;
    delete t.Conf[0];
    t.Conf[0] = nullptr;
    t.Number_Confs = 0;
  }
};

TEST_F(SessionHandedIn, TheListingRunOnASessionOfItsOwn) {
  // The run on the program's session, as yorl makes it.
  clear_tables();
  write_board();
  set_up(s);
  ASSERT_EQ(GenPCB_Files(s), 0);
  const std::map<std::string, std::string> want = board_files();
  ASSERT_NE(want.at("PCB/DIR1").find("PUZZLE"), std::string::npos) << "the waiting entry is in";
  release(s);

  // The same board again, run on a session of its own; the program's
  // session holds no conference and no area.
  for (const auto& entry : std::filesystem::directory_iterator(board_.root()))
    std::filesystem::remove_all(entry.path());
  board_.mkdirs("YORL/MAIN");
  board_.mkdirs("PCB");
  write_board();
  std::memset(s.dirinfo, 0, sizeof s.dirinfo);
  std::memset(s.dlpathlist, 0, sizeof s.dlpathlist);
  Session own;
  set_up(own);
  ASSERT_EQ(GenPCB_Files(own), 0);
  EXPECT_EQ(board_files(), want);
  for (int a = 0; a < own.Number_Areas; ++a)
    EXPECT_EQ(own.area[a]->update_flag(), kAreaUpToDate) << "area " << a;
  EXPECT_EQ(own.Conf[0]->lists_changed, 0);
  EXPECT_EQ(s.Number_Areas, 0) << "the program's session is left as it was";
  EXPECT_EQ(s.Number_Files, 0);
  EXPECT_EQ(s.Conf[0], nullptr);
  release(own);
}

}  // namespace
}  // namespace yorl::listtest
