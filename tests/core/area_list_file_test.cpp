// The area list shared by several programs: its hold (shared while a list
// is loaded, exclusive only for a program that has the conference alone),
// its write lock, and the rewrite that changes the file as it stands under
// that lock, so a writer never puts back an old copy over another's write.
#include "core/area_list_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/area_lock.h"
#include "platform/dos_file.h"
#include "platform/fs_fixture.h"

namespace yorl {
namespace {

namespace con = platform;

class AreaListFileTest : public platform::testing::FsTest {
 protected:
  void SetUp() override {
    FsTest::SetUp();
    platform::set_drive_map({platform::Mount{'C', root_}});
    mkdir("YORL");
    mkdir("YORL/MAIN");
  }
  static constexpr const char* kRoot = "C:\\YORL";
};

TEST_F(AreaListFileTest, TheHoldIsSharedUntilOneProgramHasTheConferenceAlone) {
  AreaListHold mine, other;
  ASSERT_EQ(mine.take(kRoot, 0, 1), con::kFileOk);
  ASSERT_EQ(other.take(kRoot, 0, 1), con::kFileOk);
  // Another program has the list loaded: no renumbering, and nothing changes.
  EXPECT_EQ(mine.take_alone(kRoot, 0), con::kFileShared);
  EXPECT_FALSE(mine.alone());
  EXPECT_TRUE(mine.held());
  other.release();
  ASSERT_EQ(mine.take_alone(kRoot, 0), con::kFileOk);
  EXPECT_TRUE(mine.alone());
  // A program loading the list now waits for the renumbering.
  EXPECT_EQ(other.take(kRoot, 0, 1), con::kFileShared);
  EXPECT_FALSE(other.held());
  mine.end_alone();
  EXPECT_TRUE(mine.held());
  EXPECT_EQ(other.take(kRoot, 0, 1), con::kFileOk);
  // Other conferences are apart.
  AreaListHold third;
  mkdir("YORL/CONF0001");
  EXPECT_EQ(third.take_alone(kRoot, 1), con::kFileOk);
}

TEST_F(AreaListFileTest, AloneWithoutAHoldIsGivenBackWhole) {
  AreaListHold mine, other;
  ASSERT_EQ(mine.take_alone(kRoot, 0), con::kFileOk);
  EXPECT_EQ(other.take(kRoot, 0, 1), con::kFileShared);
  mine.end_alone();
  EXPECT_FALSE(mine.held());
  EXPECT_EQ(other.take_alone(kRoot, 0), con::kFileOk);
}

TEST_F(AreaListFileTest, AHoldWaitsForARenumberingThatEnds) {
  AreaListHold renumbering;
  ASSERT_EQ(renumbering.take_alone(kRoot, 0), con::kFileOk);
  std::thread done([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    renumbering.end_alone();
  });
  AreaListHold loader;
  EXPECT_EQ(loader.take(kRoot, 0, 50), con::kFileOk);
  done.join();
}

TEST_F(AreaListFileTest, RewriteChangesTheFileAsItStands) {
  struct Case {
    const char* what;
    bool there;
    std::string before;
    bool change;        // what change returns
    std::string after;  // what change makes the bytes
    int want;
    std::string file;  // afterwards ("" and !there: no file)
  } cases[] = {
      {"a new list", false, "", true, "NEW", kListRewritten, "NEW"},
      {"a change", true, "OLD", true, "NEWER", kListRewritten, "NEWER"},
      {"declined", true, "OLD", false, "NEWER", kListLeft, "OLD"},
      {"the same bytes", true, "OLD", true, "OLD", kListLeft, "OLD"},
      {"declined, no file", false, "", false, "X", kListLeft, ""},
  };
  for (const Case& c : cases) {
    ::unlink(host("YORL/MAIN/AREAS.LST").c_str());
    if (c.there) write_file("YORL/MAIN/AREAS.LST", c.before);
    bool saw_there = !c.there;
    std::string saw;
    const int r = rewrite_area_list(kRoot, 0, [&](std::string* bytes, bool exists) {
      saw_there = exists;
      saw = *bytes;
      *bytes = c.after;
      return c.change;
    });
    EXPECT_EQ(r, c.want) << c.what;
    EXPECT_EQ(saw_there, c.there) << c.what;
    EXPECT_EQ(saw, c.before) << c.what;
    EXPECT_EQ(exists("YORL/MAIN/AREAS.LST"), c.there || c.want == kListRewritten) << c.what;
    EXPECT_EQ(read_file("YORL/MAIN/AREAS.LST"), c.file) << c.what;
  }
}

TEST_F(AreaListFileTest, AWriterWaitsForTheOneBeforeItAndSeesItsWrite) {
  write_file("YORL/MAIN/AREAS.LST", "A");
  std::atomic<bool> locked{false};
  std::thread first([&] {
    AreaListWriteLock lock(kRoot, 0);
    ASSERT_TRUE(lock.held());
    locked = true;
    // Read, changed and replaced while the second writer waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    con::SafeWriter w;
    ASSERT_EQ(w.open("C:\\YORL\\MAIN\\AREAS.LST", false), con::kFileOk);
    w.file().write("AB", 2);
    ASSERT_EQ(w.commit(), 0);
  });
  while (!locked) std::this_thread::yield();
  std::string seen;
  EXPECT_EQ(rewrite_area_list(kRoot, 0,
                              [&](std::string* bytes, bool) {
                                seen = *bytes;
                                *bytes += "C";
                                return true;
                              }),
            kListRewritten);
  first.join();
  EXPECT_EQ(seen, "AB");
  EXPECT_EQ(read_file("YORL/MAIN/AREAS.LST"), "ABC");
}

TEST_F(AreaListFileTest, AWriteLockKeptByAnotherWriterIsTold) {
  AreaListWriteLock held(kRoot, 0);
  ASSERT_TRUE(held.held());
  AreaListWriteLock waiting(kRoot, 0, 2);
  EXPECT_FALSE(waiting.held());
  EXPECT_TRUE(waiting.busy());
  // No lock file can be made in a conference folder that is not there: no
  // lock, and no writer kept waiting for it.
  AreaListWriteLock nowhere(kRoot, 7, 2);
  EXPECT_FALSE(nowhere.held());
  EXPECT_FALSE(nowhere.busy());
}

}  // namespace
}  // namespace yorl
