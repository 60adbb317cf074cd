// Tests of the safe replacement of whole files: a committed file replaces
// the old one whole; a failed write (a full disk, injected), an abort or a
// writer that is dropped leaves the old file as it was and no temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/fs_fixture.h"

namespace yorl::platform {
namespace {

class SafeWriterTest : public testing::FsTest {
 protected:
  void SetUp() override {
    FsTest::SetUp();
    mkdir("c");
    mkdir("c/db");
    set_drive_map({Mount{'C', host("c")}});
  }
};

TEST_F(SafeWriterTest, CommitReplacesTheFileWhole) {
  write_file("c/db/DIR01.ADB", "old contents");
  SafeWriter w;
  ASSERT_EQ(w.open("C:\\DB\\DIR01.ADB", false), kFileOk);
  EXPECT_EQ(read_file("c/db/DIR01.ADB"), "old contents");  // untouched until commit
  w.file().puts("new");
  w.file().printf(" %d", 1);
  ASSERT_EQ(w.commit(), 0);
  EXPECT_EQ(read_file("c/db/DIR01.ADB"), "new 1");
  EXPECT_EQ(list("c/db"), std::vector<std::string>{"DIR01.ADB"});
  EXPECT_EQ(w.commit(), -1);  // nothing left to commit
}

TEST_F(SafeWriterTest, TextModeAndNewFileAsWritten) {
  SafeWriter w;
  ASSERT_EQ(w.open("C:\\DB\\Dir.Lst", true), kFileOk);
  w.file().puts("A\nB\n");
  ASSERT_EQ(w.commit(), 0);
  EXPECT_EQ(list("c/db"), std::vector<std::string>{"Dir.Lst"});
  EXPECT_EQ(read_file("c/db/Dir.Lst"), "A\r\nB\r\n");
}

// A write fails part-way as on a full disk: the commit fails and the old
// file survives byte for byte.
TEST_F(SafeWriterTest, InjectedWriteFailureKeepsTheOldFile) {
  const std::string old = std::string(20000, 'o') + "end";
  for (long fail_after : {0L, 1L, 2L, 5L}) {
    write_file("c/db/AREAS.LST", old);
    safe_writer_fail_after(fail_after);
    SafeWriter w;
    ASSERT_EQ(w.open("C:\\DB\\AREAS.LST", false), kFileOk);
    int failures = 0;
    for (int i = 0; i < 6; ++i) {
      if (w.file().write("0123456789", 10) < 0) ++failures;
    }
    EXPECT_EQ(failures, 1) << "fail_after " << fail_after;
    EXPECT_EQ(w.commit(), -1) << "fail_after " << fail_after;
    EXPECT_EQ(read_file("c/db/AREAS.LST"), old) << "fail_after " << fail_after;
    EXPECT_EQ(list("c/db"), std::vector<std::string>{"AREAS.LST"});
  }
  // The hook fired once and is off again.
  SafeWriter w;
  ASSERT_EQ(w.open("C:\\DB\\AREAS.LST", false), kFileOk);
  EXPECT_EQ(w.file().write("x", 1), 1);
  EXPECT_EQ(w.commit(), 0);
  EXPECT_EQ(read_file("c/db/AREAS.LST"), "x");
}

TEST_F(SafeWriterTest, PlainFilesAreNotAffectedByTheHook) {
  safe_writer_fail_after(0);
  DosFile f;
  ASSERT_EQ(f.open("C:\\DB\\PLAIN.TXT", kOpenWrite, false), kFileOk);
  EXPECT_EQ(f.write("abc", 3), 3);
  EXPECT_EQ(f.close(), 0);
}

TEST_F(SafeWriterTest, AbortAndDestructionKeepTheOldFile) {
  write_file("c/db/CONF.DAT", "keep");
  {
    SafeWriter w;
    ASSERT_EQ(w.open("C:\\DB\\CONF.DAT", false), kFileOk);
    w.file().puts("lost");
  }
  EXPECT_EQ(read_file("c/db/CONF.DAT"), "keep");
  SafeWriter w;
  ASSERT_EQ(w.open("C:\\DB\\CONF.DAT", false), kFileOk);
  w.file().puts("lost");
  w.abort();
  EXPECT_EQ(read_file("c/db/CONF.DAT"), "keep");
  EXPECT_EQ(list("c/db"), std::vector<std::string>{"CONF.DAT"});
  // Reopening a writer drops what the first open wrote.
  ASSERT_EQ(w.open("C:\\DB\\CONF.DAT", false), kFileOk);
  w.file().puts("lost");
  ASSERT_EQ(w.open("C:\\DB\\CONF.DAT", false), kFileOk);
  w.file().puts("second");
  ASSERT_EQ(w.commit(), 0);
  EXPECT_EQ(read_file("c/db/CONF.DAT"), "second");
  EXPECT_EQ(list("c/db"), std::vector<std::string>{"CONF.DAT"});
}

// What a writer killed in the middle leaves: its temporary file, last
// written `age` seconds ago, and with `held` still open in a live writer.
TEST_F(SafeWriterTest, FirstOpenInAFolderRemovesOnlyStaleTemporaryFiles) {
  struct Case {
    const char* name;
    int age;
    bool held;
    bool removed;
  } cases[] = {
      {".~DIR0001.ADB.a1B2c3", 3600, false, true},    // a killed save of this target
      {".~DIR0001.ADB.x9Y8z7", 120, false, true},     // just past the minute
      {".~DIR0001.ADB.fresh1", 0, false, false},      // may be a writer that just began
      {".~DIR0001.ADB.heldxx", 3600, true, false},    // a live writer, however slow
      {".~DIR0002.ADB.a1B2c3", 3600, false, true},    // another target's
      {".~DIR0001.ADB.toolong", 3600, false, false},  // not a name a writer makes
      {".~a1B2c3", 3600, false, false},               // not a name a writer makes
  };
  write_file("c/db/DIR0001.ADB", "old");
  std::vector<std::unique_ptr<SafeWriter>> live;
  for (const Case& c : cases) {
    std::string rel = std::string("c/db/") + c.name;
    if (c.held) {
      // A live writer's file: made and locked by a writer of the target.
      live.push_back(std::make_unique<SafeWriter>());
      ASSERT_EQ(live.back()->open("C:\\DB\\DIR0001.ADB", false), kFileOk);
      std::vector<std::string> now = list("c/db");
      auto it = std::find_if(now.begin(), now.end(), [](const std::string& n) {
        return n.rfind(".~DIR0001.ADB.", 0) == 0 && n != ".~DIR0001.ADB.a1B2c3" &&
               n != ".~DIR0001.ADB.x9Y8z7" && n != ".~DIR0001.ADB.fresh1";
      });
      ASSERT_NE(it, now.end());
      ASSERT_EQ(::rename(host("c/db/" + *it).c_str(), host(rel).c_str()), 0);
    } else {
      write_file(rel, "partial");
    }
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = ::time(nullptr) - c.age;
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, host(rel).c_str(), ts, 0), 0) << c.name;
  }
  // The held writer's open cleared the folder already; a new run clears it
  // again at its first open there.
  safe_writer_forget_folders();
  SafeWriter w;
  ASSERT_EQ(w.open("C:\\DB\\DIR0001.ADB", false), kFileOk);
  std::vector<std::string> left = list("c/db");
  for (const Case& c : cases) {
    bool there = std::find(left.begin(), left.end(), c.name) != left.end();
    EXPECT_EQ(there, !c.removed) << c.name;
  }
  w.file().puts("new");
  ASSERT_EQ(w.commit(), 0);
  EXPECT_EQ(read_file("c/db/DIR0001.ADB"), "new");
  // Later opens in the same run do not read the folder again.
  write_file("c/db/.~DIR0003.ADB.late01", "partial");
  struct timespec ts[2];
  ts[0].tv_sec = ts[1].tv_sec = ::time(nullptr) - 3600;
  ts[0].tv_nsec = ts[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, host("c/db/.~DIR0003.ADB.late01").c_str(), ts, 0), 0);
  SafeWriter w2;
  ASSERT_EQ(w2.open("C:\\DB\\DIR0003.ADB", false), kFileOk);
  left = list("c/db");
  EXPECT_NE(std::find(left.begin(), left.end(), ".~DIR0003.ADB.late01"), left.end());
}

TEST_F(SafeWriterTest, KeepsHostNameAndPermissions) {
  write_file("c/db/Areas.Lst", "old");
  ASSERT_EQ(::chmod(host("c/db/Areas.Lst").c_str(), 0640), 0);
  SafeWriter w;
  ASSERT_EQ(w.open("C:\\DB\\AREAS.LST", false), kFileOk);
  w.file().puts("new");
  ASSERT_EQ(w.commit(), 0);
  EXPECT_EQ(list("c/db"), std::vector<std::string>{"Areas.Lst"});
  struct stat st;
  ASSERT_EQ(::stat(host("c/db/Areas.Lst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file("c/db/Areas.Lst"), "new");
}

// The link's target lies on another drive of the map: it is replaced, and
// the link stays a link.
TEST_F(SafeWriterTest, ReplacesTheFileBehindASymbolicLink) {
  mkdir("real");
  set_drive_map({Mount{'C', host("c")}, Mount{'D', host("real")}});
  write_file("real/DIR.LST", "old");
  ASSERT_EQ(::symlink(host("real/DIR.LST").c_str(), host("c/db/DIR.LST").c_str()), 0);
  SafeWriter w;
  ASSERT_EQ(w.open("C:\\DB\\DIR.LST", false), kFileOk);
  w.file().puts("new");
  ASSERT_EQ(w.commit(), 0);
  struct stat st;
  ASSERT_EQ(::lstat(host("c/db/DIR.LST").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file("real/DIR.LST"), "new");
}

TEST_F(SafeWriterTest, DenyWriteHolderRefusesTheWriter) {
  write_file("c/db/DLPATH.LST", "held");
  DosFile holder;
  ASSERT_EQ(holder.open("C:\\DB\\DLPATH.LST", kOpenUpdate, false, kDenyWrite), kFileOk);
  SafeWriter w;
  EXPECT_EQ(w.open("C:\\DB\\DLPATH.LST", false, kDenyWrite), kFileShared);
  EXPECT_EQ(list("c/db"), std::vector<std::string>{"DLPATH.LST"});  // nothing created
  holder.close();
  ASSERT_EQ(w.open("C:\\DB\\DLPATH.LST", false, kDenyWrite), kFileOk);
  // While the writer works, another deny-write open of the old file fails.
  EXPECT_EQ(holder.open("C:\\DB\\DLPATH.LST", kOpenUpdate, false, kDenyWrite), kFileShared);
  w.file().puts("replaced");
  ASSERT_EQ(w.commit(), 0);
  EXPECT_EQ(holder.open("C:\\DB\\DLPATH.LST", kOpenUpdate, false, kDenyWrite), kFileOk);
  EXPECT_EQ(read_file("c/db/DLPATH.LST"), "replaced");
}

TEST_F(SafeWriterTest, OpenResults) {
  write_file("c/db/RO.DAT", "ro");
  ASSERT_EQ(::chmod(host("c/db/RO.DAT").c_str(), 0444), 0);
  mkdir("c/db/SUB");
  struct Case {
    const char* path;
    int result;
  };
  const Case cases[] = {
      {"C:\\DB\\RO.DAT", kFileNotFound},
      {"C:\\DB\\SUB", kFileNotFound},
      {"C:\\NODIR\\X.DAT", kFileNotFound},
      {"Q:\\X.DAT", kFileInvalidDrive},
      {"C:\\DB\\*.DAT", kFileBadPath},
      {"C:\\DB\\TOOLONGNAME.DAT", kFileBadPath},
      {"C:\\", kFileBadPath},
  };
  for (const Case& c : cases) {
    SafeWriter w;
    EXPECT_EQ(w.open(c.path, false), c.result) << c.path;
    EXPECT_EQ(w.commit(), -1) << c.path;
  }
  EXPECT_EQ(read_file("c/db/RO.DAT"), "ro");
  EXPECT_EQ(list("c/db"), (std::vector<std::string>{"RO.DAT", "SUB"}));
}

// Every failure leaves its cause for the message that follows it.
TEST_F(SafeWriterTest, FailuresRecordTheirCause) {
  write_file("c/db/RO.DAT", "old");
  ::chmod(host("c/db/RO.DAT").c_str(), 0444);
  struct Case {
    const char* what;
    std::function<bool()> fails;
    int cause;
    const char* text;
  };
  const Case cases[] = {
      {"read-only target",
       [] {
         SafeWriter w;
         return w.open("C:\\DB\\RO.DAT", false) != kFileOk;
       },
       kCauseReadOnlyFile, "The file is read-only."},
      {"missing folder",
       [] {
         SafeWriter w;
         return w.open("C:\\NODIR\\X.DAT", false) != kFileOk;
       },
       kCauseMissing, "The file or its folder does not exist."},
      {"disk full part-way",
       [] {
         disk_full_after(10);
         SafeWriter w;
         if (w.open("C:\\DB\\NEW.DAT", false) != kFileOk) return false;
         w.file().write("0123456789abcdef", 16);
         const bool failed = w.commit() != 0;
         disk_full_after(-1);
         return failed;
       },
       kCauseDiskFull, "The disk is full."},
      {"append cut short",
       [] {
         append_fail_after(3);
         DosFile f;
         if (f.open("C:\\DB\\UP.ADB", kOpenAppend, false) != kFileOk) return false;
         f.write("abcdef", 6);
         const bool failed = f.flush() != 0;
         append_fail_after(-1);
         return failed;
       },
       kCauseDiskFull, "The disk is full."},
      {"delete of a read-only file", [] { return dos_unlink("C:\\DB\\RO.DAT") != 0; },
       kCauseReadOnlyFile, "The file is read-only."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_file_failure();
    ASSERT_TRUE(c.fails());
    EXPECT_EQ(last_file_cause(), c.cause);
    EXPECT_EQ(last_file_failure_text(), c.text);
  }
  // The append wrote what fitted: a real full disk does the same.
  EXPECT_EQ(read_file("c/db/UP.ADB"), "abc");
  EXPECT_EQ(list("c/db"), (std::vector<std::string>{"RO.DAT", "UP.ADB"}));
  // A cause that has no sentence of its own gives the host's words.
  EXPECT_EQ(file_failure_text(FileFailure{kCauseOther, EIO}), "Input/output error.");
  EXPECT_EQ(file_failure_text(FileFailure{}), "");
}

}  // namespace
}  // namespace yorl::platform
