// The area editor: what F10 stores (name, description cut to 69, sort with
// the update flag, paths without blanks, moved forward and without a
// trailing backslash, the DIR file and its proposal), the checks that fail
// (invalid drive, declined or impossible directory creation, no path, a
// DIR file naming a directory), ESC, and the upload areas.
#include "areaman/area_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areaman_fixture.h"
#include "ui/keys.h"

namespace yorl::amtest {
namespace {

// Steps of DOWN from the first field to each field of the form.
enum Field {
  kName = 0,
  kDesc = 1,
  kKey1 = 2,
  kOrder1 = 3,
  kKey2 = 4,
  kOrder2 = 5,
  kPath1 = 6,
  kPath2 = 7,
  kPath3 = 8,
  kDir = 9
};

std::string quoted(const std::string& text) {
  std::string q = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') q += '\\';
    q += c;
  }
  return q + "\"";
}

struct Edit {
  Field field;
  std::string text;  // the field is cleared first
};

// A script that replaces the given fields (in form order) and ends with
// `last` (F10 or ESC), followed by the answers to any popups.
std::string form_script(const std::vector<Edit>& edits, const std::string& last = "F10",
                        const std::string& answers = "") {
  std::string s;
  int at = 0;
  for (const Edit& e : edits) {
    for (; at < e.field; ++at) s += "DOWN ";
    s += "#127 ";
    if (!e.text.empty()) s += quoted(e.text) + " ";
  }
  return s + last + " " + answers;
}

class AreaEditor : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    board_.mkdirs("FILES/B");
    board_.mkdirs("MYFILES");
    board_.mkdirs("FILES/OLD");
    std::vector<arealist> list = numbered_list(5);
    list[2] = make_area("Games", "Game files", "C:\\FILES\\OLD", "");
    write_list(0, list);
  }
  // Loads the list and edits the record at position 2 (area 3) with the
  // script; returns the editor's result.
  int16_t edit(const std::string& script, int16_t position = 2,
               const char* title = "Edit Area # %i") {
    open("");
    load(0);
    open(script);
    return editarea(s, area[position], position, title);
  }
};

TEST_F(AreaEditor, PathsStored) {
  struct Case {
    const char* what;
    std::vector<Edit> edits;
    const char* p1;
    const char* p2;
    const char* p3;
  } cases[] = {
      {"empty, C:\\FILES\\B, empty",
       {{kPath1, ""}, {kPath2, "C:\\FILES\\B"}},
       "C:\\FILES\\B",
       "",
       ""},
      {"only path 3", {{kPath1, ""}, {kPath3, "C:\\FILES\\A"}}, "C:\\FILES\\A", "", ""},
      {"paths 1 and 3",
       {{kPath1, "C:\\FILES\\A"}, {kPath3, "C:\\FILES\\B"}},
       "C:\\FILES\\A",
       "C:\\FILES\\B",
       ""},
      {"paths 2 and 3",
       {{kPath1, ""}, {kPath2, "C:\\FILES\\A"}, {kPath3, "C:\\FILES\\B"}},
       "C:\\FILES\\A",
       "C:\\FILES\\B",
       ""},
      {"a trailing backslash is removed", {{kPath1, "C:\\FILES\\A\\"}}, "C:\\FILES\\A", "", ""},
      {"blanks are removed", {{kPath1, "C:\\MY FILES"}}, "C:\\MYFILES", "", ""},
      {"lower case and blanks", {{kPath1, " c:\\files\\b "}}, "c:\\files\\b", "", ""},
      // A drive's root loses its backslash as any path does, and is taken
      // again as it stands when the form is saved once more.
      {"a drive's root", {{kPath1, "C:\\"}}, "C:", "", ""},
      {"a drive's root as stored", {{kPath1, "C:"}}, "C:", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edit(form_script(c.edits)), K_F10) << c.what;
    EXPECT_EQ(area[2]->path(1), c.p1) << c.what;
    EXPECT_EQ(area[2]->path(2), c.p2) << c.what;
    EXPECT_EQ(area[2]->path(3), c.p3) << c.what;
    EXPECT_EQ(area[2]->dirfile(), "C:\\PCB\\DIR03") << c.what;
    release_area_list(s);
  }
}

TEST_F(AreaEditor, FailedChecks) {
  struct Case {
    const char* what;
    std::vector<Edit> edits;
    const char* answers;
    int16_t result;
    const char* p1;       // path 1 afterwards
    const char* dirfile;  // DIR file afterwards
    const char* popup;    // text of the popup shown (SNAP 1), or ""
  } cases[] = {
      {"invalid drive",
       {{kPath1, "Q:\\FILES"}},
       "SNAP",
       -1,
       "C:\\FILES\\OLD",
       "",
       "Invalid Drive Letter"},
      {"invalid drive in path 2",
       {{kPath1, "C:\\FILES\\A"}, {kPath2, "Q:\\FILES"}},
       "SNAP",
       -1,
       "C:\\FILES\\OLD",
       "",
       "Invalid Drive Letter"},
      {"missing directory declined",
       {{kPath1, "C:\\NEW\\DIR"}},
       "SNAP \"n\"",
       -1,
       "C:\\FILES\\OLD",
       "",
       "Directory not found:"},
      {"missing directory created",
       {{kPath1, "C:\\NEW\\DIR"}},
       "SNAP \"y\"",
       K_F10,
       "C:\\NEW\\DIR",
       "C:\\PCB\\DIR03",
       "Create? (Y/N)"},
      // The paths are checked before any is stored: the area keeps its path.
      {"no path at all",
       {{kPath1, ""}},
       "SNAP",
       -1,
       "C:\\FILES\\OLD",
       "",
       "You must specify at least one"},
      {"a DIR file naming a directory", {{kDir, "C:\\PCB\\"}}, "", -1, "C:\\FILES\\OLD", "", ""},
      {"an empty DIR file", {{kDir, ""}}, "", -1, "C:\\FILES\\OLD", "", ""},
      {"DIR file directory missing, declined",
       {{kDir, "C:\\LISTS\\DIR03"}},
       "SNAP \"n\"",
       -1,
       "C:\\FILES\\OLD",
       "",
       "DIR file path does not exist:"},
      {"DIR file directory missing, created",
       {{kDir, "C:\\LISTS\\DIR03"}},
       "\"y\"",
       K_F10,
       "C:\\FILES\\OLD",
       "C:\\LISTS\\DIR03",
       ""},
      {"DIR file on an invalid drive",
       {{kDir, "Q:\\DIR03"}},
       "SNAP",
       -1,
       "C:\\FILES\\OLD",
       "",
       "Invalid Drive Letter"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edit(form_script(c.edits, "F10", c.answers)), c.result) << c.what;
    EXPECT_EQ(area[2]->path(1), c.p1) << c.what;
    EXPECT_EQ(area[2]->dirfile(), c.dirfile) << c.what;
    // Name, description and sort are stored whatever the checks say.
    EXPECT_EQ(area[2]->name(), "Games") << c.what;
    if (*c.popup != 0) {
      EXPECT_TRUE(snap(1).find(c.popup) != std::string::npos || waited_on(c.popup)) << c.what;
    }
    release_area_list(s);
  }
  EXPECT_TRUE(board_.exists("NEW/DIR"));
  EXPECT_TRUE(board_.exists("LISTS"));
}

TEST_F(AreaEditor, PopupScreens) {
  EXPECT_EQ(edit(form_script({{kPath1, "C:\\NEW\\DIR"}}, "F10", "SNAP \"n\"")), -1);
  EXPECT_TRUE(snap_matches(1, "editor_create_question"));
  release_area_list(s);
  EXPECT_EQ(edit(form_script({{kPath1, "Q:\\FILES"}}, "F10", "")), -1);
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_TRUE(test::text_matches_file(
      waits_[0], std::string(YORL_GOLDEN_DIR) + "/areaman/editor_invalid_drive.txt"));
}

TEST_F(AreaEditor, FormScreen) {
  EXPECT_EQ(edit("SNAP ESC"), K_ESC);
  EXPECT_TRUE(snap_matches(1, "editor_form"));
  // ESC restores the screen under the form and leaves the record alone.
  EXPECT_EQ(area[2]->dirfile(), "");
  EXPECT_EQ(test::screen_row(10), std::string(80, ' '));
}

TEST_F(AreaEditor, NameDescriptionAndSort) {
  // A DIR file of its own, so that only the sort choices can touch the flag.
  std::vector<arealist> list = numbered_list(5);
  list[2] = make_area("Games", "Game files", "C:\\FILES\\OLD", "C:\\PCB\\GAMES");
  write_list(0, list);
  const std::string desc70(70, 'D');
  EXPECT_EQ(edit(form_script({{kName, "Utilities"}, {kDesc, desc70}})), K_F10);
  EXPECT_EQ(area[2]->name(), "Utilities");
  EXPECT_EQ(area[2]->description(), std::string(69, 'D'));
  // Unchanged sort choices leave the update flag as it was.
  EXPECT_EQ(area[2]->update_flag(), 0);
  release_area_list(s);

  // Changing only the secondary order sets it.
  EXPECT_EQ(edit("DOWN DOWN DOWN DOWN DOWN SPACE F10"), K_F10);
  EXPECT_EQ(area[2]->sort_order2(), kSortDescending);
  EXPECT_EQ(area[2]->sort_key1(), kSortFilename);
  EXPECT_EQ(area[2]->update_flag(), kAreaNeedsSort);
  release_area_list(s);

  EXPECT_EQ(edit("DOWN DOWN SPACE SPACE F10"), K_F10);
  EXPECT_EQ(area[2]->sort_key1(), kSortDate);
  EXPECT_EQ(area[2]->update_flag(), kAreaNeedsSort);
}

TEST_F(AreaEditor, NewDirFileNameIsWrittenAtTheNextSave) {
  // DIR.LST names the new file at once, so an up-to-date area must get its
  // DIR file written there; a pending re-sort (flag 1) writes it anyway.
  struct Case {
    const char* what;
    const char* old_dirfile;
    int8_t old_flag;
    std::vector<Edit> edits;
    int8_t flag;
  } cases[] = {
      {"renamed", "C:\\PCB\\GAMES", 0, {{kDir, "C:\\PCB\\GAMES2"}}, kAreaNeedsDirFile},
      {"unchanged", "C:\\PCB\\GAMES", 0, {{kName, "Games"}}, 0},
      {"none before, proposal taken", "", 0, {}, kAreaNeedsDirFile},
      {"renamed while a re-sort is due",
       "C:\\PCB\\GAMES",
       kAreaNeedsSort,
       {{kDir, "C:\\PCB\\GAMES2"}},
       kAreaNeedsSort},
  };
  for (const Case& c : cases) {
    std::vector<arealist> list = numbered_list(5);
    list[2] = make_area("Games", "Game files", "C:\\FILES\\OLD", c.old_dirfile);
    list[2].set_update_flag(c.old_flag);
    write_list(0, list);
    EXPECT_EQ(edit(form_script(c.edits)), K_F10) << c.what;
    EXPECT_EQ(area[2]->update_flag(), c.flag) << c.what;
    release_area_list(s);
  }
}

TEST_F(AreaEditor, EscKeepsTheRecord) {
  open("");
  load(0);
  const arealist before = *area[2];
  open(form_script({{kName, "Other"}, {kPath1, "Q:\\X"}}, "ESC"));
  EXPECT_EQ(editarea(s, area[2], 2, "Edit Area # %i"), K_ESC);
  EXPECT_EQ(*area[2], before);
}

TEST_F(AreaEditor, PathsAndDirFilesWithoutDriveAndFolderAreRefused) {
  // Relative names would be read against whatever folder YORL or PCBoard
  // runs in; nothing is created for them and nothing of them is stored.
  struct Case {
    const char* what;
    std::vector<Edit> edits;
    const char* message;
    const char* not_created;  // a folder the name must not have made
  } cases[] = {
      {"a bare path", {{kPath1, "NEWDL"}}, "A download path needs its drive", "NEWDL"},
      {"a path without its drive", {{kPath1, "\\NEWDL\\B"}}, "A download path needs", "NEWDL"},
      {"a drive without its folder", {{kPath1, "C:NEWDL"}}, "A download path needs", "NEWDL"},
      {"a second path bare", {{kPath2, "NEWDL"}}, "A download path needs", "NEWDL"},
      {"a bare DIR file", {{kDir, "DIR1"}}, "The DIR file needs its drive", "DIR1"},
      {"a DIR file without its drive", {{kDir, "\\LISTS\\DIR1"}}, "The DIR file needs", "LISTS"},
      {"a DIR file without its folder", {{kDir, "C:DIR1"}}, "The DIR file needs", "DIR1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edit(form_script(c.edits, "F10", "\"y\"")), -1) << c.what;
    EXPECT_TRUE(waited_on(c.message)) << c.what;
    EXPECT_EQ(area[2]->path(1), "C:\\FILES\\OLD") << c.what;
    EXPECT_EQ(area[2]->path(2), "") << c.what;
    EXPECT_EQ(area[2]->dirfile(), "") << c.what;
    EXPECT_FALSE(board_.exists(c.not_created)) << c.what;
    waits_.clear();
    release_area_list(s);
  }
  // Full names in the root of a drive are taken.
  EXPECT_EQ(edit(form_script({{kDir, "C:\\DIR1"}})), K_F10);
  EXPECT_EQ(area[2]->dirfile(), "C:\\DIR1");
}

TEST_F(AreaEditor, CancelAfterARefusedSaveRestoresTheRecord) {
  // The refused save stores the name, description and sort (so the form
  // shows them again); ESC in the form that follows puts it all back.
  struct Case {
    const char* what;
    std::string script;
  } cases[] = {
      {"no path", form_script({{kName, "Renamed"}, {kPath1, ""}}) + "ESC"},
      {"a declined folder",
       form_script({{kName, "Renamed"}, {kPath1, "C:\\NEW"}}, "F10", "\"n\" ESC")},
      {"a bare DIR file", form_script({{kDesc, "Other"}, {kDir, "DIR1"}}) + "ESC"},
      {"the sort changed, then no path", "DOWN DOWN SPACE DOWN DOWN DOWN DOWN #127 F10 ESC"},
      {"two refusals", form_script({{kName, "Renamed"}, {kPath1, ""}}) +
                           form_script({{kDesc, "Other"}, {kDir, "DIR1"}}) + "ESC"},
  };
  for (const Case& c : cases) {
    open("");
    load(0);
    const arealist before = *area[2];
    open(c.script);
    EXPECT_EQ(edit_area_until_done(s, area[2], 2, "Edit Area # %i"), K_ESC) << c.what;
    EXPECT_EQ(*area[2], before) << c.what;
    EXPECT_EQ(exhausted_, 0) << c.what;
    EXPECT_FALSE(board_.exists("NEW")) << c.what;
    release_area_list(s);
  }
  // A save that passes after a refused one keeps what the sysop typed
  // since.
  open("");
  load(0);
  open(form_script({{kName, "Renamed"}, {kPath1, ""}}) + form_script({{kDesc, "Other"}}));
  EXPECT_EQ(edit_area_until_done(s, area[2], 2, "Edit Area # %i"), K_F10);
  EXPECT_EQ(area[2]->name(), "Renamed");
  EXPECT_EQ(area[2]->description(), "Other");
  EXPECT_EQ(area[2]->path(1), "C:\\FILES\\OLD");
}

TEST_F(AreaEditor, DirFileProposal) {
  // Area 3 beside DIR.LST in C:\PCB: C:\PCB\DIR03, or only the directory
  // when that file exists (F10 then fails: a name must be typed).
  EXPECT_EQ(edit("F10"), K_F10);
  EXPECT_EQ(area[2]->dirfile(), "C:\\PCB\\DIR03");
  release_area_list(s);

  board_.write("PCB/DIR03", "x");
  EXPECT_EQ(edit("SNAP ESC"), K_ESC);
  EXPECT_NE(snap(1).find("DIR File: C:\\PCB\\ "), std::string::npos);
  release_area_list(s);
  EXPECT_EQ(edit("F10"), -1);
  EXPECT_EQ(area[2]->dirfile(), "");
  release_area_list(s);

  // Area 100 gets DIR100; a DIR file already set is shown as it is.
  open("");
  load(0);
  arealist rec = make_area("Big", "", "C:\\FILES\\A", "");
  Number_Areas = 200;
  open("F10");
  EXPECT_EQ(editarea(s, &rec, 99, "Edit Area # %i"), K_F10);
  EXPECT_EQ(rec.dirfile(), "C:\\PCB\\DIR100");
  open("F10");
  EXPECT_EQ(editarea(s, &rec, 5, "Edit Area # %i"), K_F10);
  EXPECT_EQ(rec.dirfile(), "C:\\PCB\\DIR100");
  Number_Areas = 7;
}

TEST_F(AreaEditor, AddStartsFromTheDefaultSort) {
  Settings.Def_Op1 = kSortSize;
  Settings.Def_Or1 = kSortDescending;
  Settings.Def_Op2 = kSortExtension;
  Settings.Def_Or2 = kSortAscending;
  EXPECT_EQ(edit("F10", 2, "Add Area # %i"), K_F10);
  EXPECT_EQ(area[2]->sort_key1(), kSortSize);
  EXPECT_EQ(area[2]->sort_order1(), kSortDescending);
  EXPECT_EQ(area[2]->sort_key2(), kSortExtension);
  EXPECT_EQ(area[2]->update_flag(), kAreaNeedsSort);
}

TEST_F(AreaEditor, UploadAreaTakesOnlyTheDescription) {
  open("");
  load(0);
  const arealist before = *area[5];
  open("SNAP " + form_script({{kName, "Renamed"},
                              {kDesc, "New uploads here"},
                              {kPath1, "Q:\\NOWHERE"},
                              {kDir, "C:\\ELSEWHERE\\"}}));
  EXPECT_EQ(editarea(s, area[5], 5, "Edit Area # %i"), K_F10);
  EXPECT_NE(snap(1).find("PCBoard Upload Settings--Edit Description Only"), std::string::npos);
  arealist want = before;
  want.set_text(AreaField::kDescription, "New uploads here");
  EXPECT_EQ(*area[5], want);
}

}  // namespace
}  // namespace yorl::amtest
