// Tests of the safety net under PCBoard's files: the WRITTEN.LST text both
// ways, the rules that decide whether a file may be replaced, and the
// backup copies beside the record on a temporary drive.
#include "core/written_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/file_layout.h"
#include "core/fileutil.h"
#include "platform/backup.h"
#include "platform/dos_path.h"
#include "support/files.h"

namespace yorl {
namespace {

// Checks the list's text form in both directions. The first half formats two records and reads
// them back; the second feeds parse a hand-written text in which one line is good and the rest
// must be passed over without spoiling it.
TEST(WrittenList, TextBothWays) {
  std::map<std::string, WrittenRecord> recs;
  recs["C:\\PCB\\GEN\\DIR.LST"] = WrittenRecord{7584, content_hash("x"), kWrittenByYorl};
  // Size 0 with the hash of no bytes is a real record of an empty file, so it has to survive the
  // round trip like the other one.
  recs["U:\\PCB\\GEN\\DLDIR12"] = WrittenRecord{0, content_hash(""), kWrittenHeld};
  const std::string text = WrittenList::format(recs);
  // The hash is spelled out here instead of calling content_hash, so a change of the hash function
  // fails this line even though the round trip below would still pass. Records already on disk
  // would no longer match their files after such a change. The order is size, hash, mark, path,
  // and format ends its lines with a bare LF.
  EXPECT_NE(text.find("7584 2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881 - "
                      "C:\\PCB\\GEN\\DIR.LST\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(WrittenList::parse(text), recs);
  // CR LF, comments, damaged lines and lower-case paths.
  const std::string hash(64, 'a');
  // Of the five lines only the second makes a record. "broken line" has too few usable words, "x1"
  // is no number for the size, and "short" is no 64-digit hash. The good line's path comes back in
  // upper case, which is the form the keys of the map have.
  const auto got =
      WrittenList::parse("; note\r\n12 " + hash + " P c:\\pcb\\dir\r\nbroken line\r\n" + "x1 " +
                         hash + " - C:\\A\r\n5 short - C:\\B\r\n");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got.at("C:\\PCB\\DIR"), (WrittenRecord{12, hash, kWrittenImported}));
}

// The record's fields: the layout of a file and fields of other names, as
// exact text and back; a line of the older form (no fields) reads as a
// file in the DOS layout; a field of another name is kept with its record
// through a save that changes another record.
TEST(WrittenList, FieldsBothWays) {
  const std::string hash(64, 'b');
  std::map<std::string, WrittenRecord> recs;
  // In FileLayout the first flag is LF line ends and the second a final Ctrl-Z. Only what departs
  // from CR LF without Ctrl-Z is written out: both flags give "eol=lf ctrlz=1", the second alone
  // gives "ctrlz=1", and neither, as for DIR4 below, gives no field at all.
  recs["C:\\PCB\\DIR1"] = WrittenRecord(12, hash, kWrittenByYorl, FileLayout{true, true});
  recs["C:\\PCB\\DIR2"] = WrittenRecord(5, hash, kWrittenImported, FileLayout{false, true});
  WrittenRecord later(7, hash, kWrittenByYorl, FileLayout{true, false});
  // Neither "mtime" nor "pending" is a name parse knows (the time it knows is "mtime_ns"), so both
  // pairs travel in other_fields and are written between the known fields and the path.
  later.other_fields = {{"mtime", "1700000000"}, {"pending", "abc-1"}};
  recs["C:\\PCB\\DIR3"] = later;
  recs["C:\\PCB\\DIR4"] = WrittenRecord(1, hash);
  const std::string text = WrittenList::format(recs);
  for (const std::string& line :
       {"12 " + hash + " - eol=lf ctrlz=1 C:\\PCB\\DIR1\n",
        "5 " + hash + " P ctrlz=1 C:\\PCB\\DIR2\n",
        "7 " + hash + " - eol=lf mtime=1700000000 pending=abc-1 C:\\PCB\\DIR3\n",
        "1 " + hash + " - C:\\PCB\\DIR4\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  EXPECT_EQ(WrittenList::parse(text), recs);

  // Each case is one line to parse. When read is false the line must give no record, and layout,
  // other and path are not looked at. The cases fix where the fields stop: words of the form
  // name=value are taken until the first word that is not one, and from there the rest is the
  // path, blanks included, so "C:\A B" stays whole. A dot is not allowed in a field name, which
  // makes "e.l=lf C:\X" a path, put in upper case like any other.
  struct ParseCase {
    const char* what;
    std::string line;
    bool read;
    FileLayout layout;
    std::vector<std::pair<std::string, std::string>> other;
    std::string path;
  } cases[] = {
      {"the older form", "9 " + hash + " - C:\\PCB\\DIR1", true, {}, {}, "C:\\PCB\\DIR1"},
      {"fields in another order, eol=crlf written out",
       "9 " + hash + " H ctrlz=1 eol=crlf C:\\X",
       true,
       {false, true},
       {},
       "C:\\X"},
      {"an unknown value of a known field is kept as it stands",
       "9 " + hash + " - eol=cr C:\\X",
       true,
       {},
       {{"eol", "cr"}},
       "C:\\X"},
      {"blanks between the words",
       "9 " + hash + " -  eol=lf   C:\\X",
       true,
       {true, false},
       {},
       "C:\\X"},
      {"a word without = is the path", "9 " + hash + " - C:\\A B", true, {}, {}, "C:\\A B"},
      {"fields and no path", "9 " + hash + " - eol=lf", false, {}, {}, ""},
      {"a field name with other characters is the path",
       "9 " + hash + " - e.l=lf C:\\X",
       true,
       {},
       {},
       "E.L=LF C:\\X"},
  };
  for (const ParseCase& c : cases) {
    const auto got = WrittenList::parse(c.line + "\r\n");
    // This has to be an ASSERT: the checks below dereference got.begin(), which is not allowed on
    // an empty map.
    ASSERT_EQ(got.size(), c.read ? 1u : 0u) << c.what;
    if (!c.read) continue;
    EXPECT_EQ(got.begin()->first, c.path) << c.what;
    EXPECT_EQ(got.begin()->second.layout, c.layout) << c.what;
    EXPECT_EQ(got.begin()->second.other_fields, c.other) << c.what;
  }
}

// The time and inode of a record and its pending mark: the exact text and
// back; values they cannot have are kept as fields of other names, so
// nothing of a damaged or later record is lost or misread.
TEST(WrittenList, IdentityAndPendingMarkBothWays) {
  const std::string hash(64, 'd'), next(64, 'e');
  WrittenRecord rec(12, hash, kWrittenByYorl, FileLayout{true, false});
  // Nineteen digits fit a signed 64-bit integer but not the 53 bits a double holds exactly, so a
  // conversion through floating point would show up as changed last digits.
  rec.mtime_ns = 1798848000123456789;
  rec.inode = 4242;
  rec.next_size = 30;
  rec.next_hash = next;
  // A record that has only a pending mark: nothing is known of the file's present contents, so
  // size and hash are fillers and the mark is written as "?". The contents about to be written
  // stand in next_size and next_hash, as "next=5:" and the hash.
  WrittenRecord only_next(0, std::string(64, '0'), kWrittenUnknown);
  only_next.next_size = 5;
  only_next.next_hash = next;
  const std::map<std::string, WrittenRecord> recs = {{"C:\\PCB\\DIR1", rec},
                                                     {"C:\\PCB\\DIR2", only_next}};
  const std::string text = WrittenList::format(recs);
  for (const std::string& line :
       {"12 " + hash + " - eol=lf mtime_ns=1798848000123456789 ino=4242 next=30:" + next +
            " C:\\PCB\\DIR1\n",
        "0 " + std::string(64, '0') + " ? next=5:" + next + " C:\\PCB\\DIR2\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  EXPECT_EQ(WrittenList::parse(text), recs);

  // known tells whether the field must land in a member of its own or be kept as text in
  // other_fields. A time may be negative, but trailing letters or twenty digits, too many for 64
  // bits, are refused. An inode must be above 0, because 0 means none is recorded. The pending
  // mark needs a number, a colon and exactly 64 lower-case hex digits.
  struct Case {
    std::string field;
    bool known;
  } cases[] = {
      {"mtime_ns=-5", true},
      {"mtime_ns=12x", false},
      {"mtime_ns=99999999999999999999", false},
      {"ino=0", false},
      {"ino=-3", false},
      {"ino=77", true},
      {"next=3:", false},
      {"next=x:" + std::string(64, 'a'), false},
      {"next=3:" + std::string(63, 'a'), false},
      {"next=3:" + std::string(64, 'A'), false},
      {"next=3:" + std::string(64, 'a'), true},
  };
  for (const Case& c : cases) {
    const auto got = WrittenList::parse("9 " + hash + " - " + c.field + " C:\\X\r\n");
    ASSERT_EQ(got.size(), 1u) << c.field;
    const WrittenRecord& r = got.begin()->second;
    // These two checks mirror each other: a known field leaves other_fields empty and sets one of
    // the members, an unknown one does the reverse. A value that was dropped, or stored in both
    // places, fails one of them.
    EXPECT_EQ(r.other_fields.empty(), c.known) << c.field;
    EXPECT_EQ(r.inode != 0 || r.mtime_ns != 0 || !r.next_hash.empty(), c.known) << c.field;
  }
}

// One situation put to pcb_check: current is what stands in the file, next what is to be written
// over it, and recorded_bytes what the record was made from. With recorded false no record is
// passed, and mark and recorded_bytes play no part.
struct CheckCase {
  const char* what;
  PcbFileKind kind;
  bool recorded;
  char mark;
  bool exists;
  std::string current, recorded_bytes, next;
  PcbVerdict want;
};

// With a record, the contents are compared first and the mark counts only when they are unchanged.
// So a held file that was edited is kChanged and not kHeld, and a changed file stays kChanged even
// when it already equals next. Without a record, the items in the file are looked up in next: if
// all are there the file may be replaced after a copy, and if one would be lost the verdict is
// kUnknownMore.
TEST(WrittenList, WhatMayBeReplaced) {
  const std::string dir_a = "A.ZIP               1  01-01-95  a\r\n";
  const std::string dir_ab = dir_a + "B.ZIP               2  01-01-95  b\r\n";
  // Builds a DIR.LST record of 96 bytes without line ends: a 30-byte field with the five
  // characters of the path at its front, then 66 blanks. rec1 and rec2 differ only in the digit of
  // the path, so that alone must tell the areas apart.
  const std::string rec1 = std::string(30, ' ').replace(0, 5, "C:\\D1") + std::string(66, ' ');
  const std::string rec2 = std::string(30, ' ').replace(0, 5, "C:\\D2") + std::string(66, ' ');
  const std::vector<CheckCase> cases = {
      {"missing file", PcbFileKind::kDirFile, false, '-', false, "", "", dir_a, PcbVerdict::kWrite},
      {"as YORL wrote it", PcbFileKind::kDirFile, true, '-', true, dir_a, dir_a, dir_ab,
       PcbVerdict::kWrite},
      {"changed since", PcbFileKind::kDirFile, true, '-', true, dir_ab, dir_a, dir_ab,
       PcbVerdict::kChanged},
      {"imported, unchanged: copy first", PcbFileKind::kDirFile, true, 'P', true, dir_a, dir_a, "",
       PcbVerdict::kWriteBackup},
      {"held, unchanged", PcbFileKind::kDirFile, true, 'H', true, dir_a, dir_a, dir_ab,
       PcbVerdict::kHeld},
      {"held, changed by the sysop", PcbFileKind::kDirFile, true, 'H', true, dir_ab, dir_a, dir_ab,
       PcbVerdict::kChanged},
      {"no record, new names all", PcbFileKind::kDirFile, false, '-', true, dir_a, "", dir_ab,
       PcbVerdict::kWriteBackup},
      {"no record, an entry would go", PcbFileKind::kDirFile, false, '-', true, dir_ab, "", dir_a,
       PcbVerdict::kUnknownMore},
      {"no record, only the header differs", PcbFileKind::kDirFile, false, '-', true,
       "Old header\r\n" + dir_a, "", "New header\r\n" + dir_a, PcbVerdict::kWriteBackup},
      {"DIR.LST: a record would go", PcbFileKind::kDirList, false, '-', true, rec1 + rec2, "", rec1,
       PcbVerdict::kUnknownMore},
      {"DIR.LST: same areas", PcbFileKind::kDirList, false, '-', true, rec1, "", rec1,
       PcbVerdict::kWriteBackup},
      {"DLPATH.LST: a path would go", PcbFileKind::kDlPathList, false, '-', true,
       "C:\\DL1\\\r\nC:\\DL2\\\r\n", "", "c:\\dl1\\\r\n", PcbVerdict::kUnknownMore},
      {"DLPATH.LST: case and order differ", PcbFileKind::kDlPathList, false, '-', true,
       "C:\\DL2\\\r\nC:\\DL1\\\r\n", "", "c:\\dl1\\\r\nc:\\dl2\\\r\n", PcbVerdict::kWriteBackup},
      {"menu: a line would go", PcbFileKind::kDirMenu, false, '-', true, "1-Games\r\n2-Utils\r\n",
       "", "1-Games \r\n", PcbVerdict::kUnknownMore},
      {"menu: blank lines and trailing blanks", PcbFileKind::kDirMenu, false, '-', true,
       "1-Games\r\n\r\n", "", "1-Games \r\n", PcbVerdict::kWriteBackup},
  };
  for (const CheckCase& c : cases) {
    WrittenRecord rec{c.recorded_bytes.size(), content_hash(c.recorded_bytes), c.mark};
    // A null record pointer is how pcb_check is told that the file was never recorded.
    const PcbCheck got =
        pcb_check(c.recorded ? &rec : nullptr, c.exists, c.current, c.next, c.kind);
    EXPECT_EQ(got.verdict, c.want) << c.what;
  }
}

// Gives each test a folder of its own that serves as drive C:, with YORL for the record and the
// backups and PCB\GEN for PCBoard's files. Tests reach the same files in two ways: by DOS path
// through the code under test, and by host path through write and read.
class WrittenFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test programs running side by side out of each other's
    // folders.
    root_ = std::filesystem::temp_directory_path() /
            ("yorl_written_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "YORL");
    std::filesystem::create_directories(root_ / "PCB" / "GEN");
    platform::set_drive_map({{'C', root_.string()}});
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void write(const std::string& rel, const std::string& bytes) {
    // Binary mode keeps CR LF and Ctrl-Z as given. The stream is a temporary, so it is flushed and
    // closed at the end of the statement and the code under test sees the whole file.
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  std::string read(const std::string& rel) { return test::read_file(root_ / rel); }
  std::filesystem::path root_;
};

// A pending mark settles against what stands in the file: the contents it
// names (PCBoard's appends after them too) make the record theirs, any
// other contents leave it; a record that knows only the mark counts as
// none until then. And the fast path: only a file of the recorded size,
// time and inode stands as recorded.
TEST_F(WrittenFiles, PendingMarkSettlesAndTheIdentityStands) {
  // The new contents are 14 bytes. With "UP.ZIP" and its line end after them the file has 22, yet
  // the record must still settle at size 14 with the hash of those 14 bytes, so that the upload
  // counts as added later. In "new contents!" the fourteenth byte already differs, so nothing
  // settles.
  const std::string old_bytes = "old\r\n", new_bytes = "new contents\r\n";
  struct Case {
    const char* what;
    bool recorded_before;
    std::string current;
    bool settles;
  } cases[] = {
      {"the new contents", true, new_bytes, true},
      {"the new contents and an upload after them", true, new_bytes + "UP.ZIP\r\n", true},
      {"the old contents", true, old_bytes, false},
      {"something else", true, "new contents!\r\n", false},
      {"a first write: the new contents", false, new_bytes, true},
      {"a first write: something else", false, old_bytes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder. A record left by the case before would turn the "first write"
    // cases into files that are already recorded.
    std::filesystem::remove(root_ / "YORL" / "WRITTEN.LST");
    WrittenList a;
    ASSERT_EQ(a.load("C:\\YORL"), 0);
    if (c.recorded_before) a.set("C:\\PCB\\GEN\\DIR1", old_bytes);
    a.set_next("C:\\PCB\\GEN\\DIR1", new_bytes.size(), content_hash(new_bytes));
    ASSERT_EQ(a.save(), 0);
    // A second list loaded from disk is used, so the pending mark has to survive save and load
    // before it is settled, as it would in a later run of the program.
    WrittenList b;
    ASSERT_EQ(b.load("C:\\YORL"), 0);
    const WrittenRecord* rec = b.settled("c:\\pcb\\gen\\dir1", c.current);
    if (c.settles) {
      ASSERT_NE(rec, nullptr);
      EXPECT_EQ(rec->hash, content_hash(new_bytes));
      EXPECT_EQ(rec->size, new_bytes.size());
      EXPECT_EQ(rec->mark, kWrittenByYorl);
      EXPECT_TRUE(rec->next_hash.empty());
    } else if (c.recorded_before) {
      ASSERT_NE(rec, nullptr);
      EXPECT_EQ(rec->hash, content_hash(old_bytes));
    } else {
      // No earlier contents were recorded and the mark does not fit, so the caller must see no
      // record at all, not one holding the filler hash.
      EXPECT_EQ(rec, nullptr);
    }
  }

  WrittenRecord rec(10, std::string(64, 'a'));
  rec.mtime_ns = 1000;
  rec.inode = 7;
  struct IdCase {
    const char* what;
    platform::FileIdentity id;
    bool stands;
  } ids[] = {
      {"all three as recorded", {10, 1000, 7}, true},
      {"another size", {11, 1000, 7}, false},
      {"another time", {10, 1001, 7}, false},
      {"another inode", {10, 1000, 8}, false},
  };
  for (const IdCase& c : ids) EXPECT_EQ(record_stands(rec, c.id), c.stands) << c.what;
  // Both inodes are 0 now and would compare equal, yet the record must not stand: 0 means unknown,
  // and two unknowns prove nothing about the file being the same.
  rec.inode = 0;
  EXPECT_FALSE(record_stands(rec, {10, 1000, 0})) << "a record without an inode";
}

// Saving merges with what another program saved meanwhile.
TEST_F(WrittenFiles, SaveKeepsOtherProgramsRecords) {
  // Both lists are loaded before either is saved, so b never saw a's record in memory. If b.save()
  // wrote only what b holds, DIR.LST would be gone from the file; it has to take in what is on
  // disk first. The folder is given with and without a final backslash, and paths in either case,
  // all of which must lead to the same records.
  WrittenList a, b;
  ASSERT_EQ(a.load("C:\\YORL"), 0);
  ASSERT_EQ(b.load("C:\\YORL\\"), 0);
  a.set("c:\\pcb\\gen\\dir.lst", "one");
  b.set("C:\\PCB\\GEN\\DLPATH.LST", "two", kWrittenImported);
  ASSERT_EQ(a.save(), 0);
  ASSERT_EQ(b.save(), 0);
  WrittenList c;
  ASSERT_EQ(c.load("C:\\YORL"), 0);
  ASSERT_NE(c.find("C:\\PCB\\GEN\\DIR.LST"), nullptr);
  EXPECT_EQ(c.find("C:\\PCB\\GEN\\DIR.LST")->hash, content_hash("one"));
  ASSERT_NE(c.find("c:\\pcb\\gen\\dlpath.lst"), nullptr);
  EXPECT_EQ(c.find("c:\\pcb\\gen\\dlpath.lst")->mark, kWrittenImported);
  EXPECT_NE(read("YORL/WRITTEN.LST").find("\r\n"), std::string::npos);
}

// A later version's fields of one record survive a save of another, and a
// file written again gets a record of its own (with its layout) in place
// of the old one.
TEST_F(WrittenFiles, OtherFieldsSurviveASave) {
  const std::string hash(64, 'c');
  write("YORL/WRITTEN.LST", "; a later version\r\n3 " + hash +
                                " - eol=lf inode=77 C:\\PCB\\DIR1\r\n4 " + hash +
                                " - inode=78 C:\\PCB\\DIR2\r\n");
  WrittenList a;
  ASSERT_EQ(a.load("C:\\YORL"), 0);
  // The new contents are 4 bytes long, the same size the old record had, so the hash, the layout
  // and the missing "inode=78" are what show that the record was replaced and not merged with the
  // old one.
  a.set("C:\\PCB\\DIR2", "new!", kWrittenByYorl, FileLayout{false, true});
  ASSERT_EQ(a.save(), 0);
  const std::string text = read("YORL/WRITTEN.LST");
  EXPECT_NE(text.find("3 " + hash + " - eol=lf inode=77 C:\\PCB\\DIR1\r\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("4 " + content_hash("new!") + " - ctrlz=1 C:\\PCB\\DIR2\r\n"),
            std::string::npos)
      << text;
}

// The layout of a file's bytes and the bytes of a text in a layout.
TEST(FileLayout, DetectAndWrite) {
  // The line ends are decided by majority, and a tie or a text without line ends counts as CR LF:
  // "a\nb\r\n" has one of each and so is not LF. Ctrl-Z belongs to the layout only as the very
  // last byte.
  struct Case {
    const char* what;
    std::string bytes;
    FileLayout layout;
  } cases[] = {
      {"DOS text", "a\r\nb\r\n", {false, false}},
      {"Linux text", "a\nb\n", {true, false}},
      {"a final Ctrl-Z", "a\r\nb\r\n\x1a", {false, true}},
      {"LF and a final Ctrl-Z", "a\nb\n\x1a", {true, true}},
      {"a Ctrl-Z in the middle is no layout",
       "a\r\n\x1a"
       "b\r\n",
       {false, false}},
      {"mostly LF", "a\nb\r\nc\n", {true, false}},
      {"as many of each: CR LF", "a\nb\r\n", {false, false}},
      {"no line end", "abc", {false, false}},
      {"empty", "", {false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detect_layout(c.bytes), c.layout) << c.what;
  }
  EXPECT_EQ(with_layout("a\nb\n", FileLayout{}), "a\r\nb\r\n");
  EXPECT_EQ(with_layout("a\nb\n", FileLayout{true, false}), "a\nb\n");
  EXPECT_EQ(with_layout("a\nb\n", FileLayout{false, true}), "a\r\nb\r\n\x1a");
  // An empty text gets the Ctrl-Z but no line end before it.
  EXPECT_EQ(with_layout("", FileLayout{true, true}), "\x1a");
  // What was read comes back.
  for (const std::string& bytes : {std::string("x\r\ny\r\n"), std::string("x\ny\n\x1a")}) {
    // with_layout starts from text with bare LF, so CR and Ctrl-Z are taken out first; the layout
    // detected from the original bytes must then put back exactly what was removed.
    std::string lf = bytes;
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    lf.erase(std::remove(lf.begin(), lf.end(), '\x1a'), lf.end());
    EXPECT_EQ(with_layout(lf, detect_layout(bytes)), bytes);
  }
  // The lines that end otherwise than the layout says.
  EXPECT_EQ(lines_ending_otherwise("a\r\nb\nc\r\nd\n", FileLayout{}), (std::vector<int>{2, 4}));
  // Lines are numbered from 1. Under an LF layout the CR LF lines are the odd ones, here the first
  // and the third.
  EXPECT_EQ(lines_ending_otherwise("a\r\nb\nc\r\n", FileLayout{true, false}),
            (std::vector<int>{1, 3}));
  // The last line ends in CR LF but comes after the Ctrl-Z, where a DOS text ends, so it is not
  // reported. The literal is split because "c" is a hex digit and would otherwise be read as part
  // of the \x1a escape.
  EXPECT_EQ(lines_ending_otherwise("a\nb\n\x1a"
                                   "c\r\n",
                                   FileLayout{true, false}),
            std::vector<int>{});
}

// The first copy under the drive letter and path, later ones numbered.
TEST_F(WrittenFiles, BackupCopiesAreNumbered) {
  write("PCB/GEN/DIR.LST", "first");
  std::string shown;
  // The drive letter becomes a folder below BACKUP, so files of the same path on different drives
  // do not meet.
  ASSERT_EQ(platform::backup_copy("C:\\PCB\\GEN\\DIR.LST", backup_folder("C:\\YORL"), &shown), 0);
  EXPECT_EQ(shown, "C:\\YORL\\BACKUP\\C\\PCB\\GEN\\DIR.LST");
  write("PCB/GEN/DIR.LST", "second");
  ASSERT_EQ(platform::backup_copy("C:\\PCB\\GEN\\DIR.LST", "C:\\YORL\\BACKUP", &shown), 0);
  EXPECT_EQ(shown, "C:\\YORL\\BACKUP\\C\\PCB\\GEN\\DIR.LST.001");
  EXPECT_EQ(read("YORL/BACKUP/C/PCB/GEN/DIR.LST"), "first");
  EXPECT_EQ(read("YORL/BACKUP/C/PCB/GEN/DIR.LST.001"), "second");
  EXPECT_EQ(platform::backup_copy("C:\\PCB\\GEN\\MISSING", "C:\\YORL\\BACKUP", &shown), -1);
  // The same bytes again (a replacement tried again after a failure) are
  // not copied once more: the latest copy stands for them. Other bytes, or
  // bytes only an older copy holds, are.
  struct Again {
    // The steps build on each other. "second" equals the latest copy, .001, and is not copied
    // again. "first" is held only by the unnumbered oldest copy, so it becomes .002. "firsT" has
    // the length of .002 but one other byte, so it becomes .003, which a comparison by size alone
    // would miss.
    const char* bytes;
    const char* shown;
  } again[] = {
      {"second", "C:\\YORL\\BACKUP\\C\\PCB\\GEN\\DIR.LST.001"},
      {"second", "C:\\YORL\\BACKUP\\C\\PCB\\GEN\\DIR.LST.001"},
      {"first", "C:\\YORL\\BACKUP\\C\\PCB\\GEN\\DIR.LST.002"},
      {"firsT", "C:\\YORL\\BACKUP\\C\\PCB\\GEN\\DIR.LST.003"},
  };
  for (const Again& a : again) {
    write("PCB/GEN/DIR.LST", a.bytes);
    ASSERT_EQ(platform::backup_copy("C:\\PCB\\GEN\\DIR.LST", "C:\\YORL\\BACKUP", &shown), 0);
    EXPECT_EQ(shown, a.shown) << a.bytes;
  }
  // Four rounds may add only two copies; a .004 would mean that a repeat was copied after all.
  EXPECT_FALSE(std::filesystem::exists(root_ / "YORL/BACKUP/C/PCB/GEN/DIR.LST.004"));
  EXPECT_EQ(read("YORL/BACKUP/C/PCB/GEN/DIR.LST.003"), "firsT");
  // A folder moves as a whole.
  std::filesystem::create_directories(root_ / "YORL" / "MAIN");
  write("YORL/MAIN/AREAS.LST", "areas");
  // Unlike backup_copy this takes the source away, so both ends are checked: the file inside must
  // be readable at the new place and the old folder must be gone.
  ASSERT_EQ(platform::backup_move("C:\\YORL\\MAIN", "C:\\YORL\\BACKUP", &shown), 0);
  EXPECT_EQ(shown, "C:\\YORL\\BACKUP\\C\\YORL\\MAIN");
  EXPECT_EQ(read("YORL/BACKUP/C/YORL/MAIN/AREAS.LST"), "areas");
  EXPECT_FALSE(std::filesystem::exists(root_ / "YORL" / "MAIN"));
}

}  // namespace
}  // namespace yorl
