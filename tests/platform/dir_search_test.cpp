// Tests of the DOS directory services: wildcard rules, find first/next with
// attributes over a host directory (hidden, system, read-only, names DOS
// cannot show), rename, delete, directories, time stamps and free space.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/fs_fixture.h"

namespace yorl::platform {
namespace {

// Covers DOS name matching, directory searches and the calls that change or describe single
// entries, all running on a real host directory. The fixture lays out a tree of awkward names
// before each test and maps it as drive C. A search starts with first, goes on with next until
// that fails, and keeps its current hit in data and host_path. Results are compared in DOS form,
// while the exists and read_file helpers look at the host's own spelling.
TEST(DosWildmatch, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Matching behaves as if name and extension were padded with blanks to eight and three places.
  // FO?.TXT matches FO.TXT because '?' accepts the padding, but F?O fails on FO because its O
  // meets a blank. A '*' fills the rest of its own part only, so "*" alone asks for an empty
  // extension. Names that do not fit this form match nothing, not even *.*.
  const Case cases[] = {
      {"*.*", "FOO", true},
      {"*.*", "FOO.TXT", true},
      {"*", "FOO", true},
      {"*", "FOO.TXT", false},
      {"*.", "FOO", true},
      {"*.", "FOO.TXT", false},
      {"FOO.TXT", "FOO.TXT", true},
      {"foo.txt", "FOO.TXT", true},
      {"FOO.TXT", "foo.TxT", true},
      {"FOO.TXT", "FOO.TX", false},
      {"F?O.TXT", "FOO.TXT", true},
      {"FO?.TXT", "FO.TXT", true},
      {"F?O", "FO", false},
      {"????????.???", "A", true},
      {"?", "AB", false},
      {"*.T?T", "A.TXT", true},
      {"*.T??", "A.T", true},
      {"*.T??", "A", false},
      {"DIR*.ADB", "DIR01.ADB", true},
      {"DIR*.ADB", "DIR.ADB", true},
      {"DIR*.ADB", "DIX01.ADB", false},
      {"*A.TXT", "B.TXT", true},  // what follows '*' in a part is ignored
      {"*.*", "", false},
      {"*.*", "LONGFILENAME.TXT", false},
      {"*.*", ".HIDDEN", false},
      {"", "A", false},
      {"A*", "ABCDEFGH.X", false},
      {"A*.*", "ABCDEFGH.X", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_wildmatch(c.pattern, c.name), c.match)
        << "pattern: " << c.pattern << " name: " << c.name;
  }
}

class DirSearchTest : public testing::FsTest {
 protected:
  void SetUp() override {
    FsTest::SetUp();
    mkdir("c");
    mkdir("c/files");
    write_file("c/files/FILE1.TXT", "12345");
    write_file("c/files/file2.txt", "");
    write_file("c/files/README", "r");
    write_file("c/files/RO.TXT", "");
    ::chmod(host("c/files/RO.TXT").c_str(), 0444);
    write_file("c/files/dup.txt", "lower");
    write_file("c/files/DUP.TXT", "upper");
    mkdir("c/files/SubDir");
    write_file("c/files/.hide", "");
    write_file("c/files/Long File Name.txt", "");
    write_file("c/files/toolongname.txt", "");
    write_file("c/files/.a long hidden name", "");
    ::mkfifo(host("c/files/FIFO").c_str(), 0600);
    EXPECT_EQ(::symlink("nowhere", host("c/files/DANGLING").c_str()), 0);
    set_drive_map({Mount{'C', host("c")}, Mount{'D', host("d")}});
  }

  // Runs one search to its end and collects the DOS names in the order they are returned. The
  // skipped count is read after the last step, and a null pointer means the caller does not need
  // it.
  std::vector<std::string> names(const std::string& pattern, uint8_t attrs, int* skipped) {
    std::vector<std::string> out;
    DirSearch ds;
    if (ds.first(pattern, attrs) == 0) {
      do {
        out.push_back(ds.data().name);
      } while (ds.next() == 0);
    }
    // Once a search has ended or found nothing, further calls must keep failing.
    EXPECT_EQ(ds.next(), -1);
    if (skipped != nullptr) *skipped = ds.skipped();
    return out;
  }
};

TEST_F(DirSearchTest, AttributesSelectWhatIsFound) {
  using V = std::vector<std::string>;
  struct Case {
    const char* pattern;
    uint8_t attrs;
    V found;
  };
  // The directory, hidden and system bits add entries to the ordinary files; they do not narrow
  // the list. Read-only files are returned even with attribute 0. The FIFO counts as a system
  // entry, the dangling link appears in no list, and the results are in sorted order. The root
  // itself has no name to find, so "C:\\" gives nothing.
  const Case cases[] = {
      {"C:\\FILES\\*.*", 0, V{"DUP.TXT", "FILE1.TXT", "FILE2.TXT", "README", "RO.TXT"}},
      {"C:\\FILES\\*.*", kAttrReadOnly | kAttrArchive,
       V{"DUP.TXT", "FILE1.TXT", "FILE2.TXT", "README", "RO.TXT"}},
      {"C:\\FILES\\*.*", kAttrDirectory,
       V{"DUP.TXT", "FILE1.TXT", "FILE2.TXT", "README", "RO.TXT", "SUBDIR"}},
      {"C:\\FILES\\*.*", kAttrHidden,
       V{".HIDE", "DUP.TXT", "FILE1.TXT", "FILE2.TXT", "README", "RO.TXT"}},
      {"C:\\FILES\\*.*", kAttrSystem,
       V{"DUP.TXT", "FIFO", "FILE1.TXT", "FILE2.TXT", "README", "RO.TXT"}},
      {"C:\\FILES\\*", 0, V{"README"}},
      {"c:/files/*.txt", 0, V{"DUP.TXT", "FILE1.TXT", "FILE2.TXT", "RO.TXT"}},
      {"C:\\FILES\\FILE?.TXT", 0, V{"FILE1.TXT", "FILE2.TXT"}},
      {"C:\\FILES\\file2.txt", 0, V{"FILE2.TXT"}},
      {"C:\\FILES\\SUBDIR", 0, V{}},
      {"C:\\FILES\\SUBDIR", kAttrDirectory, V{"SUBDIR"}},
      {"C:\\FILES", kAttrDirectory, V{"FILES"}},
      {"C:\\FILES\\NOTHING.*", 0xFF, V{}},
      {"C:\\NODIR\\*.*", 0xFF, V{}},
      {"C:\\", kAttrDirectory, V{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(c.pattern, c.attrs, nullptr), c.found)
        << "pattern: " << c.pattern << " attrs: " << int(c.attrs);
  }
}

TEST_F(DirSearchTest, NamesDosCannotShowAreCounted) {
  // Starting from -1 shows that the count was really stored.
  int skipped = -1;
  names("C:\\FILES\\*.*", 0, &skipped);
  // "Long File Name.txt", "toolongname.txt", ".a long hidden name", and the
  // second of dup.txt / DUP.TXT.
  EXPECT_EQ(skipped, 4);
  // One name is looked up, not listed: nothing is passed over.
  names("C:\\FILES\\README", 0, &skipped);
  EXPECT_EQ(skipped, 0);
  mkdir("c/clean");
  names("C:\\CLEAN\\*.*", 0, &skipped);
  EXPECT_EQ(skipped, 0);
}

TEST_F(DirSearchTest, HitDetails) {
  // The stamp is 31 December 1991, 23:59:59 local time; tm counts years from 1900 and months from
  // 0. With tm_isdst at -1, mktime works out daylight saving itself.
  struct tm tm {};
  tm.tm_year = 91;
  tm.tm_mon = 11;
  tm.tm_mday = 31;
  tm.tm_hour = 23;
  tm.tm_min = 59;
  tm.tm_sec = 59;
  tm.tm_isdst = -1;
  // UTIME_OMIT leaves the access time alone, so only the modification time is set.
  struct timespec ts[2] = {{0, UTIME_OMIT}, {mktime(&tm), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, host("c/files/FILE1.TXT").c_str(), ts, 0), 0);
  DirSearch ds;
  ASSERT_EQ(ds.first("C:\\FILES\\FILE1.TXT", 0), 0);
  EXPECT_EQ(ds.data().name, "FILE1.TXT");
  EXPECT_EQ(ds.data().size, 5u);
  // The date packs years since 1980, month and day: 1991 gives 11, so the value is 5632 + 384 + 31
  // = 6047.
  EXPECT_EQ(ds.data().date, (11 << 9) | (12 << 5) | 31);
  // Seconds are stored in steps of two, so 59 becomes 29.
  EXPECT_EQ(ds.data().time, (23 << 11) | (59 << 5) | 29);
  EXPECT_EQ(ds.data().attrib, kAttrArchive);
  EXPECT_EQ(ds.host_path(), host("c/files/FILE1.TXT"));
  ASSERT_EQ(ds.first("C:\\FILES\\RO.TXT", 0), 0);
  EXPECT_EQ(ds.data().attrib, kAttrArchive | kAttrReadOnly);
  ASSERT_EQ(ds.first("C:\\FILES\\SUBDIR", kAttrDirectory), 0);
  EXPECT_EQ(ds.data().attrib, kAttrDirectory);
  // The host path keeps the spelling on disk, although the search asked for SUBDIR.
  EXPECT_EQ(ds.host_path(), host("c/files/SubDir"));
  // Of two host names that differ in case, the upper-case one is found.
  ASSERT_EQ(ds.first("C:\\FILES\\DUP.TXT", 0), 0);
  // Both files hold five bytes, so the path and not the size tells which one was found.
  EXPECT_EQ(ds.host_path(), host("c/files/DUP.TXT"));
  EXPECT_EQ(ds.data().size, 5u);
  // An unmapped drive gives -2, which callers can tell from -1 for no match.
  EXPECT_EQ(ds.first("Q:\\*.*", 0), -2);
  EXPECT_EQ(ds.first("C:\\FILES\\LONGFILENAME.*", 0), -1);
  EXPECT_EQ(ds.next(), -1);
  EXPECT_EQ(ds.host_path(), "");
}

TEST_F(DirSearchTest, DatesOutsideTheDosRangeAreClamped) {
  struct timespec ts[2] = {{0, UTIME_OMIT}, {0, 0}};  // 1970
  ASSERT_EQ(::utimensat(AT_FDCWD, host("c/files/README").c_str(), ts, 0), 0);
  FindData fd;
  ASSERT_EQ(dos_stat("C:\\FILES\\README", &fd), 0);
  // The year field is 0 for 1980, so the earliest DOS date, 1 January 1980, is 32 + 1 = 33.
  EXPECT_EQ(fd.date, (1 << 5) | 1);
  EXPECT_EQ(fd.time, 0);
}

TEST_F(DirSearchTest, RenameDeleteMkdir) {
  // The steps depend on each other: NEW.TXT made here is renamed, moved to the root and deleted
  // further down.
  EXPECT_EQ(dos_rename("C:\\FILES\\FILE1.TXT", "C:\\FILES\\NEW.TXT"), 0);
  EXPECT_TRUE(exists("c/files/NEW.TXT"));
  EXPECT_FALSE(exists("c/files/FILE1.TXT"));
  // DOS never renames over an existing file.
  EXPECT_EQ(dos_rename("C:\\FILES\\NEW.TXT", "C:\\FILES\\README"), -1);
  EXPECT_EQ(read_file("c/files/README"), "r");
  // A change of case only takes the name as written.
  EXPECT_EQ(dos_rename("C:\\FILES\\FILE2.TXT", "C:\\FILES\\FILE2.TXT"), 0);
  EXPECT_TRUE(exists("c/files/FILE2.TXT"));
  EXPECT_FALSE(exists("c/files/file2.txt"));
  EXPECT_EQ(dos_rename("C:\\FILES\\FILE2.TXT", "C:\\FILES\\FILE2.TXT"), 0);
  EXPECT_EQ(dos_rename("C:\\FILES\\NEW.TXT", "C:\\NEW.TXT"), 0);  // move within a drive
  EXPECT_TRUE(exists("c/NEW.TXT"));
  EXPECT_EQ(dos_rename("C:\\FILES\\MISSING", "C:\\FILES\\X"), -1);
  EXPECT_EQ(dos_rename("C:\\NEW.TXT", "D:\\NEW.TXT"), -1);
  EXPECT_EQ(dos_rename("Q:\\A", "Q:\\B"), kFileInvalidDrive);
  EXPECT_EQ(dos_rename("C:\\*.TXT", "C:\\X.TXT"), -1);

  EXPECT_EQ(dos_unlink("C:\\NEW.TXT"), 0);
  EXPECT_FALSE(exists("c/NEW.TXT"));
  EXPECT_EQ(dos_unlink("C:\\NEW.TXT"), -1);
  // The host's unlink goes by the permissions of the directory, not of the file, so dos_unlink has
  // to refuse this itself.
  EXPECT_EQ(dos_unlink("C:\\FILES\\RO.TXT"), -1);  // read-only
  EXPECT_TRUE(exists("c/files/RO.TXT"));
  EXPECT_EQ(dos_unlink("C:\\FILES\\SUBDIR"), -1);
  // The link itself is removed; its missing target does not matter.
  EXPECT_EQ(dos_unlink("C:\\FILES\\DANGLING"), 0);
  EXPECT_EQ(dos_unlink("Q:\\X"), kFileInvalidDrive);

  EXPECT_EQ(dos_mkdir("C:\\FILES\\NewDir"), 0);
  EXPECT_TRUE(exists("c/files/NewDir"));
  // NewDir already exists under another case, and in DOS terms that is the same name.
  EXPECT_EQ(dos_mkdir("C:\\FILES\\NEWDIR"), -1);
  EXPECT_EQ(dos_mkdir("C:\\A\\B"), -1);  // one level only
  EXPECT_EQ(dos_mkdir("C:\\"), -1);
  EXPECT_EQ(dos_mkdir("Q:\\X"), kFileInvalidDrive);
  EXPECT_EQ(dos_rmdir("C:\\FILES\\NEWDIR"), 0);
  EXPECT_FALSE(exists("c/files/NewDir"));
  EXPECT_EQ(dos_rmdir("C:\\FILES"), -1);  // not empty
}

TEST_F(DirSearchTest, StatAndFileTimes) {
  FindData fd;
  // The root can be described here, although a search for it finds nothing.
  ASSERT_EQ(dos_stat("C:\\", &fd), 0);
  EXPECT_EQ(fd.attrib & kAttrDirectory, kAttrDirectory);
  ASSERT_EQ(dos_stat("c:\\files\\readme", &fd), 0);
  EXPECT_EQ(fd.name, "README");
  EXPECT_EQ(fd.size, 1u);
  EXPECT_EQ(dos_stat("C:\\FILES\\NONE", &fd), -1);
  EXPECT_EQ(dos_stat("Q:\\", &fd), kFileInvalidDrive);
  // This is 19 December 2026, 08:30:14: 46 years after 1980, and 7 steps of two seconds. An even
  // second survives the round trip exactly.
  uint16_t date = (46 << 9) | (12 << 5) | 19;
  uint16_t time = (8 << 11) | (30 << 5) | 7;
  ASSERT_EQ(dos_set_ftime("C:\\FILES\\README", date, time), 0);
  ASSERT_EQ(dos_stat("C:\\FILES\\README", &fd), 0);
  EXPECT_EQ(fd.date, date);
  EXPECT_EQ(fd.time, time);
  EXPECT_EQ(dos_set_ftime("C:\\FILES\\NONE", date, time), -1);
}

TEST_F(DirSearchTest, DiskFree) {
  EXPECT_GT(dos_disk_free('C'), 0);
  EXPECT_GE(dos_disk_free('c'), 0);
  // -1 marks an unmapped drive, so it cannot be mistaken for a full disk with 0 bytes free.
  EXPECT_EQ(dos_disk_free('Q'), -1);
}

// A name looked up and not found is remembered with the folder's listing,
// so testing many absent names (a pending file for every area) reads the
// folder once. A name made afterwards under another case must still be
// found: in a folder whose time had settled before it was read, the new
// time says it changed; in a folder changed just before (here: a time still
// to come, which stays young however slow the run), the time may not move
// within the file system's clock tick (simulated by putting it back), so
// that folder is read again at each miss.
TEST_F(DirSearchTest, NameMadeAfterAMissIsFound) {
  struct Case {
    const char* what;
    time_t age;         // seconds the folder's time lies before now
    bool restore_time;  // the change leaves the folder's time as it was
  };
  const Case cases[] = {
      {"settled folder", 3600, false},
      {"young folder, time unchanged", -60, true},
      {"young folder", -60, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string dir = "c/files/W" + std::to_string(n);
    const std::string dos = "C:\\FILES\\W" + std::to_string(n++);
    mkdir(dir);
    write_file(dir + "/OTHER.TXT", "x");
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const struct timespec when[2] = {{now.tv_sec - c.age, 0}, {now.tv_sec - c.age, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, host(dir).c_str(), when, 0), 0);
    DirSearch ds;
    EXPECT_EQ(ds.first(dos + "\\DIR0007.NEW", 0), -1) << c.what;
    EXPECT_EQ(ds.first(dos + "\\DIR0007.NEW", 0), -1) << c.what;
    write_file(dir + "/dir0007.new", "pending");
    if (c.restore_time) {
      ASSERT_EQ(::utimensat(AT_FDCWD, host(dir).c_str(), when, 0), 0);
    }
    ASSERT_EQ(ds.first(dos + "\\DIR0007.NEW", 0), 0) << c.what;
    EXPECT_EQ(ds.data().name, "DIR0007.NEW") << c.what;
    EXPECT_EQ(ds.data().size, 7u) << c.what;
    // And gone again once it is removed.
    ASSERT_EQ(::unlink(host(dir + "/dir0007.new").c_str()), 0);
    EXPECT_EQ(ds.first(dos + "\\DIR0007.NEW", 0), -1) << c.what;
  }
}

}  // namespace
}  // namespace yorl::platform
