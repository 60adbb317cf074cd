// A save killed at any moment leaves the old database or the new one, never
// a truncated or mixed file: children load an area, change it and save it,
// and are killed at spread-out moments while they save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "db/db_fixture.h"
#include "platform/clock.h"
#include "platform/dos_file.h"

namespace yorl::test {
namespace {

using SaveCrashTest = DbTest;

// The change each child makes before saving: one more entry and a new text
// for the first file.
void change_table(Session& s) {
  add_entry(s, 0, "ADDED", "ZIP", 42, dos_date(2020, 2, 2), "added\nin the child");
  desc_realloc(s, 0, 40);
  desc_put(s, 0, "a changed description");
}

TEST_F(SaveCrashTest, KilledSaveLeavesOldOrNewDatabase) {
  int ar = add_area("Files");
  std::string old;
  for (int k = 0; k < 3000; ++k)
    old += file_entry(k & 0xFFFF, "F" + std::to_string(k), "ZIP", 1000u + k, dos_date(1999, 1, 1),
                      "first line of " + std::to_string(k) + "\nsecond\nthird");
  ASSERT_TRUE(board_.write(db_rel(0), old));

  // The new contents, made once in this process.
  ASSERT_EQ(readfilelist(s, ar, 0), 3000);
  change_table(s);
  long long t0 = platform::monotonic_ms();
  ASSERT_EQ(savefilelist(s, ar), 0);
  long long save_ms = platform::monotonic_ms() - t0 + 1;
  const std::string fresh = board_.read(db_rel(0));
  ASSERT_NE(fresh, old);

  bool killed_once = false;
  const int kRuns = 40;
  for (int run = 0; run < kRuns; ++run) {
    ASSERT_TRUE(board_.write(db_rel(0), old));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      if (readfilelist(s, ar, 0) != 3000) ::_exit(3);
      change_table(s);
      char c = 1;
      if (::write(ready[1], &c, 1) != 1) ::_exit(4);
      savefilelist(s, ar);
      ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    // Kill moments spread over the length of a save (and a little past it).
    long long us = save_ms * 1000 * run / (kRuns - 8);
    std::this_thread::sleep_for(std::chrono::microseconds(us));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) killed_once = true;
    if (std::getenv("SAVE_CRASH_VERBOSE"))
      std::printf("run %d: %lld us, %s, %s\n", run, us, WIFSIGNALED(status) ? "killed" : "done",
                  board_.read(db_rel(0)) == old ? "old" : "new");
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "child failed, run " << run;
    }
    std::string now = board_.read(db_rel(0));
    ASSERT_TRUE(now == old || now == fresh)
        << "run " << run << ": database of " << now.size() << " bytes is neither";
  }
  EXPECT_TRUE(killed_once);
  // Whatever the killed saves left behind is invisible to the programs.
  int n = readfilelist(s, ar, 0);
  EXPECT_TRUE(n == 3000 || n == 3001) << n;
  // Their temporary files go with the first save of the next run, once
  // they are old enough to be sure no writer is still at them.
  for (const std::string& name : list("YORL/MAIN")) {
    if (name == "DIR0000.ADB") continue;
    struct utimbuf ut;
    ut.actime = ut.modtime = std::time(nullptr) - 3600;
    ASSERT_EQ(::utime(board_.host("YORL/MAIN/" + name).c_str(), &ut), 0) << name;
  }
  platform::safe_writer_forget_folders();
  ASSERT_EQ(savefilelist(s, ar), 0);
  // The areas' lock file stays: it holds no data; so does the empty mark
  // that the area's DIR file is due.
  std::vector<std::string> left = list("YORL/MAIN");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"AREAS.LCK", "DIR0000.ADB", "DIR0000.NEW"}));
  EXPECT_EQ(board_.read("YORL/MAIN/DIR0000.NEW"), "");
}

}  // namespace
}  // namespace yorl::test
