// YORL.CFG: save and read back, the exact image written, the video state
// chosen on the command line, the default description at its full width,
// short and over-long files, the read buffer out of memory, a file that
// cannot be replaced, and the refusal of another layout (in a child
// process: exit code 2, the file unchanged).
#include "screens/yorl_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "config_test_util.h"
#include "core/byte_order.h"
#include "platform/console.h"
#include "platform/process.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {
namespace {

using cfgtest::bytes_of;

// Checks how YORL.CFG is written, read back and refused, byte by byte where the layout matters.
// Tests either fill the globals and call saveconfig, or write an image made by encode_yorl_cfg and
// call readconfig. The video state, the viewer table and the conference live in globals of their
// own beside Settings, so a test that saves or reloads them has to handle both copies. A file of
// another layout makes readconfig end the program, which is why that test runs it in a child
// process.
class YorlConfigTest : public cfgtest::ConfigTest {
 protected:
  std::string cfg_bytes() const { return board_.read("YORL.CFG"); }
  // ASSERT_TRUE needs a void function and leaves only this helper when it fails; the calling test
  // goes on.
  void write_cfg(const std::string& bytes) { ASSERT_TRUE(board_.write("YORL.CFG", bytes)); }
  // A version-3 image of settings that differ from the initial values.
  static YorlConfig sample() {
    YorlConfig c;
    c.ListingName = "C:\\PCB\\LISTING.TXT";
    c.HeaderName = "C:\\PCB\\HEADER.TXT";
    c.Desc_File = "C:\\PCB\\DESCS.TXT";
    c.Def_Desc = "Uploaded file";
    c.Def_Op1 = 2;
    c.Def_Or1 = 1;
    c.Def_Op2 = 4;
    c.Def_Or2 = 0;
    c.AllUpper = 0;
    c.FileProcessingMode = 2;
    c.LastDuplMode = 3;
    c.ListFilenameFormat = 1;
    c.LastVideoMode = 64;
    c.DirectVideoWrites = 0;
    c.Conference = 3;
    c.AreaAutoNumber = 1;
    c.diz.set_entry(1, "ARJ", "ARJ E");
    c.viewers.set_entry(0, "GIF", 3, "VPIC {}");
    // Entry 1 stays unset between 0 and 2, so a table that closed up its gaps would not compare
    // equal.
    c.viewers.set_entry(2, "TXT", 1, "LIST {}");
    c.Gifformat = "{W}x{H}";
    return c;
  }
};

TEST_F(YorlConfigTest, SaveWritesTheImageAndReadingGivesTheSettingsBack) {
  Settings = sample();
  // These four globals are saved beside Settings; left at other values they could put something
  // else in the image than sample() holds.
  LastVideoMode = Settings.LastVideoMode;
  DirectVideoWrites = Settings.DirectVideoWrites;
  viewers_from_bytes(Settings.viewers.bytes.data());
  Conference = Settings.Conference;
  ASSERT_EQ(saveconfig(s), 1);

  const std::string file = cfg_bytes();
  ASSERT_EQ(file.size(), 1100u);
  EXPECT_EQ(file, bytes_of(encode_yorl_cfg(Settings, Version)));
  EXPECT_EQ(get_u16le(reinterpret_cast<const uint8_t*>(file.data()) + 10), 3);
  // Both ends are inclusive. The first two ranges enclose the default description, which takes 35
  // bytes from 125 to 159; the third stops right before the video mode word at 212.
  const std::pair<int, int> zero_ranges[] = {
      {117, 124}, {160, 197}, {206, 211}, {220, 249}, {1025, 1099}};
  for (auto [from, to] : zero_ranges) {
    for (int i = from; i <= to; ++i) EXPECT_EQ(file[static_cast<size_t>(i)], 0) << "byte " << i;
  }

  const YorlConfig saved = Settings;
  Settings = YorlConfig();
  // With -1 the value from the file is taken, whereas a mode such as 7 set beforehand is kept. The
  // other globals are wiped as well, so what is found after the read came from the file.
  LastVideoMode = DirectVideoWrites = -1;
  std::memset(viewers, 0, sizeof viewers);
  Conference = 0;
  ASSERT_EQ(readconfig(s), 0);
  EXPECT_EQ(Settings, saved);
  EXPECT_EQ(Conference, 3);
  EXPECT_EQ(LastVideoMode, 64);
  EXPECT_EQ(DirectVideoWrites, 0);
  EXPECT_STREQ(viewers[2].extension, "TXT");
  EXPECT_STREQ(viewers[2].command, "LIST {}");
  EXPECT_EQ(viewers[2].mode, 1);
  EXPECT_EQ(cfg_bytes(), file) << "reading changed the file";
}

TEST_F(YorlConfigTest, AVideoModeChosenOnTheCommandLineWins) {
  YorlConfig c = sample();
  c.LastVideoMode = 3;
  c.DirectVideoWrites = 1;
  write_cfg(bytes_of(encode_yorl_cfg(c, "0.92")));
  LastVideoMode = 7;  // "mono" on the command line
  ASSERT_EQ(readconfig(s), 0);
  EXPECT_EQ(LastVideoMode, 7);
  EXPECT_EQ(DirectVideoWrites, 1);
  ASSERT_EQ(saveconfig(s), 1);
  EXPECT_EQ(get_i16le(reinterpret_cast<const uint8_t*>(cfg_bytes().data()) + 212), 7);
}

TEST_F(YorlConfigTest, ADefaultDescriptionOf35CharactersHasNoTerminator) {
  const std::string desc = "12345678901234567890123456789012345";
  Settings.Def_Desc = desc;
  ASSERT_EQ(saveconfig(s), 1);
  // The text fills the field, so its width has to end it and not a zero byte. The set-up form cuts
  // to 34 characters, but saving and reading must carry all 35.
  EXPECT_EQ(cfg_bytes().substr(125, 35), desc);
  Settings = YorlConfig();
  ASSERT_EQ(readconfig(s), 0);
  EXPECT_EQ(Settings.Def_Desc, desc);
}

TEST_F(YorlConfigTest, TheConferenceInUseAtTheEndIsStoredAndNoneKeepsTheLastOne) {
  Conference = 5;
  ASSERT_EQ(saveconfig(s), 1);
  // Set to 0 so that the 5 after reading is known to come from the file.
  Conference = 0;
  ASSERT_EQ(readconfig(s), 0);
  EXPECT_EQ(Conference, 5);
  Conference = -1;  // no conference loaded at the end
  ASSERT_EQ(saveconfig(s), 1);
  // The -1 is not written: the word at 216 still holds the 5 of the earlier save.
  EXPECT_EQ(get_i16le(reinterpret_cast<const uint8_t*>(cfg_bytes().data()) + 216), 5);
}

TEST_F(YorlConfigTest, AShortFileKeepsTheInitialValuesOfWhatItLacks) {
  YorlConfig c = sample();
  const std::string image = bytes_of(encode_yorl_cfg(c, "0.92"));
  // Cuts inside the viewer table, which is then left at its initial values as a whole and not
  // filled in part. The names and the diz table lie before the cut and are read.
  write_cfg(image.substr(0, 600));
  ASSERT_EQ(readconfig(s), 0);
  EXPECT_EQ(Settings.ListingName, c.ListingName);
  EXPECT_EQ(Settings.Conference, 3);
  EXPECT_EQ(Settings.diz, c.diz);
  EXPECT_EQ(Settings.viewers, YorlConfig().viewers) << "the viewer table is not whole in 600 bytes";
  // This field starts at offset 1000, past the cut, and stays empty; the format string of a first
  // run is not put in.
  EXPECT_EQ(Settings.Gifformat, "");
}

TEST_F(YorlConfigTest, AnOverLongFileIsReadForItsFirst1100Bytes) {
  YorlConfig c = sample();
  std::string image = bytes_of(encode_yorl_cfg(c, "0.92"));
  // Filled with 0xFF and not zeros, so bytes taken from beyond 1100 would be likely to show up in
  // the comparison.
  image += std::string(3000, '\xFF');
  write_cfg(image);
  ASSERT_EQ(readconfig(s), 0);
  c.LastVideoMode = 64;
  EXPECT_EQ(Settings, c);
}

TEST_F(YorlConfigTest, NoMemoryForTheReadBufferKeepsTheInitialValues) {
  open("");
  std::string image = bytes_of(encode_yorl_cfg(sample(), "0.92"));
  image += std::string(200 * 1024, '\0');
  write_cfg(image);
  // The budget is set relative to what is already in use, leaving 64K (65,536 bytes). The file has
  // 1100 + 204,800 = 205,900 bytes, so a buffer for all of it cannot be had.
  platform::set_heap_budget(platform::far_in_use() + 64 * 1024);
  // Running out of memory is not reported to the caller: the result is 0, as after a good read,
  // and Settings keeps its initial values.
  ASSERT_EQ(readconfig(s), 0);
  platform::set_heap_budget(0);
  EXPECT_EQ(Settings, YorlConfig());
  EXPECT_EQ(Conference, 0);
  EXPECT_EQ(cfg_bytes(), image);
}

TEST_F(YorlConfigTest, AFileThatCannotBeReplacedStaysAsItWas) {
  write_cfg(bytes_of(encode_yorl_cfg(sample(), "0.92")));
  ASSERT_EQ(::chmod(board_.host("YORL.CFG").c_str(), 0444), 0);
  const std::string before = cfg_bytes();
  Settings.ListingName = "CHANGED";
  // 0 means the save failed; a successful one gives 1. The changed name stays in memory while the
  // file keeps its old bytes.
  EXPECT_EQ(saveconfig(s), 0);
  EXPECT_EQ(cfg_bytes(), before);
  ::chmod(board_.host("YORL.CFG").c_str(), 0644);
}

// ---- Another layout -------------------------------------------------------

// In the child: the screen goes to standard error when the program ends, so
// the parent can see what was shown.
void dump_screen_at_exit() {
  // Done in an exit handler because readconfig does not return in these cases. EXPECT_EXIT matches
  // its pattern against the child's standard error, so the screen has to be printed there.
  platform::add_exit_handler([] {
    // A SNAP taken while a window was open (newver.txt), then the last screen.
    std::fprintf(stderr, "%s", test::script_snap(1).c_str());
    for (const std::string& row : platform::con_dump_text())
      std::fprintf(stderr, "%s\n", row.c_str());
  });
}

struct LayoutCase {
  const char* name;
  // A std::string because images contain zero bytes; the six-byte case passes its length, as the
  // text would otherwise end at the first zero.
  std::string image;
  bool newver;
  const char* shown;  // a regular expression the screen matches
};

TEST_F(YorlConfigTest, AnotherLayoutEndsTheProgramWithCode2AndChangesNothing) {
  // In this style the child starts the test program again and runs this test up to the
  // EXPECT_EXIT, so the steps before it are carried out in the child too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string v2 = bytes_of(encode_yorl_cfg(sample(), "0.90"));
  // Changes the low byte of the version word at offset 10 from 3 to 2; the rest stays a valid
  // image, so the version alone causes the refusal.
  v2[10] = 2;
  const LayoutCase cases[] = {
      {"version word 2", v2, false, "The configuration file is from an old version of YORL"},
      {"the six lines", v2, false, "YORL's utility programs\\)"},
      {"too short for the version word", std::string("YORL\0\0", 6), false,
       "Either erase the YORL.CFG file and allow YORL to"},
      {"newver.txt is shown instead", v2, true, "Run UPDATE to convert YORL.CFG"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_cfg(c.image);
    if (c.newver) {
      ASSERT_TRUE(board_.write("newver.txt",
                               "This is a new version.\r\nRun UPDATE to convert YORL.CFG\r\n"));
    }
    const auto before = std::filesystem::last_write_time(board_.host("YORL.CFG"));
    // SNAP records the screen while the message window is open, then ESC closes it; the last
    // screen alone might no longer show the text.
    open("SNAP ESC");
    EXPECT_EXIT(
        {
          dump_screen_at_exit();
          readconfig(s);
        },
        ::testing::ExitedWithCode(2), c.shown);
    EXPECT_EQ(cfg_bytes(), c.image);
    EXPECT_EQ(std::filesystem::last_write_time(board_.host("YORL.CFG")), before);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(board_.root())) {
      (void)e;
      ++files;
    }
    // Counting the directory entries also reveals a temporary or backup file left behind, which
    // the byte comparison would not.
    EXPECT_EQ(files, c.newver ? 4 : 3) << "YORL.CFG, newver.txt, YORL, pcb and nothing else";
    std::filesystem::remove(board_.host("newver.txt"));
  }
}

}  // namespace
}  // namespace yorl
