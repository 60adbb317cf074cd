// The journal of moves, copies and deletes: its text exactly, damaged
// journals, the replay of records that dead programs left (finished or
// undone by what the disk shows), records of live programs left alone, and
// the merge into an area at the entry limit, which keeps the rest waiting.
#include "db/move_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/adb_merge.h"
#include "core/written_list.h"
#include "db_fixture.h"
#include "platform/byte_lock.h"
#include "platform/dos_file.h"
#include "support/popup_log.h"

namespace yorl::test {
namespace {

constexpr unsigned kD1 = dos_date(1995, 3, 14);

// A complete move of UNO.ZIP from area 0 to area 1, which the tests alter field by field. Size,
// hash and kept path stay at their defaults. Owner 200 stands for a dead program, since no test
// holds byte 200 of MOVES.LCK.
JournalRecord move_record() {
  JournalRecord r;
  r.op = JournalOp::kMove;
  r.owner = 200;
  r.src_conf = 0;
  r.src_area = 0;
  r.dest_conf = 0;
  r.dest_area = 1;
  r.name = "UNO";
  r.ext = "ZIP";
  r.src_path = "C:\\FILES\\A\\UNO.ZIP";
  r.dest_path = "C:\\FILES\\B\\UNO.ZIP";
  return r;
}

// Pins the file format byte for byte: 13 fields parted by tabs, with empty ones still written. The
// delete leaves its destination unset, which comes out as -1 for conference and area, 0 for the
// size and nothing for the texts, so its line ends in two bare tabs.
TEST(JournalText, ExactBytesAndRoundTrip) {
  JournalRecord m = move_record();
  m.dest_size = 100;
  m.dest_hash = "abc";
  m.kept_path = "C:\\FILES\\B\\~YRL0000.BAK";
  JournalRecord d;
  d.op = JournalOp::kDelete;
  d.owner = 3;
  d.src_conf = 2;
  d.src_area = 7;
  d.name = "README";
  d.src_path = "C:\\F\\README";
  EXPECT_EQ(encode_journal({m, d}),
            "YORL-JOURNAL 1\n"
            "M\t200\t0\t0\t0\t1\tUNO\tZIP\t100\tabc\tC:\\FILES\\A\\UNO.ZIP\tC:\\FILES\\B\\UNO.ZIP\t"
            "C:\\FILES\\B\\~YRL0000.BAK\n"
            "D\t3\t2\t7\t-1\t-1\tREADME\t\t0\t\tC:\\F\\README\t\t\n");
  // Starts at -1 so that the 0 expected below proves the decoder sets the count itself, even when
  // no line is bad.
  int bad = -1;
  EXPECT_EQ(decode_journal(encode_journal({m, d}), &bad), (std::vector<JournalRecord>{m, d}));
  EXPECT_EQ(bad, 0);
  EXPECT_TRUE(decode_journal(encode_journal({})).empty());
}

TEST(JournalText, DamagedLinesArePassedOver) {
  const std::string good = encode_journal({move_record()}).substr(15);  // without the header
  // The same record without its line feed, so that rows can cut it short or take a field off its
  // end.
  const std::string line = good.substr(0, good.size() - 1);
  // Each row gives the records that survive and the lines counted as bad. A missing header costs
  // nothing, while a damaged line costs only itself. The record's kept path is empty, so cutting
  // at the last tab leaves 12 fields instead of 13. In "not a number", substr(5) skips "M", a tab
  // and "200", which puts the x in the owner's place.
  const struct Row {
    const char* what;
    std::string text;
    size_t records;
    int bad;
  } rows[] = {
      {"no header", good, 1, 0},
      {"cut short", "YORL-JOURNAL 1\n" + good + line.substr(0, 20), 1, 1},
      {"a field missing", "YORL-JOURNAL 1\n" + line.substr(0, line.rfind('\t')) + "\n", 0, 1},
      {"unknown kind", "YORL-JOURNAL 1\nX" + good.substr(1), 0, 1},
      {"not a number", "YORL-JOURNAL 1\nM\tx" + good.substr(5), 0, 1},
      {"a copy without a destination",
       "YORL-JOURNAL 1\nC\t1\t0\t0\t-1\t-1\tA\tB\t0\t\tC:\\A.B\t\t\n", 0, 1},
      {"a name too long", "YORL-JOURNAL 1\nD\t1\t0\t0\t-1\t-1\tNINECHARS\t\t0\t\tC:\\X\t\t\n", 0,
       1},
      {"empty", "", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    int bad = -1;
    EXPECT_EQ(decode_journal(row.text, &bad).size(), row.records);
    EXPECT_EQ(bad, row.bad);
  }
}

// Area 0 (C:\FILES\A) and area 1 (C:\FILES\B) with UNO.ZIP in area 0.
class ReplayTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    add_area("A", "C:\\FILES\\A");
    add_area("B", "C:\\FILES\\B");
    board_.mkdirs("FILES/A");
    board_.mkdirs("FILES/B");
    // A header line and a description line take 50 bytes each, so every entry here is 100 bytes
    // long. UNO comes first in the source, and src_db_.substr(100) is therefore the database with
    // UNO removed and DOS left as it was.
    src_db_ =
        file_entry(0, "UNO", "ZIP", 100, kD1, "Uno") + file_entry(1, "DOS", "ZIP", 5, kD1, "Dos");
    dest_db_ = file_entry(0, "OLD", "TXT", 5, kD1, "Old");
  }
  void journal(const std::vector<JournalRecord>& records) {
    ASSERT_TRUE(board_.write("YORL/MOVES.JNL", encode_journal(records)));
  }
  // Returns what the replay reported, in order. An empty result means that it settled no record.
  std::vector<std::string> replay() {
    std::vector<std::string> told;
    journal_replay(s, [&told](const std::string& t) { told.push_back(t); });
    return told;
  }
  std::string src_db_, dest_db_;
};

// The destination database decides the outcome: once it holds the entry the operation is finished,
// otherwise it is undone, wherever the file was found. Finishing a move takes the entry and the
// file from the source; undoing it brings the file back to the source. A copy leaves the source
// alone either way.
TEST_F(ReplayTest, FinishesOrUndoesByWhatTheDiskShows) {
  const std::string new_entry = file_entry(1, "UNO", "ZIP", 100, kD1, "Uno");
  const struct Row {
    const char* what;
    JournalOp op;
    bool src_file, dest_file;  // where the file was found
    bool committed;            // the destination database holds the entry
    // After the replay:
    bool src_listed, src_file_after, dest_file_after;
    const char* told;
  } rows[] = {
      {"move before the rename", JournalOp::kMove, true, false, false, true, true, false, "undid"},
      {"move renamed, not written", JournalOp::kMove, false, true, false, true, true, false,
       "undid"},
      {"move copied, not written", JournalOp::kMove, true, true, false, true, true, false, "undid"},
      {"move written", JournalOp::kMove, false, true, true, false, false, true, "finished"},
      {"move copied and written", JournalOp::kMove, true, true, true, false, false, true,
       "finished"},
      {"copy before the copy", JournalOp::kCopy, true, false, false, true, true, false, "undid"},
      {"copy made, not written", JournalOp::kCopy, true, true, false, true, true, false, "undid"},
      {"copy written", JournalOp::kCopy, true, true, true, true, true, true, "finished"},
  };
  // Each row needs the disk set up afresh. A DIR0000.NEW left by a move row would fail the copy
  // rows, and a leftover DIR0001.NEW would let the check for it pass without the replay having
  // made it.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(board_.write(db_rel(0), src_db_));
    ASSERT_TRUE(board_.write(db_rel(1), row.committed ? dest_db_ + new_entry : dest_db_));
    std::filesystem::remove(board_.host("FILES/A/UNO.ZIP"));
    std::filesystem::remove(board_.host("FILES/B/UNO.ZIP"));
    std::filesystem::remove(board_.host("YORL/MAIN/DIR0000.NEW"));
    std::filesystem::remove(board_.host("YORL/MAIN/DIR0001.NEW"));
    if (row.src_file) {
      ASSERT_TRUE(board_.write("FILES/A/UNO.ZIP", std::string(100, 'x')));
    }
    if (row.dest_file) {
      ASSERT_TRUE(board_.write("FILES/B/UNO.ZIP", std::string(100, 'x')));
    }
    JournalRecord r = move_record();
    r.op = row.op;
    // Size and hash describe the destination database before the operation, here 100 bytes. In the
    // committed rows the file has grown to 200 bytes and no longer matches them.
    r.dest_size = dest_db_.size();
    r.dest_hash = content_hash(dest_db_);
    journal({r});

    const std::vector<std::string> told = replay();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(has(told[0], row.told)) << told[0];
    EXPECT_EQ(board_.read(db_rel(0)), row.src_listed ? src_db_ : src_db_.substr(100));
    EXPECT_EQ(board_.read(db_rel(1)), row.committed ? dest_db_ + new_entry : dest_db_);
    EXPECT_EQ(board_.exists("FILES/A/UNO.ZIP"), row.src_file_after);
    EXPECT_EQ(board_.exists("FILES/B/UNO.ZIP"), row.dest_file_after);
    // Both areas are due for their DIR files; the journal is done.
    EXPECT_EQ(board_.exists("YORL/MAIN/DIR0000.NEW"), row.op == JournalOp::kMove);
    // The destination area is marked in every row, even when the move or copy was undone and its
    // database never changed. The source area is marked for moves only.
    EXPECT_TRUE(board_.exists("YORL/MAIN/DIR0001.NEW"));
    EXPECT_FALSE(board_.exists("YORL/MOVES.JNL"));
  }
}

// A move over an existing file, killed while the old file waits under its backup name. A commit
// makes the backup needless and it is deleted; without one, both files must return to where they
// came from.
TEST_F(ReplayTest, AReplacedFileKeptAsideGoesBackOrGoes) {
  const std::string listed = dest_db_ + file_entry(1, "UNO", "ZIP", 3, kD1, "Old uno");
  for (bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "written" : "not written");
    ASSERT_TRUE(board_.write(db_rel(0), src_db_));
    std::string after = listed;
    // Entry 1 starts at byte 100, after OLD.TXT, and its description line at 150. A 4 in the first
    // byte of a line marks it as skipped, so the replaced entry keeps its place and the new one
    // follows as number 2.
    after[100] = 4;  // the old entry skipped
    after[150] = 4;
    after += file_entry(2, "UNO", "ZIP", 100, kD1, "Uno");
    ASSERT_TRUE(board_.write(db_rel(1), committed ? after : listed));
    // Killed after the rename of the move: the new file stands where the
    // old one did, which waits aside.
    std::filesystem::remove(board_.host("FILES/A/UNO.ZIP"));
    ASSERT_TRUE(board_.write("FILES/B/UNO.ZIP", std::string(100, 'x')));
    ASSERT_TRUE(board_.write("FILES/B/~YRL0000.BAK", "old"));
    JournalRecord r = move_record();
    r.kept_path = "C:\\FILES\\B\\~YRL0000.BAK";
    r.dest_size = listed.size();
    r.dest_hash = content_hash(listed);
    journal({r});
    replay();
    EXPECT_FALSE(board_.exists("FILES/B/~YRL0000.BAK"));
    if (committed) {
      EXPECT_EQ(board_.read("FILES/B/UNO.ZIP"), std::string(100, 'x'));
      EXPECT_EQ(board_.read(db_rel(0)), src_db_.substr(100));
    } else {
      // Both files claim the same name in area 1, so the new one has to leave it before the kept
      // one can come back.
      EXPECT_EQ(board_.read("FILES/B/UNO.ZIP"), "old");
      EXPECT_EQ(board_.read("FILES/A/UNO.ZIP"), std::string(100, 'x'));
      EXPECT_EQ(board_.read(db_rel(0)), src_db_);
    }
  }
}

// A delete has no destination to consult, so the file itself decides. If it is still there, the
// entry stays listed and the record is dropped; if it is gone, the entry goes too. Both outcomes
// are reported.
TEST_F(ReplayTest, ADeleteFinishesOnlyWhenItsFileIsGone) {
  for (bool file_there : {true, false}) {
    SCOPED_TRACE(file_there ? "file there" : "file gone");
    ASSERT_TRUE(board_.write(db_rel(0), src_db_));
    std::filesystem::remove(board_.host("FILES/A/UNO.ZIP"));
    if (file_there) {
      ASSERT_TRUE(board_.write("FILES/A/UNO.ZIP", "x"));
    }
    JournalRecord r = move_record();
    r.op = JournalOp::kDelete;
    // The base record is a move, so its destination has to be cleared to make a proper delete.
    r.dest_conf = r.dest_area = -1;
    r.dest_path.clear();
    journal({r});
    EXPECT_EQ(replay().size(), 1u);
    EXPECT_EQ(board_.read(db_rel(0)), file_there ? src_db_ : src_db_.substr(100));
    EXPECT_TRUE(board_.exists("YORL/MAIN/DIR0000.NEW"));
  }
}

// Two records of the same move that differ only in their owner. One waits because its owner's byte
// in MOVES.LCK is locked, the other because its source area is in use, although its owner is dead.
TEST_F(ReplayTest, RecordsOfLiveProgramsAndLoadedAreasWait) {
  ASSERT_TRUE(board_.write(db_rel(0), src_db_));
  ASSERT_TRUE(board_.write(db_rel(1), dest_db_ + file_entry(1, "UNO", "ZIP", 100, kD1, "Uno")));
  ASSERT_TRUE(board_.write("FILES/B/UNO.ZIP", "x"));
  JournalRecord live = move_record();
  live.owner = 7;
  JournalRecord loaded = move_record();
  loaded.owner = 8;
  journal({live, loaded});
  // Slot 7 is held by a running program; area 0 is loaded in another one.
  platform::ByteLockFile slots;
  // The byte locked in MOVES.LCK is the owner's number, and in AREAS.LCK the area's index. The
  // test plays the other programs from within this process, so the replay must respect locks held
  // through another ByteLockFile.
  ASSERT_EQ(slots.open("C:\\YORL\\MOVES.LCK"), platform::kFileOk);
  ASSERT_EQ(slots.lock(7, true), platform::kFileOk);
  platform::ByteLockFile areas;
  ASSERT_EQ(areas.open("C:\\YORL\\MAIN\\AREAS.LCK"), platform::kFileOk);
  ASSERT_EQ(areas.lock(0, false), platform::kFileOk);
  EXPECT_TRUE(replay().empty());
  EXPECT_EQ(board_.read(db_rel(0)), src_db_);
  EXPECT_EQ(decode_journal(board_.read("YORL/MOVES.JNL")).size(), 2u);
  // The area let go: the dead program's move is finished; the live one's
  // still waits.
  areas.unlock(0);
  EXPECT_EQ(replay().size(), 1u);
  EXPECT_EQ(board_.read(db_rel(0)), src_db_.substr(100));
  // With a record still waiting, the journal is rewritten with just that record instead of being
  // deleted.
  EXPECT_EQ(decode_journal(board_.read("YORL/MOVES.JNL")), std::vector<JournalRecord>{live});
}

TEST_F(ReplayTest, ADamagedJournalPlaysItsWholeRecords) {
  ASSERT_TRUE(board_.write(db_rel(0), src_db_));
  ASSERT_TRUE(board_.write("FILES/A/UNO.ZIP", "x"));
  JournalRecord r = move_record();
  // No destination database is written in this test, so the record describes an empty one: size 0
  // by default and the hash of no bytes. The move counts as not committed and is undone. The cut
  // line after it neither stops the replay nor keeps the journal alive.
  r.dest_hash = content_hash("");
  ASSERT_TRUE(board_.write("YORL/MOVES.JNL", encode_journal({r}) + "M\t1\t0"));
  EXPECT_EQ(replay().size(), 1u);
  EXPECT_FALSE(board_.exists("YORL/MOVES.JNL"));
  EXPECT_EQ(board_.read(db_rel(0)), src_db_);
}

// The limit on merging: a pending file written past it (by an older
// version, or by hand) is taken in as far as it fits, and the area loads.
TEST_F(DbTest, AMergePastTheLimitKeepsTheRestPendingAndTheAreaLoads) {
  add_area("Full");
  std::string db;
  // One entry short of the limit, so exactly one of the three pending entries finds room.
  for (int k = 0; k < kAreaEntryLimit - 1; ++k)
    db += file_entry(static_cast<unsigned>(k), "F" + std::to_string(k), "ZIP", 1, kD1, "f");
  ASSERT_TRUE(board_.write(db_rel(0), db));
  const std::string pending = file_entry(0, "NEW1", "ZIP", 1, kD1, "one") +
                              file_entry(1, "NEW2", "ZIP", 1, kD1, "two") +
                              file_entry(2, "NEW3", "ZIP", 1, kD1, "three");
  ASSERT_TRUE(board_.write("YORL/MAIN/DIR0000.NEW", pending));
  // Must exist before the load, because the message checked below is shown while the area is read.
  PopupLog log;
  EXPECT_EQ(readfilelist(s, 0, 0), kAreaEntryLimit);
  freefilelist(s);
  // The first entry's 100 bytes are gone and the other two stand unchanged, with their old
  // sequence numbers 1 and 2.
  EXPECT_EQ(board_.read("YORL/MAIN/DIR0000.NEW"), pending.substr(100));
  bool told = false;
  for (const std::string& l : log.lines())
    told = told || (has(l, "The area is full") && has(l, "2 entries of"));
  EXPECT_TRUE(told);
  // Loading again takes nothing more and still loads.
  EXPECT_EQ(readfilelist(s, 0, 0), kAreaEntryLimit);
  freefilelist(s);
  EXPECT_EQ(board_.read("YORL/MAIN/DIR0000.NEW"), pending.substr(100));
}

}  // namespace
}  // namespace yorl::test
