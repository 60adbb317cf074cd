// The configuration forms: the first run without YORL.CFG (ESC still
// stores the values shown; the first set-up values follow in memory), the
// "YORL Configuration" form from the menu (ESC changes nothing; F10 stores
// the edits, a 35-character default description cut to 34, the 43/50-line
// mode kept for the next start, the description file created), and the
// "Exclude Area Keywords" form.
#include "screens/init_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config_test_util.h"
#include "core/byte_order.h"
#include "platform/console.h"
#include "ui/screen.h"

namespace yorl {
namespace {

// Drives the set-up and keyword forms with scripted keys and checks what reaches memory, the disk
// and the screen. A test puts start values in the globals, queues its keys with open(), then calls
// readconfig, init_yorl or setkeywords, which read those keys. The queue has to be filled before
// the call. Afterwards the test compares Settings and the other globals with YORL.CFG, which the
// helpers read afresh at each call, so the same expression before and after a save can give
// different bytes.
class InitFormTest : public cfgtest::ConfigTest {
 protected:
  std::string cfg_bytes() const { return board_.read("YORL.CFG"); }
  uint8_t cfg_byte(int off) const {
    // at() throws when the file is shorter than the offset, and the cast keeps bytes above 127
    // from comparing as negative numbers.
    return static_cast<uint8_t>(cfg_bytes().at(static_cast<size_t>(off)));
  }
};

TEST_F(InitFormTest, FirstRunShowsTheFormAndEscStillStores) {
  int refreshes = 0;
  set_refresh_screen_hook([&] { ++refreshes; });
  make_areas(3);
  // Cleared so that the flag checked at the end can come only from the call under test.
  for (int i = 0; i < 3; ++i) area[i]->set_update_flag(0);
  Settings.Def_Op1 = 0;
  // TAB 8 times reaches "Processing Error Action", SPACE makes it Skip;
  // TAB, SPACE makes "Make Filenames Uppercase" No; then ESC.
  open("SNAP TAB TAB TAB TAB TAB TAB TAB TAB SPACE TAB SPACE SNAP ESC");
  // open() only queues the keys; the file has to be absent here or readconfig would not take the
  // first-run path.
  ASSERT_FALSE(board_.exists("YORL.CFG"));
  ASSERT_EQ(readconfig(s), 0);
  EXPECT_TRUE(test::snap_matches_golden(1, "config", "init_yorl_first_run"));
  EXPECT_TRUE(test::snap_matches_golden(2, "config", "init_yorl_first_run_edited"));

  ASSERT_TRUE(board_.exists("YORL.CFG"));
  ASSERT_EQ(cfg_bytes().size(), 1100u);
  EXPECT_EQ(cfg_byte(10), 3);
  // File and memory part ways here: the file holds the answers shown (203 is 1, 202 is 0), while
  // FileProcessingMode and AllUpper in Settings are the opposite, 0 and 1.
  EXPECT_EQ(cfg_byte(203), 1) << "the action shown (Skip) was stored";
  EXPECT_EQ(cfg_byte(202), 0) << "the upper-case answer shown (No) was stored";
  // The first set-up values in memory, whatever was chosen.
  EXPECT_EQ(Settings.FileProcessingMode, 0);
  EXPECT_EQ(Settings.AllUpper, 1);
  EXPECT_EQ(Settings.Gifformat, "{W}x{H}x{C} - {D}");
  EXPECT_EQ(Settings.ListFilenameFormat, 0);
  EXPECT_EQ(listmin, 0);
  EXPECT_EQ(listmax, 500);
  EXPECT_STREQ(viewers[0].extension, "GIF");
  EXPECT_EQ(viewers[0].mode, 3);
  EXPECT_STREQ(viewers[0].command, "VPIC {}");
  EXPECT_EQ(Settings.viewers.extension(0), "GIF");
  // Every area was re-sorted with the default sort options and waits for
  // its DIR file.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(area[i]->update_flag(), kAreaNeedsDirFile) << "area " << i;
    EXPECT_EQ(area[i]->sort_key1(), 0) << "area " << i;
  }
  EXPECT_EQ(refreshes, 3);
  EXPECT_EQ(test::exhausted_count(), 0);

  // The next save stores the first set-up values.
  ASSERT_EQ(saveconfig(s), 1);
  // saveconfig writes from memory, so the answers typed in the form are lost at this point: byte
  // 203 goes from 1 back to 0 and byte 202 from 0 to 1.
  EXPECT_EQ(cfg_byte(203), 0);
  EXPECT_EQ(cfg_byte(202), 1);
  EXPECT_EQ(cfg_bytes().substr(1000, 17), "{W}x{H}x{C} - {D}");
}

TEST_F(InitFormTest, EscFromTheMenuChangesNothingAndWritesNothing) {
  Settings.ListingName = "LIST.TXT";
  ASSERT_EQ(saveconfig(s), 1);
  const std::string before = cfg_bytes();
  const auto stamp = std::filesystem::last_write_time(board_.host("YORL.CFG"));
  // A copy by value, taken before the form runs, since init_yorl works on the global Settings
  // itself.
  const YorlConfig settings = Settings;
  open("\"CHANGED\" TAB TAB TAB \"New default\" TAB SPACE ESC");
  EXPECT_EQ(init_yorl(s, 0), 0);
  EXPECT_EQ(Settings, settings);
  EXPECT_EQ(cfg_bytes(), before);
  // Comparing the bytes alone would miss a rewrite with the same contents; the time stamp shows
  // that too.
  EXPECT_EQ(std::filesystem::last_write_time(board_.host("YORL.CFG")), stamp);
  EXPECT_EQ(test::screen_row(12), std::string(80, ' ')) << "the screen under the form is restored";
}

// One form run: check is a plain function pointer, so its lambdas cannot capture, and it is
// applied twice, to Settings and to the decoded file. Inside the lambdas s is the configuration
// being checked and hides the fixture's s.
struct MenuCase {
  const char* name;
  const char* script;
  void (*check)(const YorlConfig&);
};

TEST_F(InitFormTest, F10FromTheMenuStoresTheEdits) {
  const MenuCase cases[] = {
      {"a 35-character default description keeps 34",
       "TAB TAB TAB \"ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789\" F10",
       [](const YorlConfig& s) { EXPECT_EQ(s.Def_Desc, "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345678"); }},
      {"sort defaults and the renumber answer",
       "TAB TAB TAB TAB SPACE SPACE TAB SPACE TAB SPACE SPACE SPACE SPACE SPACE TAB SPACE TAB TAB "
       "TAB SPACE F10",
       [](const YorlConfig& s) {
         // The values follow the number of SPACE keys at each field: two give 2, one gives 1, five
         // give 5.
         EXPECT_EQ(s.Def_Op1, 2);
         EXPECT_EQ(s.Def_Or1, 1);
         EXPECT_EQ(s.Def_Op2, 5);
         EXPECT_EQ(s.Def_Or2, 1);
         EXPECT_EQ(s.AreaAutoNumber, 1);
       }},
      {"the listing and header names", "\"C:\\\\PCB\\\\LIST.TXT\" TAB \"HEAD.TXT\" F10",
       [](const YorlConfig& s) {
         // Four backslashes in the source are two in the script, and the script's quoted text
         // turns these into one typed character.
         EXPECT_EQ(s.ListingName, "C:\\PCB\\LIST.TXT");
         EXPECT_EQ(s.HeaderName, "HEAD.TXT");
       }},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The form starts from Settings, so without this reset the edits of one case would be the
    // start values of the next.
    Settings = YorlConfig();
    open(c.script);
    EXPECT_EQ(init_yorl(s, 0), 0);
    c.check(Settings);
    YorlConfig on_disk;
    // The string returned by cfg_bytes() is a temporary that lives to the end of this expression,
    // long enough for the decoder. Storing the span in a variable would leave it dangling.
    ASSERT_EQ(decode_yorl_cfg(std::span(reinterpret_cast<const uint8_t*>(cfg_bytes().data()), 1100),
                              &on_disk),
              kCfgLayoutOk);
    c.check(on_disk);
  }
}

TEST_F(InitFormTest, The43LineModeIsStoredAndAppliedOnlyAtTheNextStart) {
  open("TAB TAB TAB TAB TAB TAB TAB TAB TAB TAB TAB SPACE SNAP F10");
  EXPECT_EQ(init_yorl(s, 0), 0);
  EXPECT_TRUE(test::snap_matches_golden(1, "config", "init_yorl_video_mode"));
  EXPECT_EQ(LastVideoMode, 64);
  EXPECT_EQ(Settings.LastVideoMode, 64);
  // The mode is a little-endian word at offset 212; memory and file hold 64 while the console
  // checks below still find the 80-column mode with 25 lines.
  EXPECT_EQ(get_i16le(reinterpret_cast<const uint8_t*>(cfg_bytes().data()) + 212), 64);
  EXPECT_EQ(platform::con_getmode(), platform::kModeColor80);
  EXPECT_EQ(ScreenHeight, 25);
}

TEST_F(InitFormTest, ANewDescriptionFileIsCreatedAndAnExistingOneLeftAlone) {
  open("TAB TAB \"C:\\\\DESC.TXT\" F10");
  EXPECT_EQ(init_yorl(s, 0), 0);
  EXPECT_EQ(Settings.Desc_File, "C:\\DESC.TXT");
  // The dashes span the whole table: 12 for the name, 2 blanks and 72 for the description make 86.
  // Line ends are CR LF.
  const std::string expected = "                           YORL Description File\r\n" +
                               std::string(86, '-') +
                               "\r\n\r\n"
                               "FILENAME.EXT  DESCRIPTION (Up to 72 Characters -- Truncated "
                               "otherwise)\r\n"
                               "============  " +
                               std::string(72, '=') + "\r\n";
  EXPECT_EQ(board_.read("DESC.TXT"), expected);

  ASSERT_TRUE(board_.write("MINE.TXT", "my own descriptions\r\n"));
  // The field still holds the path stored by the first form, so it is emptied before the new one
  // is typed.
  open("TAB TAB CTRL-BACKSPACE \"C:\\\\MINE.TXT\" F10");
  EXPECT_EQ(init_yorl(s, 0), 0);
  EXPECT_EQ(Settings.Desc_File, "C:\\MINE.TXT");
  EXPECT_EQ(board_.read("MINE.TXT"), "my own descriptions\r\n");
}

TEST_F(InitFormTest, ADescriptionFileInAMissingDirectoryIsDropped) {
  Settings.Desc_File = "C:\\NODIR\\DESC.TXT";
  open("F10");
  EXPECT_EQ(init_yorl(s, 0), 0);
  // F10 without an edit still checks the path: the name is emptied, and the directory is not
  // created to make it valid.
  EXPECT_EQ(Settings.Desc_File, "");
  EXPECT_FALSE(board_.exists("NODIR"));
}

TEST_F(InitFormTest, EmptyBoardNamesAreShownAsBlanks) {
  open("ESC");
  EXPECT_EQ(init_yorl(s, 0), 0);
  // The padding goes into the globals themselves and outlasts ESC, so a later test for an empty
  // string would not match them.
  EXPECT_STREQ(BBS_Name, std::string(30, ' ').c_str());
  EXPECT_STREQ(SysOp, std::string(20, ' ').c_str());
}

// ---- Exclude Area Keywords ------------------------------------------------

TEST_F(InitFormTest, KeywordsWithALeadingBlankOrHighCharacterAreDropped) {
  // Starts at 1 so that the 0 expected later shows the emptied field was really stored.
  listmin = 1;
  listmax = 500;
  std::strcpy(keyword[5], "OLD");
  keyword[5][22] = 'x';  // bytes after the 20 characters are carried
  // The keys empty the minimum, put 12 in the maximum, fill keywords 0 to 2, then move three
  // fields on to empty keyword 5. The literal is split after \xA9 because the c of "clair" is a
  // hex digit and would be taken into the escape.
  open(
      "CTRL-BACKSPACE TAB CTRL-BACKSPACE \"12\" TAB \" BBS\" TAB \"BBS\" TAB \"\xC3\xA9"
      "clair\" TAB TAB TAB CTRL-BACKSPACE SNAP F10");
  EXPECT_EQ(setkeywords(s), 0);
  EXPECT_TRUE(test::snap_matches_golden(1, "config", "setkeywords"));
  EXPECT_EQ(listmin, 0) << "an empty minimum gives 0";
  EXPECT_EQ(listmax, 12);
  // A leading blank drops the whole keyword; it is not trimmed to "BBS", which would then stand
  // here as well as in keyword 1.
  EXPECT_STREQ(keyword[0], "");
  EXPECT_STREQ(keyword[1], "BBS");
  EXPECT_STREQ(keyword[2], "");
  EXPECT_STREQ(keyword[5], "");
  EXPECT_EQ(keyword[5][22], 'x');
  EXPECT_EQ(test::screen_row(12), std::string(80, ' ')) << "the screen under the form is restored";
}

TEST_F(InitFormTest, KeywordsEscChangesNothing) {
  std::strcpy(keyword[0], "GAMES");
  open("CTRL-BACKSPACE \"99\" TAB TAB \"NEW\" ESC");
  // The result tells the two exits apart: -1 for ESC, 0 for F10. Both the minimum and keyword 0
  // were edited before ESC, so both are checked.
  EXPECT_EQ(setkeywords(s), -1);
  EXPECT_EQ(listmin, 1);
  EXPECT_STREQ(keyword[0], "GAMES");
}

}  // namespace
}  // namespace yorl
