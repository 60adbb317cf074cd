// Moves, copies and deletes of the command run killed at each of their
// steps (a child process ends itself there, as a kill would end it: no
// destructor, no save), then the journal played as the next start plays
// it: every entry in exactly one database (a copy's in two), its file where
// that database says, no file left aside, the touched areas marked for
// their DIR files. Also the File Manager of a second session, which gets
// the area read-only, and a copy into an area another session edits.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/area_lock.h"
#include "db/area_db.h"
#include "db/move_journal.h"
#include "fileman/process_marks.h"
#include "fm_fixture.h"
#include "platform/byte_lock.h"
#include "platform/dos_file.h"
#include "support/e2e.h"
#include "ui/popup.h"

namespace yorl::fmtest {
namespace {

constexpr unsigned kD1 = test::dos_date(1995, 3, 14);
constexpr unsigned kD3 = test::dos_date(1994, 7, 1);

// "NAME.EXT size" of every entry a database image lists (skipped ones not).
std::vector<std::string> listing(const std::string& db) {
  std::vector<std::string> out;
  const auto* p = reinterpret_cast<const unsigned char*>(db.data());
  for (const AdbGroup& g : adb_split_groups(p, db.size() - db.size() % kAdbLineSize)) {
    const unsigned char* l = p + g.first * kAdbLineSize;
    if (g.skip || adb_line_type(l) != kAdbHeader) continue;
    out.push_back(adb_file_name(adb_header_name(l), adb_header_ext(l)) + " " +
                  std::to_string(adb_header_size(l)));
  }
  return out;
}

bool lists(const std::vector<std::string>& l, const std::string& what) {
  for (const std::string& s : l)
    if (s == what) return true;
  return false;
}

class MoveKillTest : public FmTest {
 protected:
  void SetUp() override {
    FmTest::SetUp();
    board_.mkdirs("FILES/B");
    src_db_ =
        file_entry(0, "UNO", "ZIP", 100, kD1, "Uno") + file_entry(1, "DOS", "ZIP", 200, kD1, "Dos");
    old_b_ = file_entry(0, "OLD", "TXT", 5, kD1, "Old");
  }

  // Runs the command on entry 0 (UNO.ZIP) of area 0 in a child that ends
  // at `step` (or, for "", runs to the end, the source area saved).
  // Returns the child's exit status (9 when it ended at the step).
  int run_child(uint8_t command, const std::string& step) {
    reset_move_journal();
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      set_journal_step_hook([step](const char* s) {
        if (step == s) ::_exit(9);
      });
      Areanumber = 0;
      if (readfilelist(s, 0, 0) != 2) ::_exit(2);
      file[0]->command = command;
      file[0]->dest_conf = 0;
      file[0]->dest_area = 1;
      if (command == kCmdDelete)
        fman_delete(s, 0);
      else if (command == kCmdMove)
        fman_move(s, 0);
      else
        fman_copy(s, 0);
      if (savefilelist(s, 0) != 0) ::_exit(3);
      journal_area_saved(s, 0, 0);
      ::_exit(0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  std::vector<std::string> dir_names(const test::TempBoard& b, const std::string& rel) const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(b.host(rel)))
      out.push_back(e.path().filename().string());
    return out;
  }

  std::string src_db_, old_b_;
};

TEST_F(MoveKillTest, AKillAtEachStepIsFinishedOrUndoneAtTheNextStart) {
  const struct Op {
    const char* what;
    uint8_t command;
    bool other_drive;
    bool replace;
    std::vector<std::string> steps;  // the steps it has
  } ops[] = {
      {"move, one drive", kCmdMove, false, false, {"journal", "file", "database", "source", ""}},
      {"move, two drives", kCmdMove, true, false, {"journal", "file", "database", "source", ""}},
      {"move, replace", kCmdMove, false, true, {"journal", "file", "database", "source", ""}},
      {"copy", kCmdCopy, true, false, {"journal", "file", "database", ""}},
      {"copy, replace", kCmdCopy, false, true, {"journal", "file", "database", ""}},
      {"delete", kCmdDelete, false, false, {"journal", "source", ""}},
  };
  test::TempBoard other;
  for (const Op& op : ops) {
    for (const std::string& step : op.steps) {
      SCOPED_TRACE(std::string(op.what) + ", killed after: " + (step.empty() ? "none" : step));
      // The board as at the start, area 2 on C: or D:.
      std::filesystem::remove_all(board_.host("FILES/B"));
      std::filesystem::remove_all(other.host("B"));
      for (const char* f : {"YORL/MOVES.JNL", "YORL/MAIN/DIR0000.NEW", "YORL/MAIN/DIR0001.NEW"})
        std::filesystem::remove(board_.host(f));
      test::TempBoard& dest_board = op.other_drive ? other : board_;
      const std::string dest_dir = op.other_drive ? "B" : "FILES/B";
      dest_board.mkdirs(dest_dir);
      platform::set_drive_map(
          {platform::Mount{'C', board_.root()}, platform::Mount{'D', other.root()}});
      area[1]->set_text(AreaField::kPath1, op.other_drive ? "D:\\B" : "C:\\FILES\\B");
      write_db(0, src_db_);
      disk_file("UNO.ZIP", 100, kD1);
      disk_file("DOS.ZIP", 200, kD1);
      const std::string dest_db =
          op.replace ? old_b_ + file_entry(1, "UNO", "ZIP", 42, kD3, "Old uno") : old_b_;
      write_db(1, dest_db);
      if (op.replace) {
        ASSERT_TRUE(dest_board.write(dest_dir + "/UNO.ZIP", "old"));
      }
      open(op.replace ? "\"y\"" : "");

      const int status = run_child(op.command, step);
      ASSERT_EQ(status, step.empty() ? 0 : 9);
      // The next start.
      reset_move_journal();
      std::vector<std::string> told;
      journal_replay(s, [&told](const std::string& t) { told.push_back(t); });
      EXPECT_EQ(told.size(), step.empty() ? 0u : 1u);

      const bool done = op.command == kCmdDelete ? step == "source" || step.empty()
                                                 : step != "journal" && step != "file";
      const std::vector<std::string> in_src = listing(read_db(0));
      const std::vector<std::string> in_dest = listing(read_db(1));
      const bool src_lists = lists(in_src, "UNO.ZIP 100");
      const bool dest_lists = lists(in_dest, "UNO.ZIP 100");
      const bool src_file = board_.exists("FILES/A/UNO.ZIP");
      const bool dest_file = dest_board.read(dest_dir + "/UNO.ZIP") == std::string(100, 'x');
      if (op.command == kCmdDelete) {
        EXPECT_EQ(src_lists, !done);
        EXPECT_EQ(src_file, !done);
      } else if (op.command == kCmdMove) {
        EXPECT_NE(src_lists, dest_lists) << "the entry is in exactly one database";
        EXPECT_EQ(dest_lists, done);
        EXPECT_EQ(src_file, src_lists) << "the file is where its database says";
        EXPECT_EQ(dest_file, dest_lists);
      } else {
        EXPECT_TRUE(src_lists);
        EXPECT_TRUE(src_file);
        EXPECT_EQ(dest_lists, done);
        EXPECT_EQ(dest_file, done);
      }
      // The old entry and file of a replace come back when the work does not.
      if (op.replace && !done) {
        EXPECT_EQ(in_dest, (std::vector<std::string>{"OLD.TXT 5", "UNO.ZIP 42"}));
        EXPECT_EQ(dest_board.read(dest_dir + "/UNO.ZIP"), "old");
      }
      if (op.command != kCmdDelete) {
        std::vector<std::string> expect_names;
        if (dest_file || op.replace) expect_names.push_back("UNO.ZIP");
        EXPECT_EQ(dir_names(dest_board, dest_dir), expect_names) << "nothing left aside";
      }
      EXPECT_FALSE(board_.exists("YORL/MOVES.JNL"));
      // Every area touched waits for its DIR file, killed or not; a copy's
      // source too once its File Manager saved it.
      EXPECT_EQ(board_.exists("YORL/MAIN/DIR0000.NEW"), op.command != kCmdCopy || step.empty());
      EXPECT_EQ(board_.exists("YORL/MAIN/DIR0001.NEW"), op.command != kCmdDelete);
      EXPECT_EQ(listing(read_db(0)).back(), "DOS.ZIP 200");
    }
  }
}

TEST_F(MoveKillTest, ASecondSessionGetsTheAreaReadOnly) {
  write_db(0, src_db_);
  disk_file("UNO.ZIP", 100, kD1);
  disk_file("DOS.ZIP", 200, kD1);
  // Another yorl's File Manager on area 1.
  platform::ByteLockFile other;
  ASSERT_EQ(other.open("C:\\YORL\\MAIN\\AREAS.LCK"), platform::kFileOk);
  ASSERT_EQ(other.lock(kAreaEditLockBase + 0, true), platform::kFileOk);
  // Delete, edit and leave: nothing may change.
  open("WAIT \"d\" WAIT ENTER WAIT \"x\" WAIT DOWN SNAP ESC");
  std::vector<std::string> popups;
  set_popup_observer([&popups](uint8_t, const std::string& text) { popups.push_back(text); });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(read_db(0), src_db_);
  EXPECT_TRUE(board_.exists("FILES/A/UNO.ZIP"));
  int notices = 0, refusals = 0;
  for (const std::string& l : popups) {
    if (test::has(l, "This area is open in another YORL session.")) ++notices;
    if (test::has(l, "it is read-only here")) ++refusals;
  }
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(refusals, 3);
  // Moving about works: the cursor went down.
  EXPECT_TRUE(test::has(snap(1), "Size:       200")) << snap(1);

  // Once the other session has left the area, it can be changed again.
  other.unlock(kAreaEditLockBase + 0);
  open("HOME \"d\" F10 WAIT ESC");
  commands_.process = [] { process_commands(); };
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(listing(read_db(0)), std::vector<std::string>{"DOS.ZIP 200"});
  EXPECT_FALSE(board_.exists("FILES/A/UNO.ZIP"));
}

TEST_F(MoveKillTest, NoCopyIntoAnAreaAnotherSessionEdits) {
  write_db(0, src_db_);
  write_db(1, old_b_);
  disk_file("UNO.ZIP", 100, kD1);
  disk_file("DOS.ZIP", 200, kD1);
  platform::ByteLockFile other;
  ASSERT_EQ(other.open("C:\\YORL\\MAIN\\AREAS.LCK"), platform::kFileOk);
  ASSERT_EQ(other.lock(kAreaEditLockBase + 1, true), platform::kFileOk);
  open("");
  Areanumber = 0;
  ASSERT_EQ(readfilelist(s, 0, 0), 2);
  file[0]->command = kCmdMove;
  file[0]->dest_conf = 0;
  file[0]->dest_area = 1;
  EXPECT_EQ(fman_move(s, 0), kCopyAreaBusy);
  freefilelist(s);
  EXPECT_EQ(read_db(1), old_b_);
  EXPECT_TRUE(board_.exists("FILES/A/UNO.ZIP"));
  EXPECT_FALSE(board_.exists("FILES/B/UNO.ZIP"));
  EXPECT_FALSE(board_.exists("YORL/MOVES.JNL"));
}

}  // namespace
}  // namespace yorl::fmtest
