// A popup on the terminal backend inside tmux: the yes/no question is drawn
// in the pane, keys other than y/n/ESC are ignored, and the typed answer
// closes it and restores the screen under it; a terminal shrunk below 80 x 25
// and grown again, and the shell of ALT-D and the way back from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/tmux_session.h"

namespace {

class TmuxPopup : public testing::Test {
 protected:
  void SetUp() override {
    if (!yorl::test::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    tmux_ = std::make_unique<yorl::test::TmuxSession>("popup");
  }
  std::string capture() { return tmux_->capture(); }
  bool wait_for(const std::string& text) { return tmux_->wait_for(text); }
  void keys(const std::string& k) { tmux_->keys(k); }

  std::unique_ptr<yorl::test::TmuxSession> tmux_;
};

TEST_F(TmuxPopup, YesNoQuestionAnsweredOnTheTerminal) {
  ASSERT_TRUE(tmux_->start(POPUP_DEMO));
  ASSERT_TRUE(wait_for("[ Select (Y/N) ]")) << capture();
  std::string screen = capture();
  EXPECT_NE(screen.find("\u250C[ File Manager ]\u2500"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\u2502   Listing Modified.  \u2502"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\u2502     Save Changes?    \u2502"), std::string::npos) << screen;

  keys("-l x");
  keys("Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_NE(capture().find("Save Changes?"), std::string::npos) << "ignored keys close nothing";

  keys("-l y");
  ASSERT_TRUE(wait_for("answer 121 at 28,11")) << capture();
  screen = capture();
  EXPECT_EQ(screen.find("Save Changes?"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[ Popup Demo ]"), std::string::npos) << screen;

  keys("-l q");
  EXPECT_TRUE(wait_for("demo ended 113")) << capture();
}

// A terminal made smaller than 80 x 25 while the question waits shows one
// line instead of the screen; keys typed meanwhile are dropped, and the
// screen comes back whole when the terminal is big enough again.
TEST_F(TmuxPopup, ShrunkTerminalShowsOneLineUntilItGrowsAgain) {
  ASSERT_TRUE(tmux_->start(POPUP_DEMO));
  ASSERT_TRUE(wait_for("[ Select (Y/N) ]")) << capture();
  tmux_->resize(79, 24);
  ASSERT_TRUE(
      wait_for("The terminal is 79 columns by 24 rows; the program needs at least 80 by 25."))
      << capture();
  EXPECT_EQ(capture().find("Save Changes?"), std::string::npos) << capture();
  keys("-l y");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux_->resize(80, 25);
  ASSERT_TRUE(wait_for("Save Changes?")) << "the dropped key answered nothing\n" << capture();
  EXPECT_NE(capture().find("[ Popup Demo ]"), std::string::npos) << capture();
  EXPECT_EQ(capture().find("The terminal is"), std::string::npos) << capture();
  keys("-l n");
  ASSERT_TRUE(wait_for("answer 110 at")) << capture();
  keys("-l q");
  EXPECT_TRUE(wait_for("demo ended 113")) << capture();
}

// ALT-D hands the terminal to the shell on a cleared screen with the banner
// at the top and the prompt on row 4, in light green (0x0A); leaving the
// shell brings the program's screen back as it was.
TEST_F(TmuxPopup, ShellFromAltDAndBack) {
  ASSERT_TRUE(tmux_->start(std::string("env -u COMSPEC SHELL=/bin/sh PS1=shell: ") + POPUP_DEMO));
  ASSERT_TRUE(wait_for("[ Select (Y/N) ]")) << capture();
  keys("-l y");
  ASSERT_TRUE(wait_for("answer 121 at 28,11")) << capture();
  const std::string before = capture();
  keys("M-d");
  ASSERT_TRUE(wait_for("Spawning a shell...Type 'exit' to Return")) << capture();
  ASSERT_TRUE(wait_for("shell:")) << capture();
  const std::string shell_screen = capture();
  EXPECT_EQ(shell_screen.rfind("Spawning a shell...Type 'exit' to Return", 0), 0u) << shell_screen;
  EXPECT_NE(shell_screen.find("\n\n\nshell:"), std::string::npos) << shell_screen;
  EXPECT_EQ(shell_screen.find("[ Popup Demo ]"), std::string::npos) << shell_screen;
  // The same look all the way down: tmux names it once, before the banner.
  EXPECT_EQ(tmux_->capture(true).rfind("\x1b[92m\x1b[40mSpawning a shell", 0), 0u)
      << tmux_->capture(true);
  keys("-l 'echo ran-$((6*7))'");
  keys("Enter");
  ASSERT_TRUE(wait_for("ran-42")) << capture();
  keys("-l exit");
  keys("Enter");
  ASSERT_TRUE(wait_for("[ Popup Demo ]")) << capture();
  EXPECT_EQ(capture(), before);
  keys("-l q");
  EXPECT_TRUE(wait_for("demo ended 113")) << capture();
}

}  // namespace
