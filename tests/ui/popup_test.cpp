// Popups from message strings: geometry, the three wait modes and the 32-bit
// result, the yes/no key filter, the status popup over and under other
// popups, the Control-Break question, the playback-error dialogue and the
// out-of-memory paths.
#include "ui/popup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/heap.h"
#include "support/screen_test.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace yorl {
namespace {

namespace con = platform;
using test::cell_attr;
using test::cell_char;

class Popup : public test::ScreenTest {
 protected:
  // A screen full of distinct content, so a restore that misses a cell shows.
  void fill_background() {
    for (int r = 1; r <= 25; ++r) {
      con::con_textattr(static_cast<uint8_t>(0x10 + r % 7));
      std::string row;
      for (int c = 0; c < 80; ++c) row += static_cast<char>('A' + (r + c) % 26);
      text(1, static_cast<int16_t>(r), row.c_str());
    }
    con::con_textattr(7);
    background_text_ = con::con_dump_text();
    background_attr_ = con::con_dump_attr();
  }
  bool background_intact() {
    return con::con_dump_text() == background_text_ && con::con_dump_attr() == background_attr_;
  }
  std::vector<std::string> background_text_, background_attr_;
};

constexpr const char* kWorked = "File Manager,Select (Y/N),,Listing Modified.,Save Changes?,";

TEST_F(Popup, WorkedExampleGeometry) {
  open("");
  int32_t result = -1;
  EXPECT_EQ(message(0x3E, 0x3F, kWorked, &result, 0, 0), 0);
  EXPECT_EQ(result, (28 << 8) | 11);
  EXPECT_TRUE(test::screen_matches_golden("ui", "popup_worked_example"));
  EXPECT_EQ(cell_char(28, 11), 0xDA);
  EXPECT_EQ(cell_char(51, 16), 0xD9);
  EXPECT_EQ(cell_char(27, 11), ' ');
  EXPECT_EQ(cell_char(52, 16), ' ');
  EXPECT_EQ(cell_char(32, 13), 'L');
  EXPECT_EQ(cell_char(31, 13), ' ');
  EXPECT_EQ(cell_char(34, 14), 'S');  // "Save Changes?" centred on its own
  EXPECT_EQ(cell_attr(32, 13), 0x3F);
  EXPECT_EQ(cell_attr(29, 12), 0x3E);  // background in the border colour
  EXPECT_EQ(cell_attr(28, 12), 0x3E);
  EXPECT_EQ(con::con_getattr(), 7);  // the caller's attribute is back
}

TEST_F(Popup, SaveRectangleCoversTheMargin) {
  open("\"x\"");
  fill_background();
  int32_t result = 0;
  EXPECT_EQ(message(0x3E, 0x3F, kWorked, &result, 1, 0), 'x');
  EXPECT_TRUE(background_intact());
  EXPECT_EQ(result, ('x' << 16) | (28 << 8) | 11);
}

TEST_F(Popup, BodyLines) {
  struct Case {
    const char* text;
    int lines;        // body lines
    int width;        // W
    bool prompt_row;  // a key-hint line in the bottom border
  } cases[] = {
      {"Error,,,Area List File not found.,Please check the file structure,and try again.,,", 6, 37,
       false},
      {"Title,Prompt,", 1, 12, true},
      {"T,,", 1, 7, false},
      {kWorked, 4, 23, true},
      {"File Manager Startup,,,   Reading File Listing   ,", 3, 32, false},
  };
  open("");
  for (const Case& c : cases) {
    con::con_textattr(7);
    con::con_clrscr();
    int32_t result = 0;
    message(0x4F, 0x4F, c.text, &result, 0, 0);
    const int x = (80 - c.width) / 2, y = (26 - c.lines) / 2;
    EXPECT_EQ(result, (x << 8) | y) << c.text;
    EXPECT_EQ(cell_char(x, y), 0xDA) << c.text;
    EXPECT_EQ(cell_char(x + c.width, y + c.lines + 1), 0xD9) << c.text;
    EXPECT_EQ(cell_char(x, y + c.lines + 2), ' ') << c.text;
    bool bracket = false;
    for (int col = x; col <= x + c.width; ++col) bracket |= cell_char(col, y + c.lines + 1) == '[';
    EXPECT_EQ(bracket, c.prompt_row) << c.text;
  }
  con::con_textattr(7);
  con::con_clrscr();
  int32_t result = 0;
  message(0x4F, 0x4F, cases[0].text, &result, 0, 0);
  EXPECT_TRUE(test::screen_matches_golden("ui", "popup_no_prompt"));
}

TEST_F(Popup, MoreLinesThanTheWindowHolds) {
  std::string text = "Many,ESC,";
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + ",";
  text += "end";
  open("ESC");
  fill_background();
  int32_t result = 0;
  // 31 lines: only 22 fit (window height 24 - 2); the box spans rows 2-25.
  message(0x1F, 0x1E, text.c_str(), &result, 0, 0);
  EXPECT_EQ(result & 0xFF, 2);
  EXPECT_EQ(cell_char(37, 25), '[');  // the prompt on the last row
  EXPECT_EQ(cell_char(37, 24), 'l');  // "line 22", the last one shown
  EXPECT_EQ(cell_char(42, 24), '2');
  EXPECT_EQ(cell_char(43, 24), '2');
  fill_background();
  EXPECT_EQ(message(0x1F, 0x1E, text.c_str(), &result, 1, 0), K_ESC);
  EXPECT_TRUE(background_intact());  // the save margin is cut to the screen
}

TEST_F(Popup, InsideAWindow) {
  open("");
  con::con_window(41, 13, 80, 25);
  int32_t result = 0;
  message(0x4F, 0x4F, "E,,x,", &result, 0, 0);
  con::con_window(1, 1, 80, 25);
  // W = 7, N = 2, H = 12: x = (80 - 41 - 7 + 1) / 2 = 16, y = (12 - 2 + 2) / 2 = 6, in the window.
  EXPECT_EQ(result, (16 << 8) | 6);
  EXPECT_EQ(cell_char(56, 18), 0xDA);
}

TEST_F(Popup, WaitModeZero) {
  open("");
  fill_background();
  int32_t result = 0;
  EXPECT_EQ(message(0x4F, 0x4F, "Note,,,Stays.,", &result, 0, 0), 0);
  EXPECT_FALSE(background_intact());  // left on screen
  fill_background();
  EXPECT_EQ(message(0x4F, 0x4F, "Note,,,Goes.,", &result, 0, 1500), 0);
  EXPECT_TRUE(background_intact());  // removed after its time
  EXPECT_EQ(test::exhausted_count(), 0);
}

TEST_F(Popup, WaitModeOneReadsEveryKeyAlreadyTyped) {
  open("\"a\" \"b\" F10");
  fill_background();
  int32_t result = 0;
  EXPECT_EQ(message(0x4F, 0x4F, kWorked, &result, 1, 0), K_F10);
  EXPECT_EQ(static_cast<uint32_t>(result) >> 16, 324u);
  EXPECT_TRUE(background_intact());
  EXPECT_FALSE(con::con_kbhit());
  EXPECT_EQ(test::exhausted_count(), 0);
}

TEST_F(Popup, WaitModeOneWithATimeOut) {
  open("SNAP \"k\"");
  int32_t result = 0;
  EXPECT_EQ(message(0x4F, 0x4F, "Wait,Press a key,,Then a key.,", &result, 1, 3000), 'k');
  EXPECT_TRUE(test::snap_matches_golden(1, "ui", "popup_press_a_key"));
}

TEST_F(Popup, YesNoFilter) {
  struct Case {
    const char* script;
    int16_t key;
  } cases[] = {
      {"\"a\" ENTER \"1\" \"n\"", 'n'},
      {"F10 \"Y\"", 'Y'},
      {"SPACE \"y\"", 'y'},
      {"\"N\"", 'N'},
      {"DOWN ESC", K_ESC},
  };
  for (const Case& c : cases) {
    open(c.script);
    fill_background();
    int32_t result = 0;
    EXPECT_EQ(message(0x4F, 0x4F, kWorked, &result, 2, 0), c.key) << c.script;
    EXPECT_EQ(static_cast<uint32_t>(result) >> 16, static_cast<uint32_t>(c.key)) << c.script;
    EXPECT_TRUE(background_intact()) << c.script;
    EXPECT_EQ(MouseEnableYN, 0) << c.script;
    EXPECT_EQ(test::exhausted_count(), 0) << c.script;
  }
}

TEST_F(Popup, YesNoByMouse) {
  // The prompt "Select (Y/N)" sits at columns 34-45 of row 16: Y at 42, N at 44.
  open("MOUSE-LEFT 10 10 MOUSE-LEFT 44 16");
  int32_t result = 0;
  EXPECT_EQ(message(0x4F, 0x4F, kWorked, &result, 2, 0), 'N');
  open("SNAP MOUSE-LEFT 42 16");
  EXPECT_EQ(message(0x4F, 0x4F, kWorked, &result, 2, 0), 'Y');
  EXPECT_TRUE(test::snap_matches_golden(1, "ui", "popup_yes_no"));
}

TEST_F(Popup, ErrorPopupStays) {
  open("");
  EXPECT_EQ(error("Error,,,Disk full.,", 0), 0);
  EXPECT_EQ(cell_attr(40, 13), col_errormsg);
  EXPECT_EQ(cell_char(36, 13), 'D');
}

TEST_F(Popup, StatusPopupOverAndUnderOthers) {
  open("ESC");
  fill_background();
  const char* status = "Area Manager,,,   Saving Area List   ,";
  EXPECT_EQ(tmessage(col_AMstartborder, col_AMstartlabel, status), 0);
  EXPECT_TRUE(test::screen_matches_golden("ui", "tmessage"));
  const auto with_status = con::con_dump_text();
  EXPECT_EQ(tmessage(col_AMstartborder, col_AMstartlabel, "Other,,,x,"), -1);
  EXPECT_EQ(con::con_dump_text(), with_status);  // nothing drawn

  // A question over the status popup puts the status popup back.
  int32_t result = 0;
  EXPECT_EQ(message(0x4F, 0x4F, kWorked, &result, 1, 0), K_ESC);
  EXPECT_EQ(con::con_dump_text(), with_status);

  EXPECT_EQ(tmessage_undo(), 0);
  EXPECT_TRUE(background_intact());
  EXPECT_EQ(tmessage_undo(), -1);
}

// A notice left on screen (wait mode 0, no time-out) goes before the next
// popup is drawn: the File Manager's "Reading File Listing" and the question
// whether to create the missing listing never overlap.
TEST_F(Popup, NoticeIsTakenAwayBeforeTheNextPopup) {
  open("SNAP \"y\"");
  fill_background();
  int32_t result = 0;
  message(col_AMstartborder, col_AMstartlabel, "File Manager Startup,,,   Reading File Listing   ,",
          &result, 0, 0);
  EXPECT_FALSE(background_intact());
  EXPECT_EQ(
      message(col_errormsg, col_errormsg,
              "Filemanager Startup,Select Y/N,,File List Not Found,Create One?,", &result, 2, 0),
      'y');
  EXPECT_TRUE(test::snap_matches_golden(1, "ui", "notice_then_question"));
  EXPECT_TRUE(background_intact());  // neither popup is left
}

// A notice the caller has drawn over is left as the caller drew it; the
// Control-Break question and the status popup leave a notice in place.
TEST_F(Popup, NoticeDrawnOverOrKeptStays) {
  open("\"n\"");
  fill_background();
  int32_t result = 0;
  message(0x3E, 0x3F, "Note,,,Reading,", &result, 0, 0);
  const auto with_notice = con::con_dump_text();
  EXPECT_EQ(c_break(), 1);
  EXPECT_EQ(con::con_dump_text(), with_notice);
  EXPECT_EQ(tmessage(col_AMstartborder, col_AMstartlabel, "Status,,,Working,"), 0);
  // tmessage takes the notice away first, so its removal does not bring
  // the notice back.
  EXPECT_EQ(tmessage_undo(), 0);
  EXPECT_TRUE(background_intact());

  message(0x3E, 0x3F, "Note,,,Reading,", &result, 0, 0);
  con::con_textattr(0x1E);
  text(38, 13, "redrawn");
  const auto redrawn = con::con_dump_text();
  message(0x4F, 0x4F, "Error,,,Gone.,", &result, 0, 1000);
  EXPECT_EQ(con::con_dump_text(), redrawn);
}

TEST_F(Popup, StatusPopupGeometry) {
  open("");
  fill_background();
  EXPECT_EQ(tmessage(0x3E, 0x3F, "T,,,x,"), 0);
  // rows = 3 + 4 commas = 7; width = 1 + 16 + 10 = 27; left = 40 - 13 = 27;
  // top = 12 - 3 + 1 = 10: the rectangle 27-54, 10-17. Clear it by hand and
  // let the undo put it back.
  for (int r = 10; r <= 17; ++r)
    for (int col = 27; col <= 54; ++col) con::con_direct_write(col, r, "#", 1, 0x70);
  EXPECT_EQ(tmessage_undo(), 0);
  EXPECT_TRUE(background_intact());
}

TEST_F(Popup, StatusPopupWithoutMemory) {
  open("");
  fill_background();
  con::set_heap_budget(con::far_in_use() + 50);
  EXPECT_EQ(tmessage(0x3E, 0x3F, "T,,,x,"), -2);
  EXPECT_TRUE(background_intact());
  EXPECT_EQ(tmessage_undo(), -1);
  con::set_heap_budget(0);
}

TEST_F(Popup, SaveBufferWithoutMemory) {
  open("");
  fill_background();
  con::set_heap_budget(con::far_in_use() + 1000);
  int32_t result = 12345;
  EXPECT_EQ(message(0x4F, 0x4F, kWorked, &result, 1, 0), -1);
  EXPECT_TRUE(background_intact());  // nothing drawn, no key read
  con::set_heap_budget(0);
}

TEST_F(Popup, WorkCopyWithoutMemoryEndsTheProgram) {
  open("");
  EXPECT_EXIT(
      {
        set_quit_handler([] {
          std::fputs("quit ran\n", stderr);
          std::_Exit(3);
        });
        con::set_heap_budget(con::far_in_use() + 5);
        int32_t result = 0;
        message(0x4F, 0x4F, kWorked, &result, 0, 0);
      },
      ::testing::ExitedWithCode(3), "quit ran");
}

TEST_F(Popup, ControlBreakAnswers) {
  struct Case {
    const char* script;
    int16_t result;
  } cases[] = {
      {"\"n\"", 1}, {"ESC", 1}, {"\"N\"", 1}, {"\"x\" ENTER \"y\"", 0}, {"\"Y\"", 0},
  };
  for (const Case& c : cases) {
    open(c.script);
    fill_background();
    EXPECT_EQ(c_break(), c.result) << c.script;
    if (c.result != 0) {
      EXPECT_TRUE(background_intact()) << c.script;
    }
  }
  EXPECT_TRUE(test::screen_matches_golden("ui", "control_break_yes"));
  EXPECT_EQ(cursor_set.visible, 1);
  EXPECT_EQ(con::con_getcursortype(), con::kCursorNormal);
}

TEST_F(Popup, ControlBreakWhileWaitingForAKey) {
  open("\"a\" BREAK SNAP \"n\" \"b\"");
  fill_background();
  EXPECT_EQ(getkey(), 'a');
  EXPECT_EQ(getkey(), 'b');  // the question came and went in between
  EXPECT_TRUE(background_intact());
  EXPECT_TRUE(test::snap_matches_golden(1, "ui", "control_break_question"));
}

TEST_F(Popup, ControlBreakAnsweredYesEndsTheProgram) {
  open("BREAK \"y\"");
  EXPECT_EXIT(getkey(), ::testing::ExitedWithCode(1), "");
}

TEST_F(Popup, ControlBreakDuringATimedPopup) {
  open("BREAK \"n\"");
  fill_background();
  // The break is seen when the console is next read; the wait answers it.
  EXPECT_TRUE(con::con_kbhit() == false);
  EXPECT_TRUE(con::con_break_pending());
  int32_t result = 0;
  message(0x4F, 0x4F, "Note,,,x,", &result, 0, 500);
  EXPECT_FALSE(con::con_break_pending());
  EXPECT_TRUE(background_intact());
}

TEST_F(Popup, PlaybackErrorDialogueContinues) {
  open("SNAP \"x\" F10");
  fill_background();
  pushkeybuffer('1');
  pushkeybuffer('2');
  EXPECT_EQ(getkey(), '1');
  EXPECT_EQ(error("Error,,,Area not found.,", 0), 0);
  EXPECT_TRUE(test::snap_matches_golden(1, "ui", "playback_error"));
  EXPECT_EQ(keybuffstatus(), 1);
  EXPECT_EQ(getkey(), '2');
  EXPECT_EQ(no_memfree, 1);  // as it was before the dialogue
  // The screen is back, with the error popup that stays.
  EXPECT_EQ(cell_char(1, 1), background_text_[0][0]);
  EXPECT_EQ(cell_attr(40, 13), col_errormsg);
  EXPECT_EQ(test::exhausted_count(), 0);
}

TEST_F(Popup, PlaybackErrorDialogueCancels) {
  // (Keys typed ahead would be read by the wait too: ESC is the last one.)
  open("ESC");
  pushkeybuffer('1');
  pushkeybuffer('2');
  EXPECT_EQ(getkey(), '1');
  error("Error,,,Area not found.,", 0);
  EXPECT_EQ(keybuffstatus(), 0);
  EXPECT_EQ(keybuff_waiting(), 0);
  EXPECT_EQ(test::exhausted_count(), 0);
}

TEST_F(Popup, NoDialogueWhenTheKeyScriptIsUsedUp) {
  // A scripted run with nothing left to type (a cron job): the macro keys
  // play on without a question that nobody could answer.
  open("");
  fill_background();
  pushkeybuffer('1');
  pushkeybuffer('2');
  EXPECT_EQ(getkey(), '1');
  error("Error,,,Area not found.,", 1000);
  EXPECT_TRUE(background_intact());
  EXPECT_EQ(keybuffstatus(), 1);
  EXPECT_EQ(getkey(), '2');
  EXPECT_EQ(test::exhausted_count(), 0);
}

TEST_F(Popup, NoDialogueWhenNoMacroKeysWait) {
  // A menu's single pushed key leaves playback on with nothing waiting.
  open("");
  fill_background();
  pushkeybuffer('1');
  EXPECT_EQ(getkey(), '1');
  EXPECT_EQ(keybuffstatus(), 1);
  error("Error,,,Area not found.,", 1000);
  EXPECT_TRUE(background_intact());
  EXPECT_EQ(test::exhausted_count(), 0);
}

}  // namespace
}  // namespace yorl
