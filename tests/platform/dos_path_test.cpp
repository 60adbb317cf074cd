// Tests of the drive map and DOS paths: YORL_DRIVES parsing, canonical paths,
// resolution to host names (case, new names), the reverse mapping, the
// current drive and directories, YORL_Dir, and hostile inputs.
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/dos_file.h"
#include "platform/fs_fixture.h"
#include "platform/process.h"

namespace yorl::platform {
namespace {

using testing::FsTest;

// Each case writes the parsed mounts back as letter=host joined by "|", so one string compares the
// order, the letter case and the normalised host paths. Mounts stay in the order written:
// "D=/d;C=/c" must give D first. That order matters because set_drive_map falls back to the first
// mount.
TEST(DriveMapParse, Table) {
  struct Case {
    std::string value;
    bool ok;
    std::string mounts;  // "C=/x|D=/y"
  };
  const Case cases[] = {
      {"C=/srv/bbs/c;D=/mnt/cd", true, "C=/srv/bbs/c|D=/mnt/cd"},
      {"c=/x", true, "C=/x"},
      {"C=/", true, "C=/"},
      {"C=/x/", true, "C=/x"},
      {"C=/a//b/./c/..", true, "C=/a/b"},
      {"C=/x;", true, "C=/x"},
      {" C = /x ; D=/y", true, "C=/x|D=/y"},
      {"C:=/x", true, "C=/x"},
      {"D=/d;C=/c", true, "D=/d|C=/c"},
      {"", false, ""},
      {";", false, ""},
      {"C", false, ""},
      {"C=", false, ""},
      {"C=relative/dir", false, ""},
      {"CD=/x", false, ""},
      {"1=/x", false, ""},
      {"=/x", false, ""},
      {"C=/x;C=/y", false, ""},
      {"C=/x;c=/y", false, ""},
      {"C=/x;D", false, ""},
      {std::string("C=/a\0b", 6), false, ""},
  };
  for (const Case& c : cases) {
    // The vector starts with a junk mount so that the comparison also proves parse_drive_map
    // replaces the old content. On a refused value the expected string is empty, so failure must
    // leave no mounts behind, not even those before the bad entry, as in "C=/x;D".
    std::vector<Mount> out{Mount{'Z', "/junk"}};
    EXPECT_EQ(parse_drive_map(c.value, &out), c.ok) << "value: " << c.value;
    std::string got;
    for (const Mount& m : out) {
      if (!got.empty()) got += "|";
      got += std::string(1, m.letter) + "=" + m.host;
    }
    EXPECT_EQ(got, c.mounts) << "value: " << c.value;
  }
}

// The rule is one to eight characters, then optionally a dot and one to three more. Both letter
// cases and bytes from 0x80 pass, while control characters, spaces, separators and wildcards fail.
// "A." fails here although dos_fullpath accepts "FOO." and drops the dot, so the two checks are
// not interchangeable.
TEST(Valid83, Table) {
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"A", true},          {"ABCDEFGH", true},     {"ABCDEFGH.TXT", true},
      {"dir01.adb", true},  {"$X~1!#%&.()@", true}, {"A-B_C{}", true},
      {"ABCDEFGHI", false}, {"A.TXTX", false},      {".", false},
      {"..", false},        {".TXT", false},        {"A.", false},
      {"A.B.C", false},     {"A B", false},         {"A*", false},
      {"A?", false},        {"A+B", false},         {"A,B", false},
      {"A;B", false},       {"A=B", false},         {"A[B]", false},
      {"A|B", false},       {"A\"B", false},        {"A/B", false},
      {"A\\B", false},      {"A:B", false},         {"", false},
      {"A<B>", false},      {"\x01", false},        {"\x80\xFF", true},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_83(c.name), c.ok) << "name: " << c.name;
}

// Gives each test two small drives. The host directories are spelled in mixed case (Pcb, work) so
// that a DOS name in capitals matches only if the lookup ignores case.
class DosPathTest : public FsTest {
 protected:
  void SetUp() override {
    FsTest::SetUp();
    mkdir("c");
    mkdir("c/Pcb");
    mkdir("c/Pcb/work");
    mkdir("d");
    mkdir("d/cd");
    // The directories exist before the map is set, because set_drive_map also derives the current
    // drive and directory from the host working directory.
    set_drive_map({Mount{'C', host("c")}, Mount{'D', host("d")}});
  }
};

TEST_F(DosPathTest, FullPathTable) {
  // Relative inputs below build on this directory. D: is never given one, so "D:FOO" must start at
  // its root and yield D:\FOO.
  ASSERT_EQ(set_current_dir("C:\\PCB\\WORK"), kPathOk);
  struct Case {
    std::string in;
    int result;
    std::string out;
  };
  // Builds the longest accepted path. The loop adds nine characters at a time to the two of "C:"
  // and stops at 2 + 8 * 9 = 74; the next line adds a backslash and four X to reach 79.
  std::string long79 = "C:";
  while (long79.size() + 9 <= 79) long79 += "\\ABCDEFGH";
  long79 += "\\" + std::string(79 - long79.size() - 1, 'X');  // exactly 79 characters
  // The last component becomes XXXXY, still a legal name, so only the length can be the reason for
  // refusal.
  std::string long80 = long79 + "Y";
  // The over-long inputs fix which error wins: 100000 letters give kPathTooLong rather than
  // kPathBadName, and 100000 backslashes are too long although shorter runs of separators collapse
  // to one. Wildcards are accepted in the last component only, and ".." at the root stays at the
  // root.
  const Case cases[] = {
      {"C:\\pcb\\dir01", kPathOk, "C:\\PCB\\DIR01"},
      {"c:/pcb/x.txt", kPathOk, "C:\\PCB\\X.TXT"},
      {"DIR01.ADB", kPathOk, "C:\\PCB\\WORK\\DIR01.ADB"},
      {"SUB\\X", kPathOk, "C:\\PCB\\WORK\\SUB\\X"},
      {"sub/x", kPathOk, "C:\\PCB\\WORK\\SUB\\X"},
      {"..\\X", kPathOk, "C:\\PCB\\X"},
      {"\\X", kPathOk, "C:\\X"},
      {"C:", kPathOk, "C:\\PCB\\WORK"},
      {"C:.", kPathOk, "C:\\PCB\\WORK"},
      {"D:FOO", kPathOk, "D:\\FOO"},
      {"d:", kPathOk, "D:\\"},
      {"C:\\..", kPathOk, "C:\\"},
      {"C:\\..\\..\\X", kPathOk, "C:\\X"},
      {"C:\\PCB\\", kPathOk, "C:\\PCB"},
      {"C:\\PCB\\\\\\X", kPathOk, "C:\\PCB\\X"},
      {"C:\\", kPathOk, "C:\\"},
      {"C:\\PCB\\.\\X", kPathOk, "C:\\PCB\\X"},
      {"FOO.", kPathOk, "C:\\PCB\\WORK\\FOO"},
      {"*.*", kPathOk, "C:\\PCB\\WORK\\*.*"},
      {"C:\\DIR?.ADB", kPathOk, "C:\\DIR?.ADB"},
      {"C:\\*.", kPathOk, "C:\\*."},
      {long79, kPathOk, long79},
      {"", kPathBadName, ""},
      {"Q:\\X", kPathInvalidDrive, ""},
      {"q:", kPathInvalidDrive, ""},
      {"1:\\X", kPathInvalidDrive, ""},
      {":", kPathBadName, ""},
      {"C:\\LONGFILENAME", kPathBadName, ""},
      {"C:\\A.TXTX", kPathBadName, ""},
      {"C:\\A B", kPathBadName, ""},
      {"C:\\*\\X", kPathBadName, ""},
      {"C:\\...\\X", kPathBadName, ""},
      {"C:\\A.B.C", kPathBadName, ""},
      {"C:\\LONGNAME*.TXT", kPathBadName, ""},
      {std::string("C:\\A\0B", 6), kPathBadName, ""},
      {long80, kPathTooLong, ""},
      {"C:\\" + std::string(100000, 'A'), kPathTooLong, ""},
      {std::string(100000, '\\'), kPathTooLong, ""},
  };
  ASSERT_EQ(long79.size(), 79u);
  for (const Case& c : cases) {
    std::string out = "unchanged";
    int r = dos_fullpath(c.in, &out);
    // The input is cut to 100 characters so that a failing 100000-character case does not flood
    // the log.
    EXPECT_EQ(r, c.result) << "input: " << c.in.substr(0, 100);
    if (c.result == kPathOk) {
      EXPECT_EQ(out, c.out) << "input: " << c.in.substr(0, 100);
    }
  }
}

// The input is short and legal on its own; only the joined path is too long. The loop grows the
// current directory from 11 to 74 characters, and "\LONGNAME.TXT" would make it 87, over the limit
// of 79. A shortened result could name some other file, so an error is required.
TEST_F(DosPathTest, RelativeToLongCurrentDirectoryIsRefusedNotCut) {
  std::string rel = "C:\\PCB\\WORK";
  std::string h = "c/Pcb/work";
  // The DOS and host spellings grow together, one directory per round, so each new directory
  // already has its parent.
  while (rel.size() + 9 < 79) {
    rel += "\\ABCDEFGH";
    h += "/ABCDEFGH";
    mkdir(h);
  }
  ASSERT_EQ(set_current_dir(rel), kPathOk) << rel;
  std::string out;
  EXPECT_EQ(dos_fullpath("LONGNAME.TXT", &out), kPathTooLong);
  EXPECT_EQ(dos_to_host("LONGNAME.TXT", &out), kPathTooLong);
}

// Setting a directory on D: also makes D: current but leaves the directory of C: alone. "C:X"
// therefore still resolves under \PCB\WORK while plain "X" goes to \CD.
TEST_F(DosPathTest, EachDriveKeepsItsCurrentDirectory) {
  ASSERT_EQ(set_current_dir("C:\\PCB\\WORK"), kPathOk);
  ASSERT_EQ(set_current_dir("D:\\CD"), kPathOk);
  EXPECT_EQ(get_current_drive(), 'D');
  EXPECT_EQ(get_current_dir(), "\\CD");
  std::string out;
  ASSERT_EQ(dos_fullpath("C:X", &out), kPathOk);
  EXPECT_EQ(out, "C:\\PCB\\WORK\\X");
  ASSERT_EQ(dos_fullpath("X", &out), kPathOk);
  EXPECT_EQ(out, "D:\\CD\\X");
  // Switching back takes a lower-case letter, restores the directory remembered for C: and also
  // moves the working directory of the process, which the getcwd check below confirms.
  ASSERT_TRUE(set_current_drive('c'));
  EXPECT_EQ(get_current_dir(), "\\PCB\\WORK");
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  char want[PATH_MAX];
  // getcwd reports a path free of symbolic links, so the expected path is resolved the same way
  // before comparing.
  ASSERT_NE(::realpath(host("c/Pcb/work").c_str(), want), nullptr);
  EXPECT_STREQ(cwd, want);
}

// D: is selected first so that a failed call that still switched drives would show. The last check
// also covers set_current_dir: a missing directory on the valid drive C: must not make C: current.
TEST_F(DosPathTest, InvalidDriveSelectionDoesNotTakeEffect) {
  ASSERT_EQ(set_current_dir("D:\\"), kPathOk);
  EXPECT_FALSE(set_current_drive('Q'));
  EXPECT_FALSE(set_current_drive('1'));
  EXPECT_EQ(get_current_drive(), 'D');
  EXPECT_EQ(drive_host('Q'), nullptr);
  // The ASSERT guards the dereference on the next line, since drive_host returns null for a letter
  // that is not mapped.
  ASSERT_NE(drive_host('c'), nullptr);
  EXPECT_EQ(*drive_host('c'), host("c"));
  EXPECT_EQ(set_current_dir("Q:\\"), kPathInvalidDrive);
  EXPECT_EQ(set_current_dir("C:\\NOPE"), kPathNotFound);
  EXPECT_EQ(get_current_drive(), 'D');
}

// The working directory is read when the map is set, so chdir has to come before set_drive_map in
// both halves.
TEST_F(DosPathTest, CurrentDirectoryFollowsHostWorkingDirectory) {
  ASSERT_EQ(::chdir(host("c/Pcb/work").c_str()), 0);
  set_drive_map({Mount{'C', host("c")}, Mount{'D', host("d")}});
  EXPECT_EQ(get_current_drive(), 'C');
  EXPECT_EQ(get_current_dir(), "\\PCB\\WORK");
  // Outside every mount: the first mount's root.
  ASSERT_EQ(::chdir("/"), 0);
  // D is listed before C here to show that the fallback follows the order of the list and not the
  // alphabet.
  set_drive_map({Mount{'D', host("d")}, Mount{'C', host("c")}});
  EXPECT_EQ(get_current_drive(), 'D');
  EXPECT_EQ(get_current_dir(), "\\");
}

// The mount is named through a link while the process stands in the real directory. The two
// spellings share no usable prefix, so the mapping works only if the link is resolved before
// comparing.
TEST_F(DosPathTest, MountThroughSymbolicLink) {
  std::string link = host("link");
  ASSERT_EQ(::symlink(host("c").c_str(), link.c_str()), 0);
  char real[PATH_MAX];
  ASSERT_NE(::realpath(host("c/Pcb").c_str(), real), nullptr);
  ASSERT_EQ(::chdir(real), 0);
  set_drive_map({Mount{'C', link}});
  EXPECT_EQ(get_current_dir(), "\\PCB");
  std::string dos;
  ASSERT_TRUE(host_to_dos(real, &dos));
  EXPECT_EQ(dos, "C:\\PCB");
}

// Shows the order of choice among host names that differ only in case: the exact spelling, then
// all capitals, then the first by byte order. Both.dat wins over bOTH.dat because 'B' (0x42) sorts
// before 'b' (0x62). This needs a host file system that tells case apart.
TEST_F(DosPathTest, ResolutionTable) {
  write_file("c/Pcb/Data.TXT", "x");
  write_file("c/abc.txt", "lower");
  write_file("c/ABC.TXT", "upper");
  write_file("c/Both.dat", "");
  write_file("c/bOTH.dat", "");
  write_file("c/Pcb/plain", "");
  struct Case {
    const char* dos;
    int result;
    std::string host_rel;
  };
  // A missing last component is not an error: it comes back as the caller spelled it, so that a
  // new file can be created. A missing directory, or a plain file used as one, gives
  // kPathNotFound.
  const Case cases[] = {
      {"C:\\PCB\\DATA.TXT", kPathOk, "c/Pcb/Data.TXT"},
      {"c:/pcb/data.txt", kPathOk, "c/Pcb/Data.TXT"},
      {"C:\\PCB\\WORK", kPathOk, "c/Pcb/work"},
      {"C:\\PCB\\NewFile.Txt", kPathOk, "c/Pcb/NewFile.Txt"},
      {"C:\\PCB\\*.ADB", kPathOk, "c/Pcb/*.ADB"},
      {"C:\\ABC.TXT", kPathOk, "c/ABC.TXT"},    // exact case
      {"C:\\abc.txt", kPathOk, "c/abc.txt"},    // exact case
      {"C:\\Abc.Txt", kPathOk, "c/ABC.TXT"},    // upper-case form next
      {"C:\\BOTH.DAT", kPathOk, "c/Both.dat"},  // else first by host name
      {"C:\\", kPathOk, "c"},
      {"D:\\CD\\X", kPathOk, "d/cd/X"},
      {"C:\\NOPE\\X", kPathNotFound, ""},
      {"C:\\PCB\\PLAIN\\X", kPathNotFound, ""},
      {"Q:\\X", kPathInvalidDrive, ""},
      {"C:\\TOOLONGNAME\\X", kPathBadName, ""},
  };
  for (const Case& c : cases) {
    std::string h = "unchanged";
    EXPECT_EQ(dos_to_host(c.dos, &h), c.result) << "dos: " << c.dos;
    if (c.result == kPathOk) {
      EXPECT_EQ(h, host(c.host_rel)) << "dos: " << c.dos;
    }
  }
}

// The host directory changes between calls without the path code being told, so every answer has
// to reflect the directory as it is now. A remembered name would fail at the rename or after the
// unlink.
TEST_F(DosPathTest, ResolutionSeesFilesCreatedAndRemovedBehindIt) {
  std::string h;
  ASSERT_EQ(dos_to_host("C:\\PCB\\FOO.ZIP", &h), kPathOk);
  EXPECT_EQ(h, host("c/Pcb/FOO.ZIP"));
  write_file("c/Pcb/foo.zip", "");
  ASSERT_EQ(dos_to_host("C:\\PCB\\FOO.ZIP", &h), kPathOk);
  EXPECT_EQ(h, host("c/Pcb/foo.zip"));
  ASSERT_EQ(::rename(host("c/Pcb/foo.zip").c_str(), host("c/Pcb/Foo.Zip").c_str()), 0);
  ASSERT_EQ(dos_to_host("C:\\PCB\\FOO.ZIP", &h), kPathOk);
  EXPECT_EQ(h, host("c/Pcb/Foo.Zip"));
  ASSERT_EQ(::unlink(host("c/Pcb/Foo.Zip").c_str()), 0);
  // The file is gone and the request is in lower case, so the result must take the caller's
  // spelling, not the last host name Foo.Zip or the earlier capitals.
  ASSERT_EQ(dos_to_host("C:\\PCB\\foo.zip", &h), kPathOk);
  EXPECT_EQ(h, host("c/Pcb/foo.zip"));
}

// Opening by the DOS name must write to the existing Areas.Lst. If the name were taken literally,
// a second file AREAS.LST would appear in the listing.
TEST_F(DosPathTest, RewritingKeepsTheHostName) {
  write_file("c/Pcb/Areas.Lst", "old");
  DosFile f;
  ASSERT_EQ(f.open("C:\\PCB\\AREAS.LST", kOpenWrite, false), kFileOk);
  ASSERT_EQ(f.puts("new"), 0);
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(list("c/Pcb"), (std::vector<std::string>{"Areas.Lst", "work"}));
  EXPECT_EQ(read_file("c/Pcb/Areas.Lst"), "new");
}

// The mounts overlap, D lying inside C, and the deeper one must win: d/x is D:\X and not C:\D\X. A
// prefix counts only up to a whole component, so dd/x does not belong to D. Host names that are
// not valid 8.3 names are refused rather than shortened.
TEST_F(DosPathTest, HostToDosTable) {
  set_drive_map({Mount{'C', host("")}, Mount{'D', host("d")}});
  struct Case {
    std::string in;
    bool ok;
    std::string dos;
  };
  const Case cases[] = {
      {host("d/x"), true, "D:\\X"},
      {host("d/cd/File.txt"), true, "D:\\CD\\FILE.TXT"},
      {host("d"), true, "D:\\"},
      {host("d/"), true, "D:\\"},
      {host("dd/x"), true, "C:\\DD\\X"},
      {host(""), true, "C:\\"},
      {host("c/../d/cd"), true, "D:\\CD"},
      {host("c//Pcb/./work"), true, "C:\\C\\PCB\\WORK"},
      {host("c/Long File Name"), false, ""},
      {host("c/toolongname.txt"), false, ""},
      {"/etc/passwd", false, ""},
      {"relative/path", false, ""},
      {"", false, ""},
      {std::string("/tm\0p", 5), false, ""},
      {host("c/") + std::string(100000, 'A'), false, ""},
  };
  for (const Case& c : cases) {
    std::string dos = "unchanged";
    EXPECT_EQ(host_to_dos(c.in, &dos), c.ok) << "host: " << c.in.substr(0, 100);
    if (c.ok) {
      EXPECT_EQ(dos, c.dos) << "host: " << c.in;
    }
  }
  // A path that would map to more than DOS allows is refused.
  std::string deep = host("d");
  // Nine components of nine characters after "D:" make 83, over the limit of 79, although each
  // name is valid by itself.
  for (int i = 0; i < 9; ++i) deep += "/ABCDEFGH";
  std::string dos;
  EXPECT_FALSE(host_to_dos(deep, &dos));
}

// A host root that already ends in a slash is the special case when joining: adding another
// separator would give //tmp. The test relies on the host having a /tmp directory, whose
// lower-case name the lookup finds.
TEST_F(DosPathTest, RootMountJoinsWithoutDoubleSlash) {
  set_drive_map({Mount{'C', "/"}});
  std::string h;
  ASSERT_EQ(dos_to_host("C:\\TMP", &h), kPathOk);
  EXPECT_EQ(h, "/tmp");
  std::string dos;
  ASSERT_TRUE(host_to_dos("/tmp", &dos));
  EXPECT_EQ(dos, "C:\\TMP");
  ASSERT_TRUE(host_to_dos("/", &dos));
  EXPECT_EQ(dos, "C:\\");
}

// Puts an environment variable back when the test ends, also when an ASSERT returns early, so that
// later tests in the same process do not inherit the changed value.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    // Unset and empty are different states, so this flag decides between setenv and unsetenv in
    // the destructor. The value is copied because a later setenv may invalidate the pointer from
    // getenv.
    had_ = v != nullptr;
    if (had_) old_ = v;
  }
  ~EnvGuard() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // The pointer is kept, not the text, so the name must outlive the guard; string literals do.
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST_F(DosPathTest, YorlDir) {
  EnvGuard guard("YORL_DIR");
  mkdir("c/Yorl");
  struct Case {
    std::string value;
    int result;
    std::string dos;
  };
  const Case cases[] = {
      {"C:\\YORL", 0, "C:\\YORL\\"},
      {"c:\\yorl\\", 0, "C:\\YORL\\"},
      {host("c/Yorl"), 0, "C:\\YORL\\"},
      {host("d"), 0, "D:\\"},
      {"/etc", -1, ""},
      {host("c/Not A Dos Name"), -1, ""},
      {"Q:\\YORL", -1, ""},
  };
  for (const Case& c : cases) {
    ::setenv("YORL_DIR", c.value.c_str(), 1);
    std::string out = "unchanged";
    std::string err;
    EXPECT_EQ(yorl_dir(&out, &err), c.result) << "YORL_DIR=" << c.value;
    if (c.result == 0) {
      EXPECT_EQ(out, c.dos) << "YORL_DIR=" << c.value;
    } else {
      // The message must name the variable so that the user knows what to correct, and must fit on
      // one line.
      EXPECT_NE(err.find("YORL_DIR"), std::string::npos) << err;
      EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    }
  }
  // Unset: the directory of the program file.
  ::unsetenv("YORL_DIR");
  set_drive_map({Mount{'C', "/"}});
  // Where the test program lies depends on the build, and its directory may contain names that DOS
  // cannot express. host_to_dos therefore decides first which of the two outcomes is expected.
  std::string exe = program_path();
  std::string dir = exe.substr(0, exe.rfind('/'));
  std::string want;
  bool mappable = host_to_dos(dir, &want);
  std::string out;
  std::string err;
  EXPECT_EQ(yorl_dir(&out, &err), mappable ? 0 : -1) << dir;
  if (mappable) {
    EXPECT_EQ(out, want + "\\");
  }
  // With only the fixture's c directory mounted, the program's directory lies outside every drive,
  // so the fallback has to fail as well.
  set_drive_map({Mount{'C', host("c")}});
  EXPECT_EQ(yorl_dir(&out, &err), -1);
  EXPECT_NE(err.find("YORL_DIR"), std::string::npos) << err;
}

// Without the variable the whole host file system becomes drive C. A malformed value is an error
// and does not fall back to that default.
TEST_F(DosPathTest, InitFromEnvironment) {
  EnvGuard guard("YORL_DRIVES");
  std::string err;
  ::unsetenv("YORL_DRIVES");
  ASSERT_EQ(init_drive_map(&err), 0);
  ASSERT_EQ(drive_map().size(), 1u);
  EXPECT_EQ(drive_map()[0].letter, 'C');
  EXPECT_EQ(drive_map()[0].host, "/");
  std::string value = "C=" + host("c") + ";D=" + host("d");
  ::setenv("YORL_DRIVES", value.c_str(), 1);
  ASSERT_EQ(init_drive_map(&err), 0);
  ASSERT_NE(drive_host('D'), nullptr);
  EXPECT_EQ(*drive_host('D'), host("d"));
  ::setenv("YORL_DRIVES", "C:/srv", 1);
  EXPECT_EQ(init_drive_map(&err), -1);
  EXPECT_NE(err.find("YORL_DRIVES"), std::string::npos);
  // The message for "C:/srv", which lacks the equals sign, must show an example of the right form;
  // it is the same text as the first case of the parser's table.
  EXPECT_NE(err.find("C=/srv/bbs/c;D=/mnt/cd"), std::string::npos) << err;
}

// Hostile inputs through every entry point: a defined result, never a crash.
TEST_F(DosPathTest, HostileInputsNeverCrash) {
  const std::string inputs[] = {
      "",
      "C:",
      "C:\\",
      "C:\\\\\\",
      "\\",
      "..",
      "..\\..\\..",
      "C:..\\..",
      ":",
      "::",
      "C::",
      "?",
      "*",
      "C:\\*",
      "C:\\*\\*",
      std::string(1, '\0'),
      std::string("C:\\\0", 4),
      std::string(100000, 'A'),
      std::string(100000, '.'),
      "C:\\" + std::string(50000, '\\'),
      "\xFF\xFE:\\",
      "C:\\\x01\x02",
      "C:/../../../../etc/passwd",
  };
  // The inputs share one fixture, and set_current_dir may move the current directory for those
  // that follow. None of them names D:, so a resolved path always belongs to C:.
  for (const std::string& in : inputs) {
    std::string out;
    int r = dos_fullpath(in, &out);
    EXPECT_LE(r, 0) << in.substr(0, 40);
    // Together with the check above this bounds the result: zero is success, errors are negative,
    // and kPathBadName is the lowest code allowed.
    EXPECT_GE(r, kPathBadName) << in.substr(0, 40);
    r = dos_to_host(in, &out);
    EXPECT_LE(r, 0);
    if (r == kPathOk) {
      EXPECT_EQ(out.compare(0, host("c").size(), host("c")), 0) << out;
    }
    DosFile f;
    EXPECT_LE(f.open(in, kOpenRead, true), 0);
    DirSearch ds;
    EXPECT_LE(ds.first(in, 0xFF), 0);
    FindData fd;
    // The results of this call and of the matching and parsing calls below are ignored on purpose;
    // running them without a crash is the check.
    dos_stat(in, &fd);
    EXPECT_LE(set_current_dir(in), 0);
    valid_83(in);
    dos_wildmatch(in, "A.B");
    dos_wildmatch("*.*", in);
    host_to_dos(in, &out);
    std::vector<Mount> m;
    parse_drive_map(in, &m);
  }
}

}  // namespace
}  // namespace yorl::platform
