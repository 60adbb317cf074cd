// The physical file copy: a table of sources and destinations with the
// result and the bytes left behind, the failures that must leave no
// destination (missing directory, a write that fails midway, no buffer),
// and the extended error information of a failure.
#include "db/file_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "db/db_fixture.h"
#include "platform/dos_file.h"
#include "platform/heap.h"
#include "support/popup_log.h"

namespace yorl {
namespace {

class FileCopyTest : public test::DbTest {
 protected:
  void SetUp() override {
    test::DbTest::SetUp();
    board_.mkdirs("SRC");
    board_.mkdirs("DST");
    set_copy_buffer_size(0);
  }
  // Names in DST, hidden temporary files included.
  std::vector<std::string> dst_names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(board_.host("DST")))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i * 7 % 26);
    return s;
  }
};

TEST_F(FileCopyTest, CopiesOrRefusesByTable) {
  struct Case {
    const char* what;
    long source_size;  // -1: no source file
    long buffer;       // 0: from the heap
    bool dest_exists;
    int16_t want;
  };
  const Case cases[] = {
      {"empty source", 0, 0, false, kCopyDone},
      {"small file", 1739, 0, false, kCopyDone},
      {"exactly one buffer (second read gets 0 bytes)", 64000, 64000, false, kCopyDone},
      {"several buffers and a rest", 150001, 64000, false, kCopyDone},
      {"tiny buffer", 1000, 7, false, kCopyDone},
      {"destination exists", 500, 0, true, kCopyExists},
      {"no source", -1, 0, false, kCopyNoSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(board_.host("SRC/A.ZIP"));
    std::filesystem::remove(board_.host("DST/A.ZIP"));
    const std::string bytes = pattern(c.source_size < 0 ? 0 : static_cast<size_t>(c.source_size));
    if (c.source_size >= 0) {
      ASSERT_TRUE(board_.write("SRC/A.ZIP", bytes));
    }
    if (c.dest_exists) {
      ASSERT_TRUE(board_.write("DST/A.ZIP", "old"));
    }
    set_copy_buffer_size(c.buffer);
    EXPECT_EQ(fcopy(s, "C:\\SRC\\A.ZIP", "C:\\DST\\A.ZIP"), c.want);
    if (c.want == kCopyDone) {
      EXPECT_EQ(board_.read("DST/A.ZIP"), bytes);
      EXPECT_TRUE(board_.exists("SRC/A.ZIP"));
    } else if (c.dest_exists) {
      EXPECT_EQ(board_.read("DST/A.ZIP"), "old");
    } else {
      EXPECT_FALSE(board_.exists("DST/A.ZIP"));
    }
    // Nothing but the destination is left in its directory.
    const std::vector<std::string> want_names = (c.want == kCopyDone || c.dest_exists)
                                                    ? std::vector<std::string>{"A.ZIP"}
                                                    : std::vector<std::string>{};
    EXPECT_EQ(dst_names(), want_names);
  }
  EXPECT_EQ(test::exhausted_count(), 0);
}

// A file copied or moved to another area is as old as it was: the copy
// keeps the source's modification time to the nanosecond (the listings
// date a file from it), also through a link inside the drives and across
// every size of buffer round.
TEST_F(FileCopyTest, TheCopyKeepsTheSourcesTime) {
  struct Case {
    const char* what;
    int64_t sec, nsec;
    size_t bytes;
    bool through_link;
  } cases[] = {
      {"a file of 1991", 673315200, 0, 3, false},
      {"a time with nanoseconds", 1700000000, 123456789, 3, false},
      {"an empty file", 946684800, 500000000, 0, false},
      {"a file of several buffers", 1000000000, 1, 200000, false},
      {"a link inside the drives to a file of 1995", 800000000, 42, 10, true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(board_.host("DST/A.ZIP"));
    std::filesystem::remove(board_.host("SRC/A.ZIP"));
    std::filesystem::remove(board_.host("SRC/REAL.ZIP"));
    const std::string real = c.through_link ? "SRC/REAL.ZIP" : "SRC/A.ZIP";
    ASSERT_TRUE(board_.write(real, pattern(c.bytes))) << c.what;
    if (c.through_link)
      std::filesystem::create_symlink(board_.host(real), board_.host("SRC/A.ZIP"));
    struct timespec ts[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(c.sec), c.nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, board_.host(real).c_str(), ts, 0), 0) << c.what;
    ASSERT_EQ(fcopy(s, "C:\\SRC\\A.ZIP", "C:\\DST\\A.ZIP"), kCopyDone) << c.what;
    struct stat st;
    ASSERT_EQ(::lstat(board_.host("DST/A.ZIP").c_str(), &st), 0) << c.what;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
    EXPECT_EQ(st.st_mtim.tv_sec, c.sec) << c.what;
    EXPECT_EQ(st.st_mtim.tv_nsec, c.nsec) << c.what;
    EXPECT_EQ(board_.read("DST/A.ZIP"), pattern(c.bytes)) << c.what;
  }
}

TEST_F(FileCopyTest, MissingDestinationDirectoryCannotBeCreated) {
  test::open_headless("ENTER");
  ASSERT_TRUE(board_.write("SRC/A.ZIP", "abc"));
  EXPECT_EQ(fcopy(s, "C:\\SRC\\A.ZIP", "C:\\NODIR\\A.ZIP"), kCopyCantCreate);
  EXPECT_FALSE(board_.exists("NODIR"));
  EXPECT_EQ(last_copy_error().code, 0x02);
  EXPECT_EQ(test::exhausted_count(), 0);  // the error popup took the key
}

TEST_F(FileCopyTest, AWriteThatFailsMidwayLeavesNoDestination) {
  test::open_headless("ENTER");
  ASSERT_TRUE(board_.write("SRC/A.ZIP", pattern(5000)));
  set_copy_buffer_size(1000);
  platform::safe_writer_fail_after(2);  // the third block hits a full disk
  EXPECT_EQ(fcopy(s, "C:\\SRC\\A.ZIP", "C:\\DST\\A.ZIP"), kCopyWriteFail);
  EXPECT_EQ(dst_names(), std::vector<std::string>{});
  EXPECT_EQ(board_.read("SRC/A.ZIP"), pattern(5000));
  EXPECT_EQ(last_copy_error().code, 0x1D);
  EXPECT_EQ(test::exhausted_count(), 0);
}

TEST_F(FileCopyTest, NoBufferNoCopy) {
  test::open_headless("");
  ASSERT_TRUE(board_.write("SRC/A.ZIP", "abc"));
  // A buffer larger than the memory left, so the popup still has room.
  set_copy_buffer_size(1L << 22);
  platform::set_heap_budget(platform::far_in_use() + (1L << 20));
  EXPECT_EQ(fcopy(s, "C:\\SRC\\A.ZIP", "C:\\DST\\A.ZIP"), kCopyNoBuffer);
  platform::set_heap_budget(0);
  EXPECT_EQ(dst_names(), std::vector<std::string>{});
}

TEST_F(FileCopyTest, CopyErrorNamesTheFileAndTheCauseInWords) {
  // A scripted run is not held by the popup: no key is read.
  test::open_headless("");
  test::PopupLog log;
  ASSERT_TRUE(board_.write("SRC/A.ZIP", "abc"));
  EXPECT_EQ(fcopy(s, "C:\\SRC\\A.ZIP", "C:\\NODIR\\A.ZIP"), kCopyCantCreate);
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{
                "Error Creating File | C:\\NODIR\\A.ZIP | The file or its folder does not exist."});
  // The code the callers get stays DOS's.
  EXPECT_EQ(last_copy_error().code, 2);
  EXPECT_EQ(test::exhausted_count(), 0);
}

}  // namespace
}  // namespace yorl
