// A popup on the terminal backend inside tmux: the yes/no question is drawn
// in the pane, keys other than y/n/ESC are ignored, and the typed answer
// closes it and restores the screen under it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

class TmuxPopup : public testing::Test {
 protected:
  void SetUp() override {
    if (system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    socket_ = testing::TempDir() + "/yorl_popup_tmux_" + std::to_string(getpid());
    tmux_ = "tmux -S " + socket_ + " -f /dev/null ";
  }
  void TearDown() override {
    if (tmux_.empty()) return;
    run(tmux_ + "kill-server 2>/dev/null");
    std::remove(socket_.c_str());
  }
  std::string capture() { return run(tmux_ + "capture-pane -p 2>/dev/null"); }
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void keys(const std::string& k) { run(tmux_ + "send-keys " + k); }

  std::string socket_, tmux_;
};

TEST_F(TmuxPopup, YesNoQuestionAnsweredOnTheTerminal) {
  const std::string cmd =
      tmux_ + "new-session -d -x 80 -y 25 -e TERM=tmux-256color '" + POPUP_DEMO + "; sleep 30'";
  ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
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
