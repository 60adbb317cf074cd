// Adding, deleting and moving areas in the Area Manager: the list in memory
// and the renumbered databases on disk (each area keeps its own file, the
// upload areas stay last), the confirmation and refusal popups, the move
// mode with its key translation and screen, ESC cancelling, and renames
// that fail midway being put back so that no database is lost.
#include "areaman/area_reorg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "areaman_fixture.h"
#include "fileman/listing_nav.h"
#include "platform/dos_file.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl::amtest {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

// Database contents by number: "-" for none, "0" for an empty one (a new
// area's), else the owner's letter.
Files dbs(const std::vector<std::string>& owners) {
  Files out;
  for (size_t i = 0; i < owners.size(); ++i) {
    if (owners[i] == "-") continue;
    char name[40];
    std::snprintf(name, sizeof name, "DIR%04d.ADB", static_cast<int>(i));
    out[name] = owners[i] == "0" ? "" : "db:" + owners[i];
    // A new area's empty database was saved: its DIR file is due.
    if (owners[i] == "0") out[std::string(name, 7) + ".NEW"] = "";
  }
  return out;
}

std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : ",") + x;
  return s;
}

std::string show(const Files& f) {
  std::string s;
  for (const auto& [k, v] : f) s += k + "=" + v + " ";
  return s;
}

class Reorg : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    set_reorg_rename({});
    Move = -1;
    Move_Code = -1;
  }
  void TearDown() override {
    if (Move >= 0) {
      // Never release a table that holds one record twice.
      Move_Code = K_ESC;
      move_area(0);
    }
    BoardTest::TearDown();
  }

  static std::string folder_rel(int conference) {
    char buf[40];
    if (conference == 0) return "YORL/MAIN";
    std::snprintf(buf, sizeof buf, "YORL/CONF%04i", conference);
    return buf;
  }

  // A fresh conference folder: the regular areas named by `regular`, then
  // the two upload areas, and the databases by number ("P" and "V" for the
  // upload areas' own).
  void prepare(const std::vector<std::string>& regular, const std::vector<std::string>& owners,
               int conference = 0) {
    release_area_list(s);
    fs::remove_all(board_.host(folder_rel(conference)));
    ASSERT_TRUE(board_.mkdirs(folder_rel(conference)));
    std::vector<arealist> list;
    for (const std::string& n : regular) list.push_back(make_area(n, "Area " + n, "C:\\FILES\\A"));
    list.push_back(make_area("Public Uploads"));
    list.push_back(make_area("Private Uploads"));
    write_list(conference, list);
    for (const auto& [name, bytes] : dbs(owners))
      ASSERT_TRUE(board_.write(folder_rel(conference) + "/" + name, bytes));
    Conf[conference]->lists_changed = 0;
    File_lastarea = 7;
    conference_ = conference;
  }

  // Loads the prepared conference and runs the Area Manager with the
  // script; the ESC at its end leaves the loop.
  void run(const std::string& script) {
    open("");
    load(conference_);
    open(script + " ESC");
    run_area_manager();
    pophelp();
  }

  // The database files of the conference folder (and YORLAREA.MOV).
  Files files() const {
    Files out;
    for (const auto& e : fs::directory_iterator(board_.host(folder_rel(conference_)))) {
      const std::string n = e.path().filename().string();
      if ((n.rfind("DIR", 0) == 0 && n.size() == 11) || n == "YORLAREA.MOV")
        out[n] = board_.read(folder_rel(conference_) + "/" + n);
    }
    return out;
  }

  // The loaded list, the upload areas as P and V.
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int i = 0; i < Number_Areas; ++i) {
      std::string n = area[i]->name();
      out.push_back(n == "Public Uploads" ? "P" : n == "Private Uploads" ? "V" : n);
    }
    return out;
  }

  static std::string topic(int16_t i) {
    const char* t = help_topic(i);
    return t == nullptr ? std::string() : std::string(t);
  }
  int16_t highlighted() const { return am_state().top + am_state().cur; }
  bool key_line_restored() const {
    return test::screen_row(ScreenHeight).find(AM_keys) != std::string::npos;
  }

  int conference_ = 0;
};

// The editor's keys for a new area: name, then down to path 1, a path that
// exists, F10 (the DIR file proposed in C:\PCB is taken).
const std::string kFillNew = R"("New" DOWN DOWN DOWN DOWN DOWN DOWN "C:\\FILES\\A" F10)";

// ---- add ------------------------------------------------------------------

TEST_F(Reorg, AddInsertsAtTheCursorAndRenumbers) {
  struct Case {
    const char* keys;  // cursor keys before F3
    int title;         // the number in "Add Area # %i"
    std::vector<std::string> names, dbs;
  } cases[] = {
      // The new area starts with an empty database of its own.
      {"", 1, {"New", "A", "B", "P", "V"}, {"0", "A", "B", "P", "V"}},
      {"DOWN", 2, {"A", "New", "B", "P", "V"}, {"A", "0", "B", "P", "V"}},
      // On an upload area: just before the public upload area.
      {"DOWN DOWN", 3, {"A", "B", "New", "P", "V"}, {"A", "B", "0", "P", "V"}},
      {"END", 3, {"A", "B", "New", "P", "V"}, {"A", "B", "0", "P", "V"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("keys before F3: ") + c.keys);
    prepare({"A", "B"}, {"A", "B", "P", "V"});
    run(std::string(c.keys) + " F3 SNAP " + kFillNew);
    EXPECT_EQ(join(names()), join(c.names));
    EXPECT_EQ(show(files()), show(dbs(c.dbs)));
    EXPECT_NE(snap(1).find("Add Area # " + std::to_string(c.title)), std::string::npos);
    EXPECT_EQ(Conf[0]->lists_changed, 1);
    EXPECT_EQ(File_lastarea, -1);
    // The new area was re-sorted and waits for its DIR file; its sort comes
    // from the defaults.
    EXPECT_EQ(area[c.title - 1]->update_flag(), kAreaNeedsDirFile);
    EXPECT_EQ(area[c.title - 1]->path(1), "C:\\FILES\\A");
  }
}

TEST_F(Reorg, AddedAreaGetsItsDirFileAtTheLeave) {
  // Leaving the conference writes the new area's (empty) DIR file; no
  // popup asks for a report of a database that is not there.
  struct Case {
    const char* keys;
    const char* dir_file;  // the one the editor proposes, relative to C:
  } cases[] = {{"", "PCB/DIR01"}, {"DOWN", "PCB/DIR02"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    fs::remove_all(board_.host("PCB"));
    ASSERT_TRUE(board_.mkdirs("PCB"));
    prepare({"A", "B"}, {"A", "B", "P", "V"});
    waits_.clear();
    run(std::string(c.keys) + " F3 " + kFillNew);
    savearealist(s);
    EXPECT_FALSE(waited_on("Couldn't open an area database"));
    EXPECT_TRUE(board_.exists(c.dir_file));
    EXPECT_EQ(board_.read(c.dir_file), "");
  }
}

TEST_F(Reorg, AddRunsTheEditorUnderItsHelpTopics) {
  prepare({"A"}, {"A", "P", "V"});
  // The databases are renumbered while the editor's topics are pushed.
  std::string topics;
  set_reorg_rename([&](const std::string& from, const std::string& to) {
    topics = topic(Help) + " " + topic(Help - 1);
    return platform::dos_rename(from, to);
  });
  run("F3 " + kFillNew);
  EXPECT_EQ(topics, "editarea.hlp popup.hlp");
  EXPECT_STREQ(help_topic(Help), "areaman.hlp");
}

TEST_F(Reorg, AddCancelledWithEscChangesNothing) {
  prepare({"A", "B"}, {"A", "B", "P", "V"});
  const auto before = test::snapshot(board_);
  run(R"(DOWN F3 "Typed" ESC)");
  EXPECT_EQ(join(names()), "A,B,P,V");
  EXPECT_EQ(test::changed_files(before, test::snapshot(board_)), std::vector<std::string>{});
  EXPECT_EQ(Conf[0]->lists_changed, 0);
  // The list on the screen is the old one.
  EXPECT_NE(test::screen_row(6).find("B"), std::string::npos);
  EXPECT_NE(test::screen_row(7).find("Public Uploads"), std::string::npos);
}

TEST_F(Reorg, AddDeletesAStaleDatabaseAboveTheList) {
  // DIR0004 belongs to no area; the private upload area's database takes
  // its number.
  prepare({"A", "B"}, {"A", "B", "P", "V", "stale"});
  run("F3 " + kFillNew);
  EXPECT_EQ(show(files()), show(dbs({"0", "A", "B", "P", "V"})));
}

TEST_F(Reorg, AddStopsAtFiveHundredAreas) {
  release_area_list(s);
  write_list(0, numbered_list(498));
  open("");
  load(0);
  open("F3 SNAP ESC");
  run_area_manager();
  pophelp();
  EXPECT_EQ(Number_Areas, 500);
  EXPECT_TRUE(waited_on("Only 500 Areas allowed."));
  EXPECT_EQ(snap(1).find("Add Area"), std::string::npos);
  EXPECT_EQ(Conf[0]->lists_changed, 0);
}

TEST_F(Reorg, AddWithoutMemoryLeavesTheList) {
  prepare({"A"}, {"A", "P", "V"});
  open("");
  load(0);
  open("");
  pushhelp("areaman.hlp");
  const int16_t help_before = Help;
  platform::set_heap_budget(platform::far_in_use() + 100);
  const int16_t r = add_area(s, 0);
  platform::set_heap_budget(0);
  EXPECT_EQ(r, kReorgNoMemory);
  EXPECT_EQ(join(names()), "A,P,V");
  EXPECT_EQ(show(files()), show(dbs({"A", "P", "V"})));
  EXPECT_EQ(Help, help_before) << "the editor's topics are popped";
}

// ---- delete ---------------------------------------------------------------

TEST_F(Reorg, DeleteAsksThenRenumbers) {
  prepare({"A", "B", "C"}, {"A", "B", "C", "P", "V"});
  run(R"(DOWN F4 SNAP "y")");
  EXPECT_TRUE(snap_matches(1, "delete_question"));
  EXPECT_EQ(join(names()), "A,C,P,V");
  // DIR0001 goes; DIR0002-0004 become DIR0001-0003.
  EXPECT_EQ(show(files()), show(dbs({"A", "C", "P", "V"})));
  EXPECT_EQ(Conf[0]->lists_changed, 1);
  EXPECT_EQ(File_lastarea, -1);
  EXPECT_EQ(highlighted(), 1);
}

TEST_F(Reorg, DeleteOfAreasWithoutDatabases) {
  struct Case {
    const char* keys;
    std::vector<std::string> before, names, after;
  } cases[] = {
      // The next area has none: nothing takes the deleted number.
      {"F4", {"A", "-", "C", "P", "V"}, {"B", "C", "P", "V"}, {"-", "C", "P", "V"}},
      // The deleted area has none.
      {"DOWN F4", {"A", "-", "C", "P", "V"}, {"A", "C", "P", "V"}, {"A", "C", "P", "V"}},
      {"DOWN DOWN F4", {"-", "-", "-", "P", "-"}, {"A", "B", "P", "V"}, {"-", "-", "P", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    prepare({"A", "B", "C"}, c.before);
    run(std::string(c.keys) + " \"Y\"");
    EXPECT_EQ(join(names()), join(c.names));
    EXPECT_EQ(show(files()), show(dbs(c.after)));
  }
}

TEST_F(Reorg, DeleteDeclinedChangesNothing) {
  for (const char* answer : {"\"n\"", "ESC", "\"x\""}) {
    SCOPED_TRACE(answer);
    prepare({"A", "B", "C"}, {"A", "B", "C", "P", "V"});
    const auto before = test::snapshot(board_);
    run(std::string("DOWN F4 ") + answer);
    EXPECT_EQ(join(names()), "A,B,C,P,V");
    EXPECT_EQ(test::changed_files(before, test::snapshot(board_)), std::vector<std::string>{});
    EXPECT_EQ(Conf[0]->lists_changed, 0);
    EXPECT_EQ(File_lastarea, 7);
  }
}

TEST_F(Reorg, UploadAreasCannotBeDeleted) {
  for (const char* keys : {"END F4", "END UP DEL"}) {
    SCOPED_TRACE(keys);
    prepare({"A"}, {"A", "P", "V"});
    waits_.clear();
    run(std::string(keys) + " SNAP");
    EXPECT_TRUE(waited_on("Cannot delete an upload area."));
    EXPECT_EQ(snap(1).find("Ok to Delete Area?"), std::string::npos);
    EXPECT_EQ(join(names()), "A,P,V");
    EXPECT_EQ(show(files()), show(dbs({"A", "P", "V"})));
  }
}

TEST_F(Reorg, DeleteKeepsTheScreenFilled) {
  struct Case {
    const char* keys;
    int16_t top, cur;  // after the delete
  } cases[] = {
      // top = N - V + 1 after the delete: the list moves down one row.
      {"END UP UP UP", 10, 16},
      {"HOME DOWN", 0, 1},
      {"PGDN UP UP UP UP UP", 6, 2},
  };
  std::vector<std::string> regular;
  for (int i = 1; i <= 28; ++i) regular.push_back("Area " + std::to_string(i));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    prepare(regular, {});
    run(std::string(c.keys) + " F4 \"y\"");
    EXPECT_EQ(Number_Areas, 29);
    EXPECT_EQ(am_state().top, c.top);
    EXPECT_EQ(am_state().cur, c.cur);
  }
}

TEST_F(Reorg, DeleteWithAStaleTemporaryFileIsPutBack) {
  prepare({"A", "B"}, {"A", "B", "P", "V"});
  ASSERT_TRUE(board_.write("YORL/MAIN/YORLAREA.MOV", "left over"));
  const Files before = files();
  run(R"(F4 "y")");
  EXPECT_TRUE(waited_on("Couldn't rename DIR0000.ADB"));
  EXPECT_TRUE(waited_on("to YORLAREA.MOV."));
  EXPECT_EQ(join(names()), "A,B,P,V");
  EXPECT_EQ(show(files()), show(before));
  EXPECT_EQ(Conf[0]->lists_changed, 0);
}

TEST_F(Reorg, DeletedDatabaseThatCannotBeRemovedIsKept) {
  prepare({"A", "B"}, {"A", "B", "P", "V"});
  ASSERT_EQ(::chmod(board_.host("YORL/MAIN/DIR0001.ADB").c_str(), 0444), 0);
  run(R"(DOWN F4 "y")");
  EXPECT_EQ(join(names()), "A,P,V");
  Files want = dbs({"A", "P", "V"});
  want["YORLAREA.MOV"] = "db:B";
  EXPECT_EQ(show(files()), show(want));
  EXPECT_TRUE(waited_on("YORLAREA.MOV in the database folder."));
}

// ---- move -----------------------------------------------------------------

TEST_F(Reorg, MoveRenumbersSoEachAreaKeepsItsDatabase) {
  struct Case {
    const char* keys;
    std::vector<std::string> before, names, after;
    int16_t highlighted;
  } cases[] = {
      {"F5 DOWN DOWN ENTER",
       {"A", "B", "C", "P", "V"},
       {"B", "C", "A", "P", "V"},
       {"B", "C", "A", "P", "V"},
       2},
      {"F5 DOWN DOWN F5",
       {"A", "B", "C", "P", "V"},
       {"B", "C", "A", "P", "V"},
       {"B", "C", "A", "P", "V"},
       2},
      {"DOWN DOWN F5 UP UP ENTER",
       {"A", "B", "C", "P", "V"},
       {"C", "A", "B", "P", "V"},
       {"C", "A", "B", "P", "V"},
       0},
      {"DOWN F5 DOWN ENTER",
       {"A", "B", "C", "P", "V"},
       {"A", "C", "B", "P", "V"},
       {"A", "C", "B", "P", "V"},
       2},
      // Dropped on an upload area: the last regular position.
      {"F5 END ENTER",
       {"A", "B", "C", "P", "V"},
       {"B", "C", "A", "P", "V"},
       {"B", "C", "A", "P", "V"},
       2},
      {"F5 DOWN DOWN DOWN ENTER",
       {"A", "B", "C", "P", "V"},
       {"B", "C", "A", "P", "V"},
       {"B", "C", "A", "P", "V"},
       2},
      {"DOWN F5 ENTER",
       {"A", "B", "C", "P", "V"},
       {"A", "B", "C", "P", "V"},
       {"A", "B", "C", "P", "V"},
       1},
      // Areas without databases keep having none.
      {"DOWN DOWN F5 HOME ENTER",
       {"A", "B", "-", "P", "V"},
       {"C", "A", "B", "P", "V"},
       {"-", "A", "B", "P", "V"},
       0},
      {"F5 DOWN DOWN ENTER",
       {"A", "-", "C", "P", "V"},
       {"B", "C", "A", "P", "V"},
       {"-", "C", "A", "P", "V"},
       2},
      // A second click on the same spot drops the area there.
      {"F5 MOUSE-LEFT 10 7 MOUSE-LEFT 10 7",
       {"A", "B", "C", "P", "V"},
       {"B", "C", "A", "P", "V"},
       {"B", "C", "A", "P", "V"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + std::string(" with databases ") + join(c.before));
    prepare({"A", "B", "C"}, c.before);
    run(c.keys);
    EXPECT_EQ(join(names()), join(c.names));
    EXPECT_EQ(show(files()), show(dbs(c.after)));
    EXPECT_EQ(highlighted(), c.highlighted);
    EXPECT_EQ(Move, -1);
    EXPECT_EQ(Move_Code, -1);
    EXPECT_EQ(area[kMaxAreas], nullptr);
    EXPECT_EQ(Conf[0]->lists_changed, 1);
    EXPECT_EQ(File_lastarea, -1);
    EXPECT_TRUE(key_line_restored());
  }
}

TEST_F(Reorg, MoveCancelledWithEscTouchesNoFile) {
  prepare({"A", "B", "C"}, {"A", "B", "C", "P", "V"});
  const auto before = test::snapshot(board_);
  // ESC ends the move, not the program: DOWN still moves the cursor.
  run("F5 DOWN DOWN ESC DOWN");
  EXPECT_EQ(join(names()), "A,B,C,P,V");
  EXPECT_EQ(test::changed_files(before, test::snapshot(board_)), std::vector<std::string>{});
  EXPECT_EQ(highlighted(), 3);
  EXPECT_EQ(Move, -1);
  EXPECT_EQ(Conf[0]->lists_changed, 0);
  EXPECT_EQ(File_lastarea, 7);
  EXPECT_TRUE(key_line_restored());
}

TEST_F(Reorg, MoveModeScreen) {
  prepare({"A", "B", "C"}, {"A", "B", "C", "P", "V"});
  run("DOWN F5 DOWN SNAP ESC");
  // Rows: A, C, the held B in the cursor row, then the upload areas; the
  // status line shows B; the key-hint line is the move mode's.
  EXPECT_TRUE(snap_matches(1, "move_mode"));
  const std::string s = snap(1);
  EXPECT_NE(s.find("Move cursor to new position:  ENTER,F5=Move  ESCAPE=Cancel"),
            std::string::npos);
  EXPECT_NE(s.find("   3  B "), std::string::npos);
  EXPECT_NE(s.find("   2  C "), std::string::npos);
}

TEST_F(Reorg, OtherCommandsWaitWhileMoving) {
  prepare({"A", "B", "C"}, {"A", "B", "C", "P", "V"});
  run("F5 F2 F3 INS F4 DEL F6 ALT-S F7 F8 F9 F10 ALT-F2 ALT-F3 F11 ALT-F7 ALT-F9 SNAP DOWN ENTER");
  const std::string s = snap(1);
  for (const char* screen :
       {"Edit Area", "Add Area", "Ok to Delete", "Configuration Menu", "Select New Conference",
        "Search", "Match", "Set All Areas", "Keywords"}) {
    EXPECT_EQ(s.find(screen), std::string::npos) << screen;
  }
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(waits_.empty());
  EXPECT_EQ(Conference, 0);
  EXPECT_EQ(join(names()), "B,A,C,P,V");
  EXPECT_EQ(show(files()), show(dbs({"B", "A", "C", "P", "V"})));
}

TEST_F(Reorg, FunctionsMenuKeysAreTranslatedWhileMoving) {
  prepare({"A", "B", "C"}, {"A", "B", "C", "P", "V"});
  // Menu item 13 is "ESC    Exit YORL": while moving it cancels the move.
  run("F5 DOWN CTRL-F1 DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN ENTER DOWN");
  EXPECT_EQ(join(names()), "A,B,C,P,V");
  EXPECT_EQ(Move, -1);
  EXPECT_EQ(highlighted(), 2);
}

TEST_F(Reorg, UploadAreasCannotBePickedUp) {
  for (const char* keys : {"END F5", "END UP F5"}) {
    SCOPED_TRACE(keys);
    prepare({"A"}, {"A", "P", "V"});
    waits_.clear();
    run(std::string(keys) + " SNAP");
    EXPECT_TRUE(waited_on("Cannot move an upload area."));
    EXPECT_EQ(snap(1).find("Move cursor to new position"), std::string::npos);
    EXPECT_EQ(Move, -1);
    EXPECT_EQ(join(names()), "A,P,V");
  }
}

TEST_F(Reorg, KeyTranslationWhileMoving) {
  struct Case {
    int16_t key, want, code;  // code: Move_Code afterwards (-1 unchanged)
  } cases[] = {
      {K_ESC, K_F5, 27},
      {K_ENTER, K_F5, 13},
      {K_F5, K_F5, 13},
      {K_F2, 0, -1},
      {K_F3, 0, -1},
      {K_INS, 0, -1},
      {K_F4, 0, -1},
      {K_DEL, 0, -1},
      {K_F8, 0, -1},
      {K_F6, 0, -1},
      {K_F7, 0, -1},
      {K_F9, 0, -1},
      {K_F10, 0, -1},
      {K_ALT_F2, 0, -1},
      {K_ALT_F9, 0, -1},
      {K_F11, 0, -1},
      {'y', 0, -1},
      {K_UP, K_UP, -1},
      {K_DOWN, K_DOWN, -1},
      {K_PGUP, K_PGUP, -1},
      {K_PGDN, K_PGDN, -1},
      {K_HOME, K_HOME, -1},
      {K_END, K_END, -1},
      {K_MOUSE, K_MOUSE, -1},
      {K_CTRL_F1, K_CTRL_F1, -1},
      {K_MOUSE_MENU, K_MOUSE_MENU, -1},
  };
  for (const Case& c : cases) {
    Move_Code = -1;
    EXPECT_EQ(move_translate_key(c.key), c.want) << "key " << c.key;
    EXPECT_EQ(Move_Code, c.code) << "key " << c.key;
  }
  Move_Code = -1;
}

TEST_F(Reorg, MoveModeHasItsHelpTopic) {
  prepare({"A", "B"}, {"A", "B", "P", "V"});
  open("");
  load(0);
  open("");
  pushhelp("areaman.hlp");
  ASSERT_EQ(move_area(0), kReorgDone);
  EXPECT_STREQ(help_topic(Help), "areamove.hlp");
  EXPECT_EQ(Move, 0);
  EXPECT_EQ(join(names()), "B,P,V,V") << "the gap is closed, the last entry held twice";
  Move_Code = K_ESC;
  EXPECT_EQ(move_area(1), kReorgNotDone);
  EXPECT_STREQ(help_topic(Help), "areaman.hlp");
  EXPECT_EQ(join(names()), "A,B,P,V");
}

TEST_F(Reorg, MoveInAnotherConference) {
  prepare({"A", "B"}, {"A", "B", "P", "V"}, 2);
  run("F5 DOWN ENTER");
  EXPECT_EQ(join(names()), "B,A,P,V");
  EXPECT_EQ(show(files()), show(dbs({"B", "A", "P", "V"})));
  EXPECT_EQ(Conf[2]->lists_changed, 1);
  EXPECT_EQ(reorg_database(s, 12), "C:\\YORL\\CONF0002\\DIR0012.ADB");
  Conference = 0;
  EXPECT_EQ(reorg_database(s, 3), "C:\\YORL\\MAIN\\DIR0003.ADB");
}

TEST_F(Reorg, MoveWithAStaleTemporaryFile) {
  // An area without a database does not take a YORLAREA.MOV it did not
  // leave there.
  prepare({"A", "B", "C"}, {"-", "B", "C", "P", "V"});
  ASSERT_TRUE(board_.write("YORL/MAIN/YORLAREA.MOV", "left over"));
  run("F5 DOWN DOWN ENTER");
  EXPECT_EQ(join(names()), "B,C,A,P,V");
  Files want = dbs({"B", "C", "-", "P", "V"});
  want["YORLAREA.MOV"] = "left over";
  EXPECT_EQ(show(files()), show(want));
  // One with a database cannot be moved past it: everything goes back.
  waits_.clear();
  prepare({"A", "B", "C"}, {"A", "B", "C", "P", "V"});
  ASSERT_TRUE(board_.write("YORL/MAIN/YORLAREA.MOV", "left over"));
  const Files before = files();
  run("F5 DOWN DOWN ENTER");
  EXPECT_TRUE(waited_on("to YORLAREA.MOV."));
  EXPECT_EQ(join(names()), "A,B,C,P,V");
  EXPECT_EQ(show(files()), show(before));
}

// ---- renames that fail midway ---------------------------------------------

TEST_F(Reorg, FailedRenameMidwayPutsEverythingBack) {
  struct Case {
    const char* what;
    std::string keys;
    int fail_at;  // the rename call that fails (1 = the first)
    const char *from, *to;
  } cases[] = {
      {"delete", "DOWN F4 \"y\"", 3, "DIR0003.ADB", "DIR0002.ADB"},
      {"delete, the first rename", "DOWN F4 \"y\"", 1, "DIR0001.ADB", "YORLAREA.MOV"},
      {"delete, the last rename", "DOWN F4 \"y\"", 4, "DIR0004.ADB", "DIR0003.ADB"},
      {"add", "F3 " + kFillNew, 3, "DIR0002.ADB", "DIR0003.ADB"},
      {"move down", "F5 DOWN DOWN ENTER", 2, "DIR0001.ADB", "DIR0000.ADB"},
      {"move down, the last rename", "F5 DOWN DOWN ENTER", 4, "YORLAREA.MOV", "DIR0002.ADB"},
      {"move up", "DOWN DOWN F5 HOME ENTER", 3, "DIR0000.ADB", "DIR0001.ADB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prepare({"A", "B", "C"}, {"A", "B", "C", "P", "V"});
    const Files before = files();
    int calls = 0;
    set_reorg_rename([&](const std::string& from, const std::string& to) {
      if (++calls == c.fail_at) return -1;
      return platform::dos_rename(from, to);
    });
    waits_.clear();
    run(c.keys);
    set_reorg_rename({});
    EXPECT_TRUE(waited_on(std::string("Couldn't rename ") + c.from)) << c.from;
    EXPECT_TRUE(waited_on(std::string("to ") + c.to + ".")) << c.to;
    EXPECT_TRUE(waited_on("were left as they were."));
    EXPECT_EQ(show(files()), show(before));
    EXPECT_EQ(join(names()), "A,B,C,P,V");
    EXPECT_EQ(Conf[0]->lists_changed, 0);
    EXPECT_EQ(Move, -1);
    EXPECT_EQ(area[kMaxAreas], nullptr);
    EXPECT_TRUE(key_line_restored());
  }
}

TEST_F(Reorg, RenameThatCannotBePutBackLosesNoDatabase) {
  // The delete fails at its third rename, and putting back the second one
  // fails too: the sysop is told, and every database is still on disk.
  prepare({"A", "B", "C"}, {"A", "B", "C", "P", "V"});
  int calls = 0;
  set_reorg_rename([&](const std::string& from, const std::string& to) {
    ++calls;
    if (calls == 3 || calls == 4) return -1;
    return platform::dos_rename(from, to);
  });
  run("DOWN F4 \"y\"");
  set_reorg_rename({});
  EXPECT_TRUE(waited_on("Couldn't put back DIR0001.ADB"));
  EXPECT_TRUE(waited_on("as DIR0002.ADB!"));
  EXPECT_EQ(join(names()), "A,B,C,P,V");
  std::vector<std::string> contents;
  for (const auto& [name, bytes] : files()) contents.push_back(bytes);
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(join(contents), "db:A,db:B,db:C,db:P,db:V");
}

}  // namespace
}  // namespace yorl::amtest
