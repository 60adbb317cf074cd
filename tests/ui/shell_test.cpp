// Tests of the sysop's shell: the screen handed over and restored, the current
// directory put back whatever the shell did, and the low-memory refusal.
#include "ui/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/heap.h"
#include "platform/process.h"
#include "support/screen_test.h"
#include "ui/help_browse_util.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {
namespace {

using testutil::Screen;
using testutil::TempDrive;

// A shell that changes the directory, draws over the screen and notes what
// it saw when it started.
class FakeShell : public platform::ProcessRunner {
 public:
  struct Seen {
    int calls = 0;
    std::vector<std::string> screen;
    int cursor_row = 0;
    platform::CursorShape shape = platform::kCursorNone;
    std::string snapshot;  // text and attributes, as a golden file holds them
  };
  FakeShell(Seen* seen, int result) : seen_(seen), result_(result) {}
  int run(const std::string&, const std::string&) override { return -1; }
  int shell() override {
    ++seen_->calls;
    seen_->screen = platform::con_dump_text();
    seen_->snapshot = test::screen_snapshot();
    seen_->cursor_row = platform::con_wherey();
    seen_->shape = platform::con_getcursortype();
    platform::set_current_dir("C:\\OTHER");
    platform::con_window(1, 1, 80, 25);
    platform::con_textattr(0x47);
    platform::con_clrscr();
    platform::con_cputs("the shell was here");
    platform::con_setcursortype(platform::kCursorSolid);
    return result_;
  }

 private:
  Seen* seen_;
  int result_;
};

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(d.host("WORK"));
    std::filesystem::create_directories(d.host("OTHER"));
    ASSERT_EQ(platform::kPathOk, platform::set_current_dir("C:\\WORK"));
    platform::set_heap_budget(0);
  }
  // Draws something to come back to: a window, attribute, cursor and text.
  void draw_screen() {
    platform::con_window(1, 1, 80, 25);
    platform::con_textattr(0x1E);
    text(5, 5, "Area Manager");
    platform::con_window(10, 10, 50, 20);
    platform::con_gotoxy(7, 3);
    platform::con_textattr(0x31);
    setcur(1, 1);
    no_memfree = 1;  // the indicator's figures depend on the host
  }
  TempDrive d;
};

TEST_F(Shell, RestoresScreenCursorAndDirectory) {
  FakeShell::Seen seen;
  platform::set_process_runner(std::make_unique<FakeShell>(&seen, 0));
  Screen scr("");
  draw_screen();
  std::vector<std::string> before_text = platform::con_dump_text();
  std::vector<std::string> before_attr = platform::con_dump_attr();

  dosshell();

  ASSERT_EQ(1, seen.calls);
  // The shell starts on a cleared screen in 0x0A with the banner at the top.
  EXPECT_EQ(0u, seen.screen[0].rfind("Spawning a shell...Type 'exit' to Return", 0));
  EXPECT_TRUE(test::text_matches_file(seen.snapshot,
                                      std::string(YORL_GOLDEN_DIR) + "/ui/shell_banner.txt"));
  EXPECT_EQ(4, seen.cursor_row);
  EXPECT_EQ(platform::kCursorNormal, seen.shape);

  EXPECT_EQ(before_text, platform::con_dump_text());
  EXPECT_EQ(before_attr, platform::con_dump_attr());
  EXPECT_EQ("\\WORK", platform::get_current_dir());
  EXPECT_EQ('C', platform::get_current_drive());
  platform::TextInfo ti{};
  platform::con_gettextinfo(&ti);
  EXPECT_EQ(10, ti.winleft);
  EXPECT_EQ(10, ti.wintop);
  EXPECT_EQ(50, ti.winright);
  EXPECT_EQ(20, ti.winbottom);
  EXPECT_EQ(7, ti.curx);
  EXPECT_EQ(3, ti.cury);
  EXPECT_EQ(0x31, ti.attribute);
  EXPECT_EQ(platform::kCursorSolid, platform::con_getcursortype());  // setcur(1, 1)
  EXPECT_EQ(0, platform::far_in_use());
}

TEST_F(Shell, AltDFromGetkey) {
  FakeShell::Seen seen;
  platform::set_process_runner(std::make_unique<FakeShell>(&seen, 0));
  Screen scr("ALT-D ENTER");
  draw_screen();
  std::vector<std::string> before = platform::con_dump_text();
  EXPECT_EQ(K_ENTER, getkey());
  EXPECT_EQ(1, seen.calls);
  EXPECT_EQ(before, platform::con_dump_text());
  EXPECT_EQ("\\WORK", platform::get_current_dir());
}

TEST_F(Shell, ShellThatCannotStartIsReported) {
  FakeShell::Seen seen;
  platform::set_process_runner(std::make_unique<FakeShell>(&seen, -1));
  Screen scr("");
  draw_screen();
  std::vector<std::string> before = platform::con_dump_text();
  dosshell();
  EXPECT_EQ(1, seen.calls);
  // The error popup removes itself after its time-out.
  EXPECT_EQ(before, platform::con_dump_text());
  EXPECT_EQ("\\WORK", platform::get_current_dir());
}

TEST_F(Shell, TooLittleMemory) {
  FakeShell::Seen seen;
  platform::set_process_runner(std::make_unique<FakeShell>(&seen, 0));
  Screen scr("SNAP ESC");
  draw_screen();
  std::vector<std::string> before = platform::con_dump_text();
  platform::set_heap_budget(16000);  // near + far: 2 x 16000 - not below the limit
  dosshell();
  EXPECT_EQ(1, seen.calls);
  platform::set_heap_budget(8000);  // 16000 in all: below 16960
  dosshell();
  platform::set_heap_budget(0);
  EXPECT_EQ(1, seen.calls);
  EXPECT_EQ(before, platform::con_dump_text());
  auto snaps = scr.snaps();
  ASSERT_EQ(1u, snaps.size());
  std::string all;
  for (const auto& r : snaps[0].text) all += r + "\n";
  EXPECT_NE(std::string::npos, all.find("Insufficient Memory")) << all;
  EXPECT_NE(std::string::npos, all.find("memory to start a shell")) << all;
}

}  // namespace
}  // namespace yorl
