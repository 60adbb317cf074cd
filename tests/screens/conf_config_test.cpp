// The conference configuration: AREAINFO.DAT saved and loaded (exact image,
// upload descriptions trimmed, the dates), short and over-long files, a
// missing file, a conference that does not exist, a file that cannot be
// written, and the Configure Conference form (a trailing backslash, a
// blank-led path, an invalid drive, a missing directory created or not,
// the lists-changed flag).
#include "config/conf_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config_test_util.h"
#include "core/areainfo.h"
#include "screens/conf_config_form.h"

namespace yorl {
namespace {

using cfgtest::kToday;

// Checks how a conference's settings travel between global variables and its AREAINFO.DAT, and how
// the configuration form edits them. Conference selects the folder that save_conf_config and
// load_conf_config work on, so a test sets it before calling them. Most tests fill the globals,
// save, disturb the globals and load again, which shows what the file restores and what falls back
// to a default. The form tests load a key script with open first and then run extrapath, which
// reports 0 for saved and -1 for cancelled or refused.
class ConfConfigTest : public cfgtest::ConfigTest {
 protected:
  void SetUp() override {
    cfgtest::ConfigTest::SetUp();
    make_confs(3);
    Conference = 1;
    board_.mkdirs("YORL/CONF0001");
  }
  std::string file() const { return board_.read("YORL/CONF0001/AREAINFO.DAT"); }

  // Settings that differ from every default, the upload areas included.
  void fill_settings() {
    // With four areas, indexes 2 and 3 are the upload areas whose descriptions go into the file,
    // so the areas must exist before the texts are set.
    make_areas(4);
    area[2]->set_text(AreaField::kDescription, "Public uploads here");
    area[3]->set_text(AreaField::kDescription, "Private ones");
    std::strcpy(dlpathlist[0], "C:\\EXTRA");
    std::strcpy(dlpathlist[9], "D:\\CDROM\\DISK1");
    std::strcpy(ConfHeaderName, "C:\\PCB\\HEADER.TXT");
    std::strcpy(ConfListingName, "C:\\PCB\\LISTING.TXT");
    std::strcpy(ConfDirHeader, "123456789012345678901234567890");  // the full 30
    dirinfo[0][0] = 10;
    dirinfo[0][1] = 1;
    // Byte 0 of a row is the width and byte 1 the kind, with the text from byte 2. This text is
    // longer than the width of 10, so saving has something to cut.
    std::strcpy(reinterpret_cast<char*>(&dirinfo[0][2]), "Area name and more text");
    dirinfo[1][0] = 5;
    dirinfo[1][1] = 2;
    dirinfo[1][2] = 'x';  // not a text field: its text bytes are cleared
    listmin = 5;
    listmax = 80;
    std::strcpy(keyword[0], "GIF");
    std::strcpy(keyword[9], "12345678901234567890");
    LastScanDate = 0x1234;
    LastAccessDate = 0x0101;
    std::strcpy(DizPath, std::string(59, 'P').c_str());
  }
  // Built by hand to match fill_settings except where saving alters a value: the first row's text
  // is cut to its width of 10, the second row's text is emptied, and the access date becomes
  // today.
  AreaInfo expected_info() const {
    AreaInfo i;
    i.set_dlpath(0, "C:\\EXTRA");
    i.set_dlpath(9, "D:\\CDROM\\DISK1");
    i.ConfHeaderName = "C:\\PCB\\HEADER.TXT";
    i.ConfListingName = "C:\\PCB\\LISTING.TXT";
    i.ConfDirHeader = "123456789012345678901234567890";
    i.set_dirinfo(0, 10, 1, "Area name ");
    i.set_dirinfo(1, 5, 2, "");
    i.listmin = 5;
    i.listmax = 80;
    i.set_keyword(0, "GIF");
    i.set_keyword(9, "12345678901234567890");
    i.LastScanDate = 0x1234;
    i.LastAccessDate = kToday;
    i.set_diz_path(std::string(59, 'P'));
    return i;
  }
};

TEST_F(ConfConfigTest, SaveWritesTheImageAndLoadGivesTheSettingsBack) {
  fill_settings();
  ASSERT_EQ(save_conf_config(s), 0);
  const AreaInfo want = expected_info();
  EXPECT_EQ(file(),
            cfgtest::bytes_of(encode_areainfo(want, "Public uploads here", "Private ones")));
  // The public upload description fills bytes 300 to 399: 19 characters of text and 81 blanks of
  // padding.
  EXPECT_EQ(file().substr(300, 100), "Public uploads here" + std::string(81, ' '));
  EXPECT_EQ(LastAccessDate, kToday);
  // Two leading bytes plus a width of 10 make index 12 the first byte past the text.
  EXPECT_EQ(dirinfo[0][12], 0) << "the text bytes past the width are cleared in memory too";
  EXPECT_EQ(dirinfo[1][2], 0);

  // Everything in memory changed, then loaded back.
  std::memset(dlpathlist, 'z', sizeof dlpathlist);
  std::strcpy(ConfHeaderName, "other");
  std::strcpy(ConfDirHeader, "other");
  std::memset(dirinfo, 7, sizeof dirinfo);
  listmin = listmax = 0;
  std::memset(keyword, 'k', sizeof keyword);
  LastScanDate = LastAccessDate = 0;
  DizPath[0] = '\0';
  // Different texts go in first, so finding the saved ones afterwards proves that they came from
  // the file.
  area[2]->set_text(AreaField::kDescription, "Files in the Public Upload Area");
  area[3]->set_text(AreaField::kDescription, "Files in the Private Upload Area");
  ASSERT_EQ(load_conf_config(s), 0);
  EXPECT_STREQ(dlpathlist[0], "C:\\EXTRA");
  EXPECT_STREQ(dlpathlist[1], "");
  EXPECT_STREQ(dlpathlist[9], "D:\\CDROM\\DISK1");
  EXPECT_STREQ(ConfHeaderName, "C:\\PCB\\HEADER.TXT");
  EXPECT_STREQ(ConfListingName, "C:\\PCB\\LISTING.TXT");
  EXPECT_STREQ(ConfDirHeader, "123456789012345678901234567890");
  EXPECT_EQ(dirinfo[0][0], 10);
  EXPECT_STREQ(reinterpret_cast<const char*>(&dirinfo[0][2]), "Area name ");
  EXPECT_EQ(listmin, 5);
  EXPECT_EQ(listmax, 80);
  EXPECT_STREQ(keyword[0], "GIF");
  EXPECT_STREQ(keyword[9], "12345678901234567890");
  EXPECT_EQ(LastScanDate, 0x1234);
  EXPECT_EQ(LastAccessDate, kToday);
  EXPECT_STREQ(DizPath, std::string(59, 'P').c_str());
  EXPECT_EQ(area[2]->description(), "Public uploads here") << "trimmed of the padding";
  EXPECT_EQ(area[3]->description(), "Private ones");
  // An area outside the two upload areas keeps its own description through save and load.
  EXPECT_EQ(area[0]->description(), "Files of area 1");
}

// Loading succeeds whatever the file's length, even at 0 bytes. A part that the file is too short
// to hold gets its default, or in the case of the upload descriptions keeps what is in memory.
TEST_F(ConfConfigTest, ShortAndOverLongFiles) {
  fill_settings();
  ASSERT_EQ(save_conf_config(s), 0);
  const std::string full = file();
  struct Case {
    const char* name;
    size_t size;  // bytes kept of the full image (or the image grown to)
    bool range_and_keywords;
    bool dates;
    bool uploads;
  };
  const Case cases[] = {
      {"1418 bytes", 1418, true, true, true},
      {"3000 bytes: the rest is ignored", 3000, true, true, true},
      {"1100 bytes: no range, keywords, dates, DIZ path", 1100, false, false, true},
      {"450 bytes: the descriptions only in part", 450, false, false, true},
      {"399 bytes", 399, false, false, false},
      {"empty", 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string image = full;
    // Shrinking cuts the tail off, while growing to 3000 adds 0xEE bytes that must not reach any
    // setting.
    image.resize(c.size, '\xEE');
    ASSERT_TRUE(board_.write("YORL/CONF0001/AREAINFO.DAT", image));
    std::memset(keyword, 'k', sizeof keyword);
    // 77 is neither the saved range nor the default one, so a load that skipped these fields would
    // show up. The 9 in the dates serves the same purpose.
    listmin = listmax = 77;
    LastScanDate = LastAccessDate = 9;
    area[2]->set_text(AreaField::kDescription, "default");
    ASSERT_EQ(load_conf_config(s), 0);
    if (c.range_and_keywords) {
      EXPECT_EQ(listmin, 5);
      EXPECT_EQ(listmax, 80);
      EXPECT_STREQ(keyword[0], "GIF");
    } else {
      EXPECT_EQ(listmin, 1);
      EXPECT_EQ(listmax, 500);
      for (int i = 0; i < 10; ++i) EXPECT_STREQ(keyword[i], "") << "keyword " << i;
    }
    // Without stored dates the scan date becomes today and the access date 0, so neither keeps the
    // 9 set above.
    EXPECT_EQ(LastScanDate, c.dates ? 0x1234 : kToday);
    EXPECT_EQ(LastAccessDate, c.dates ? kToday : 0);
    // The two descriptions end at byte 500 and are taken together. At 450 bytes the public one is
    // complete in the file, yet the area still keeps "default".
    EXPECT_EQ(area[2]->description(),
              c.uploads && c.size >= 500 ? "Public uploads here" : "default");
    // However short the file, each path must end within its 30-byte slot.
    for (const auto& slot : dlpathlist) EXPECT_LT(std::strlen(slot), 30u);
  }
}

// A missing file returns -1 but still resets paths, keywords, rows, range and file names, so
// nothing of the previous conference leaks into this one. The scan date and the area descriptions
// are left alone, unlike the dates after a short file.
TEST_F(ConfConfigTest, AConferenceWithoutTheFileGetsTheDefaults) {
  fill_settings();
  // The conference before had additional paths and keywords.
  ASSERT_EQ(load_conf_config(s), -1);
  for (int i = 0; i < 10; ++i) {
    EXPECT_STREQ(dlpathlist[i], "") << "slot " << i;
    EXPECT_STREQ(keyword[i], "") << "keyword " << i;
    EXPECT_EQ(dirinfo[i][0], 0);
    EXPECT_EQ(dirinfo[i][1], 0);
    EXPECT_EQ(dirinfo[i][2], 0);
  }
  EXPECT_EQ(listmin, 1);
  EXPECT_EQ(listmax, 500);
  // No file names of the conference loaded before.
  EXPECT_STREQ(ConfHeaderName, "");
  EXPECT_STREQ(ConfListingName, "");
  EXPECT_STREQ(ConfDirHeader, "");
  EXPECT_STREQ(DizPath, "");
  // The dates keep the values of the conference loaded before.
  EXPECT_EQ(LastScanDate, 0x1234);
  EXPECT_EQ(area[2]->description(), "Public uploads here");
  // Loading only reads, so it must not leave a new file behind.
  EXPECT_FALSE(board_.exists("YORL/CONF0001/AREAINFO.DAT"));
}

TEST_F(ConfConfigTest, AConferenceThatDoesNotExistGetsNoFile) {
  open("");
  fill_settings();
  // The fixture makes conferences 0 to 2, so 3 is the first number past the end; -1 and 499 lie
  // further outside on either side.
  for (int16_t conf : {int16_t{-1}, int16_t{3}, int16_t{499}}) {
    SCOPED_TRACE(conf);
    Conference = conf;
    EXPECT_EQ(save_conf_config(s), -1);
    EXPECT_EQ(load_conf_config(s), -1);
    // The refused load still clears the paths that fill_settings put there.
    EXPECT_STREQ(dlpathlist[0], "");
  }
  EXPECT_FALSE(board_.exists("YORL/CONF0003"));
  EXPECT_FALSE(board_.exists("YORL/CONF0001/AREAINFO.DAT"));
  EXPECT_FALSE(board_.exists("YORL/MAIN/AREAINFO.DAT"));
}

TEST_F(ConfConfigTest, AFileThatCannotBeWrittenKeepsTheOldOne) {
  open("");
  fill_settings();
  Conference = 2;  // its folder YORL\CONF0002 does not exist
  EXPECT_EQ(save_conf_config(s), -1);
  // The access date moves to today only when the write succeeds, so a failed save leaves 0x0101.
  EXPECT_EQ(LastAccessDate, 0x0101) << "the settings in memory stay";
  EXPECT_FALSE(board_.exists("YORL/CONF0002"));

  // AREAINFO.DAT that is a directory: not a file to read, not one to replace.
  Conference = 1;
  // A directory takes the file's name here, so the path exists but can be neither read nor
  // replaced as a file.
  board_.mkdirs("YORL/CONF0001/AREAINFO.DAT");
  EXPECT_EQ(load_conf_config(s), -1);
  EXPECT_EQ(save_conf_config(s), -1);
}

TEST_F(ConfConfigTest, TheMainBoardLivesInMain) {
  Conference = 0;
  make_areas(2);
  ASSERT_EQ(save_conf_config(s), 0);
  // 1418 bytes is the size of a complete image, the same length the short-file cases start from.
  EXPECT_EQ(board_.read("YORL/MAIN/AREAINFO.DAT").size(), 1418u);
  // Numbers other than 0 are padded to four digits. The path is only put together, so conference
  // 12 need not exist.
  EXPECT_EQ(areainfo_path(s, 12), "C:\\YORL\\CONF0012\\AREAINFO.DAT");
}

// ---- Configure Conference -------------------------------------------------

TEST_F(ConfConfigTest, ConfigureConferenceChecksTheAdditionalPaths) {
  board_.mkdirs("FILES/A");
  std::strcpy(dlpathlist[0], "C:\\OLD");
  std::strcpy(dlpathlist[7], "C:\\FILES\\A");
  // Four backslashes in this source are two in the script and one typed character. The paths are
  // entered in slot order, and after F10 the "Y" answers for C:\NEW\SUB and the "N" for
  // C:\MISSING.
  open(
      "\"LIST.TXT\" TAB TAB \"C:\\\\IDX\\\\INDEX\" TAB SPACE TAB "
      "CTRL-BACKSPACE \"C:\\\\FILES\\\\A\\\\\" TAB "  // a trailing backslash
      "\" C:\\\\FILES\\\\B\" TAB "                    // a blank first
      "\"Z:\\\\X\" TAB "                              // an invalid drive
      "\"C:\\\\NEW\\\\SUB\" TAB "                     // missing: created
      "\"C:\\\\MISSING\" TAB "                        // missing: declined
      "\"\\\\\" TAB "                                 // the root stays
      "\"\xE2\x95\x90X\" TAB "                        // a first character above 127
      "SNAP F10 SNAP \"Y\" \"N\"");
  EXPECT_EQ(extrapath(s), 0);
  EXPECT_TRUE(test::snap_matches_golden(1, "config", "extrapath"));
  EXPECT_TRUE(test::snap_matches_golden(2, "config", "extrapath_create"));
  EXPECT_STREQ(ConfListingName, "LIST.TXT");
  EXPECT_EQ(Conf[1]->index_name, "C:\\IDX\\INDEX");
  // The single SPACE in the script switched indexing on.
  EXPECT_EQ(Conf[1]->use_indexing, 1);
  // A rejected or declined path leaves its slot empty and the later ones don't move up. Slot 7 was
  // never visited and keeps its path.
  const char* want[10] = {"C:\\FILES\\A", "", "", "C:\\NEW\\SUB", "", "\\", "",
                          "C:\\FILES\\A", "", ""};
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(dlpathlist[i], want[i]) << "slot " << i;
  EXPECT_TRUE(board_.exists("NEW/SUB"));
  EXPECT_FALSE(board_.exists("MISSING"));
  EXPECT_EQ(Conf[1]->lists_changed, 1);
  EXPECT_EQ(test::exhausted_count(), 0);
  EXPECT_EQ(test::screen_row(10), std::string(80, ' ')) << "the screen is restored";
}

TEST_F(ConfConfigTest, ConfigureConferenceSaveAndCancel) {
  std::strcpy(dlpathlist[0], "C:\\");  // a root the form keeps
  std::strcpy(ConfHeaderName, "HEAD.TXT");
  Conf[1]->index_name = "C:\\IDX";
  Conf[1]->use_indexing = 3;  // as read from CONFINFO.DAT: shown as Yes
  open("\"CHANGED\" TAB SPACE ESC");
  // ESC drops both the typed listing name and the switched indexing choice, so the second run
  // below starts from the same settings.
  EXPECT_EQ(extrapath(s), -1);
  EXPECT_EQ(Conf[1]->lists_changed, 0);
  EXPECT_STREQ(ConfListingName, "");
  EXPECT_EQ(Conf[1]->use_indexing, 3);

  open("F10");
  EXPECT_EQ(extrapath(s), 0);
  EXPECT_EQ(Conf[1]->lists_changed, 1) << "saving without changes still marks the lists";
  EXPECT_STREQ(ConfHeaderName, "HEAD.TXT");
  // Saving stores the shown Yes as 1, so the 3 survives a cancel but not a save.
  EXPECT_EQ(Conf[1]->use_indexing, 1);
  EXPECT_STREQ(dlpathlist[0], "C:");

  Conference = -1;
  open("");
  // With no valid conference the form refuses with -1.
  EXPECT_EQ(extrapath(s), -1);
  EXPECT_EQ(test::exhausted_count(), 0);
}

TEST_F(ConfConfigTest, QueueIndexRequestDoesNothing) {
  // Only the result is checked: 0 for ordinary arguments.
  EXPECT_EQ(QueueIndexRequest("a", "b", 1, 2, 3), 0);
}

}  // namespace
}  // namespace yorl
