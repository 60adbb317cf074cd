// The headless console: the key script parser, the input it delivers, the
// SNAP dump format, the mouse driver's queue, and the end of a run when the
// script is used up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/console.h"
#include "platform/headless_backend.h"
#include "platform/key_decode.h"
#include "support/files.h"

namespace yorl::platform {
namespace {

using test::read_file;

// Runs the scripted console at two levels. The parser tests compare item lists with what
// parse_key_script returns, while the Headless tests hand a script to open() and then read it back
// through con_getch, con_kbhit and the mouse calls. A look for input can itself move the script
// on, by taking a snap or queueing a click, so the order of calls inside a test is part of what it
// checks. The HeadlessRun tests let the process end in a child and pass script and dump through
// the environment and temporary files.
std::string temp_path(const char* name) {
  // The process id keeps test programs that run at the same time out of each other's files, and
  // name separates the files of one process.
  return testing::TempDir() + "/headless_" + std::to_string(getpid()) + "_" + name;
}

ScriptItem K(int code) { return {ScriptItem::kKey, code}; }

TEST(KeyScript, ParsesEveryKindOfToken) {
  struct Case {
    std::string script;
    std::vector<ScriptItem> items;
  } cases[] = {
      {"ESC ENTER\nTAB  SHIFT-TAB", {K(27), K(13), K(9), K(271)}},
      {"BACKSPACE CTRL-BACKSPACE SPACE", {K(8), K(127), K(32)}},
      {"UP DOWN LEFT RIGHT HOME END PGUP PGDN",
       {K(328), K(336), K(331), K(333), K(327), K(335), K(329), K(337)}},
      {"INS DEL CTRL-DEL CTRL-TAB", {K(338), K(339), K(403), K(404)}},
      {"F1 F10 F11 F12", {K(315), K(324), K(389), K(390)}},
      {"SHIFT-F1 SHIFT-F10 CTRL-F1 CTRL-F10 ALT-F1 ALT-F10",
       {K(340), K(349), K(350), K(359), K(360), K(369)}},
      {"ALT-A ALT-D ALT-G ALT-I ALT-N ALT-S ALT-Z",
       {K(286), K(288), K(290), K(279), K(305), K(287), K(300)}},
      {"CTRL-A CTRL-Y CTRL-Z", {K(1), K(25), K(26)}},
      {"#324 #1 #32767", {K(324), K(1), K(32767)}},
      {"\"ab c\"", {K('a'), K('b'), K(' '), K('c')}},
      {"\"\\\"\\\\\"", {K('"'), K('\\')}},
      {"\"\u00e9\u2500\"", {K(0x82), K(0xC4)}},
      {"\"\"", {}},
      {"MOUSE-LEFT 3 4 MOUSE-RIGHT 80 50 MOUSE-MIDDLE 1 1",
       {{ScriptItem::kMouse, 0, 0, 3, 4},
        {ScriptItem::kMouse, 0, 1, 80, 50},
        {ScriptItem::kMouse, 0, 2, 1, 1}}},
      {"BREAK SNAP", {{ScriptItem::kBreak}, {ScriptItem::kSnap}}},
      {"  \n\t ", {}},
  };
  for (const Case& c : cases) {
    std::vector<ScriptItem> items;
    std::string bad;
    // ASSERT leaves the test here, so items are not compared after a script that failed to parse.
    ASSERT_EQ(parse_key_script(c.script, &items, &bad), 0) << c.script << " bad: " << bad;
    EXPECT_EQ(items, c.items) << c.script;
  }
}

// The first token that cannot be read is handed back as written, and a mouse token takes its
// arguments along: "MOUSE-LEFT 81 2" is named as a whole. The rows sit just outside the limits
// accepted above: #32767 passes but #99999 does not, and column 80 with row 50 passes but 81 or 51
// does not. Names are case-sensitive, a closing quote must end its token, and text must exist in
// code page 437.
TEST(KeyScript, MalformedTokensAreNamed) {
  struct Case {
    std::string script, bad;
  } cases[] = {
      {"ESC FOO ENTER", "FOO"},
      {"esc", "esc"},
      {"#0", "#0"},
      {"#99999", "#99999"},
      {"#12a", "#12a"},
      {"# ", "#"},
      {"\"abc", "\"abc"},
      {"\"ab\"c", "\"ab\"c"},
      {"\"a\\nb\"", "\"a\\nb\""},
      {"\"\u20ac\"", "\"\u20ac\""},
      {"MOUSE-LEFT 3", "MOUSE-LEFT 3"},
      {"MOUSE-LEFT 81 2", "MOUSE-LEFT 81 2"},
      {"MOUSE-RIGHT 1 51", "MOUSE-RIGHT 1 51"},
      {"MOUSE-MIDDLE x 2", "MOUSE-MIDDLE x 2"},
      {"F13", "F13"},
      {"SHIFT-F11", "SHIFT-F11"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptItem> items;
    std::string bad;
    EXPECT_EQ(parse_key_script(c.script, &items, &bad), -1) << c.script;
    EXPECT_EQ(bad, c.bad) << c.script;
  }
}

TEST(KeyNames, NamesRoundTrip) {
  for (const char* n : {"ESC", "ENTER", "F1", "ALT-F10", "ALT-Q", "CTRL-B", "CTRL-DEL", "PGDN"}) {
    EXPECT_EQ(key_name(key_from_name(n)), n);
  }
  // A code without a name comes out in the # form that scripts accept as a token.
  EXPECT_EQ(key_name(1000), "#1000");
}

class Headless : public testing::Test {
 protected:
  // The backend moves into the console, so after open() a test reaches it through the con_ and
  // mouse_ functions. A script that does not parse gives no backend, and bad then puts the
  // offending token into the failure message.
  void open(const std::string& script, HeadlessOptions opt = HeadlessOptions()) {
    std::string bad;
    auto b = headless_backend_from_script(script, opt, &bad);
    ASSERT_TRUE(b) << bad;
    console_open_with(std::move(b));
  }
};

TEST_F(Headless, KeysArriveInOrderAndKbhitLooksAhead) {
  open("F10 \"x\" #513 BREAK ESC");
  // A look does not consume: the same F10 is still there for the read that follows.
  EXPECT_TRUE(con_kbhit());
  EXPECT_EQ(con_getch(), 324);
  EXPECT_EQ(con_getch(), 'x');
  EXPECT_EQ(con_getch(), 513);
  // The flag is still down because the script has advanced just past #513 and BREAK comes after
  // it.
  EXPECT_FALSE(con_break_pending());
  EXPECT_EQ(con_getch(), 27);  // the BREAK on the way raised the flag
  EXPECT_TRUE(con_break_pending());
  con_clear_break();
  EXPECT_FALSE(con_break_pending());
  int exhausted = 0;
  // Without a handler of its own a used-up script would end the test program, as
  // UsedUpScriptDumpsAndExitsWith99 shows.
  set_console_exhausted_handler([&] { ++exhausted; });
  EXPECT_FALSE(con_kbhit());
  EXPECT_EQ(con_getch(), 27);  // the handler returned
  EXPECT_EQ(exhausted, 1);
  // Idling on a used-up script counts as waiting for input too, so it runs the handler a second
  // time.
  con_idle(1000);
  EXPECT_EQ(exhausted, 2);
}

// Keys typed ahead stop at a SNAP: right after a key, a look for another
// waiting key does not cross it, so a popup that reads every key already typed
// leaves the answer meant for the next popup; the next look takes the snap.
TEST_F(Headless, ASnapSeparatesKeysTypedAhead) {
  HeadlessOptions opt;
  char tmpl[] = "/tmp/yorlsnapbarrierXXXXXX";
  // mkstemp reserves a unique, empty file. The descriptor is closed at once because the backend is
  // given the name.
  const int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  opt.dump_file = tmpl;
  open("F10 F9 SNAP F8", opt);
  EXPECT_EQ(con_getch(), 324);
  EXPECT_TRUE(con_kbhit());  // F9 was typed with F10
  EXPECT_EQ(con_getch(), 323);
  EXPECT_FALSE(con_kbhit());  // the SNAP ends what was typed ahead
  std::ifstream before(tmpl);
  // The look that failed has not taken the snap either, so the dump is still empty.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "");
  EXPECT_TRUE(con_kbhit());  // the next look takes the snap and finds F8
  EXPECT_EQ(con_getch(), 322);
  std::ifstream after(tmpl);
  // rfind with position 0 tests for a prefix, and the blank after the 1 keeps a number such as 12
  // from matching.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}).rfind("=== snap 1 ", 0), 0u);
  std::remove(tmpl);
}

// A WAIT holds every look until the program waits for input: a job that only
// looks for ESC now and then does not take the keys after it.
TEST_F(Headless, AWaitHoldsLooksUntilTheProgramWaits) {
  open("F7 WAIT ESC");
  EXPECT_EQ(con_getch(), 321);
  // ASSERT stops at the first wrong look instead of reporting up to a thousand of them.
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(con_kbhit()) << "look " << i;
  con_idle(10);  // the program waits: the keys after the WAIT are typed
  EXPECT_TRUE(con_kbhit());
  EXPECT_EQ(con_getch(), 27);
}

TEST_F(Headless, SnapFormatIsExact) {
  const std::string dump = temp_path("snap.txt");
  std::remove(dump.c_str());
  HeadlessOptions opt;
  opt.dump_file = dump;
  open("SNAP \"A\" SNAP", opt);
  // Direct writes put bytes into cells as code page 437 glyphs, so 0x01 and 0x7F appear as a face
  // and a house instead of acting as control characters.
  con_direct_write(1, 1, "\xC9\xCD\x01 Hi\x7F", 7, 0x1E);
  // The bottom right cell: a full block there must neither scroll the screen nor wrap.
  con_direct_write(80, 25, "\xDB", 1, 0xCF);
  con_gotoxy(3, 2);
  EXPECT_EQ(con_getch(), 'A');  // first SNAP taken when the program waited
  con_setcursortype(kCursorNone);
  // The empty handler keeps the process alive when the next read takes the last SNAP and finds
  // nothing after it.
  set_console_exhausted_handler([] {});
  con_getch();

  // Padding counts cells, not bytes: 7 written cells and 73 blanks make 80, though the UTF-8 text
  // is longer.
  std::string row1 = "\u2554\u2550\u263A Hi\u2302" + std::string(73, ' ');
  std::string attr1;
  for (int i = 0; i < 7; ++i) attr1 += "1e";
  for (int i = 7; i < 80; ++i) attr1 += "07";
  std::string blank(80, ' ');
  std::string blank_attr;
  for (int i = 0; i < 80; ++i) blank_attr += "07";
  std::string last = std::string(79, ' ') + "\u2588";
  // An attribute is two hex digits, so 158 digits cover 79 cells and "cf" fills the eightieth.
  std::string last_attr = blank_attr.substr(0, 158) + "cf";
  // Builds one whole dump: a header with the cursor, 25 text rows, a second header and 25
  // attribute rows. Both snaps share the rows because reading 'A' does not echo it.
  auto snap = [&](int n, const char* cursor) {
    std::string s = "=== snap " + std::to_string(n) + " cursor " + cursor + "\n";
    s += row1 + "\n";
    for (int r = 2; r <= 24; ++r) s += blank + "\n";
    s += last + "\n";
    s += "=== attr " + std::to_string(n) + "\n";
    s += attr1 + "\n";
    for (int r = 2; r <= 24; ++r) s += blank_attr + "\n";
    s += last_attr + "\n";
    return s;
  };
  EXPECT_EQ(read_file(dump), snap(1, "3,2 on") + snap(2, "3,2 off"));
  std::remove(dump.c_str());
}

TEST_F(Headless, SnapOfAFiftyRowScreen) {
  const std::string dump = temp_path("snap50.txt");
  std::remove(dump.c_str());
  HeadlessOptions opt;
  opt.dump_file = dump;
  open("SNAP ESC", opt);
  con_setmode(kModeColor43);
  // The cursor is set relative to this window but dumped in screen coordinates: column 10 + 2 - 1
  // = 11, row 40 + 3 - 1 = 42.
  con_window(10, 40, 20, 50);
  con_gotoxy(2, 3);
  EXPECT_EQ(con_getch(), 27);
  const std::string text = read_file(dump);
  EXPECT_EQ(text.substr(0, text.find('\n')), "=== snap 1 cursor 11,42 on");
  int lines = 0;
  for (char c : text) lines += c == '\n';
  // Two header lines and 50 rows each of text and attributes, 102 newlines in all.
  EXPECT_EQ(lines, 1 + 50 + 1 + 50);
  std::remove(dump.c_str());
}

// A scripted click is a press and a release, queued by separate looks at the keyboard and applied
// by mouse_position. The buttons field is a bit mask (1 left, 2 right), while the press and
// release queries take a button index (0 left, 1 right).
TEST_F(Headless, ClicksGoThroughTheMouseDriver) {
  open("MOUSE-LEFT 5 7 MOUSE-RIGHT 9 3 ESC");
  // Polling as the key loop does: position, then keyboard.
  MouseRecord pos = mouse_position();
  EXPECT_EQ(pos.buttons, 0);
  EXPECT_FALSE(con_kbhit());  // the press is now queued
  pos = mouse_position();
  EXPECT_EQ(pos.buttons, 1);  // seen down before its release applies
  EXPECT_EQ(pos.col, 5);
  EXPECT_EQ(pos.row, 7);
  EXPECT_FALSE(con_kbhit());  // the release is queued
  MouseRecord press = mouse_press_info(0);
  EXPECT_EQ(press.count, 1);
  EXPECT_EQ(press.col, 5);
  EXPECT_EQ(mouse_press_info(0).count, 0);  // the query cleared it
  // The release is queued but not yet applied, so it does not count until the next mouse_position.
  EXPECT_EQ(mouse_release_info(0).count, 0);
  pos = mouse_position();
  EXPECT_EQ(pos.buttons, 0);
  EXPECT_EQ(mouse_release_info(0).count, 1);
  EXPECT_FALSE(con_kbhit());
  EXPECT_EQ(mouse_position().buttons, 2);
  EXPECT_EQ(mouse_press_info(1).count, 1);
  EXPECT_EQ(mouse_press_info(0).count, 0);
  // The read passes over the right button's release on its way to ESC, and the position query
  // after it applies that release.
  EXPECT_EQ(con_getch(), 27);
  EXPECT_EQ(mouse_position().buttons, 0);
  EXPECT_EQ(mouse_release_info(1).row, 3);
}

// One mouse_position applies queued events up to and including the next press, so that no press is
// skipped over. The arguments of mouse_inject are button mask, column and row.
TEST_F(Headless, InjectedEventsQueueUpToEachPress) {
  open("");
  mouse_inject(1, 2, 2);
  mouse_inject(0, 3, 3);
  mouse_inject(1, 4, 4);
  mouse_inject(3, 5, 5);
  mouse_inject(0, 6, 6);
  EXPECT_EQ(mouse_position().col, 2);
  EXPECT_EQ(mouse_position().col, 4);  // release at 3 and press at 4 applied together
  EXPECT_EQ(mouse_press_info(0).count, 2);
  EXPECT_EQ(mouse_release_info(0).count, 1);
  // Going from mask 1 to 3 is a press of the right button with the left still held, so it ends a
  // step of its own.
  MouseRecord r = mouse_position();
  EXPECT_EQ(r.buttons, 3);
  r = mouse_position();
  EXPECT_EQ(r.buttons, 0);
  EXPECT_EQ(r.col, 6);
  // The earlier query cleared the left button's count, so this 1 is the final release alone.
  EXPECT_EQ(mouse_release_info(0).count, 1);
  EXPECT_EQ(mouse_release_info(1).count, 1);
  // Columns 10 to 20 and rows 5 to 8: the pointer at column 6 is pulled in to 10, and a later
  // event at 70,1 lands on 20,5.
  mouse_limits(10, 20, 5, 8);
  EXPECT_EQ(mouse_position().col, 10);
  mouse_inject(0, 70, 1);
  r = mouse_position();
  EXPECT_EQ(r.col, 20);
  EXPECT_EQ(r.row, 5);
  mouse_move_to(15, 6);
  EXPECT_EQ(mouse_position().col, 15);
  mouse_show();
  EXPECT_TRUE(mouse_shown());
  mouse_hide();
  EXPECT_FALSE(mouse_shown());
  EXPECT_TRUE(mouse_present());
}

TEST(HeadlessRun, UsedUpScriptDumpsAndExitsWith99) {
  const std::string dump = temp_path("exhausted.txt");
  const std::string keys = temp_path("keys.txt");
  std::remove(dump.c_str());
  { std::ofstream(keys) << "\"ab\"\n"; }
  // The statement runs in a child process, so neither the environment changes nor the exit reach
  // the test program. Status 3 tells a console that failed to open from the expected 99.
  EXPECT_EXIT(
      {
        setenv("YORL_CONSOLE", "headless", 1);
        setenv("YORL_KEYS", keys.c_str(), 1);
        setenv("YORL_SCREEN_DUMP", dump.c_str(), 1);
        std::string err;
        if (console_open(&err) != 0) std::exit(3);
        for (;;) {
          // Reading does not echo, so the loop writes each key itself. It has no exit of its own:
          // con_getch ends the process once the script is used up.
          const int k = con_getch();
          const char c = static_cast<char>(k);
          con_cputs(&c, 1);
        }
      },
      testing::ExitedWithCode(99), "");
  const std::string text = read_file(dump);
  // The script holds no SNAP, so this dump comes from the end of the run, with the cursor just
  // after "ab".
  EXPECT_EQ(text.substr(0, text.find('\n')), "=== snap 1 cursor 3,1 on");
  EXPECT_EQ(text.substr(text.find('\n') + 1, 3), "ab ");
  std::remove(dump.c_str());
  std::remove(keys.c_str());
}

TEST(HeadlessRun, MalformedScriptEndsWithStatus2) {
  const std::string keys = temp_path("bad_keys.txt");
  { std::ofstream(keys) << "ESC\nENTER BOGUS-KEY\n"; }
  // Status 2 shows that console_open itself ended the process, since returning would lead to
  // exit(0). The last argument is matched against the child's stderr, which must name the bad
  // token.
  EXPECT_EXIT(
      {
        setenv("YORL_CONSOLE", "headless", 1);
        setenv("YORL_KEYS", keys.c_str(), 1);
        std::string err;
        console_open(&err);
        std::exit(0);
      },
      testing::ExitedWithCode(2), "BOGUS-KEY");
  std::remove(keys.c_str());
}

}  // namespace
}  // namespace yorl::platform
