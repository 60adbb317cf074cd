// Tests of the upload-file lock: an append waits while a merge holds the
// file and then lands in a new upload file, never in the deleted one; a
// merge waits for an append and finds the file gone when another merge took
// it.
#include "core/upload_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/fs_fixture.h"

namespace yorl {
namespace {

using platform::DosFile;

class UploadLockTest : public platform::testing::FsTest {
 protected:
  void SetUp() override {
    FsTest::SetUp();
    platform::set_drive_map({platform::Mount{'C', root_}});
    set_upload_lock_retry(200, 3, 2);
  }
  void TearDown() override {
    set_upload_lock_retry(50, 10, 100);
    FsTest::TearDown();
  }
  static constexpr const char* kPath = "C:\\PUBDIR.ADB";
};

TEST_F(UploadLockTest, AppendDuringAMergeGoesIntoANewUploadFile) {
  write_file("PUBDIR.ADB", "old lines");
  DosFile merge;
  ASSERT_EQ(open_upload_for_merge(kPath, &merge), platform::kFileOk);
  std::atomic<int> result{99};
  std::thread appender([&] {
    DosFile f;
    int r = open_upload_for_append(kPath, &f);
    if (r == platform::kFileOk) f.write("new", 3);
    f.close();
    result = r;
  });
  // The merge reads, writes the database elsewhere, then deletes under the
  // lock; the appender is kept out all that time.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(result.load(), 99);
  char buf[32];
  EXPECT_EQ(merge.read(buf, sizeof buf), 9);
  EXPECT_EQ(finish_upload_merge(kPath, &merge), 0);
  appender.join();
  EXPECT_EQ(result.load(), platform::kFileOk);
  EXPECT_EQ(read_file("PUBDIR.ADB"), "new");
}

TEST_F(UploadLockTest, AppendOpenedBeforeTheDeleteReopens) {
  write_file("PUBDIR.ADB", "old");
  // An appender that opened the file but has not yet taken the lock when
  // the merge deletes it: after the lock it sees the file is gone.
  DosFile stale;
  ASSERT_EQ(stale.open(kPath, platform::kOpenAppend, false), platform::kFileOk);
  DosFile merge;
  ASSERT_EQ(open_upload_for_merge(kPath, &merge), platform::kFileOk);
  ASSERT_EQ(finish_upload_merge(kPath, &merge), 0);
  EXPECT_FALSE(stale.still_at_path());
  DosFile f;
  ASSERT_EQ(open_upload_for_append(kPath, &f), platform::kFileOk);
  EXPECT_TRUE(f.still_at_path());
  f.write("x", 1);
  f.close();
  EXPECT_EQ(read_file("PUBDIR.ADB"), "x");
}

TEST_F(UploadLockTest, MergeGivesUpWhileAnAppendHoldsTheFile) {
  write_file("PUBDIR.ADB", "lines");
  DosFile app;
  ASSERT_EQ(open_upload_for_append(kPath, &app), platform::kFileOk);
  DosFile merge;
  EXPECT_EQ(open_upload_for_merge(kPath, &merge), platform::kFileShared);
  EXPECT_FALSE(merge.is_open());
  app.close();
  EXPECT_EQ(open_upload_for_merge(kPath, &merge), platform::kFileOk);
  // A second merge is kept out too.
  DosFile other;
  EXPECT_EQ(open_upload_for_merge(kPath, &other), platform::kFileShared);
  EXPECT_EQ(finish_upload_merge(kPath, &merge), 0);
  EXPECT_EQ(open_upload_for_merge(kPath, &other), platform::kFileNotFound);
  EXPECT_FALSE(exists("PUBDIR.ADB"));
}

TEST_F(UploadLockTest, AppendCreatesAMissingUploadFile) {
  DosFile f;
  ASSERT_EQ(open_upload_for_append(kPath, &f), platform::kFileOk);
  f.write("a", 1);
  f.close();
  ASSERT_EQ(open_upload_for_append(kPath, &f), platform::kFileOk);
  f.write("b", 1);
  f.close();
  EXPECT_EQ(read_file("PUBDIR.ADB"), "ab");
  EXPECT_EQ(open_upload_for_append("C:\\NODIR\\PUBDIR.ADB", &f), platform::kFileNotFound);
}

}  // namespace
}  // namespace yorl
