// Tests of the area file database: exact bytes of what a save writes, round
// trips through dirread / dirwrite and the description store, the grouping
// rule, the disk reconcile, the upload merge and the failure paths.
#include "db/area_db.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/adb_line.h"
#include "core/upload_lock.h"
#include "db/db_fixture.h"
#include "db/sortfile.h"
#include "support/popup_log.h"

namespace yorl::test {
namespace {

using AreaDbTest = DbTest;

constexpr unsigned kD1 = dos_date(1994, 3, 15);
constexpr unsigned kD2 = dos_date(1995, 7, 1);

// Lengths chosen around the 39 characters that text_lines puts in one line: 30 fits in the first
// line of the pair, 78 fills both. The two halves of k78 use different letters, so swapped or
// repeated halves show up in a comparison.
const std::string k30(30, 'T');
const std::string k78 = std::string(39, 'a') + std::string(39, 'b');

// ---- Conversion of single entries ----------------------------------------

struct EntryCase {
  const char* what;
  int type;
  std::string name, ext;
  uint32_t size;
  unsigned date;
  std::string text;
  std::string lines;  // the group dirwrite makes with sequence number 7
  // Not the entry type: the cases below expect 0 for type 0, 1 for type 3 and 2 for type 2.
  int read_result;    // dirread's result for that group
};

// The cases sit on the edges of the 50-byte line. After type and sequence number 47 bytes are
// left: a description line spends one on its line number, so 45 characters leave one zero byte,
// while the 47 characters after the percent sign fill the line with no terminator. The size
// 0x01020304 has four different bytes, so a wrong byte order cannot pass.
std::vector<EntryCase> entry_cases() {
  return {
      {"empty description", 0, "FOO", "ZIP", 1234, kD1, "",
       hdr_line(7, "FOO", "ZIP", 1234, kD1) + desc_line(7, 0, ""), 0},
      {"three lines", 0, "BARBAZ12", "TXT", 0x01020304, kD2, "one\ntwo\nthree",
       hdr_line(7, "BARBAZ12", "TXT", 0x01020304, kD2) + desc_line(7, 0, "one") +
           desc_line(7, 1, "two") + desc_line(7, 2, "three"),
       0},
      {"no extension, empty middle line", 0, "README", "", 5, kD1, "a\n\nb",
       hdr_line(7, "README", "", 5, kD1) + desc_line(7, 0, "a") + desc_line(7, 1, "") +
           desc_line(7, 2, "b"),
       0},
      {"45-character line", 0, "X", "Y", 1, kD1, std::string(45, 'q'),
       hdr_line(7, "X", "Y", 1, kD1) + desc_line(7, 0, std::string(45, 'q')), 0},
      {"text line of 30", 3, "", "", 0, 0, k30, text_lines(7, k30), 1},
      {"text line of 39", 3, "", "", 0, 0, std::string(39, 'n'),
       text_lines(7, std::string(39, 'n')), 1},
      {"text line of 78", 3, "", "", 0, 0, k78, text_lines(7, k78), 1},
      {"percent line of four", 2, "", "", 0, 0, "%ABC", pct_line(7, "ABC"), 2},
      {"percent line of 48", 2, "", "", 0, 0, "%" + std::string(47, 'p'),
       pct_line(7, std::string(47, 'p')), 2},
  };
}

TEST_F(AreaDbTest, DirwriteMakesExactLinesAndDirreadReadsThemBack) {
  // Runs the whole list twice, first with descriptions on the heap, then after EMS_init, since the
  // lines and the text read back must not depend on where the description store keeps its text.
  for (int ems = 0; ems < 2; ++ems) {
    if (ems == 1) {
      platform::ems_configure(16);
      ASSERT_EQ(EMS_init(s), 0);
    }
    for (const EntryCase& c : entry_cases()) {
      SCOPED_TRACE(std::string(c.what) + (ems ? " (EMS)" : " (heap)"));
      int i = add_entry(s, c.type, c.name, c.ext, c.size, c.date, c.text);
      unsigned char buf[kAdbGroupBytes];
      int count = -1;
      EXPECT_EQ(dirwrite(s, i, buf, &count, 7), c.type);
      // An ASSERT, because the next check reads c.lines.size() bytes from buf; with a smaller
      // count it would compare bytes dirwrite never filled.
      ASSERT_EQ(static_cast<size_t>(count) * 50, c.lines.size());
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), c.lines.size()), c.lines);

      // dirread fills an existing record, so a second one is made behind the first by hand. Its
      // index is i + 1, so the table must count i + 2 entries before blankfile and dirread work on
      // it.
      file[i + 1] = new_filelist();
      Number_Files = static_cast<int16_t>(i + 2);
      blankfile(s, i + 1);
      EXPECT_EQ(dirread(s, i + 1, buf, count), c.read_result);
      const filelist* r = file[i + 1];
      EXPECT_EQ(r->type, c.type);
      EXPECT_EQ(std::string(r->name), c.name);
      EXPECT_EQ(std::string(r->ext), c.ext);
      EXPECT_EQ(r->size, c.size);
      EXPECT_EQ(r->date, c.date);
      EXPECT_EQ(r->listed, 1);
      EXPECT_EQ(text_of(s, i + 1), c.text);
      // The length counts the line feeds between the lines: "one\ntwo\nthree" gives 3 + 1 + 3 + 1
      // + 5 = 13.
      EXPECT_EQ(r->desc_len, static_cast<int>(c.text.size()));
      freefilelist(s);
    }
    desc_freeall(s);
  }
}

TEST_F(AreaDbTest, SaveWritesEveryListedEntryNumberedFromZero) {
  int a = add_area("Files");
  // The entries are made in memory and no load has run, so the path of the database has to be set
  // by hand before the save.
  std::snprintf(dirbbspath, sizeof dirbbspath, "C:\\YORL\\MAIN\\DIR0000.ADB");
  // Comment lines sort ahead of the files; with None as both keys the rest
  // keeps its order.
  add_entry(s, 2, "", "", 0, 0, "%ABC");
  add_entry(s, 3, "", "", 0, 0, k30);
  add_entry(s, 3, "", "", 0, 0, k78);
  add_entry(s, 0, "FOO", "ZIP", 1234, kD1, "");
  int hidden = add_entry(s, 0, "NEW", "ZIP", 9, kD2, "");
  file[hidden]->listed = 0;  // found on disk only: not saved
  add_entry(s, 0, "BAR", "TXT", 77, dos_date(1990, 1, 2), "one\ntwo\nthree");
  EXPECT_EQ(savefilelist(s, a), 0);
  // A save also empties the table and leaves no current area, so the reload below starts from
  // nothing and its entries can come only from the file.
  EXPECT_EQ(Number_Files, 0);
  EXPECT_EQ(Current_Area, -1);
  // Sequence numbers count the entries written, not table slots: the unlisted NEW.ZIP stands
  // between FOO and BAR but leaves no gap, so FOO is 3 and BAR is 4.
  std::string want = pct_line(0, "ABC") + text_lines(1, k30) + text_lines(2, k78) +
                     file_entry(3, "FOO", "ZIP", 1234, kD1, "") +
                     file_entry(4, "BAR", "TXT", 77, dos_date(1990, 1, 2), "one\ntwo\nthree");
  EXPECT_EQ(board_.read(db_rel(0)), want);
  // The newest date of the listed entries (the unlisted one is newer).
  EXPECT_EQ(area[a]->newest_date(), kD1);

  EXPECT_EQ(readfilelist(s, a, 0), 5);
  EXPECT_EQ(labels(s), (std::vector<std::string>{"%ABC", k30, k78, "FOO.ZIP", "BAR.TXT"}));
  EXPECT_EQ(text_of(s, 4), "one\ntwo\nthree");
  EXPECT_EQ(Current_Area, a);
  EXPECT_EQ(std::string(dirbbspath), "C:\\YORL\\MAIN\\DIR0000.ADB");
}

// Conference 0 lives in MAIN, other numbers in CONF plus four digits; the area number is padded to
// four digits too. The last argument of upload_file_path picks the private file when true.
TEST_F(AreaDbTest, PathsOfMainBoardAndConferences) {
  EXPECT_EQ(area_database_path(s, 0, 3), "C:\\YORL\\MAIN\\DIR0003.ADB");
  EXPECT_EQ(area_database_path(s, 12, 0), "C:\\YORL\\CONF0012\\DIR0000.ADB");
  EXPECT_EQ(upload_file_path(s, 0, false), "C:\\YORL\\MAIN\\PUBDIR.ADB");
  EXPECT_EQ(upload_file_path(s, 2, true), "C:\\YORL\\CONF0002\\PRIVDIR.ADB");
}

// ---- Reading: grouping rule and damaged files -------------------------------

struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> labels;  // entries in file order (sort None/None)
  std::vector<std::string> texts;
};

// A line joins the group above it if it is not a header and the low byte of its sequence number is
// the same. Number 256 is stored as the bytes 0 and 1, so it joins entry 0, while number 1 starts
// an entry of its own, without a name. When two percent lines share a group, the later text
// replaces the earlier one.
TEST_F(AreaDbTest, GroupingRuleOnReading) {
  const std::string a = file_entry(0, "A", "ZIP", 1, kD1, "first");
  const std::string b = file_entry(1, "B", "ZIP", 2, kD1, "second");
  std::vector<ReadCase> cases = {
      {"plain", a + b, {"A.ZIP", "B.ZIP"}, {"first", "second"}},
      {"incomplete last line",
       a + b + std::string(37, 'z'),
       {"A.ZIP", "B.ZIP"},
       {"first", "second"}},
      {"incomplete line only", std::string(49, '\1'), {}, {}},
      {"type-4 group skipped",
       a + raw_line(4, 9, "gone") + desc_line(9, 0, "gone too") + b,
       {"A.ZIP", "B.ZIP"},
       {"first", "second"}},
      // Sequence numbers differ in their low byte only: 256 follows 0.
      {"same low byte joins",
       hdr_line(0, "A", "ZIP", 1, kD1) + desc_line(256, 0, "x"),
       {"A.ZIP"},
       {"x"}},
      {"other low byte parts",
       hdr_line(0, "A", "ZIP", 1, kD1) + desc_line(1, 0, "x"),
       {"A.ZIP", ""},
       {"", "x"}},
      {"header always starts a group",
       hdr_line(0, "A", "ZIP", 1, kD1) + hdr_line(0, "B", "ZIP", 1, kD1),
       {"A.ZIP", "B.ZIP"},
       {"", ""}},
      {"two percent lines in one group",
       pct_line(5, "one") + pct_line(5, "two"),
       {"%two"},
       {"%two"}},
  };
  int ar = add_area("Files");
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The bytes go to the file as they are, without the save code, so damaged and oddly numbered
    // groups reach the reader unchanged.
    ASSERT_TRUE(board_.write(db_rel(0), c.bytes));
    ASSERT_EQ(readfilelist(s, ar, 0), static_cast<int>(c.labels.size()));
    EXPECT_EQ(labels(s), c.labels);
    std::vector<std::string> texts;
    for (int i = 0; i < Number_Files; ++i) texts.push_back(text_of(s, i));
    EXPECT_EQ(texts, c.texts);
    freefilelist(s);
  }
}

TEST_F(AreaDbTest, UploadLinesJoinTheEntryAboveByTheirSequenceByte) {
  // The database ends with entry 5; the upload file the processor wrote
  // starts with a stray description line numbered 5 and a percent line 6.
  int pub = (add_area("A"), add_area("Public Uploads"));
  // Never read here, but needed: the upload areas are the last two of the list, so without this
  // one "Public Uploads" would not be in the public area's place.
  add_area("Private Uploads");
  ASSERT_TRUE(board_.write(db_rel(pub), file_entry(5, "OLD", "ZIP", 10, kD1, "old")));
  // The grouping rule runs across the seam between the two files: the stray line has the sequence
  // byte of OLD, the last database entry, and becomes its second description line. The percent
  // line has another number and the header always starts a group, so those two stay separate.
  ASSERT_TRUE(board_.write(
      "YORL/MAIN/PUBDIR.ADB",
      desc_line(5, 1, "joined") + pct_line(6, "alone") + file_entry(0, "UP", "ZIP", 3, kD2, "up")));
  ASSERT_EQ(readfilelist(s, pub, 0), 3);
  // The area is unsorted: the percent line stays where it stood.
  EXPECT_EQ(labels(s), (std::vector<std::string>{"OLD.ZIP", "%alone", "UP.ZIP"}));
  EXPECT_EQ(text_of(s, 0), "old\njoined");
}

TEST_F(AreaDbTest, OverlongGroupLosesNoLine) {
  // A header with 55 description lines of one entry: the group ends after
  // 50 lines and the rest reads as an entry of description lines alone,
  // which is saved back the same way.
  int ar = add_area("Files");
  std::string desc;
  for (int k = 0; k < 55; ++k) desc += (k ? "\n" : "") + std::string("line ") + std::to_string(k);
  std::string bytes = file_entry(0, "BIG", "ZIP", 1, kD1, desc);
  ASSERT_TRUE(board_.write(db_rel(0), bytes));
  ASSERT_EQ(readfilelist(s, ar, 0), 2);
  std::string joined = text_of(s, 0) + "\n" + text_of(s, 1);
  EXPECT_EQ(joined, desc);
  EXPECT_EQ(std::string(file[1]->name), "");
  ASSERT_EQ(savefilelist(s, ar), 0);
  ASSERT_EQ(readfilelist(s, ar, 0), 2);
  EXPECT_EQ(text_of(s, 0) + "\n" + text_of(s, 1), desc);
  freefilelist(s);

  // A description of 60 lines made in memory is written whole: its lines
  // past the 49th follow with the same sequence number.
  std::snprintf(dirbbspath, sizeof dirbbspath, "C:\\YORL\\MAIN\\DIR0000.ADB");
  std::string big;
  for (int k = 0; k < 60; ++k) big += (k ? "\n" : "") + std::to_string(k);
  add_entry(s, 0, "HUGE", "TXT", 1, kD1, big);
  ASSERT_EQ(savefilelist(s, ar), 0);
  // One header and 60 description lines make 61 lines, or 3050 bytes. Reading them back splits
  // again after 50 lines, into 49 and 11 lines of text.
  EXPECT_EQ(board_.read(db_rel(0)).size(), 61u * 50);
  ASSERT_EQ(readfilelist(s, ar, 0), 2);
  EXPECT_EQ(text_of(s, 0) + "\n" + text_of(s, 1), big);
}

TEST_F(AreaDbTest, TableLimitRefusesTheLoadAndLosesNothing) {
  int ar = add_area("Files");
  // The first round fills the table exactly and must load; the second has one entry more and must
  // be refused.
  for (int extra = 0; extra < 2; ++extra) {
    SCOPED_TRACE(extra);
    std::string bytes;
    // The mask keeps the number within the 16 bits a line has for it. Low bytes repeat every 256
    // entries, which joins nothing, because every entry begins with a header.
    for (int k = 0; k < kMaxFiles + extra; ++k)
      bytes += file_entry(k & 0xFFFF, "F" + std::to_string(k), "ZIP", 1, kD1, "d");
    ASSERT_TRUE(board_.write(db_rel(0), bytes));
    int r = readfilelist(s, ar, 0);
    if (extra == 0) {
      EXPECT_EQ(r, kMaxFiles);
      freefilelist(s);
    } else {
      // Refusing the whole load matters because a save rewrites the database from the table:
      // keeping the first kMaxFiles entries would drop the rest from the file at the next save.
      EXPECT_EQ(r, kReadTooMany);
      EXPECT_EQ(Number_Files, 0);
      EXPECT_EQ(Current_Area, -1);
      EXPECT_EQ(board_.read(db_rel(0)), bytes);
    }
  }
}

// ---- Missing and unreadable databases -----------------------------------------

TEST_F(AreaDbTest, MissingDatabase) {
  // Mode 0 reports the missing database without asking. Mode 1 asks: "n" leaves the disk
  // untouched, "y" makes the download folder and an empty area in memory. The database file itself
  // appears at the first save, with zero bytes.
  int ar = add_area("Files", "C:\\FILES\\NEW");
  EXPECT_EQ(readfilelist(s, ar, 0), kReadMissing);

  open_headless("\"n\"");
  EXPECT_EQ(readfilelist(s, ar, 1), kReadDeclined);
  EXPECT_FALSE(board_.exists("FILES/NEW"));

  open_headless("\"y\"");
  EXPECT_EQ(readfilelist(s, ar, 1), 0);
  EXPECT_EQ(Current_Area, ar);
  EXPECT_TRUE(board_.exists("FILES/NEW"));
  EXPECT_FALSE(board_.exists(db_rel(0)));
  EXPECT_EQ(savefilelist(s, ar), 0);
  EXPECT_EQ(board_.read(db_rel(0)), "");
  EXPECT_TRUE(board_.exists(db_rel(0)));
}

// Runs fn in a child process without root's right to read every file.
template <typename Fn>
int run_unprivileged(Fn fn) {
  // A separate process, because a root process that gives up its user id with setuid cannot take
  // it back, and the later tests need the old rights.
  pid_t pid = ::fork();
  if (pid == 0) {
    // The group goes first: once the user id is changed, the process may no longer change its
    // group. Exit code 90 tells a failed drop apart from the results of fn. The child leaves
    // through _exit, so it never runs the exit handlers it inherited from the test program.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    ::_exit(fn());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by a signal is reported as 100 plus its number, for example 111 for signal 11, so a
  // crash in the child does not look like one of fn's own results.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(AreaDbTest, UnreadableDatabaseLoadsEmptyAndIsNotOverwritten) {
  int ar = add_area("Files", "C:\\FILES");
  board_.mkdirs("FILES");
  disk_file("FILES/ON.ZIP", 5, kD1);
  const std::string bytes = file_entry(0, "KEPT", "ZIP", 1, kD1, "precious");
  ASSERT_TRUE(board_.write(db_rel(0), bytes));
  ::chmod(board_.root().c_str(), 0755);
  ::chmod(board_.host("YORL").c_str(), 0777);
  ::chmod(board_.host("YORL/MAIN").c_str(), 0777);
  ::chmod(board_.host(db_rel(0)).c_str(), 0);
  // The body runs in the child, on a copy of the table. A failed EXPECT there would not reach the
  // parent's test result, so findings go back as the exit code, and what the save did is judged
  // from the file on disk.
  int code = run_unprivileged([&] {
    int n = readfilelist(s, ar, 1);
    if (n != 1 || file[0]->listed != 0) return 1;  // only the disk file, unlisted
    file[0]->listed = 1;                           // even a listed one is not written
    // The folder is writable for everyone, so file rights alone would not stop a save that puts a
    // new file in the old one's place; savefilelist itself has to hold back after a load that
    // could not read the database.
    savefilelist(s, ar);
    return 0;
  });
  EXPECT_EQ(code, 0);
  ::chmod(board_.host(db_rel(0)).c_str(), 0644);
  EXPECT_EQ(board_.read(db_rel(0)), bytes);
}

// ---- Reconcile with the download paths --------------------------------------

TEST_F(AreaDbTest, ReconcileWithTheDownloadPaths) {
  // The second path ends in a backslash and the others do not; both forms must find their files.
  int ar = add_area("Files", "C:\\P1", "C:\\P2\\", "C:\\P3");
  for (const char* d : {"P1", "P2", "P3"}) board_.mkdirs(d);
  const unsigned kOld = dos_date(1990, 5, 5);
  std::string bytes = file_entry(0, "FOOBAR", "ZIP", 11, kOld, "foobar") +
                      file_entry(1, "README", "TXT", 12, kOld, "readme") +
                      file_entry(2, "THIRD", "ZIP", 13, kOld, "third") +
                      file_entry(3, "MISSING", "ZIP", 777, kOld, "missing") +
                      file_entry(4, "DUP", "ZIP", 14, kOld, "first dup") +
                      file_entry(5, "DUP", "ZIP", 15, kOld, "second dup") +
                      file_entry(6, "lower", "zip", 16, kOld, "lower case") +
                      pct_line(7, "comment");
  ASSERT_TRUE(board_.write(db_rel(0), bytes));
  disk_file("P1/FOO.ZIP", 100, dos_date(2001, 1, 1));
  disk_file("P1/README", 200, dos_date(2002, 2, 2));
  disk_file("P1/DUP.ZIP", 300, dos_date(2003, 3, 3));
  disk_file("P2/DUP.ZIP", 400, dos_date(2004, 4, 4));
  disk_file("P3/THIRD.ZIP", 500, dos_date(2005, 5, 5));
  disk_file("P3/LOWER.ZIP", 600, dos_date(2000, 6, 6));
  // Neither a subdirectory nor a file whose name begins with a dot may become an entry. The count
  // below shows it: 8 entries from the database and 3 new ones from the disk make 11.
  board_.mkdirs("P1/SUBDIR");
  ASSERT_TRUE(board_.write("P1/.HIDDEN", "h"));

  ASSERT_EQ(readfilelist(s, ar, 1), 11);
  struct Want {
    std::string label;
    // The path is the index of the download path counted from 0, so a file in P3 has 2. Entries
    // without a disk file also have 0, so it means something only together with ondisk.
    int listed, ondisk, path;
    uint32_t size;
    unsigned date;
  };
  std::vector<Want> want = {
      {"FOOBAR.ZIP", 1, 0, 0, 11, kOld},
      {"README.TXT", 1, 0, 0, 12, kOld},
      {"THIRD.ZIP", 1, 1, 2, 500, dos_date(2005, 5, 5)},
      {"MISSING.ZIP", 1, 0, 0, 777, kOld},
      // The first of two entries of one name gets the disk file, from the
      // last path that holds it.
      {"DUP.ZIP", 1, 1, 1, 400, dos_date(2004, 4, 4)},
      {"DUP.ZIP", 1, 0, 0, 15, kOld},
      {"lower.zip", 1, 0, 0, 16, kOld},
      // The area is unsorted: the comment line stays after the entries.
      {"%comment", 1, 0, 0, 0, 0},
      // New unlisted entries in the order the paths were scanned.
      {"FOO.ZIP", 0, 1, 0, 100, dos_date(2001, 1, 1)},
      {"README", 0, 1, 0, 200, dos_date(2002, 2, 2)},
      {"LOWER.ZIP", 0, 1, 2, 600, dos_date(2000, 6, 6)},
  };
  ASSERT_EQ(Number_Files, static_cast<int>(want.size()));
  for (int i = 0; i < Number_Files; ++i) {
    SCOPED_TRACE(want[i].label);
    EXPECT_EQ(label(s, i), want[i].label);
    EXPECT_EQ(file[i]->listed, want[i].listed);
    EXPECT_EQ(file[i]->ondisk, want[i].ondisk);
    EXPECT_EQ(file[i]->path, want[i].path);
    EXPECT_EQ(file[i]->size, want[i].size);
    EXPECT_EQ(file[i]->date, want[i].date);
    if (!want[i].listed) {
      EXPECT_EQ(text_of(s, i), "");
    }
  }
  // The listed files: the 7 file entries read; the 3 found only on disk are
  // counted when they are listed.
  EXPECT_EQ(area[ar]->num_files(), 7);
  // The sum covers the files found on disk, including both copies of DUP.ZIP and the unlisted
  // ones. Sizes known only from the database, such as the 777 of MISSING.ZIP, are not in it.
  EXPECT_EQ(area[ar]->total_bytes(), 100 + 200 + 300 + 400 + 500 + 600);
  EXPECT_EQ(area[ar]->newest_date(), dos_date(2005, 5, 5));

  // The unlisted entries are not saved; the new sizes and dates are.
  ASSERT_EQ(savefilelist(s, ar), 0);
  ASSERT_EQ(readfilelist(s, ar, 0), 8);
  // THIRD was read with size 13 and took 500 from the disk; the save made that permanent. MISSING
  // has no disk file and keeps its recorded size.
  EXPECT_EQ(file[2]->size, 500u);
  EXPECT_EQ(file[3]->size, 777u);
}

TEST_F(AreaDbTest, FnmatchComparesBothPartsWhole) {
  struct Case {
    const char* name;
    const char* ext;
    const char* disk;
    int want;
  } cases[] = {
      {"FOO", "ZIP", "FOO.ZIP", 1},
      {"FOOBAR", "ZIP", "FOO.ZIP", 0},
      {"FOO", "ZIP", "FOOBAR.ZIP", 0},
      {"README", "TXT", "README", 0},
      {"README", "", "README", 1},
      {"README", "", "README.TXT", 0},
      {"foo", "zip", "FOO.ZIP", 0},
      {"FOO", "Z", "FOO.ZIP", 0},
      {"A", "", "A.", 1},
      {"", "", "", 1},
  };
  for (const Case& c : cases) {
    // Empties the table first, so that the entry added next is number 0, the one fnmatch is asked
    // about.
    freefilelist(s);
    add_entry(s, 0, c.name, c.ext, 0, 0, "");
    EXPECT_EQ(fnmatch(s, 0, c.disk), c.want) << c.name << "." << c.ext << " vs " << c.disk;
  }
}

// ---- The upload merge --------------------------------------------------------

TEST_F(AreaDbTest, UploadFilesMergeIntoTheirUploadAreas) {
  int plain = add_area("Files");
  int pub = add_area("Public Uploads");
  int priv = add_area("Private Uploads");
  ASSERT_TRUE(board_.write(db_rel(pub), file_entry(0, "OLD", "ZIP", 1, kD1, "old")));
  const std::string up =
      file_entry(0, "UP1", "ZIP", 2, kD2, "one") + file_entry(1, "UP2", "ZIP", 3, kD2, "two");
  ASSERT_TRUE(board_.write("YORL/MAIN/PUBDIR.ADB", up));
  ASSERT_TRUE(board_.write("YORL/MAIN/PRIVDIR.ADB", file_entry(0, "PRIV", "ZIP", 4, kD1, "p")));

  // An ordinary area leaves the upload files alone.
  ASSERT_TRUE(board_.write(db_rel(plain), ""));
  EXPECT_EQ(readfilelist(s, plain, 0), 0);
  EXPECT_TRUE(board_.exists("YORL/MAIN/PUBDIR.ADB"));

  EXPECT_EQ(readfilelist(s, pub, 0), 3);
  EXPECT_EQ(labels(s), (std::vector<std::string>{"OLD.ZIP", "UP1.ZIP", "UP2.ZIP"}));
  EXPECT_FALSE(board_.exists("YORL/MAIN/PUBDIR.ADB"));
  // The merge appends the upload lines byte for byte. The sequence numbers now run 0, 0, 1, which
  // does no harm, since each of these entries starts with a header.
  EXPECT_EQ(board_.read(db_rel(pub)), file_entry(0, "OLD", "ZIP", 1, kD1, "old") + up);
  freefilelist(s);
  EXPECT_EQ(readfilelist(s, pub, 0), 3);  // loading again finds no upload file
  freefilelist(s);

  // The private area: its database is created by the merge (mode 1, yes).
  open_headless("\"y\"");
  EXPECT_EQ(readfilelist(s, priv, 1), 1);
  EXPECT_EQ(labels(s), (std::vector<std::string>{"PRIV.ZIP"}));
  EXPECT_FALSE(board_.exists("YORL/MAIN/PRIVDIR.ADB"));
}

TEST_F(AreaDbTest, UploadMergeAlignsAfterAnIncompleteLastLine) {
  add_area("Files");
  int pub = add_area("Public Uploads");
  add_area("Private Uploads");
  const std::string old = file_entry(0, "OLD", "ZIP", 1, kD1, "old");
  // The database is 100 bytes of whole lines and 7 bytes more. Upload lines appended straight at
  // byte 107 would be read 7 bytes out of step, so the merge has to bring them to a line boundary.
  ASSERT_TRUE(board_.write(db_rel(pub), old + "garbage"));
  ASSERT_TRUE(board_.write("YORL/MAIN/PUBDIR.ADB", file_entry(0, "UP", "ZIP", 2, kD2, "up")));
  EXPECT_EQ(readfilelist(s, pub, 0), 2);
  EXPECT_EQ(labels(s), (std::vector<std::string>{"OLD.ZIP", "UP.ZIP"}));
}

TEST_F(AreaDbTest, UploadMergeWaitsForTheLockAndKeepsTheFileWhenItStaysTaken) {
  add_area("Files");
  int pub = add_area("Public Uploads");
  add_area("Private Uploads");
  // Small values keep the test short while the lock stays taken. The setting outlives the test, so
  // the last line sets larger values for the tests that follow.
  set_upload_lock_retry(2, 2, 1);
  const std::string old = file_entry(0, "OLD", "ZIP", 1, kD1, "old");
  const std::string up = file_entry(0, "UP", "ZIP", 2, kD2, "up");
  ASSERT_TRUE(board_.write(db_rel(pub), old));
  ASSERT_TRUE(board_.write("YORL/MAIN/PUBDIR.ADB", up));
  {
    // The open file holds the lock until the block ends and appender is destroyed. The load inside
    // must succeed with the old entry alone and change neither file; the load after the block does
    // the merge.
    platform::DosFile appender;
    ASSERT_EQ(open_upload_for_append("C:\\YORL\\MAIN\\PUBDIR.ADB", &appender), platform::kFileOk);
    EXPECT_EQ(readfilelist(s, pub, 0), 1);  // the upload waits for the next load
    EXPECT_EQ(board_.read("YORL/MAIN/PUBDIR.ADB"), up);
    EXPECT_EQ(board_.read(db_rel(pub)), old);
    freefilelist(s);
  }
  EXPECT_EQ(readfilelist(s, pub, 0), 2);
  EXPECT_FALSE(board_.exists("YORL/MAIN/PUBDIR.ADB"));
  set_upload_lock_retry(50, 10, 100);
}

TEST_F(AreaDbTest, DizImportCreatesWithoutAskingAndSkipsTheMerge) {
  add_area("Files");
  int pub = add_area("Public Uploads");
  add_area("Private Uploads");
  ASSERT_TRUE(board_.write("YORL/MAIN/PUBDIR.ADB", file_entry(0, "UP", "ZIP", 2, kD2, "up")));
  // With the flag set, mode 1 raises no question, though the database is missing and no key is
  // queued for an answer. The upload file must still be there afterwards.
  DIZ_Import = 1;
  EXPECT_EQ(readfilelist(s, pub, 1), 0);
  EXPECT_TRUE(board_.exists("YORL/MAIN/PUBDIR.ADB"));
}

// ---- Memory and disk failures ---------------------------------------------

TEST_F(AreaDbTest, OutOfMemoryLoadReleasesEverything) {
  int ar = add_area("Files", "C:\\DL");
  board_.mkdirs("DL");
  std::string bytes;
  for (int k = 0; k < 40; ++k) {
    std::string d = "line one of " + std::to_string(k);
    if (k % 3 == 0) d += "\nline two\nline three";
    bytes += file_entry(k, "F" + std::to_string(k), "ZIP", 1, kD1, d);
    // The offsets keep the sequence bytes of neighbouring groups apart: for k = 0 the low bytes
    // are 0, 232 and 208. The four values 0, 10, 20 and 30 each add a text entry and a percent
    // entry, 8 in all.
    if (k % 10 == 0) bytes += text_lines(k + 1000, k78) + pct_line(k + 2000, "pct");
  }
  ASSERT_TRUE(board_.write(db_rel(0), bytes));
  for (int k = 0; k < 10; ++k) disk_file("DL/NEW" + std::to_string(k) + ".ZIP", 3, kD2);

  for (int ems = 0; ems < 2; ++ems) {
    if (ems == 1) {
      platform::ems_configure(16);
      ASSERT_EQ(EMS_init(s), 0);
    }
    int loaded_at = -1;
    // Raises the memory limit in small steps until a load succeeds, so the failure lands at many
    // different points of the load, among them the database entries, their descriptions and the
    // disk files.
    for (long long extra = 1; extra < 60000 && loaded_at < 0; extra += 97) {
      SCOPED_TRACE(std::to_string(extra) + (ems ? " EMS" : " heap"));
      long long base = platform::far_in_use();
      platform::set_heap_budget(base + extra);
      int r = readfilelist(s, ar, 1);
      // The limit is lifted before the checks, so that nothing but the load runs short of memory.
      platform::set_heap_budget(0);
      if (r == kReadNoMemory) {
        EXPECT_EQ(Number_Files, 0);
        EXPECT_EQ(Current_Area, -1);
        // A failed load must give back everything it took. Any block left behind would raise the
        // use above base, which is measured just before the load.
        EXPECT_EQ(platform::far_in_use(), base);
        if (ems == 1) {
          EXPECT_EQ(YORL_Handle, 0);
        }
      } else {
        ASSERT_EQ(r, 40 + 8 + 10);
        loaded_at = static_cast<int>(extra);
        freefilelist(s);
        desc_freeall(s);
        EXPECT_EQ(platform::far_in_use(), base);
      }
    }
    // Without this check the test would also pass if every load in the range ran out of memory.
    EXPECT_GT(loaded_at, 0);
  }
}

TEST_F(AreaDbTest, FailedSaveKeepsTheOldDatabaseAndSaysWhy) {
  int ar = add_area("Files");
  const std::string old = file_entry(0, "OLD", "ZIP", 1, kD1, "old");
  PopupLog log;
  const std::string full =
      "Save Error | Couldn't open output DIR file | C:\\YORL\\MAIN\\DIR0000.ADB | The disk is "
      "full. | The changes to this area were not saved.";
  for (long fail_after : {0L, 1L, 3L}) {
    SCOPED_TRACE(fail_after);
    log.clear();
    ASSERT_TRUE(board_.write(db_rel(0), old));
    ASSERT_EQ(readfilelist(s, ar, 0), 1);
    // Together with OLD this makes 201 entries of two lines, 20100 bytes, so the save takes more
    // than the first few writes and the failure can strike part-way.
    for (int k = 0; k < 200; ++k) add_entry(s, 0, "N" + std::to_string(k), "ZIP", 5, kD2, "new");
    platform::safe_writer_fail_after(fail_after);
    EXPECT_EQ(savefilelist(s, ar), -1);
    platform::safe_writer_fail_after(-1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{full});
    EXPECT_EQ(board_.read(db_rel(0)), old);
    // The table is emptied after a failed save as well, so the changes are gone, as the popup
    // says. That is why each round loads the database again.
    EXPECT_EQ(Number_Files, 0);
    // The database and the areas' lock file, no temporary file.
    EXPECT_EQ(list("YORL/MAIN").size(), 2u) << "no temporary file left";
  }
  // A disk that fills up part-way through the writes.
  for (long long room : {0LL, 100LL, 5000LL}) {
    SCOPED_TRACE(room);
    log.clear();
    ASSERT_EQ(readfilelist(s, ar, 0), 1);
    for (int k = 0; k < 200; ++k) add_entry(s, 0, "N" + std::to_string(k), "ZIP", 5, kD2, "new");
    platform::disk_full_after(room);
    EXPECT_EQ(savefilelist(s, ar), -1);
    platform::disk_full_after(-1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{full});
    EXPECT_EQ(board_.read(db_rel(0)), old);
  }
  // A database folder that does not exist.
  log.clear();
  // No folder was made for this conference, so the same popup must give a different reason: the
  // missing folder, not a full disk.
  Conference = 7;
  std::snprintf(dirbbspath, sizeof dirbbspath, "C:\\YORL\\CONF0007\\DIR0000.ADB");
  add_entry(s, 0, "X", "ZIP", 1, kD1, "x");
  EXPECT_EQ(savefilelist(s, ar), -1);
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "Save Error | Couldn't open output DIR file | "
                             "C:\\YORL\\CONF0007\\DIR0000.ADB | The file or its folder does not "
                             "exist. | The changes to this area were not saved."});
  EXPECT_EQ(Number_Files, 0);
}

}  // namespace
}  // namespace yorl::test
