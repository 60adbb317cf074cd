// The command run of the File Manager (F10) through the headless console:
// delete, copy and move of single and marked entries, to another area of
// the conference (one drive: renamed; another drive: copied and deleted)
// and to another conference, the destination database's appended lines,
// the replace question, the failure reactions (Abort, Skip, Pause), the
// status line, and both areas marked for re-sorting.
#include "fileman/process_marks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/area_db.h"
#include "db/move_journal.h"
#include "fm_fixture.h"
#include "platform/dos_file.h"
#include "support/e2e.h"

namespace yorl::fmtest {
namespace {

constexpr unsigned kD1 = test::dos_date(1995, 3, 14);
constexpr unsigned kD2 = test::dos_date(1996, 1, 20);
constexpr unsigned kD3 = test::dos_date(1994, 7, 1);

// Area 0 holds UNO.ZIP (100 bytes), DOS.ZIP (200) and TRES.TXT (300), one
// row each; area 1 (C:\FILES\B) already lists OLD.TXT with sequence 7.
class MarksTest : public FmTest {
 protected:
  void SetUp() override {
    FmTest::SetUp();
    board_.mkdirs("FILES/B");
    write_db(0, file_entry(0, "UNO", "ZIP", 100, kD1, "Uno, the first") +
                    file_entry(1, "DOS", "ZIP", 200, kD2, "Dos") +
                    file_entry(2, "TRES", "TXT", 300, kD3, "Tres"));
    disk_file("UNO.ZIP", 100, kD1);
    disk_file("DOS.ZIP", 200, kD2);
    disk_file("TRES.TXT", 300, kD3);
    old_b_ = file_entry(7, "OLD", "TXT", 5, kD1, "Old one");
    write_db(1, old_b_);
    commands_.process = [] { process_commands(); };
    reset_process_marks();
  }
  static ino_t inode(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  std::vector<std::string> saved_labels(int a) {
    EXPECT_GE(readfilelist(s, a, 0), 0);
    std::vector<std::string> out = test::labels(s);
    freefilelist(s);
    return out;
  }
  std::string old_b_;
};

TEST_F(MarksTest, CopyAppendsTheEntryToTheDestinationDatabase) {
  open("\"+\" \"2\" ENTER F10 WAIT ESC");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(board_.read("FILES/B/UNO.ZIP"), std::string(100, 'x'));
  EXPECT_TRUE(board_.exists("FILES/A/UNO.ZIP"));
  // The next sequence number after the last line, the description as kept.
  EXPECT_EQ(read_db(1), old_b_ + test::hdr_line(8, "UNO", "ZIP", 100, kD1) +
                            test::desc_line(8, 0, "Uno, the first"));
  EXPECT_EQ(area[1]->update_flag(), kAreaNeedsSort);
  EXPECT_EQ(area[1]->num_files(), 1);
  EXPECT_EQ(area[1]->total_bytes(), 100);
  // A copy leaves the source listing as it was: nothing saved.
  EXPECT_EQ(saved_labels(0), (std::vector<std::string>{"UNO.ZIP", "DOS.ZIP", "TRES.TXT"}));
  EXPECT_EQ(exhausted_, 0);
}

TEST_F(MarksTest, MoveOnOneDriveRenames) {
  const ino_t before = inode(board_.host("FILES/A/UNO.ZIP"));
  open("\">\" \"2\" ENTER F10 WAIT ESC");
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(board_.exists("FILES/A/UNO.ZIP"));
  EXPECT_EQ(inode(board_.host("FILES/B/UNO.ZIP")), before);
  EXPECT_EQ(read_db(1), old_b_ + test::hdr_line(8, "UNO", "ZIP", 100, kD1) +
                            test::desc_line(8, 0, "Uno, the first"));
  // The source listing was saved without the entry; both areas re-sort.
  EXPECT_EQ(saved_labels(0), (std::vector<std::string>{"DOS.ZIP", "TRES.TXT"}));
  EXPECT_EQ(area[0]->update_flag(), kAreaNeedsSort);
  EXPECT_EQ(area[1]->update_flag(), kAreaNeedsSort);
  EXPECT_EQ(area[0]->num_files(), 2);
  EXPECT_EQ(area[1]->num_files(), 1);
  EXPECT_EQ(exhausted_, 0);
}

TEST_F(MarksTest, MarkedMoveAcrossDrivesCopiesThenDeletes) {
  test::TempBoard other;
  platform::set_drive_map(
      {platform::Mount{'C', board_.root()}, platform::Mount{'D', other.root()}});
  other.mkdirs("B");
  area[1]->set_text(AreaField::kPath1, "D:\\B");
  struct stat uno, dos;
  ASSERT_EQ(::stat(board_.host("FILES/A/UNO.ZIP").c_str(), &uno), 0);
  ASSERT_EQ(::stat(board_.host("FILES/A/DOS.ZIP").c_str(), &dos), 0);
  // In marked mode a digit starts a move to that area.
  open("\"f\" \"f\" \"2\" ENTER F10 WAIT ESC");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(other.read("B/UNO.ZIP"), std::string(100, 'x'));
  EXPECT_EQ(other.read("B/DOS.ZIP"), std::string(200, 'x'));
  // The copies are as old as the files were: the listings keep their dates.
  for (const auto& [rel, was] : {std::pair{"B/UNO.ZIP", uno}, std::pair{"B/DOS.ZIP", dos}}) {
    struct stat is;
    ASSERT_EQ(::stat(other.host(rel).c_str(), &is), 0) << rel;
    EXPECT_EQ(is.st_mtim.tv_sec, was.st_mtim.tv_sec) << rel;
    EXPECT_EQ(is.st_mtim.tv_nsec, was.st_mtim.tv_nsec) << rel;
  }
  EXPECT_FALSE(board_.exists("FILES/A/UNO.ZIP"));
  EXPECT_FALSE(board_.exists("FILES/A/DOS.ZIP"));
  EXPECT_TRUE(board_.exists("FILES/A/TRES.TXT"));
  EXPECT_EQ(read_db(1), old_b_ + test::hdr_line(8, "UNO", "ZIP", 100, kD1) +
                            test::desc_line(8, 0, "Uno, the first") +
                            test::hdr_line(9, "DOS", "ZIP", 200, kD2) +
                            test::desc_line(9, 0, "Dos"));
  EXPECT_EQ(saved_labels(0), (std::vector<std::string>{"TRES.TXT"}));
  EXPECT_EQ(area[0]->update_flag(), kAreaNeedsSort);
  EXPECT_EQ(area[1]->update_flag(), kAreaNeedsSort);
  EXPECT_EQ(exhausted_, 0);
}

TEST_F(MarksTest, DeleteSingleAndMarked) {
  // d on UNO; then DOS and TRES marked and deleted as a group.
  open("\"d\" \"f\" \"f\" UP \"d\" F10 WAIT ESC");
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(board_.exists("FILES/A/UNO.ZIP"));
  EXPECT_FALSE(board_.exists("FILES/A/DOS.ZIP"));
  EXPECT_FALSE(board_.exists("FILES/A/TRES.TXT"));
  EXPECT_EQ(saved_labels(0), std::vector<std::string>{});
  EXPECT_EQ(area[0]->num_files(), 0);
  EXPECT_EQ(area[0]->total_bytes(), 0);
  EXPECT_EQ(area[0]->update_flag(), kAreaNeedsSort);
  EXPECT_EQ(exhausted_, 0);
}

TEST_F(MarksTest, CopyToAnotherConferenceUsesItsDirLst) {
  // Conference 1's DIR.LST: record 2 holds the download path C:\C1\X\.
  std::string lst;
  for (int r = 0; r < 3; ++r) {
    std::string rec(96, ' ');
    const std::string path = r == 2 ? "C:\\C1\\X\\" : "C:\\C1\\NOPE\\";
    rec.replace(30, path.size(), path);
    lst += rec;
  }
  ASSERT_TRUE(board_.write("PCB/DIR1.LST", lst));
  Conf[1]->dir_lst = "C:\\PCB\\DIR1.LST";
  board_.mkdirs("C1/X");
  board_.mkdirs("YORL/CONF0001");
  open("DOWN \"+\" \"1:3\" ENTER F10 WAIT ESC");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(board_.read("C1/X/DOS.ZIP"), std::string(200, 'x'));
  EXPECT_EQ(board_.read("YORL/CONF0001/DIR0002.ADB"),
            test::hdr_line(0, "DOS", "ZIP", 200, kD2) + test::desc_line(0, 0, "Dos"));
  // No area of the current conference changed.
  EXPECT_EQ(area[2]->update_flag(), 0);
  EXPECT_EQ(read_db(1), old_b_);
  EXPECT_EQ(exhausted_, 0);
}

TEST_F(MarksTest, ReplaceQuestionNoAndYes) {
  write_db(1, old_b_ + file_entry(8, "UNO", "ZIP", 42, kD3, "Old uno\nsecond, line"));
  ASSERT_TRUE(board_.write("FILES/B/UNO.ZIP", "old"));
  open("\"+\" \"2\" ENTER F10 WAIT SNAP \"n\" WAIT ESC");
  EXPECT_EQ(run(), 0);
  EXPECT_NE(snap(1).find("UNO.ZIP already exists in destination"), std::string::npos) << snap(1);
  EXPECT_NE(snap(1).find("(42 bytes dated 07/01/94)."), std::string::npos);
  EXPECT_NE(snap(1).find("second  line"), std::string::npos);
  EXPECT_EQ(board_.read("FILES/B/UNO.ZIP"), "old");
  const std::string listed = old_b_ + file_entry(8, "UNO", "ZIP", 42, kD3, "Old uno\nsecond, line");
  EXPECT_EQ(read_db(1), listed);

  open("\"+\" \"2\" ENTER F10 WAIT \"y\" WAIT ESC");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(board_.read("FILES/B/UNO.ZIP"), std::string(100, 'x'));
  std::string skipped = listed;
  for (size_t k = old_b_.size(); k < skipped.size(); k += 50) skipped[k] = 4;
  EXPECT_EQ(read_db(1), skipped + test::hdr_line(9, "UNO", "ZIP", 100, kD1) +
                            test::desc_line(9, 0, "Uno, the first"));
  EXPECT_EQ(saved_labels(1), (std::vector<std::string>{"OLD.TXT", "UNO.ZIP"}));
  EXPECT_EQ(exhausted_, 0);
}

// Copies of all three to area 2, where UNO.ZIP and DOS.ZIP exist already.
class ModesTest : public MarksTest {
 protected:
  void SetUp() override {
    MarksTest::SetUp();
    ASSERT_TRUE(board_.write("FILES/B/UNO.ZIP", "u"));
    ASSERT_TRUE(board_.write("FILES/B/DOS.ZIP", "d"));
  }
  std::vector<int> commands() const {
    std::vector<int> out;
    for (int i = 0; i < Number_Files; ++i) out.push_back(file[i]->command);
    return out;
  }
  void keep_commands_on_esc() {
    commands_.process = [this] {
      process_commands();
      if (processing == -1) after_ = commands();
    };
  }
  std::vector<int> after_;
};

TEST_F(ModesTest, AbortStopsAtTheFirstFailure) {
  Settings.FileProcessingMode = kProcessAbort;
  keep_commands_on_esc();
  open("\"f\" \"f\" \"f\" \"+\" \"2\" ENTER F10 WAIT SNAP ENTER WAIT ESC \"n\"");
  EXPECT_EQ(run(), 0);
  EXPECT_NE(snap(1).find("Press a Key to Abort"), std::string::npos) << snap(1);
  EXPECT_NE(snap(1).find("File Exists in Destination Area."), std::string::npos);
  EXPECT_NE(snap_row(1, 24).find("[ Status: File already exists.    "), std::string::npos)
      << snap_row(1, 24);
  EXPECT_FALSE(board_.exists("FILES/B/TRES.TXT"));
  EXPECT_EQ(after_, (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(read_db(1), old_b_);
}

TEST_F(ModesTest, SkipShowsEachFailureForASecondAndGoesOn) {
  Settings.FileProcessingMode = kProcessSkip;
  keep_commands_on_esc();
  open("\"f\" \"f\" \"f\" \"+\" \"2\" ENTER F10 WAIT ESC \"n\"");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(waited_on("Press ESC to Abort"));
  EXPECT_EQ(board_.read("FILES/B/TRES.TXT"), std::string(300, 'x'));
  // The failed commands stay, the done one is cleared.
  EXPECT_EQ(after_, (std::vector<int>{2, 2, 0}));
  EXPECT_EQ(read_db(1),
            old_b_ + test::hdr_line(8, "TRES", "TXT", 300, kD3) + test::desc_line(8, 0, "Tres"));
}

TEST_F(ModesTest, PauseGoesOnWithAKeyAndStopsWithEsc) {
  Settings.FileProcessingMode = kProcessPause;
  keep_commands_on_esc();
  open("\"f\" \"f\" \"f\" \"+\" \"2\" ENTER F10 WAIT ENTER SNAP WAIT ESC SNAP WAIT ESC \"n\"");
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(board_.exists("FILES/B/TRES.TXT"));
  EXPECT_EQ(after_, (std::vector<int>{2, 2, 2}));
}

TEST_F(ModesTest, PauseSpaceTimesTheLaterPopups) {
  Settings.FileProcessingMode = kProcessPause;
  keep_commands_on_esc();
  open("\"f\" \"f\" \"f\" \"+\" \"2\" ENTER F10 WAIT SPACE SNAP WAIT ESC \"n\"");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(waited_on("Press a Key to Continue -- ESC to Abort"));
  EXPECT_EQ(board_.read("FILES/B/TRES.TXT"), std::string(300, 'x'));
  EXPECT_EQ(after_, (std::vector<int>{2, 2, 0}));
}

TEST_F(MarksTest, MissingDestinationDirectoryDeclinedOrCreated) {
  // Area 3 (C:\FILES\C) has no directory.
  open("\">\" \"3\" ENTER F10 WAIT \"n\" WAIT ESC \"n\"");
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(board_.exists("FILES/C"));
  EXPECT_TRUE(board_.exists("FILES/A/UNO.ZIP"));
  EXPECT_EQ(saved_labels(0), (std::vector<std::string>{"UNO.ZIP", "DOS.ZIP", "TRES.TXT"}));

  open("\">\" \"3\" ENTER F10 WAIT \"y\" WAIT ESC");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(board_.exists("FILES/C/UNO.ZIP"));
  EXPECT_FALSE(board_.exists("FILES/A/UNO.ZIP"));
  EXPECT_EQ(exhausted_, 0);
}

TEST_F(MarksTest, AFailingCopyNeverDeletesTheSource) {
  test::TempBoard other;
  platform::set_drive_map(
      {platform::Mount{'C', board_.root()}, platform::Mount{'D', other.root()}});
  other.mkdirs("B");
  area[1]->set_text(AreaField::kPath1, "D:\\B");
  Settings.FileProcessingMode = kProcessAbort;
  platform::safe_writer_fail_after(0);
  open("\">\" \"2\" ENTER F10 WAIT ENTER WAIT ESC \"n\"");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(board_.exists("FILES/A/UNO.ZIP"));
  EXPECT_FALSE(other.exists("B/UNO.ZIP"));
  EXPECT_EQ(read_db(1), old_b_);
  EXPECT_EQ(saved_labels(0), (std::vector<std::string>{"UNO.ZIP", "DOS.ZIP", "TRES.TXT"}));
}

// The failure points of a move of UNO.ZIP to area 2, one row each, with and
// without a UNO.ZIP (the file "old" and its entry) already in area 2: the
// first rename fails (the move's own rename, or the one that puts the old
// file aside), the copy fails (the disk is full), the copy's size differs
// from the source's (a byte more reaches it), or the destination database
// cannot be written. The faults come from the host layer, under the
// commands' real calls. A move across drives copies; one on a drive renames.
// Afterwards the source file, what is in area 2's directory, area 2's
// database and the source listing as the File Manager saves it must be
// whole: moved, or left as they were.
TEST_F(MarksTest, MoveFailurePointsLeaveBothAreasWhole) {
  enum Fault { kRename, kCopy, kSize, kCommit };
  const struct Row {
    const char* what;
    Fault fault;
    bool replace;
    bool other_drive;
    int16_t result;
    bool moved;  // the file and its entry reached area 2
  } rows[] = {
      // The move's rename fails: the file is copied instead.
      {"rename", kRename, false, false, kCopyOk, true},
      {"rename aside", kRename, true, false, kCopyFailed, false},
      {"copy", kCopy, false, true, kCopyFailed, false},
      {"copy, replace", kCopy, true, true, kCopyFailed, false},
      {"size", kSize, false, true, kCopyFailed, false},
      {"size, replace", kSize, true, true, kCopyFailed, false},
      {"commit after rename", kCommit, false, false, kCopyDbFail, false},
      {"commit after rename, replace", kCommit, true, false, kCopyDbFail, false},
      {"commit after copy", kCommit, false, true, kCopyDbFail, false},
      {"commit after copy, replace", kCommit, true, true, kCopyDbFail, false},
  };
  test::TempBoard other;
  const std::string source_db = read_db(0);
  const std::string listed = old_b_ + file_entry(8, "UNO", "ZIP", 42, kD3, "Old uno");
  const std::string seq8 =
      test::hdr_line(8, "UNO", "ZIP", 100, kD1) + test::desc_line(8, 0, "Uno, the first");
  const std::string seq9 =
      test::hdr_line(9, "UNO", "ZIP", 100, kD1) + test::desc_line(9, 0, "Uno, the first");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The boards as the setup made them, area 2's directory on C: or D:.
    write_db(0, source_db);
    disk_file("UNO.ZIP", 100, kD1);
    write_db(1, row.replace ? listed : old_b_);
    std::filesystem::remove_all(board_.host("FILES/B"));
    std::filesystem::remove_all(other.host("B"));
    test::TempBoard& dest_board = row.other_drive ? other : board_;
    const std::string dest_rel = row.other_drive ? "B" : "FILES/B";
    dest_board.mkdirs(dest_rel);
    if (row.replace) {
      ASSERT_TRUE(dest_board.write(dest_rel + "/UNO.ZIP", "old"));
    }
    platform::set_drive_map(
        {platform::Mount{'C', board_.root()}, platform::Mount{'D', other.root()}});
    area[1]->set_text(AreaField::kPath1, row.other_drive ? "D:\\B" : "C:\\FILES\\B");

    open(row.replace ? "\"y\"" : "");
    Areanumber = 0;
    ASSERT_EQ(readfilelist(s, 0, 0), 3);
    file[0]->command = kCmdMove;
    file[0]->dest_conf = 0;
    file[0]->dest_area = 1;
    const std::string dest_host = dest_board.host(dest_rel + "/UNO.ZIP");
    switch (row.fault) {
      case kRename:
        platform::dos_rename_fail_after(0);
        break;
      case kCopy:
        // The faults start once the journal is written.
        set_journal_step_hook([](const char* step) {
          if (std::string(step) == "journal") platform::safe_writer_fail_after(0);
        });
        break;
      case kSize:
        platform::set_safe_write_observer([&](const std::string& host, bool ok) {
          if (ok && host == dest_host) std::ofstream(host, std::ios::app) << '+';
        });
        break;
      case kCommit:
        // A copy writes its one block first.
        set_journal_step_hook([&row](const char* step) {
          if (std::string(step) == "journal")
            platform::safe_writer_fail_after(row.other_drive ? 1 : 0);
        });
        break;
    }
    const ino_t source_inode = inode(board_.host("FILES/A/UNO.ZIP"));
    EXPECT_EQ(fman_move(s, 0), row.result);
    set_journal_step_hook({});
    platform::dos_rename_fail_after(-1);
    platform::safe_writer_fail_after(-1);
    platform::set_safe_write_observer({});
    ASSERT_EQ(savefilelist(s, 0), 0);
    freefilelist(s);

    EXPECT_EQ(board_.exists("FILES/A/UNO.ZIP"), !row.moved);
    std::string dest_names;
    for (const auto& e : std::filesystem::directory_iterator(dest_board.host(dest_rel)))
      dest_names += e.path().filename().string() + " ";
    if (row.moved) {
      EXPECT_EQ(dest_names, "UNO.ZIP ");
      EXPECT_EQ(dest_board.read(dest_rel + "/UNO.ZIP"), std::string(100, 'x'));
      EXPECT_NE(inode(dest_host), source_inode) << "copied, not renamed";
      EXPECT_EQ(read_db(1), row.replace ? listed + seq9 : old_b_ + seq8);
      EXPECT_EQ(saved_labels(0), (std::vector<std::string>{"DOS.ZIP", "TRES.TXT"}));
    } else {
      EXPECT_EQ(board_.read("FILES/A/UNO.ZIP"), std::string(100, 'x'));
      // Nothing else is left there: no copy, no file put aside.
      EXPECT_EQ(dest_names, row.replace ? "UNO.ZIP " : "");
      EXPECT_EQ(dest_board.read(dest_rel + "/UNO.ZIP"), row.replace ? "old" : "");
      EXPECT_EQ(read_db(1), row.replace ? listed : old_b_);
      EXPECT_EQ(saved_labels(0), (std::vector<std::string>{"UNO.ZIP", "DOS.ZIP", "TRES.TXT"}));
    }
  }
}

TEST_F(MarksTest, MoveOntoTheSameDirectoryKeepsTheFile) {
  // Area 2 shares area 1's download directory.
  area[1]->set_text(AreaField::kPath1, "C:\\FILES\\A");
  Settings.FileProcessingMode = kProcessSkip;
  open("\">\" \"2\" ENTER F10 WAIT ESC \"n\"");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(board_.read("FILES/A/UNO.ZIP"), std::string(100, 'x'));
  EXPECT_TRUE(waited_on("File Exists in Destination Area."));
  EXPECT_EQ(read_db(1), old_b_);
}

}  // namespace
}  // namespace yorl::fmtest

namespace yorl {
namespace {

// The real program on the demo board: an upload moved from the public
// upload area to General Utilities with ">" and F10.
TEST(MarksRun, MoveAnUploadToAnotherAreaWithF10) {
  test::TempBoard board;
  test::RunResult made = test::make_demo(board);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string upload = board.read("PCB/UPLOAD/MAIN/DIRSORT2.ZIP");
  ASSERT_FALSE(upload.empty());
  const std::string db_before = board.read("YORL/MAIN/DIR0000.ADB");
  ASSERT_EQ(db_before.size() % 50, 0u);
  test::RunOptions o;
  // Public Uploads is the second-to-last area; its first entry is DIRSORT2.
  o.keys = "END UP ENTER \">\" \"1\" ENTER F10 WAIT SNAP ESC SNAP ESC";
  o.cwd = board.host("YORL");
  o.env["YORL_DIR"] = "C:\\YORL";
  o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
  test::RunResult r = test::run_program(board, "yorl", o);
  EXPECT_EQ(r.status, 1) << r.err;
  // Two listed files stay (TIDES96.TXT is only on disk and not counted).
  EXPECT_NE(r.dump.find("Public Uploads  (  2 Files)"), std::string::npos) << r.dump;
  EXPECT_EQ(board.read("PCB/DL/UTIL/DIRSORT2.ZIP"), upload);
  EXPECT_FALSE(board.exists("PCB/UPLOAD/MAIN/DIRSORT2.ZIP"));
  // The entry reached General Utilities' database (re-sorted when the
  // program left the conference, so its place is the sort's).
  const std::string db_after = board.read("YORL/MAIN/DIR0000.ADB");
  EXPECT_EQ(db_after.size(), db_before.size() + 4 * 50);
  size_t at = std::string::npos;
  for (size_t k = 0; k + 50 <= db_after.size(); k += 50)
    if (db_after[k] == 0 && db_after.substr(k + 3, 9) == std::string("DIRSORT2\0", 9)) at = k;
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(db_after.substr(at + 12, 4), std::string("ZIP\0", 4));
  EXPECT_EQ(db_after[at + 50], 1);
  EXPECT_EQ(db_after.substr(at + 54, 39), "DIRSORT 2.0 - sorts directories on disk");
  // The upload area's database lost it; both DIR files were written again.
  EXPECT_EQ(board.read("YORL/MAIN/DIR0005.ADB").find("DIRSORT2"), std::string::npos);
  EXPECT_NE(board.read("PCB/GEN/DIR1").find("DIRSORT2"), std::string::npos);
}

}  // namespace
}  // namespace yorl
