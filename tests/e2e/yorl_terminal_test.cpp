// The real yorl on a pseudo-terminal, as a sysop's terminal sees it: a saved
// 43/50-line mode in a 25-row terminal starts in 25 lines with a popup and
// keeps the setting; a terminal shrunk under a 43-line screen shows the
// notice, and ESC there leaves with the terminal restored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/yorl_cfg.h"
#include "support/e2e.h"
#include "support/pty_program.h"

namespace yorl {
namespace {

using test::TempBoard;

std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

struct YorlOnATerminal : ::testing::Test {
  void SetUp() override {
    test::RunResult r = test::make_demo(board);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::vector<std::string> env() const {
    return {"PATH=/usr/bin:/bin",
            "HOME=" + board.root(),
            "TERM=xterm-256color",
            "LANG=C.UTF-8",
            "YORL_DRIVES=C=" + board.root(),
            "YORL_DIR=C:\\YORL",
            "PCBDAT=C:\\PCB\\PCBOARD.DAT",
            "YORL_CLOCK=2026-12-19 10:30:00",
            "YORL_POPUP_LOG=" + board.host("popups.log")};
  }
  int saved_video_mode() const {
    YorlConfig cfg;
    cfg.LastVideoMode = -1;
    EXPECT_EQ(decode_yorl_cfg(bytes_of(board.read("YORL/YORL.CFG")), &cfg), kCfgLayoutOk);
    return cfg.LastVideoMode;
  }
  void save_video_mode(int16_t mode) const {
    const std::string image = board.read("YORL/YORL.CFG");
    YorlConfig cfg;
    cfg.LastVideoMode = -1;
    ASSERT_EQ(decode_yorl_cfg(bytes_of(image), &cfg), kCfgLayoutOk);
    cfg.LastVideoMode = mode;
    const auto out = encode_yorl_cfg(cfg, std::string(image.c_str()));
    ASSERT_TRUE(board.write("YORL/YORL.CFG", std::string(out.begin(), out.end())));
  }
  TempBoard board;
};

TEST_F(YorlOnATerminal, SavedTallModeStartsIn25LinesAndKeepsTheSetting) {
  save_video_mode(64);
  test::PtyProgram yorl(test::program_file("yorl"), {}, env(), board.host("YORL"), 80, 25);
  ASSERT_TRUE(yorl.ok());
  ASSERT_TRUE(yorl.wait_for("YORL runs in 25 lines and keeps the setting.")) << yorl.out();
  EXPECT_EQ(yorl.out().find("needs at least 80 by 43"), std::string::npos);
  yorl.type(" ");
  // The popup reads every key already typed: ESC waits for the area list.
  ASSERT_TRUE(yorl.wait_for("General Utilities")) << yorl.out();
  yorl.type("\x1b");  // leaves, after the ESC delay
  EXPECT_EQ(yorl.wait_exit(), 1) << yorl.out();
  EXPECT_EQ(saved_video_mode(), 64);
  EXPECT_NE(board.read("popups.log").find("Screen Size | The 80 x 43 (50) line mode needs"),
            std::string::npos)
      << board.read("popups.log");
}

TEST_F(YorlOnATerminal, EscOnTheSizeNoticeLeaves) {
  test::PtyProgram yorl(test::program_file("yorl"), {"/4"}, env(), board.host("YORL"), 80, 50);
  ASSERT_TRUE(yorl.ok());
  ASSERT_TRUE(yorl.wait_for("General Utilities")) << yorl.out();
  yorl.resize(80, 25);
  ASSERT_TRUE(yorl.wait_for("needs at least 80 by 50.")) << yorl.out();
  ASSERT_TRUE(yorl.wait_for("press ESC to leave YORL")) << yorl.out();
  yorl.type("\x1b");
  EXPECT_EQ(yorl.wait_exit(), 1) << yorl.out();
  const std::string& out = yorl.out();
  const size_t restored = out.rfind("\x1b[?1049l");
  ASSERT_NE(restored, std::string::npos) << out;
  EXPECT_NE(out.find("YORL -- Version", restored), std::string::npos) << out;
}

// A DEC VT220 in the C locale: the frame's lines come from the terminal's
// line-drawing set, switched by terminfo strings that carry padding
// markers ("$<2>"), which never reach the screen.
TEST_F(YorlOnATerminal, Vt220InTheCLocaleGetsNoPaddingMarkers) {
  std::vector<std::string> e = env();
  for (std::string& v : e) {
    if (v.rfind("TERM=", 0) == 0) v = "TERM=vt220";
    if (v.rfind("LANG=", 0) == 0) v = "LANG=C";
  }
  test::PtyProgram yorl(test::program_file("yorl"), {}, e, board.host("YORL"), 80, 25);
  ASSERT_TRUE(yorl.ok());
  ASSERT_TRUE(yorl.wait_for("General Utilities")) << yorl.out();
  yorl.type("\x1b");
  EXPECT_EQ(yorl.wait_exit(), 1) << yorl.out();
  const std::string& out = yorl.out();
  EXPECT_EQ(out.find("$<"), std::string::npos) << out;
  // The frame's top left corner and its title, then the line on.
  EXPECT_NE(out.find("\x1b(0l\x1b(B[ Area Manager ]\x1b(0qqqq"), std::string::npos) << out;
}

// A yorl that cannot start its screen did not run: status 2 and one line
// starting "yorl: " that says why; a normal end (ESC) is status 1.
TEST_F(YorlOnATerminal, ThatCannotStartEndsWithTwo) {
  struct Case {
    const char* what;
    const char* term;
    int cols, rows;
    const char* says;
  } cases[] = {
      {"too small", "xterm-256color", 70, 20,
       "yorl: The terminal is 70 columns by 20 rows; the program needs at least 80 by 25."},
      {"no cursor addressing", "dumb", 80, 25,
       "yorl: The terminal type \"dumb\" (TERM) cannot position the cursor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> e = env();
    for (std::string& v : e)
      if (v.rfind("TERM=", 0) == 0) v = std::string("TERM=") + c.term;
    test::PtyProgram yorl(test::program_file("yorl"), {}, e, board.host("YORL"), c.cols, c.rows);
    ASSERT_TRUE(yorl.ok());
    EXPECT_EQ(yorl.wait_exit(), 2) << yorl.out();
    EXPECT_NE(yorl.out().find(c.says), std::string::npos) << yorl.out();
  }
  // No terminal at all: standard input and output are no terminal.
  test::RunOptions o;
  o.cwd = board.host("YORL");
  o.env = {{"YORL_CONSOLE", ""}, {"YORL_DIR", "C:\\YORL"}, {"PCBDAT", "C:\\PCB\\PCBOARD.DAT"}};
  const auto before = test::snapshot(board);
  test::RunResult r = test::run_program(board, "yorl", o);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "yorl: The screen needs a terminal: standard input and output are not a terminal.\n");
  EXPECT_TRUE(before == test::snapshot(board));
}

}  // namespace
}  // namespace yorl
