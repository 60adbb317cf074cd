// The real programs on the demo board: a file moved into an area of
// another conference reaches that conference's area record and DIR file
// (at yorl --generate and at the next leave of that conference), the global
// reset of the sort settings reaches DIR.LST, a lists mark left by a run
// that ended early is written by yorl --generate, yorl-files refuses what
// would pass an area's entry limit, a journal left by a killed yorl is
// played at the next start, and a yorl stopped after any save of a File
// Manager leaves the DIR files to the next run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/adb_merge.h"
#include "core/area_lock.h"
#include "core/area_record.h"
#include "support/e2e.h"

namespace yorl {
namespace {

using test::has;
using test::RunOptions;
using test::RunResult;
using test::TempBoard;

class MovesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult r = test::make_demo(board_);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  RunOptions options() const {
    RunOptions o;
    o.cwd = board_.host("YORL");
    o.env["YORL_DIR"] = "C:\\YORL";
    o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    return o;
  }
  RunResult yorl(const std::string& keys, std::vector<std::string> args = {}) {
    RunOptions o = options();
    o.keys = keys;
    o.args = std::move(args);
    return test::run_program(board_, "yorl", o);
  }
  RunResult files(std::vector<std::string> args) {
    RunOptions o = options();
    o.args = std::move(args);
    return test::run_program(board_, "yorl-files", o);
  }
  arealist record(const std::string& list_rel, int a) const {
    const std::string image = board_.read(list_rel);
    arealist rec;
    if (image.size() >= static_cast<size_t>(a + 1) * kAreaRecordSize)
      std::memcpy(rec.bytes.data(), image.data() + a * kAreaRecordSize, kAreaRecordSize);
    return rec;
  }
  // The file entries a database lists, by name.
  std::vector<std::string> listed(const std::string& db_rel) const {
    const std::string db = board_.read(db_rel);
    std::vector<std::string> out;
    const auto* p = reinterpret_cast<const unsigned char*>(db.data());
    for (const AdbGroup& g : adb_split_groups(p, db.size() - db.size() % kAdbLineSize)) {
      const unsigned char* l = p + g.first * kAdbLineSize;
      if (!g.skip && adb_line_type(l) == kAdbHeader)
        out.push_back(adb_file_name(adb_header_name(l), adb_header_ext(l)));
    }
    return out;
  }
  TempBoard board_;
};

// DISKMAP.ZIP of the Main Board's General Utilities (its third row) moved
// with ">" "1:2" into conference 1's area 2.
constexpr char kMoveToConference1[] = "ENTER DOWN DOWN \">\" \"1:2\" ENTER F10 WAIT ESC WAIT ESC";

TEST_F(MovesRun, AMoveIntoAnotherConferenceReachesItsRecordAndDirFile) {
  const arealist before = record("YORL/CONF0001/AREAS.LST", 1);
  ASSERT_FALSE(has(board_.read("PCB/PROG/DIR2"), "DISKMAP"));
  const size_t size = board_.read("PCB/DL/UTIL/DISKMAP.ZIP").size();
  RunResult r = yorl(kMoveToConference1);
  ASSERT_EQ(r.status, 1) << r.err << r.dump;
  ASSERT_EQ(listed("YORL/CONF0001/DIR0001.ADB").back(), "DISKMAP.ZIP");
  ASSERT_FALSE(board_.exists("PCB/DL/UTIL/DISKMAP.ZIP"));
  // The record in conference 1's own list, at once.
  const arealist after = record("YORL/CONF0001/AREAS.LST", 1);
  EXPECT_EQ(after.num_files(), before.num_files() + 1);
  EXPECT_EQ(after.total_bytes(), before.total_bytes() + static_cast<int32_t>(size));
  EXPECT_EQ(after.update_flag(), kAreaNeedsSort);
  EXPECT_TRUE(board_.exists("YORL/CONF0001/DIR0001.NEW"));

  RunOptions o = options();
  o.args = {"--generate", "--conference", "1"};
  RunResult g = test::run_program(board_, "yorl", o);
  EXPECT_EQ(g.status, 0) << g.err;
  EXPECT_TRUE(has(board_.read("PCB/PROG/DIR2"), "DISKMAP.ZIP")) << board_.read("PCB/PROG/DIR2");
  EXPECT_FALSE(board_.exists("YORL/CONF0001/DIR0001.NEW"));
  const arealist generated = record("YORL/CONF0001/AREAS.LST", 1);
  EXPECT_EQ(generated.num_files(),
            static_cast<int16_t>(listed("YORL/CONF0001/DIR0001.ADB").size()));
  EXPECT_EQ(generated.update_flag(), kAreaUpToDate);
}

TEST_F(MovesRun, TheDirFileFollowsAtTheNextLeaveOfThatConference) {
  RunResult r = yorl(kMoveToConference1);
  ASSERT_EQ(r.status, 1) << r.err;
  ASSERT_FALSE(has(board_.read("PCB/PROG/DIR2"), "DISKMAP"));
  // F8 to conference 1, then leave the program: no area opened there.
  r = yorl("F8 DOWN ENTER WAIT SNAP ESC");
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.dump, "Pascal Corner")) << r.dump;
  EXPECT_TRUE(has(board_.read("PCB/PROG/DIR2"), "DISKMAP.ZIP")) << r.dump;
  EXPECT_FALSE(board_.exists("YORL/CONF0001/DIR0001.NEW"));
}

TEST_F(MovesRun, TheGlobalSortResetReachesDirLst) {
  const std::string lst = board_.read("PCB/GEN/DIR.LST");
  ASSERT_EQ(lst.size() % 96, 0u);
  // Primary sort: Filename, Descending, for every area.
  RunResult r = yorl("ALT-F2 SPACE ENTER SPACE SPACE F10 WAIT ESC");
  ASSERT_EQ(r.status, 1) << r.err;
  const std::string now = board_.read("PCB/GEN/DIR.LST");
  ASSERT_EQ(now.size(), lst.size());
  for (size_t k = 0; k < now.size() / 96; ++k) {
    SCOPED_TRACE("record " + std::to_string(k));
    EXPECT_EQ(now[k * 96 + 95], 3);  // file name descending
    EXPECT_EQ(now.substr(k * 96, 95), lst.substr(k * 96, 95));
  }
  EXPECT_FALSE(board_.exists("YORL/MAIN/LISTS.NEW"));
}

TEST_F(MovesRun, AListsMarkLeftBehindIsWrittenByGenerate) {
  // A sort change whose run ended before it saved: the record changed, the
  // mark stands, DIR.LST is old.
  std::string list = board_.read("YORL/MAIN/AREAS.LST");
  arealist rec = record("YORL/MAIN/AREAS.LST", 0);
  rec.set_sort(kSortDate, kSortDescending, kSortNone, kSortAscending);
  list.replace(0, kAreaRecordSize, reinterpret_cast<const char*>(rec.bytes.data()),
               kAreaRecordSize);
  ASSERT_TRUE(board_.write("YORL/MAIN/AREAS.LST", list));
  ASSERT_TRUE(board_.write("YORL/MAIN/LISTS.NEW", ""));
  RunOptions o = options();
  o.args = {"--generate", "--conference", "0"};
  RunResult g = test::run_program(board_, "yorl", o);
  EXPECT_EQ(g.status, 0) << g.err;
  EXPECT_TRUE(has(g.out, "DIR.LST")) << g.out;
  EXPECT_EQ(board_.read("PCB/GEN/DIR.LST")[95], 4);  // date descending
  EXPECT_FALSE(board_.exists("YORL/MAIN/LISTS.NEW"));
  // Without the mark, nothing to write there.
  const std::string written = board_.read("PCB/GEN/DIR.LST");
  g = test::run_program(board_, "yorl", o);
  EXPECT_EQ(g.status, 0) << g.err;
  EXPECT_FALSE(has(g.out, "DIR.LST")) << g.out;
}

TEST_F(MovesRun, AFullAreaTakesWhatFitsAndStaysOpenable) {
  // General Utilities filled to one below the limit.
  std::string db = board_.read("YORL/MAIN/DIR0000.ADB");
  const auto groups =
      adb_split_groups(reinterpret_cast<const unsigned char*>(db.data()), db.size());
  int n = static_cast<int>(groups.size());
  for (uint16_t seq = 1000; n < kAreaEntryLimit - 1; ++seq, ++n) {
    unsigned char lines[2 * kAdbLineSize];
    const std::string name = "F" + std::to_string(seq);
    adb_put_header(lines, seq, name, "ZIP", 1, 0x2000);
    adb_put_description(lines + kAdbLineSize, seq, 0, "filler");
    db.append(reinterpret_cast<const char*>(lines), sizeof lines);
  }
  ASSERT_TRUE(board_.write("YORL/MAIN/DIR0000.ADB", db));
  ASSERT_TRUE(board_.write("PCB/DL/UTIL/NEWA.ZIP", "a"));
  ASSERT_TRUE(board_.write("PCB/DL/UTIL/NEWB.ZIP", "b"));
  RunResult r = files({"add", "1", "NEWA.ZIP", "NEWB.ZIP"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.err, "area 1 (General Utilities) is full")) << r.err;
  EXPECT_TRUE(has(r.err, "not added: NEWB.ZIP")) << r.err;
  EXPECT_FALSE(has(r.err, "NEWA.ZIP")) << r.err;
  // NEWA waits; a second add finds no room at all.
  r = files({"add", "1", "NEWB.ZIP"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.err, "room for 0 more")) << r.err;
  // The area opens with every entry.
  r = yorl("ENTER WAIT SNAP ESC WAIT ESC");
  EXPECT_FALSE(has(r.dump, "Too many entries")) << r.dump;
  const std::vector<std::string> now = listed("YORL/MAIN/DIR0000.ADB");
  EXPECT_EQ(std::count(now.begin(), now.end(), "NEWA.ZIP"), 1);
  EXPECT_EQ(adb_entry_count(board_.read("YORL/MAIN/DIR0000.ADB")), kAreaEntryLimit);
  EXPECT_FALSE(board_.exists("YORL/MAIN/DIR0000.NEW"));
  const std::string help = files({"add", "--help"}).out;
  EXPECT_TRUE(has(help, "at most 3000 entries")) << help;
}

TEST_F(MovesRun, AJournalLeftByAKilledYorlIsPlayedAtTheNextStart) {
  // A move of DISKMAP.ZIP to Text Files was killed after the file and the
  // destination database, before the source was saved: in both databases.
  const std::string src_db = board_.read("YORL/MAIN/DIR0000.ADB");
  ASSERT_EQ(listed("YORL/MAIN/DIR0000.ADB").front(), "DISKMAP.ZIP");
  const std::string dest_before = board_.read("YORL/MAIN/DIR0001.ADB");
  std::string dest = dest_before;
  unsigned char lines[2 * kAdbLineSize];
  adb_put_header(lines, 200, "DISKMAP", "ZIP", 5, 0x2000);
  adb_put_description(lines + kAdbLineSize, 200, 0, "moved");
  dest.append(reinterpret_cast<const char*>(lines), sizeof lines);
  ASSERT_TRUE(board_.write("YORL/MAIN/DIR0001.ADB", dest));
  const std::string moved = board_.read("PCB/DL/UTIL/DISKMAP.ZIP");
  ASSERT_TRUE(board_.write("PCB/DL/TEXT/DISKMAP.ZIP", moved));
  std::filesystem::remove(board_.host("PCB/DL/UTIL/DISKMAP.ZIP"));
  ASSERT_TRUE(board_.write(
      "YORL/MOVES.JNL",
      "YORL-JOURNAL 1\nM\t5\t0\t0\t0\t1\tDISKMAP\tZIP\t" + std::to_string(dest_before.size()) +
          "\tx\tC:\\PCB\\DL\\UTIL\\DISKMAP.ZIP\tC:\\PCB\\DL\\TEXT\\DISKMAP.ZIP\t\n"));
  RunOptions o = options();
  o.keys = "ESC";
  o.env["YORL_POPUP_LOG"] = board_.host(".popups");
  RunResult r = test::run_program(board_, "yorl", o);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(
      has(board_.read(".popups"),
          "The move of DISKMAP.ZIP from area 1 to area 2 was | cut short: YORL finished it."))
      << board_.read(".popups");
  const std::vector<std::string> src = listed("YORL/MAIN/DIR0000.ADB");
  EXPECT_EQ(std::count(src.begin(), src.end(), "DISKMAP.ZIP"), 0);
  EXPECT_FALSE(board_.exists("YORL/MOVES.JNL"));
  // Leaving wrote both DIR files.
  EXPECT_FALSE(has(board_.read("PCB/GEN/DIR1"), "DISKMAP"));
  EXPECT_TRUE(has(board_.read("PCB/GEN/DIR2"), "DISKMAP.ZIP"));
}

TEST_F(MovesRun, WriteDirFailingAtItsSortedSaveTellsTheTruthAndALaterRunWritesTheDirFile) {
  ASSERT_TRUE(board_.write("PCB/DL/TEXT/NEW.TXT", "new"));
  // Room for the pending file (100 bytes) and the merged database, not for
  // its sorted save.
  const size_t db = board_.read("YORL/MAIN/DIR0001.ADB").size();
  RunOptions o = options();
  o.args = {"add", "2", "NEW.TXT", "--desc", "A new text", "--write-dir"};
  o.env["YORL_DISK_FULL_AFTER"] = std::to_string(100 + db + 100 + 10);
  RunResult r = test::run_program(board_, "yorl-files", o);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.err, "the new entries are in the database of area 2")) << r.err;
  EXPECT_FALSE(has(r.err, "wait for yorl")) << r.err;
  const std::vector<std::string> now = listed("YORL/MAIN/DIR0001.ADB");
  EXPECT_EQ(std::count(now.begin(), now.end(), "NEW.TXT"), 1);
  EXPECT_FALSE(has(board_.read("PCB/GEN/DIR2"), "NEW.TXT"));
  // The mark stays, and the next run writes the DIR file.
  EXPECT_TRUE(board_.exists("YORL/MAIN/DIR0001.NEW"));
  o = options();
  o.args = {"--generate", "--conference", "0"};
  RunResult g = test::run_program(board_, "yorl", o);
  EXPECT_EQ(g.status, 0) << g.err;
  EXPECT_TRUE(has(board_.read("PCB/GEN/DIR2"), "NEW.TXT"));
  EXPECT_FALSE(board_.exists("YORL/MAIN/DIR0001.NEW"));
}

TEST_F(MovesRun, TheSecondYorlOnAnAreaGetsItReadOnly) {
  // This test process stands for a yorl whose File Manager has area 1
  // open: it holds the area's editing lock in AREAS.LCK.
  const int fd = ::open(board_.host("YORL/MAIN/AREAS.LCK").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  lk.l_start = kAreaEditLockBase + 0;
  lk.l_len = 1;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lk), 0);
  const std::string db = board_.read("YORL/MAIN/DIR0000.ADB");
  // DISKMAP.ZIP marked for deletion and processed, then the listing edited.
  const std::string keys = "ENTER WAIT DOWN DOWN \"d\" F10 WAIT ENTER WAIT ESC WAIT ESC WAIT ESC";
  RunOptions o = options();
  o.keys = keys;
  o.env["YORL_POPUP_LOG"] = board_.host(".popups");
  RunResult r = test::run_program(board_, "yorl", o);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string popups = board_.read(".popups");
  EXPECT_EQ(test::count_of(popups, "This area is open in another YORL session."), 1u) << popups;
  EXPECT_EQ(test::count_of(popups, "it is read-only here"), 3u) << popups;
  EXPECT_EQ(board_.read("YORL/MAIN/DIR0000.ADB"), db);
  EXPECT_TRUE(board_.exists("PCB/DL/UTIL/DISKMAP.ZIP"));
  // The first session has left the area: the same keys delete the file.
  ::close(fd);
  ASSERT_TRUE(board_.write(".popups", ""));
  r = test::run_program(board_, "yorl", o);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_FALSE(has(board_.read(".popups"), "read-only")) << board_.read(".popups");
  EXPECT_FALSE(board_.exists("PCB/DL/UTIL/DISKMAP.ZIP"));
  const std::vector<std::string> now = listed("YORL/MAIN/DIR0000.ADB");
  EXPECT_EQ(std::count(now.begin(), now.end(), "DISKMAP.ZIP"), 0);
}

// yorl stopped right after each of its safe replacements (a hangup, a kill)
// in a session that saves a File Manager's work and leaves: whatever
// reached the databases reaches the DIR files at the next run, yorl
// --generate or a plain start and leave, and nothing is called changed
// outside YORL.
TEST_F(MovesRun, AStopAfterAnySaveLeavesTheDirFilesToTheNextRun) {
  std::map<std::string, std::string> before;
  for (const auto& [rel, state] : test::snapshot(board_)) before[rel] = state.bytes;
  auto put_back = [&]() {
    for (const auto& [rel, state] : test::snapshot(board_))
      if (before.count(rel) == 0) std::filesystem::remove(board_.host(rel));
    for (const auto& [rel, bytes] : before) ASSERT_TRUE(board_.write(rel, bytes)) << rel;
  };
  struct Case {
    const char* what;
    const char* keys;
    std::vector<std::string> next_args;
    const char* next_keys;
  };
  const Case cases[] = {
      {"an edit of DISKMAP.ZIP's description, then --generate",
       "ENTER DOWN DOWN ENTER HOME \"KILLX\" F10 ESC \"y\" WAIT ESC",
       {"--generate"},
       ""},
      {"an edit, then a start and leave",
       "ENTER DOWN DOWN ENTER HOME \"KILLX\" F10 ESC \"y\" WAIT ESC",
       {},
       "ESC"},
      {"a move of DISKMAP.ZIP to Text Files, then --generate",
       "ENTER DOWN DOWN \">\" \"0:2\" ENTER F10 WAIT ESC WAIT ESC",
       {"--generate"},
       ""},
      {"a move, then a start and leave",
       "ENTER DOWN DOWN \">\" \"0:2\" ENTER F10 WAIT ESC WAIT ESC",
       {},
       "ESC"},
  };
  for (const Case& c : cases) {
    int stops = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(c.what) + ", stopped after rename " + std::to_string(n));
      put_back();
      RunOptions o = options();
      o.keys = c.keys;
      o.env["YORL_STOP_AFTER_RENAMES"] = std::to_string(n);
      const RunResult stopped = test::run_program(board_, "yorl", o);
      const bool was_stopped = stopped.status == 128 + SIGKILL;
      if (!was_stopped) {
        EXPECT_EQ(stopped.status, 1) << stopped.err;
      }
      stops += was_stopped;
      // The marks left are empty: no entries wait.
      const RunResult list = files({"list"});
      EXPECT_FALSE(has(list.out, "(entries pending)")) << list.out;
      RunOptions next = options();
      next.args = c.next_args;
      next.keys = c.next_keys;
      next.env["YORL_POPUP_LOG"] = board_.host(".popups");
      const RunResult r = test::run_program(board_, "yorl", next);
      EXPECT_EQ(r.status, c.next_args.empty() ? 1 : 0) << r.err;
      EXPECT_FALSE(has(r.err + board_.read(".popups"), "changed outside")) << r.err;
      std::filesystem::remove(board_.host(".popups"));
      const std::string dir1 = board_.read("PCB/GEN/DIR1"), dir2 = board_.read("PCB/GEN/DIR2");
      const std::vector<std::string> db1 = listed("YORL/MAIN/DIR0000.ADB");
      const std::vector<std::string> db2 = listed("YORL/MAIN/DIR0001.ADB");
      const auto lists = [](const std::vector<std::string>& db) {
        return std::count(db.begin(), db.end(), "DISKMAP.ZIP");
      };
      EXPECT_EQ(lists(db1) + lists(db2), 1);
      EXPECT_EQ(test::count_of(dir1, "DISKMAP.ZIP "), static_cast<size_t>(lists(db1))) << dir1;
      EXPECT_EQ(test::count_of(dir2, "DISKMAP.ZIP "), static_cast<size_t>(lists(db2))) << dir2;
      EXPECT_EQ(has(dir1, "KILLX"), has(board_.read("YORL/MAIN/DIR0000.ADB"), "KILLX")) << dir1;
      if (!was_stopped) break;
    }
    EXPECT_GT(stops, 2) << c.what;
  }
}

}  // namespace
}  // namespace yorl
