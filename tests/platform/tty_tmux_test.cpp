// The terminal backend inside tmux: the console demo runs in an 80 x 25 pane;
// the pane's contents show the CP437 glyphs and colours as drawn, and keys sent
// to the pane arrive as the programs' key codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "support/tmux_session.h"

namespace {

class TmuxConsole : public testing::Test {
 protected:
  void SetUp() override {
    if (!yorl::test::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    tmux_ = std::make_unique<yorl::test::TmuxSession>("console");
  }
  void start(const std::string& term, const std::string& args = "") {
    ASSERT_TRUE(tmux_->start(std::string(CONSOLE_DEMO) + " " + args, term));
    ASSERT_TRUE(wait_for("ready")) << capture(false);
  }
  std::string capture(bool escapes) { return tmux_->capture(escapes); }
  bool wait_for(const std::string& text) { return tmux_->wait_for(text); }
  void keys(const std::string& k) { tmux_->keys(k); }

  std::unique_ptr<yorl::test::TmuxSession> tmux_;
};

TEST_F(TmuxConsole, GlyphsColoursAndKeys) {
  start("tmux-256color");
  const std::string plain = capture(false);
  EXPECT_NE(plain.find("\u250C\u2500\u2500\u2510 \u2554\u2550\u2557 \u2591\u2592\u2593\u2588"),
            std::string::npos)
      << plain;
  EXPECT_NE(plain.find(" \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640"
                       "\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191"
                       "\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC\u2302"),
            std::string::npos)
      << plain;
  const std::string coloured = capture(true);
  // Yellow on blue (0x1E) and bright white on red (0x4F) in 16 colours.
  EXPECT_NE(coloured.find("\x1b[93m\x1b[44m\u250C"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[97m\x1b[41m \u263A"), std::string::npos) << coloured;

  struct Case {
    const char* send;
    int code;
  } cases[] = {
      {"F10", 324},        {"F1", 315},     {"F12", 390},  {"M-d", 288},   {"M-g", 290},
      {"M-i", 279},        {"M-n", 305},    {"M-s", 287},  {"BTab", 271},  {"Up", 328},
      {"Down", 336},       {"Home", 327},   {"End", 335},  {"PPage", 329}, {"NPage", 337},
      {"IC", 338},         {"DC", 339},     {"C-DC", 403}, {"S-F1", 340},  {"C-F1", 350},
      {"M-F2", 361},       {"C-y", 25},     {"Enter", 13}, {"Escape", 27}, {"BSpace", 8},
      {"-l \u00e9", 0x82}, {"C-Left", 371},
  };
  for (const Case& c : cases) {
    keys(c.send);
    const std::string want = "key " + std::to_string(c.code) + "\n";
    EXPECT_TRUE(wait_for(want)) << c.send << " wanted " << want << "\n" << capture(false);
    keys("-l x");  // a separator, so two equal codes in a row are told apart
    EXPECT_TRUE(wait_for("key 120\n")) << capture(false);
  }
  keys("C-c");
  EXPECT_TRUE(wait_for("break")) << capture(false);
  keys("q");
  EXPECT_TRUE(wait_for("demo ended")) << capture(false);
}

TEST_F(TmuxConsole, MonochromeModeUsesReverseAndBold) {
  start("xterm-256color", "mono");
  const std::string coloured = capture(true);
  // 0x1E and 0x4F on a monochrome display: bright (bold) text, no colours.
  EXPECT_NE(coloured.find("\x1b[1m\u250C"), std::string::npos) << coloured;
  EXPECT_EQ(coloured.find("\x1b[44m"), std::string::npos) << coloured;
  keys("q");
  EXPECT_TRUE(wait_for("demo ended")) << capture(false);
}

}  // namespace
