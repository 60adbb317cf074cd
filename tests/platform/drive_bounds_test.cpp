// The drives are the programs' whole world: every call of the host layer
// that reads, writes, lists or replaces through a DOS path refuses a
// symbolic link that leads outside YORL_DRIVES (checked on the resolved
// path: absolute and relative links, links to folders, chains, links to
// nowhere), says why, and leaves the outside file as it was; a link that
// stays inside the drives, on its own drive or another, works as ever; a
// delete or rename of a link acts on the link alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/backup.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/fs_fixture.h"

namespace yorl::platform {
namespace {

class DriveBoundsTest : public testing::FsTest {
 protected:
  void SetUp() override {
    FsTest::SetUp();
    for (const char* d : {"c", "c/pcb", "d", "out", "out/dir"}) mkdir(d);
    write_file("c/pcb/REAL.TXT", "inside");
    write_file("d/FILE.TXT", "other drive");
    write_file("out/SECRET.TXT", "outside");
    write_file("out/dir/X.TXT", "outside folder");
    link(host("c/pcb/REAL.TXT"), "c/pcb/IN.TXT");
    link(host("d/FILE.TXT"), "c/pcb/OTHER.TXT");
    link(host("out/SECRET.TXT"), "c/pcb/OUT.TXT");
    link("../../out/SECRET.TXT", "c/pcb/REL.TXT");
    link(host("out/dir"), "c/pcb/OUTDIR");
    link(host("c/pcb/OUT.TXT"), "c/pcb/CHAIN.TXT");
    link(host("out/NEW.TXT"), "c/pcb/DANGLE.TXT");
    link(host("c/pcb/NEWIN.TXT"), "c/pcb/DANGIN.TXT");
    set_drive_map({Mount{'C', host("c")}, Mount{'D', host("d")}});
    clear_file_failure();
  }
  void link(const std::string& target, const std::string& rel) {
    ASSERT_EQ(::symlink(target.c_str(), host(rel).c_str()), 0) << rel;
  }
  // The outside tree, unchanged.
  void expect_outside_untouched() {
    EXPECT_EQ(read_file("out/SECRET.TXT"), "outside");
    EXPECT_EQ(read_file("out/dir/X.TXT"), "outside folder");
    EXPECT_EQ(list("out"), (std::vector<std::string>{"SECRET.TXT", "dir"}));
    EXPECT_EQ(list("out/dir"), std::vector<std::string>{"X.TXT"});
  }
};

TEST_F(DriveBoundsTest, EveryCallRefusesALinkOutOfTheDrives) {
  struct Case {
    const char* what;
    const char* path;
    bool inside;
  } cases[] = {
      {"link to a file of the same drive", "C:\\PCB\\IN.TXT", true},
      {"link to a file of another drive", "C:\\PCB\\OTHER.TXT", true},
      {"link to a file outside", "C:\\PCB\\OUT.TXT", false},
      {"relative link to a file outside", "C:\\PCB\\REL.TXT", false},
      {"file in a folder linked outside", "C:\\PCB\\OUTDIR\\X.TXT", false},
      {"chain of links that ends outside", "C:\\PCB\\CHAIN.TXT", false},
      {"link to nowhere outside", "C:\\PCB\\DANGLE.TXT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string host_path;
    EXPECT_EQ(dos_to_host(c.path, &host_path) == kPathOk, c.inside);
    EXPECT_TRUE(c.inside || dos_to_host(c.path, &host_path) == kPathOutside);
    const bool there = std::string(c.path).find("DANGLE") == std::string::npos;
    DosFile f;
    clear_file_failure();
    EXPECT_EQ(f.open(c.path, kOpenRead, false) == kFileOk, c.inside && there);
    EXPECT_TRUE(c.inside || last_file_cause() == kCauseOutsideDrives);
    f.close();
    FindData d;
    EXPECT_EQ(dos_stat(c.path, &d) == 0, c.inside);
    DirSearch one;
    clear_file_failure();
    EXPECT_EQ(one.first(c.path, 0) == 0, c.inside);
    EXPECT_TRUE(c.inside || !there || last_file_cause() == kCauseOutsideDrives);
    clear_file_failure();
    EXPECT_EQ(f.open(c.path, kOpenAppend, false) == kFileOk, c.inside);
    EXPECT_TRUE(c.inside || last_file_cause() == kCauseOutsideDrives);
    f.close();
    SafeWriter w;
    clear_file_failure();
    EXPECT_EQ(w.open(c.path, false) == kFileOk, c.inside);
    EXPECT_TRUE(c.inside || last_file_cause() == kCauseOutsideDrives);
    w.abort();
    EXPECT_EQ(dos_set_ftime(c.path, 0x2021, 0) == 0, c.inside);
    std::string shown;
    EXPECT_EQ(backup_copy(c.path, "C:\\YORL\\BACKUP", &shown) == 0, c.inside && there);
  }
  expect_outside_untouched();
  EXPECT_EQ(read_file("c/pcb/REAL.TXT"), "inside");
}

TEST_F(DriveBoundsTest, SearchesPassOverLinksOutAndTellThem) {
  DirSearch ds;
  std::vector<std::string> found;
  for (int r = ds.first("C:\\PCB\\*.*", 0); r == 0; r = ds.next()) {
    found.push_back(ds.data().name);
    if (ds.data().name == "OTHER.TXT") {
      EXPECT_EQ(ds.data().size, 11u);  // the target's
    }
  }
  EXPECT_EQ(found, (std::vector<std::string>{"IN.TXT", "OTHER.TXT", "REAL.TXT"}));
  // The folder link is told only to a search for folders.
  EXPECT_EQ(ds.outside_links(), (std::vector<std::string>{"CHAIN.TXT", "OUT.TXT", "REL.TXT"}));
  DirSearch dirs;
  ASSERT_EQ(dirs.first("C:\\PCB\\*.*", kAttrDirectory), 0);
  EXPECT_EQ(dirs.outside_links(),
            (std::vector<std::string>{"CHAIN.TXT", "OUT.TXT", "OUTDIR", "REL.TXT"}));
  // A folder linked outside is no folder to search.
  DirSearch in_out;
  clear_file_failure();
  EXPECT_EQ(in_out.first("C:\\PCB\\OUTDIR\\*.*", 0), -1);
  EXPECT_EQ(last_file_cause(), kCauseOutsideDrives);
}

// Writing through a link that stays inside (to a file not there yet) makes
// the file where the link points; one that leads out makes nothing.
TEST_F(DriveBoundsTest, LinksToNowhereWriteOnlyInside) {
  SafeWriter w;
  ASSERT_EQ(w.open("C:\\PCB\\DANGIN.TXT", false), kFileOk);
  w.file().puts("made");
  ASSERT_EQ(w.commit(), 0);
  DosFile f;
  ASSERT_EQ(f.open("C:\\PCB\\DANGLE.TXT", kOpenWrite, false), kFileNotFound);
  EXPECT_FALSE(exists("out/NEW.TXT"));
  ASSERT_EQ(f.open("C:\\PCB\\NEWIN.TXT", kOpenAppend, false), kFileOk);
  f.close();
  expect_outside_untouched();
}

// A delete or a rename acts on the link's own name: the link goes (or
// moves), what it points to stays as it was.
TEST_F(DriveBoundsTest, DeleteAndRenameActOnTheLinkItself) {
  EXPECT_EQ(dos_rename("C:\\PCB\\OUT.TXT", "C:\\PCB\\MOVED.TXT"), 0);
  EXPECT_TRUE(exists("c/pcb/MOVED.TXT"));
  EXPECT_EQ(dos_unlink("C:\\PCB\\MOVED.TXT"), 0);
  EXPECT_FALSE(exists("c/pcb/MOVED.TXT"));
  EXPECT_EQ(dos_unlink("C:\\PCB\\REL.TXT"), 0);
  // Not through a folder that leads out.
  EXPECT_EQ(dos_unlink("C:\\PCB\\OUTDIR\\X.TXT"), -1);
  EXPECT_EQ(dos_mkdir("C:\\PCB\\OUTDIR\\NEW"), -1);
  EXPECT_EQ(dos_rename("C:\\PCB\\REAL.TXT", "C:\\PCB\\OUTDIR\\REAL.TXT"), -1);
  expect_outside_untouched();
}

// The backup folder, or a folder of its way, linked outside: no copy is
// made there.
TEST_F(DriveBoundsTest, BackupFolderLinkedOutsideTakesNoCopy) {
  mkdir("c/yorl");
  link(host("out"), "c/yorl/BACKUP");
  std::string shown;
  clear_file_failure();
  EXPECT_EQ(backup_copy("C:\\PCB\\REAL.TXT", "C:\\YORL\\BACKUP", &shown), -1);
  EXPECT_EQ(last_file_cause(), kCauseOutsideDrives);
  ASSERT_EQ(::unlink(host("c/yorl/BACKUP").c_str()), 0);
  mkdir("c/yorl/BACKUP");
  link(host("out/dir"), "c/yorl/BACKUP/C");
  EXPECT_EQ(backup_copy("C:\\PCB\\REAL.TXT", "C:\\YORL\\BACKUP", &shown), -1);
  expect_outside_untouched();
  // A backup folder of its own is used as ever.
  ASSERT_EQ(::unlink(host("c/yorl/BACKUP/C").c_str()), 0);
  ASSERT_EQ(backup_copy("C:\\PCB\\REAL.TXT", "C:\\YORL\\BACKUP", &shown), 0);
  EXPECT_EQ(shown, "C:\\YORL\\BACKUP\\C\\PCB\\REAL.TXT");
  EXPECT_EQ(read_file("c/yorl/BACKUP/C/PCB/REAL.TXT"), "inside");
}

// A drive of the host's root (C: when no drive map is set) holds every
// place: no link leads out of it.
TEST_F(DriveBoundsTest, TheRootDriveHoldsEverything) {
  set_drive_map({Mount{'C', "/"}, Mount{'D', host("c")}});
  DosFile f;
  ASSERT_EQ(f.open("D:\\PCB\\OUT.TXT", kOpenRead, false), kFileOk);
  char buf[16] = {};
  EXPECT_EQ(f.read(buf, sizeof buf), 7);
  EXPECT_EQ(std::string(buf), "outside");
}

}  // namespace
}  // namespace yorl::platform
