// Tests of the upload-file lock: an append waits while a merge holds the
// file and then lands in a new upload file, never in the deleted one; a
// merge waits for an append and finds the file gone when another merge took
// it.
#include "core/upload_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "core/adb_line.h"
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

// The merge deletes the file between the appender's open and its lock (the
// merge never waits for a lock it holds itself): the appender sees that the
// file it holds is no longer the one under the name and writes into a new
// one, so its lines are not lost with the deleted file.
int g_hook_calls = 0;
std::string g_hook_path;
void delete_on_first_call() {
  if (g_hook_calls++ == 0) std::filesystem::remove(g_hook_path);
}

TEST_F(UploadLockTest, AppendToAFileTheMergeJustDeletedReopens) {
  write_file("PUBDIR.ADB", "merged lines");
  g_hook_calls = 0;
  g_hook_path = host("PUBDIR.ADB");
  set_upload_append_hook(delete_on_first_call);
  DosFile f;
  int r = open_upload_for_append(kPath, &f);
  set_upload_append_hook(nullptr);
  ASSERT_EQ(r, platform::kFileOk);
  EXPECT_EQ(g_hook_calls, 2);
  EXPECT_EQ(f.size(), 0);
  f.write("new", 3);
  f.close();
  EXPECT_EQ(read_file("PUBDIR.ADB"), "new");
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

namespace yorl {
namespace {

// An upload file that cannot be deleted (read-only) is emptied under the
// lock, so its entries are not merged again at the next load.
TEST_F(UploadLockTest, AMergedFileThatCannotBeDeletedIsEmptied) {
  write_file("PUBDIR.ADB", "merged lines");
  const std::string host = root_ + "/PUBDIR.ADB";
  DosFile merge;
  ASSERT_EQ(open_upload_for_merge(kPath, &merge), platform::kFileOk);
  std::filesystem::permissions(host, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  EXPECT_EQ(finish_upload_merge(kPath, &merge), 0);
  EXPECT_EQ(read_file("PUBDIR.ADB"), "");
}

// An upload file off the line grid is cut back to its last whole line; an
// append cut short by a full disk is cut back to where it began, under the
// lock, and the cause of the write is what stays recorded.
TEST_F(UploadLockTest, TornAppendsAreCutBack) {
  write_file("PUBDIR.ADB", std::string(100, 'a') + "torn");
  DosFile f;
  ASSERT_EQ(open_upload_for_append(kPath, &f), platform::kFileOk);
  EXPECT_EQ(trim_upload_file(&f), 4);
  EXPECT_EQ(trim_upload_file(&f), 0);
  const std::string entry(150, 'e');
  platform::append_fail_after(96);
  EXPECT_EQ(append_upload_lines(&f, 100, entry.data(), entry.size()), -1);
  platform::append_fail_after(-1);
  EXPECT_EQ(platform::last_file_cause(), platform::kCauseDiskFull);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(read_file("PUBDIR.ADB"), std::string(100, 'a'));
  ASSERT_EQ(open_upload_for_append(kPath, &f), platform::kFileOk);
  EXPECT_EQ(append_upload_lines(&f, 100, entry.data(), entry.size()), 0);
  EXPECT_EQ(read_file("PUBDIR.ADB"), std::string(100, 'a') + entry);
}

// A run of the same upload killed in the middle of its append left the
// entry's first lines at the end of the upload file: the run made again
// cuts them off and appends the whole entry where they began. Torn lines
// with another upload after them stay (the merge leaves them out), and an
// entry that is whole is found waiting.
TEST_F(UploadLockTest, AnEntryCutShortAtTheEndGivesWayToTheWholeOne) {
  auto entry = [](const char* name, uint16_t seq, int desc_lines) {
    std::string out(static_cast<size_t>(1 + desc_lines) * kAdbLineSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    adb_put_header(p, seq, name, "ZIP", 4242, 0x206F);
    for (int k = 0; k < desc_lines; ++k)
      adb_put_description(p + (k + 1) * kAdbLineSize, seq, k, "line " + std::to_string(k));
    return out;
  };
  const std::string first = entry("FIRST", 0, 1);
  auto tool = [&](uint16_t seq) { return entry("TOOL", seq, 3); };
  const std::string other = entry("OTHER", 150, 1);
  struct Case {
    const char* what;
    std::string before, after;
    long cut, torn;
    UploadAppend what_done;
  } cases[] = {
      {"header and a line torn", first + tool(100).substr(0, 100), first + tool(100), 0, 100,
       UploadAppend::kAppended},
      {"the header torn in its middle", first + tool(100).substr(0, 30), first + tool(100), 30, 0,
       UploadAppend::kAppended},
      {"a line and a piece torn", first + tool(100).substr(0, 120), first + tool(100), 20, 100,
       UploadAppend::kAppended},
      {"torn, another upload after it", first + tool(100).substr(0, 50) + other,
       first + tool(100).substr(0, 50) + other + tool(250), 0, 0, UploadAppend::kAppended},
      {"whole already", first + tool(100), first + tool(100), 0, 0, UploadAppend::kAlreadyPending},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("PUBDIR.ADB", c.before);
    const UploadAppendResult r = append_upload_entry(kPath, "", tool);
    EXPECT_EQ(r.what, c.what_done);
    EXPECT_EQ(r.cut, c.cut);
    EXPECT_EQ(r.torn, c.torn);
    EXPECT_EQ(read_file("PUBDIR.ADB"), c.after);
  }
}

}  // namespace
}  // namespace yorl
