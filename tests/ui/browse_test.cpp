// Tests of the browse window: sizing and directives, scrolling, long lines and
// tabs, failures, mouse clicks on the key hints, nesting and printing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/heap.h"
#include "ui/help.h"
#include "ui/help_browse_util.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {
namespace {

using testutil::read_file;
using testutil::Screen;
using testutil::Snap;
using testutil::TempDrive;
using testutil::write_file;

// Lines joined with CR LF, as the program's report files are written.
std::string dos_text(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// The glyphs of a UTF-8 screen row, one string per column.
std::vector<std::string> glyphs(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size();) {
    size_t n = 1;
    unsigned char c = static_cast<unsigned char>(row[i]);
    if (c >= 0xF0)
      n = 4;
    else if (c >= 0xE0)
      n = 3;
    else if (c >= 0xC0)
      n = 2;
    out.push_back(row.substr(i, n));
    i += n;
  }
  return out;
}

std::string glyph_at(const Snap& s, int col, int row) {
  return glyphs(s.text[static_cast<size_t>(row - 1)])[static_cast<size_t>(col - 1)];
}

// Columns from..to (1-based, inclusive) of a screen row.
std::string cols(const Snap& s, int row, int from, int to) {
  std::vector<std::string> g = glyphs(s.text[static_cast<size_t>(row - 1)]);
  std::string out;
  for (int c = from; c <= to; ++c) out += g[static_cast<size_t>(c - 1)];
  return out;
}

std::string attr_at(const Snap& s, int col, int row) {
  return s.attr[static_cast<size_t>(row - 1)].substr(static_cast<size_t>((col - 1) * 2), 2);
}

class Browse : public ::testing::Test {
 protected:
  void SetUp() override {
    testutil::reset_help_stack();
    unsetenv("YORL_PRINTER");
  }
  void TearDown() override {
    platform::set_heap_budget(0);
    unsetenv("YORL_PRINTER");
  }
  TempDrive d;
};

TEST_F(Browse, TitleDirectiveReportWindow) {
  write_file(d.host("YORL.TMP"),
             dos_text({"@ /title=\"Matches found for:  modem\"", "", "Line one", "Line two"}));
  Screen scr("SNAP PGUP SNAP UP SNAP ESC");
  std::vector<std::string> before = platform::con_dump_text();
  int16_t help_before = Help, memfree_before = no_memfree;
  EXPECT_EQ(K_ESC, browse("YORL.TMP", 25, 0x70, 0x70));
  EXPECT_EQ(before, platform::con_dump_text());
  EXPECT_EQ(help_before, Help);
  EXPECT_EQ(memfree_before, no_memfree);
  auto snaps = scr.snaps();
  ASSERT_EQ(3u, snaps.size());
  testutil::expect_golden(snaps[0], "browse_title");
  // The directive line is never shown, also after PGUP and UP at the top.
  EXPECT_EQ(snaps[0].text, snaps[1].text);
  EXPECT_EQ(snaps[0].text, snaps[2].text);
  EXPECT_EQ("Line one", cols(snaps[0], 12, 22, 29));
}

TEST_F(Browse, DefaultTitleNamesTheFileInUpperCase) {
  write_file(d.host("notes.txt"), dos_text({"hello"}));
  Screen scr("SNAP ESC");
  EXPECT_EQ(K_ESC, browse("notes.txt", 25, 0x70, 0x70));
  auto snaps = scr.snaps();
  ASSERT_EQ(1u, snaps.size());
  // One text line: rows 11-13, columns 20-60.
  EXPECT_EQ("┌[ Browse File:  NOTES.TXT ]", cols(snaps[0], 11, 20, 47));
  EXPECT_EQ("hello", cols(snaps[0], 12, 22, 26));
  EXPECT_EQ("┘", glyph_at(snaps[0], 60, 13));
}

TEST_F(Browse, WindowDirectives) {
  struct Case {
    std::string directive;
    int left, top, right, bottom;
  } cases[] = {
      {"@ /WindLeft=5 /WindRight=70 /WindTop=3 /WindBottom=20", 5, 3, 70, 20},
      {"@ /windl=2 /windr=0", 2, 11, 80, 13},           // right 0 means 80
      {"@ /WindTop=5 /WindBottom=0", 20, 5, 60, 24},    // bottom 0 means ScreenHeight - 1
      {"@ /WindTop=0", 20, 1, 60, 13},                  // top 0 means 1; bottom = top + height
      {"@ /WindBottom=20", 20, 8, 60, 20},              // top = bottom - height
      {"@ /WindLeft=30", 20, 11, 60, 13},               // too narrow: columns 20-60
      {"@ /WindTop=30 /WindBottom=2", 20, 23, 60, 25},  // nonsense still leaves a window
  };
  for (const Case& c : cases) {
    std::string text = c.directive + "\r\n" + dos_text({"one line of text here"});
    write_file(d.host("W.TXT"), text);
    Screen scr("SNAP ESC");
    EXPECT_EQ(K_ESC, browse("W.TXT", 12, 0x70, 0x70)) << c.directive;
    auto snaps = scr.snaps();
    ASSERT_EQ(1u, snaps.size()) << c.directive;
    EXPECT_EQ("┌", glyph_at(snaps[0], c.left, c.top)) << c.directive;
    EXPECT_EQ("┐", glyph_at(snaps[0], c.right, c.top)) << c.directive;
    EXPECT_EQ("└", glyph_at(snaps[0], c.left, c.bottom)) << c.directive;
    EXPECT_EQ("┘", glyph_at(snaps[0], c.right, c.bottom)) << c.directive;
  }
}

TEST_F(Browse, AlignAndDashSplitting) {
  struct Case {
    std::string directive;
    std::string title;
    int top;
    bool centred;
  } cases[] = {
      {"@ /Align=Centre", "Browse File:  A.TXT", 10, true},
      {"@ /Align=Centre /align=left", "Browse File:  A.TXT", 10, false},
      // The first option ends only at "/" or "\", so its title may hold a dash.
      {"@ /title=\"A-B\" -WindTop=3", "A-B", 10, false},
      {"@ /title=\"A-B\"/WindTop=3-Align=C", "A-B", 3, true},
      {"@ ignored /Title=\"Two words\"\\AliGN=c", "Two words", 10, true},
  };
  for (const Case& c : cases) {
    write_file(d.host("A.TXT"), c.directive + "\r\n" + dos_text({"ab", "abcdef"}));
    Screen scr("SNAP ESC");
    EXPECT_EQ(K_ESC, browse("A.TXT", 25, 0x70, 0x70)) << c.directive;
    auto snaps = scr.snaps();
    ASSERT_EQ(1u, snaps.size()) << c.directive;
    const Snap& s = snaps[0];
    const int t = c.top;
    EXPECT_EQ("┌[ " + c.title + " ]", cols(s, t, 20, 24 + static_cast<int>(c.title.size())))
        << c.directive;
    if (c.centred) {
      EXPECT_EQ("ab", cols(s, t + 1, 39, 40)) << c.directive;      // 40 - 2 / 2
      EXPECT_EQ("abcdef", cols(s, t + 2, 37, 42)) << c.directive;  // 40 - 6 / 2
    } else {
      EXPECT_EQ("ab", cols(s, t + 1, 22, 23)) << c.directive;
      EXPECT_EQ("abcdef", cols(s, t + 2, 22, 27)) << c.directive;
    }
  }
}

TEST_F(Browse, ColourDirectives) {
  struct Case {
    std::string directive;
    std::string frame, text;  // attributes as hex
  } cases[] = {
      {"", "3e", "3f"},
      {"@ /ColourBack=1", "1e", "1f"},
      {"@ /ColourText=14", "3e", "3e"},
      {"@ /ColourBorder=12", "3c", "3f"},
      {"@ /ColourBack=1 /ColourText=14 /ColourBorder=12", "1c", "1e"},
  };
  for (const Case& c : cases) {
    write_file(d.host("C.TXT"),
               (c.directive.empty() ? "" : c.directive + "\r\n") + dos_text({"x"}));
    Screen scr("SNAP ESC");
    EXPECT_EQ(K_ESC, browse("C.TXT", 25, 0x3F, 0x3E)) << c.directive;
    auto snaps = scr.snaps();
    ASSERT_EQ(1u, snaps.size()) << c.directive;
    EXPECT_EQ(c.frame, attr_at(snaps[0], 20, 11)) << c.directive;  // corner
    EXPECT_EQ(c.frame, attr_at(snaps[0], 21, 12)) << c.directive;  // blank inside
    EXPECT_EQ(c.text, attr_at(snaps[0], 22, 12)) << c.directive;   // the text
  }
}

std::vector<std::string> numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back((i < 10 ? "Line 0" : "Line ") + std::to_string(i));
  return v;
}

TEST_F(Browse, ScrollingKeys) {
  write_file(d.host("L.TXT"), dos_text(numbered(50)));
  // 50 lines: the window is rows 1-24 with 22 text rows, columns 20-60.
  Screen scr(
      "SNAP END SNAP HOME SNAP PGDN SNAP PGDN SNAP PGUP SNAP UP SNAP DOWN SNAP END DOWN SNAP "
      "HOME UP SNAP ESC");
  EXPECT_EQ(K_ESC, browse("L.TXT", 25, 0x70, 0x70));
  auto snaps = scr.snaps();
  const char* first[] = {"Line 01", "Line 29", "Line 01", "Line 22", "Line 29",
                         "Line 08", "Line 07", "Line 08", "Line 29", "Line 01"};
  ASSERT_EQ(std::size(first), snaps.size());
  for (size_t i = 0; i < snaps.size(); ++i) {
    EXPECT_EQ(first[i], cols(snaps[i], 2, 22, 28)) << "snap " << i;
  }
  EXPECT_EQ("┌", glyph_at(snaps[0], 20, 1));
  EXPECT_EQ("└", glyph_at(snaps[0], 20, 24));
  EXPECT_EQ("Line 22", cols(snaps[0], 23, 22, 28));
  EXPECT_EQ("Line 50", cols(snaps[1], 23, 22, 28));
}

TEST_F(Browse, PgdnOnShortTextLeavesTheView) {
  write_file(d.host("S.TXT"), dos_text(numbered(10)));
  Screen scr("SNAP PGDN SNAP END SNAP DOWN SNAP ESC");
  EXPECT_EQ(K_ESC, browse("S.TXT", 25, 0x70, 0x70));
  auto snaps = scr.snaps();
  ASSERT_EQ(4u, snaps.size());
  for (size_t i = 1; i < snaps.size(); ++i) EXPECT_EQ(snaps[0].text, snaps[i].text) << i;
  EXPECT_EQ("Line 01", cols(snaps[0], 7, 22, 28));
}

TEST_F(Browse, LongLinesTabsAndLineEnds) {
  std::string hundred;
  for (int i = 0; i < 10; ++i) hundred += "0123456789";
  write_file(d.host("T.TXT"), dos_text({hundred, "ab\tc", "\tx", "tab\tat5"}) + "lf only\nlast");
  Screen scr("SNAP ESC");
  EXPECT_EQ(K_ESC, browse("T.TXT", 25, 0x70, 0x70));
  auto snaps = scr.snaps();
  ASSERT_EQ(1u, snaps.size());
  testutil::expect_golden(snaps[0], "browse_long_lines");
  const Snap& s = snaps[0];
  // Six lines in the full-width window (rows 8-16); text from column 3.
  EXPECT_EQ("┌", glyph_at(s, 1, 8));
  EXPECT_EQ("┐", glyph_at(s, 80, 8));
  // Cut to 76 characters, the 76th being ">".
  EXPECT_EQ(hundred.substr(0, 75) + ">", cols(s, 9, 3, 78));
  EXPECT_EQ(" ", glyph_at(s, 79, 9));
  EXPECT_EQ("ab  c", cols(s, 10, 3, 7));      // a tab at column 3: the next character at 5
  EXPECT_EQ("    x", cols(s, 11, 3, 7));      // a tab at column 1: also at 5
  EXPECT_EQ("tab at5", cols(s, 12, 3, 9));    // a tab at column 4: one blank
  EXPECT_EQ("lf only ", cols(s, 13, 3, 10));  // a line ending in LF alone loses nothing
  EXPECT_EQ("last", cols(s, 14, 3, 6));
}

TEST_F(Browse, LargeFileShownUpToTheLoadedAmount) {
  // 6000 lines of 12 bytes: 72000 bytes, more than one buffer holds.
  std::string big;
  for (int i = 1; i <= 6000; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "Line %05d\r\n", i);
    big += line;
  }
  write_file(d.host("BIG.TXT"), big);
  struct Case {
    long long budget;  // 0: none
    const char* last;  // the last row of text after END
  } cases[] = {
      {0, "Line 05460"},      // 65520 bytes: 5460 whole lines
      {70000, "Line 029  "},  // half the free memory: 35000 bytes, the last line cut
  };
  for (const Case& c : cases) {
    Screen scr("END SNAP ESC");
    platform::set_heap_budget(c.budget);
    EXPECT_EQ(K_ESC, browse("BIG.TXT", 25, 0x70, 0x70)) << c.budget;
    platform::set_heap_budget(0);
    auto snaps = scr.snaps();
    ASSERT_EQ(1u, snaps.size());
    EXPECT_EQ(c.last, cols(snaps[0], 23, 22, 31)) << c.budget;
  }
}

TEST_F(Browse, FileNotFound) {
  Screen scr("ESC");
  std::vector<std::string> before = platform::con_dump_text();
  int16_t help_before = Help, memfree_before = no_memfree;
  EXPECT_EQ(-1, browse("MISSING.TXT", 25, 0x70, 0x70));
  EXPECT_EQ(before, platform::con_dump_text());
  EXPECT_EQ(help_before, Help);
  EXPECT_EQ(memfree_before, no_memfree);
}

TEST_F(Browse, OutOfMemory) {
  // The memory popup comes after the window's blocks are freed, and needs
  // about 4100 bytes itself.
  struct Case {
    const char* what;
    std::string text;
    long long budget;
  } cases[] = {
      {"text buffer", dos_text({std::string(60, 'm')}) + std::string(10000, 'n'), 6000},
      // 3900 bytes load, the full-width five-row window needs 800 more.
      {"save buffer", dos_text({std::string(60, 'm')}) + std::string(3838, 'n'), 4200},
  };
  for (const Case& c : cases) {
    write_file(d.host("M.TXT"), c.text);
    Screen scr("ESC");
    std::vector<std::string> before = platform::con_dump_text();
    int16_t help_before = Help, memfree_before = no_memfree;
    platform::set_heap_budget(c.budget);
    EXPECT_EQ(-1, browse("M.TXT", 25, 0x70, 0x70)) << c.what;
    platform::set_heap_budget(0);
    EXPECT_EQ(before, platform::con_dump_text()) << c.what;
    EXPECT_EQ(help_before, Help) << c.what;
    EXPECT_EQ(memfree_before, no_memfree) << c.what;
    EXPECT_EQ(0, platform::far_in_use()) << c.what;
  }
}

TEST_F(Browse, MouseClicksOnTheKeyHints) {
  write_file(d.host("L.TXT"), dos_text(numbered(50)));
  // Key hints "ESC \x18\x19 PGUP PGDN Home End PrtScrn" start at column 24 of row 24.
  // Each click is followed by one on the text, which the window ignores: the
  // SNAP is then read only after the first click has been handled.
  Screen scr(
      "MOUSE-LEFT 37 24 MOUSE-LEFT 59 5 SNAP MOUSE-LEFT 29 24 MOUSE-LEFT 59 5 SNAP "
      "MOUSE-LEFT 25 24");
  EXPECT_EQ(K_ESC, browse("L.TXT", 25, 0x70, 0x70));
  auto snaps = scr.snaps();
  ASSERT_EQ(2u, snaps.size());
  EXPECT_EQ("Line 22", cols(snaps[0], 2, 22, 28));  // PGDN
  EXPECT_EQ("Line 23", cols(snaps[1], 2, 22, 28));  // the down arrow
}

TEST_F(Browse, HelpInsideABrowseWindow) {
  write_file(d.host("YORL.HLP"),
             testutil::build_hlp({{"BROWSE.HLP", "@ /title=\"Browse Help\"\nKeys.\n"}}));
  write_file(d.host("R.TXT"), dos_text({"report"}));
  Screen scr("SNAP F1 SNAP ESC SNAP ESC");
  EXPECT_EQ(K_ESC, browse("R.TXT", 25, 0x70, 0x70));
  auto snaps = scr.snaps();
  ASSERT_EQ(3u, snaps.size());
  std::string all;
  for (const auto& r : snaps[1].text) all += r + "\n";
  EXPECT_NE(std::string::npos, all.find("Browse Help")) << all;
  EXPECT_NE(std::string::npos, all.find("[Help: 2/2]")) << all;
  EXPECT_EQ(snaps[0].text, snaps[2].text);
  EXPECT_EQ(0, Help);
}

TEST_F(Browse, PrintsWithoutTheDirectiveLines) {
  write_file(d.host("P.TXT"), dos_text({"@ /title=\"Report\"", "One", "@ hidden", "Two"}));
  setenv("YORL_PRINTER", "cat > printed.out", 1);
  Screen scr("SNAP CTRL-P SNAP ESC");
  EXPECT_EQ(K_ESC, browse("P.TXT", 25, 0x70, 0x70));
  EXPECT_EQ("One\nTwo\n", read_file(d.host("printed.out")));
  auto snaps = scr.snaps();
  ASSERT_EQ(2u, snaps.size());
  EXPECT_EQ(snaps[0].text, snaps[1].text);  // the status popup is gone again
}

TEST_F(Browse, PrinterFailuresKeepTheWindowOpen) {
  write_file(d.host("P.TXT"), dos_text({"One"}));
  for (const char* cmd : {"/nonexistent/printer", "exit 3"}) {
    setenv("YORL_PRINTER", cmd, 1);
    Screen scr("SNAP CTRL-P SNAP ESC");
    EXPECT_EQ(K_ESC, browse("P.TXT", 25, 0x70, 0x70)) << cmd;
    auto snaps = scr.snaps();
    ASSERT_EQ(2u, snaps.size()) << cmd;
    EXPECT_EQ(snaps[0].text, snaps[1].text) << cmd;
  }
}

// Keeps the screen of every timed wait (a timed popup is gone again by the
// next SNAP, since headless waits take no time).
class WaitRecorder : public platform::ConsoleBackend {
 public:
  WaitRecorder(std::unique_ptr<platform::ConsoleBackend> inner, std::vector<std::string>* seen)
      : inner_(std::move(inner)), seen_(seen) {}
  int start(std::string* err) override { return inner_->start(err); }
  void stop() override { inner_->stop(); }
  int initial_mode() override { return inner_->initial_mode(); }
  int rows_for_mode(int mode) override { return inner_->rows_for_mode(mode); }
  void present(const platform::Cell* cells, int rows, int mode, int col, int row,
               platform::CursorShape shape) override {
    inner_->present(cells, rows, mode, col, row, shape);
  }
  bool read_input(int timeout_ms, platform::InputEvent* ev) override {
    return inner_->read_input(timeout_ms, ev);
  }
  void sleep_ms(int ms) override {
    std::string all;
    for (const auto& r : platform::con_dump_text()) all += r + "\n";
    seen_->push_back(all);
    inner_->sleep_ms(ms);
  }
  void suspend() override { inner_->suspend(); }
  void resume() override { inner_->resume(); }
  bool exhausted() override { return inner_->exhausted(); }
  bool is_headless() const override { return true; }

 private:
  std::unique_ptr<platform::ConsoleBackend> inner_;
  std::vector<std::string>* seen_;
};

TEST_F(Browse, PrinterFailuresAreReportedInAPopup) {
  write_file(d.host("P.TXT"), dos_text({"One"}));
  struct Case {
    const char* cmd;
    const char* line;  // the popup's first text line
  } cases[] = {
      {"/nonexistent/printer", "YORL could not start the printer command"},
      {"exit 3", "The printer command did not take the text"},
  };
  for (const Case& c : cases) {
    setenv("YORL_PRINTER", c.cmd, 1);
    std::vector<std::string> seen;
    platform::console_open_with(std::make_unique<WaitRecorder>(
        platform::headless_backend_from_script(std::string("CTRL-P ESC")), &seen));
    test::reset_toolkit();
    first_output();
    EXPECT_EQ(K_ESC, browse("P.TXT", 25, 0x70, 0x70)) << c.cmd;
    std::string popup;
    for (const auto& s : seen) {
      if (s.find("Printing Error") != std::string::npos) popup = s;
    }
    EXPECT_NE(popup.find(c.line), std::string::npos) << c.cmd << "\n" << popup;
    EXPECT_NE(popup.find(c.cmd), std::string::npos) << c.cmd << "\n" << popup;
  }
}

}  // namespace
}  // namespace yorl
