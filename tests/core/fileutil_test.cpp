// Tests of the file and directory helpers on a temporary drive C: (and D:).
#include "core/fileutil.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos_path.h"
#include "support/files.h"

namespace yorl {
namespace {

// Gives each test an empty drive C: and D: in a fresh temporary directory. The drive map and the
// current directory belong to the whole process, so tests of this fixture cannot share a process
// at the same time.
class FileUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the chosen name in place of the X characters.
    char tmpl[] = "/tmp/yorl_fileutil_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ASSERT_EQ(mkdir((root_ + "/c").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "/d").c_str(), 0755), 0);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    ASSERT_EQ(chdir((root_ + "/c").c_str()), 0);
    platform::set_drive_map({{'C', root_ + "/c"}, {'D', root_ + "/d"}});
  }
  void TearDown() override {
    // Leave the tree before deleting it; otherwise the process would stand in a removed directory
    // and getcwd in the next SetUp would fail.
    ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  // Takes a path with forward slashes in the exact case stored on disk, which lets tests see what
  // name a DOS path really produced. It reaches drive C: only.
  std::string host(const std::string& rel) { return root_ + "/c/" + rel; }
  void make_dir(const std::string& rel) { ASSERT_EQ(mkdir(host(rel).c_str(), 0755), 0) << rel; }
  // The stream closes on return, so the bytes are in the file before the code under test opens it.
  // The directory must already exist.
  void write(const std::string& rel, const std::string& bytes) {
    std::ofstream f(host(rel), std::ios::binary);
    f << bytes;
  }
  std::string slurp(const std::string& rel) { return test::read_file(host(rel)); }
  bool is_dir(const std::string& rel) {
    struct stat st {};
    return stat(host(rel).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  std::string root_;
  std::string old_cwd_;
};

// Results are 1 for found, 0 for missing and -2 for a drive that is not mapped. A last part with a
// dot is taken as a file name and dropped, so "C:\NOPE.1" only checks the root and gives 1, while
// "C:\NOPE.1\SUB" is looked up whole and gives 0.
TEST_F(FileUtilTest, Chkpath) {
  make_dir("DIR");
  make_dir("REL.1");
  // The name has no dot, so the lookup keeps it and meets the file itself.
  write("DIR/PLAIN", "x");
  struct Case {
    const char* path;
    int want;
  } cases[] = {
      {"C:\\", 1},
      {"C:", 1},
      {"D:\\", 1},
      {"", 1},  // the current drive's root
      {"Q:\\X", -2},
      {"q:\\", -2},
      {"C:\\DIR", 1},
      {"c:\\dir", 1},
      {"C:DIR", 1},  // from the root of the drive
      {"\\DIR", 1},  // the current drive
      {"DIR", 1},
      {"C:\\NODIR", 0},
      {"D:\\DIR", 0},
      {"C:\\DIR\\PLAIN", 1},     // a file counts
      {"C:\\DIR\\FILE.TXT", 1},  // names a file: its directory is checked
      {"C:\\NODIR\\FILE.TXT", 0},
      {"C:\\FILE.TXT", 1},  // a file in the root: the root is checked
      {"C:\\REL.1", 1},     // checked one level up
      {"C:\\NOPE.1", 1},    // likewise: the root exists
      {"C:\\NOPE.1\\SUB", 0},
      {"C:\\DIR\\", 0},  // an empty name matches nothing
      {"C:\\D*", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chkpath(c.path), c.want) << '"' << c.path << '"';
  }
  // Testing a drive leaves the current drive as it was.
  EXPECT_EQ(platform::get_current_drive(), 'C');
  // Repeated from D: because a check that always went back to C: would pass the test above.
  platform::set_current_drive('D');
  EXPECT_EQ(chkpath("Q:\\"), -2);
  EXPECT_EQ(chkpath("\\"), 1);
  EXPECT_EQ(platform::get_current_drive(), 'D');
}

TEST_F(FileUtilTest, MakepathCreatesEveryMissingLevel) {
  EXPECT_EQ(makepath("C:\\A\\B\\C"), 1);
  EXPECT_TRUE(is_dir("A/B/C"));
  EXPECT_EQ(makepath("C:\\A\\B\\C"), 1);  // already there
  EXPECT_EQ(makepath("c:\\lower\\case"), 1);
  // The lower-case path must be created in upper case; on a case-sensitive host file system this
  // check fails otherwise.
  EXPECT_TRUE(is_dir("LOWER/CASE"));
  EXPECT_EQ(makepath("C:\\T\\U\\"), 1);  // a trailing backslash is ignored
  EXPECT_TRUE(is_dir("T/U"));
  EXPECT_EQ(makepath("Q:\\X"), -2);
  EXPECT_EQ(makepath("C:\\"), 1);
}

// Only the last part is judged by its dot, by the same rule as in chkpath.
// "C:\YORL\CONF1\AREAS.LST" makes YORL and CONF1 and leaves the file itself to the caller.
TEST_F(FileUtilTest, MakepathOfAFileNameCreatesItsDirectory) {
  EXPECT_EQ(makepath("C:\\YORL\\CONF1\\AREAS.LST"), 1);
  EXPECT_TRUE(is_dir("YORL/CONF1"));
  EXPECT_FALSE(is_dir("YORL/CONF1/AREAS.LST"));
  // A level whose name holds a dot is still a directory on the way.
  EXPECT_EQ(makepath("C:\\PUB\\REL.1\\SUB\\FILE.TXT"), 1);
  EXPECT_TRUE(is_dir("PUB/REL.1/SUB"));
  EXPECT_FALSE(is_dir("PUB/REL.1/SUB/FILE.TXT"));
}

// A file already holds the name BLOCK, so no directory can be made below it. The result is 0,
// distinct from the -2 of an unmapped drive.
TEST_F(FileUtilTest, MakepathReportsALevelThatCannotBeCreated) {
  write("BLOCK", "a file where a directory should go");
  EXPECT_EQ(makepath("C:\\BLOCK\\SUB"), 0);
  EXPECT_EQ(chkpath("C:\\BLOCK\\SUB"), 0);
}

// Wildcards are allowed, but directories and names starting with a dot do not count. An unmapped
// drive gives plain 0 here, unlike chkpath.
TEST_F(FileUtilTest, FexistFindsOrdinaryFilesOnly) {
  make_dir("DIR");
  make_dir("DIR/SUBDIR");
  write("DIR/ONE.TXT", "1");
  write("DIR/.HIDDEN", "h");
  struct Case {
    const char* name;
    int want;
  } cases[] = {
      {"C:\\DIR\\ONE.TXT", 1}, {"c:\\dir\\one.txt", 1}, {"C:\\DIR\\*.TXT", 1},
      {"C:\\DIR\\O?E.*", 1},   {"C:\\DIR\\TWO.TXT", 0}, {"C:\\DIR\\SUBDIR", 0},
      {"C:\\DIR\\.HIDDEN", 0}, {"C:\\NODIR\\*.*", 0},   {"Q:\\ONE.TXT", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(fexist(c.name), c.want) << c.name;
}

TEST_F(FileUtilTest, FeraseDeletes) {
  write("GONE.TXT", "x");
  EXPECT_EQ(ferase("C:\\GONE.TXT"), 0);
  EXPECT_EQ(fexist("C:\\GONE.TXT"), 0);
  EXPECT_EQ(ferase("C:\\GONE.TXT"), -1);
}

// A count of 34 yields at most 33 lines, so 100 lines arrive as 33, 33, 33 and 1, then 0 at the
// end. A full block is 33 * 22 = 726 bytes.
TEST_F(FileUtilTest, ReadlinesReturnsBlocksOfWholeLines) {
  std::string text;
  for (int i = 0; i < 100; ++i) {
    char line[32];
    snprintf(line, sizeof line, "LINE %03d abcdefghijk\r\n", i);  // 20 characters + CR LF
    text += line;
  }
  write("CNAMES", text);
  platform::DosFile f;
  ASSERT_EQ(f.open("C:\\CNAMES", platform::kOpenRead, false), platform::kFileOk);
  char buf[34 * 80];
  const size_t kLine = 22;
  int want_lines[] = {33, 33, 33, 1, 0};
  size_t pos = 0;
  for (int lines : want_lines) {
    int n = readlines(f, buf, 34);
    ASSERT_EQ(n, static_cast<int>(lines * kLine)) << "block at " << pos;
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), text.substr(pos, static_cast<size_t>(n)));
    pos += static_cast<size_t>(n);
    // Whatever was read beyond the last whole line must be given back, or the next block would
    // start in the middle of a line.
    EXPECT_EQ(f.tell(), static_cast<long>(pos));
  }
}

// The two whole lines take 5 bytes each, hence 10. The unfinished tail is never delivered, so a
// loop that runs until 0 ends with those bytes unread.
TEST_F(FileUtilTest, ReadlinesNeverReturnsALineWithoutLineFeed) {
  write("TAIL", "one\r\ntwo\r\nno end");
  platform::DosFile f;
  ASSERT_EQ(f.open("C:\\TAIL", platform::kOpenRead, false), platform::kFileOk);
  char buf[10 * 80];
  EXPECT_EQ(readlines(f, buf, 10), 10);
  EXPECT_EQ(readlines(f, buf, 10), 0);
  EXPECT_EQ(f.tell(), 10);  // left right after the last whole line
}

// The count is limited to 100, so asking for 500 gives 99 lines of one byte each. The buffer
// matches that limit: 100 * 80 = 8000 bytes.
TEST_F(FileUtilTest, ReadlinesCapsTheCount) {
  write("SHORT", std::string(5000, '\n'));
  platform::DosFile f;
  ASSERT_EQ(f.open("C:\\SHORT", platform::kOpenRead, false), platform::kFileOk);
  auto buf = std::make_unique<char[]>(8000);  // the largest block there is
  EXPECT_EQ(readlines(f, buf.get(), 500), 99);
  EXPECT_EQ(f.tell(), 99);
  EXPECT_EQ(readlines(f, buf.get(), 1), 0);  // count - 1 = no lines at all
  EXPECT_EQ(f.tell(), 99);
}

// Only the very last byte matters; a Ctrl-Z further in stays. One byte becomes CR LF, so "xyz"
// with its Ctrl-Z grows from 4 to 5 bytes. The result is 1 when replaced, 0 when left alone and -1
// when the file cannot be opened.
TEST_F(FileUtilTest, FNoeofReplacesATrailingCtrlZ) {
  struct Case {
    std::string before;
    int want;
    std::string after;
  } cases[] = {
      {"xyz\x1a", 1, "xyz\r\n"},
      {"\x1a", 1, "\r\n"},
      {"abc\r\n", 0, "abc\r\n"},
      {"a\x1a"
       "b",
       0,
       "a\x1a"
       "b"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    // Opening for output truncates, so nothing of the previous case remains.
    write("HEADER.TXT", c.before);
    EXPECT_EQ(f_noeof("C:\\HEADER.TXT"), c.want) << testing::PrintToString(c.before);
    EXPECT_EQ(slurp("HEADER.TXT"), c.after) << testing::PrintToString(c.before);
  }
  EXPECT_EQ(f_noeof("C:\\MISSING.TXT"), -1);
  EXPECT_EQ(f_noeof("Q:\\HEADER.TXT"), -1);
}

}  // namespace
}  // namespace yorl
