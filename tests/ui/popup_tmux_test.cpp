// A popup on the terminal backend inside tmux: the yes/no question is drawn
// in the pane, keys other than y/n/ESC are ignored, and the typed answer
// closes it and restores the screen under it.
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

}  // namespace
