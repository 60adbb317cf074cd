// getkey and its sources: the keystroke buffer and playback, macro files,
// the graphic keypad, the global keys, clicks turned into keys with the
// auto-repeat on arrow glyphs, the Print Screen trap (Ctrl-P) and the
// browse window's wait.
#include "ui/keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/heap.h"
#include "support/screen_test.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {
namespace {

namespace con = platform;
using test::cell_char;

class Keys : public test::ScreenTest {};

TEST_F(Keys, KeyboardCodes) {
  open("F10 DOWN \"\xC3\xA1\" ESC CTRL-Y");  // U+00E1 is CP437 0xA0; 0xE1 is U+00DF
  EXPECT_EQ(getkey(), 324);
  EXPECT_EQ(getkey(), 336);
  EXPECT_EQ(getkey(), 0xA0);
  EXPECT_EQ(getkey(), 27);
  EXPECT_EQ(getkey(), 25);
  open("\"\xC3\x9F\"");
  EXPECT_EQ(getkey(), 225);
  EXPECT_EQ(test::exhausted_count(), 0);
}

// The wheel reaches only the screens with a list to scroll: getkey drops
// its notches, getkey_scroll gives UP and DOWN.
TEST_F(Keys, WheelNotchesOnlyWhereAListScrolls) {
  open("WHEEL-UP \"a\" WHEEL-DOWN WHEEL-UP");
  EXPECT_EQ(getkey(), 'a');
  EXPECT_EQ(getkey_scroll(), K_DOWN);
  EXPECT_EQ(getkey_scroll(), K_UP);
}

TEST_F(Keys, BufferComesFirstAndPlaybackFollowsIt) {
  open("\"k\"");
  EXPECT_EQ(keybuffstatus(), 0);
  EXPECT_EQ(pushkeybuffer('a'), 0);
  EXPECT_EQ(keybuffstatus(), 1);
  EXPECT_EQ(pushkeybuffer(K_F2), 0);
  EXPECT_EQ(getkey(), 'a');
  EXPECT_EQ(getkey(), K_F2);
  // The last buffered key was returned: playback stays on until a read finds
  // the buffer empty.
  EXPECT_EQ(keybuffstatus(), 1);
  EXPECT_EQ(getkey(), 'k');
  EXPECT_EQ(keybuffstatus(), 0);
}

TEST_F(Keys, DisableKeepsTheKeysClearDropsThem) {
  open("\"xy\"");
  pushkeybuffer('1');
  pushkeybuffer('2');
  disablekeybuff();
  EXPECT_EQ(getkey(), 'x');  // paused: the keyboard answers
  enablekeybuff();
  EXPECT_EQ(getkey(), '1');
  clearkeybuff();
  EXPECT_EQ(keybuffstatus(), 0);
  EXPECT_EQ(keybuff_waiting(), 0);
  EXPECT_EQ(getkey(), 'y');  // waits for the keyboard
  enablekeybuff();           // an empty buffer does not switch playback on
  EXPECT_EQ(keybuffstatus(), 0);
  EXPECT_EQ(popkeybuffer(), -1);
}

TEST_F(Keys, BufferHoldsAtMost255Keys) {
  open("");
  for (int i = 0; i < 255; ++i) ASSERT_EQ(pushkeybuffer(static_cast<int16_t>(1000 + i)), 0) << i;
  EXPECT_EQ(keybuff_waiting(), 255);
  EXPECT_EQ(pushkeybuffer(7), -1);
  EXPECT_EQ(keybuff_waiting(), 255);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(popkeybuffer(), 1000 + i) << i;
  EXPECT_EQ(popkeybuffer(), -1);
  EXPECT_EQ(keybuffstatus(), 0);
  // The ring wraps: another full round works the same.
  for (int i = 0; i < 255; ++i) ASSERT_EQ(pushkeybuffer(static_cast<int16_t>(i)), 0) << i;
  EXPECT_EQ(popkeybuffer(), 0);
  EXPECT_EQ(pushkeybuffer(-5), 0);
  EXPECT_EQ(pushkeybuffer(-6), -1);
}

// A directory mapped as drive C: and made current, for macro files.
class MacroFiles : public Keys {
 protected:
  void SetUp() override {
    Keys::SetUp();
    char tmpl[] = "/tmp/yorlkeysXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    con::set_drive_map({con::Mount{'C', dir_}});
    con::set_current_dir("C:\\");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    Keys::TearDown();
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(dir_ + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::string dir_;
};

TEST_F(MacroFiles, SixBytesAreThreeKeysInFileOrder) {
  open("");
  write("DEMO.KEY", {0x44, 0x01, 0x0D, 0x00, 0x41, 0x00});
  EXPECT_EQ(loadkeys("DEMO"), 3);  // ".KEY" appended
  EXPECT_EQ(keybuffstatus(), 1);
  EXPECT_EQ(getkey(), K_F10);
  EXPECT_EQ(getkey(), K_ENTER);
  EXPECT_EQ(getkey(), 'A');
  EXPECT_EQ(keybuff_waiting(), 0);
}

TEST_F(MacroFiles, NamesWithADotAndOddLengths) {
  open("");
  write("RUN.MAC", {0x1B, 0x00, 0x50});  // the odd last byte is no key
  EXPECT_EQ(loadkeys("run.mac"), 1);
  EXPECT_EQ(popkeybuffer(), 27);
  EXPECT_EQ(popkeybuffer(), -1);
  write("EMPTY.KEY", {});
  EXPECT_EQ(loadkeys("EMPTY"), 0);
  EXPECT_EQ(keybuffstatus(), 0);
}

TEST_F(MacroFiles, KeysBeyondThe255thAreLost) {
  open("");
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 300; ++i) {
    bytes.push_back(static_cast<uint8_t>((i + 1) & 0xFF));
    bytes.push_back(static_cast<uint8_t>((i + 1) >> 8));
  }
  write("LONG.KEY", bytes);
  EXPECT_EQ(loadkeys("LONG"), 255);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(popkeybuffer(), i + 1) << i;
  EXPECT_EQ(popkeybuffer(), -1);
}

TEST_F(MacroFiles, MissingFileShowsTheError) {
  open("");
  EXPECT_EQ(loadkeys("NOSUCH"), -1);
  EXPECT_EQ(keybuffstatus(), 0);
  // The popup waited its two seconds and is gone again.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(test::screen_row(r), std::string(80, ' ')) << r;
}

TEST_F(MacroFiles, MissingFilePopup) {
  // The same popup left on screen, to see it.
  open("");
  int32_t result = 0;
  message(col_errormsg, col_errormsg,
          "Error loading keystrokes,,,       Macro file not found       ,", &result, 0, 0);
  EXPECT_TRUE(test::screen_matches_golden("ui", "macro_not_found"));
}

TEST_F(Keys, GraphicKeypad) {
  open("ALT-G \"7\" \"+\" \"7\" \"+\" \"+\" \"+\" \"7\" \"-\" \"8\" ALT-G \"7\"");
  text(1, 1, "under the keypad");
  EXPECT_EQ(getkey(), 0xDA);  // ALT-G is used up; set 0
  EXPECT_EQ(keypad_current_set(), 0);
  EXPECT_TRUE(test::screen_matches_golden("ui", "keypad_set0"));
  EXPECT_EQ(getkey(), 0xC9);  // set 1
  EXPECT_EQ(getkey(), 0xDA);  // 1, 2, 3, 0
  EXPECT_EQ(keypad_current_set(), 0);
  EXPECT_EQ(getkey(), 0xD2);  // '-' from 0 wraps to 3, the double verticals
  EXPECT_EQ(keypad_current_set(), 3);
  EXPECT_EQ(getkey(), '7');  // hidden again: digits are digits
  EXPECT_EQ(keypad_current_set(), -1);
  EXPECT_EQ(test::screen_row(1).substr(0, 16), "under the keypad");
}

TEST_F(Keys, KeypadTables) {
  const char* keys = "./0123456789";
  const uint8_t sets[4][12] = {
      {0xB3, 0xB3, 0xC4, 0xC0, 0xC1, 0xD9, 0xC3, 0xC5, 0xB4, 0xDA, 0xC2, 0xBF},
      {0xBA, 0xBA, 0xCD, 0xC8, 0xCA, 0xBC, 0xCC, 0xCE, 0xB9, 0xC9, 0xCB, 0xBB},
      {0xB3, 0xB3, 0xCD, 0xD4, 0xCF, 0xBE, 0xC6, 0xD8, 0xB5, 0xD5, 0xD1, 0xB8},
      {0xBA, 0xBA, 0xC4, 0xD3, 0xD0, 0xBD, 0xC7, 0xD7, 0xB6, 0xD6, 0xD2, 0xB7},
  };
  std::string script = "ALT-G";
  for (int set = 0; set < 4; ++set) {
    if (set > 0) script += " \"+\"";
    script += std::string(" \"") + keys + "\"";
  }
  open(script);
  for (int set = 0; set < 4; ++set) {
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(getkey(), sets[set][i]) << "set " << set << " key " << keys[i];
    }
  }
}

TEST_F(Keys, KeypadDrawing) {
  open("ALT-G \"+\" \"+\" \"+\" ESC");
  EXPECT_EQ(getkey(), K_ESC);
  EXPECT_TRUE(test::screen_matches_golden("ui", "keypad_set3"));
  struct Pos {
    char key;
    int col, row;
  } pos[] = {{'.', 9, 5}, {'0', 5, 5}, {'1', 5, 4}, {'2', 7, 4}, {'3', 9, 4}, {'4', 5, 3},
             {'5', 7, 3}, {'6', 9, 3}, {'7', 5, 2}, {'8', 7, 2}, {'9', 9, 2}};
  for (const Pos& p : pos) EXPECT_EQ(cell_char(p.col, p.row), p.key) << p.key;
  EXPECT_EQ(cell_char(13, 5), 0xC4);  // '0' of set 3 hides '/'
  EXPECT_EQ(cell_char(17, 2), 0xB7);
}

TEST_F(Keys, KeypadNotShownWithoutMemory) {
  open("ALT-G \"7\"");
  con::set_heap_budget(con::far_in_use() + 100);
  EXPECT_EQ(getkey(), '7');
  EXPECT_EQ(keypad_current_set(), -1);
  con::set_heap_budget(0);
}

TEST_F(Keys, F1WithHelpSwitches) {
  // With the viewer switched off, F1 shows nothing; AutoHelp decides whether
  // the key reaches the caller.
  open("F1 \"a\" F1 \"b\"");
  Help_Off = 1;
  AutoHelp = 1;
  EXPECT_EQ(getkey(), 'a');
  AutoHelp = 0;
  EXPECT_EQ(getkey(), K_F1);
  EXPECT_EQ(getkey(), 'b');
}

TEST_F(Keys, ClicksBecomeKeys) {
  open("MOUSE-RIGHT 40 12 MOUSE-LEFT 36 25 MOUSE-LEFT 5 10 MOUSE-LEFT 7 11 MOUSE-MIDDLE 1 1");
  text(25, 25, "ESC=Exit  F10=Save");
  text(1, 10, "FOO.ZIP   1234");
  EXPECT_EQ(getkey(), K_ESC);
  EXPECT_EQ(getkey(), K_F10);
  MouseX = 70;
  MouseY = 20;
  EXPECT_EQ(getkey(), K_MOUSE);
  EXPECT_EQ(MouseX, 5);
  EXPECT_EQ(MouseY, 10);
  EXPECT_EQ(lastmousex, 70);
  EXPECT_EQ(lastmousey, 20);
  EXPECT_EQ(getkey(), K_MOUSE);
  EXPECT_EQ(MouseX, 7);
  EXPECT_EQ(MouseY, 11);
  EXPECT_EQ(lastmousex, 5);
  EXPECT_EQ(lastmousey, 10);
  EXPECT_EQ(getkey(), K_MOUSE_MENU);
  EXPECT_EQ(lastmousex, 7);
  EXPECT_EQ(test::exhausted_count(), 0);
}

TEST_F(Keys, LeftAndRightTogetherIsTheMenu) {
  open("");
  con::mouse_inject(3, 10, 10);
  con::mouse_inject(0, 10, 10);
  EXPECT_EQ(getkey(), K_MOUSE_MENU);
  EXPECT_EQ(lastmousex, 0);
  EXPECT_EQ(test::exhausted_count(), 0);
}

TEST_F(Keys, HoldingAnArrowRepeats) {
  open("");
  winbox(1, 1, 40, 10, "List",
         "\xFF\x02"
         "ESC",
         0x1F, 0x1E, 0x1B);
  con::mouse_inject(1, 40, 2);  // pressed on the up arrow and held
  EXPECT_EQ(getkey(), K_UP);
  EXPECT_EQ(MouseArrows, 2);
  EXPECT_EQ(getkey(), K_UP);
  EXPECT_EQ(getkey(), K_UP);
  EXPECT_EQ(MouseArrows, 4);
  con::mouse_inject(0, 40, 2);
  // Released: no repeat; the used-up script answers with ESC.
  EXPECT_EQ(getkey(), K_ESC);
  EXPECT_EQ(MouseArrows, 0);
  EXPECT_EQ(test::exhausted_count(), 1);
}

TEST_F(Keys, PrintScreenTrap) {
  open("CTRL-P \"a\" CTRL-P CTRL-P \"b\" CTRL-P");
  EXPECT_EQ(getkey(), 16);  // no trap: Ctrl-P is a key like any other
  PRTSCR_onoff(1);
  EXPECT_EQ(PRTSCR_count, 0);
  EXPECT_EQ(getkey(), 'a');
  EXPECT_EQ(getkey(), 'b');
  EXPECT_EQ(PRTSCR_count, 2);
  EXPECT_EQ(PRTSCR_onoff(0), 0);
  EXPECT_EQ(getkey(), 16);
  EXPECT_EQ(PRTSCR_count, 2);
}

TEST_F(Keys, BrowseWaitPollsOnce) {
  open("CTRL-P \"q\" MOUSE-LEFT 3 3");
  pushkeybuffer('m');  // keys in the buffer do not end the wait
  disablekeybuff();
  PRTSCR_onoff(1);
  std::vector<int> polls;
  for (int i = 0; i < 6 && polls.size() < 3; ++i) {
    int16_t w = keyboard_or_mouse_waiting();
    polls.push_back(w);
    if (w) break;
  }
  EXPECT_EQ(PRTSCR_count, 1);
  ASSERT_FALSE(polls.empty());
  EXPECT_EQ(polls.back(), 1);
  EXPECT_EQ(getkey(), 'q');
  // A click that the wait saw down still reaches getkey.
  int16_t w = 0;
  for (int i = 0; i < 5 && !w; ++i) w = keyboard_or_mouse_waiting();
  EXPECT_EQ(w, 1);
  EXPECT_EQ(getkey(), K_MOUSE);
  EXPECT_EQ(MouseX, 3);
  // Used up: the wait ends so getkey meets the end of the input.
  EXPECT_EQ(keyboard_or_mouse_waiting(), 1);
  PRTSCR_onoff(0);
}

}  // namespace
}  // namespace yorl
