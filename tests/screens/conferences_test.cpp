// PCBoard's conferences: the real PCBOARD.DAT with a CNAMES built here (LF
// and CR LF, a DOS or a host path in PCBDAT), values cut at their widths,
// CONFINFO.DAT shorter than the conference list, the flag 3 written back as
// 1, damaged and missing files, the retries, and the conference chooser.
#include "config/conferences.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config_test_util.h"
#include "core/confinfo.h"
#include "screens/choose_conference.h"
#include "support/dos_text.h"
#include "support/real_fixtures.h"
#include "ui/keys.h"

namespace yorl {
namespace {

// Checks how readconf fills SysOp, BBS_Name, Conf and Number_Confs from PCBOARD.DAT, the CNAMES
// file it names and CONFINFO.DAT, and how selectconf then offers that list. A test writes its
// input files to the temporary board first, calls readconf, and compares the globals with values
// known from the blocks. freeconf is the second half of the path: it writes CONFINFO.DAT back,
// releases the records and empties the list, so tests that look at the written file call it first.
// All tests are skipped when the real fixtures are absent, since PCBOARD.DAT comes from there.
std::string fixture_pcboard_dat() { return test::real_fixture("pcb15/PCBOARD.DAT"); }

using test::crlf;

// The fixture with line n (from 1) replaced.
std::string with_line(const std::string& text, int n, const std::string& line) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  std::string l;
  while (std::getline(ss, l)) lines.push_back(l);
  lines.at(static_cast<size_t>(n - 1)) = line;
  std::string out;
  // Every line gets a plain LF, the last one too, even if the text did not end with one.
  for (const std::string& x : lines) out += x + "\n";
  return out;
}

// One CNAMES block of 33 lines ending in CR LF.
std::string cnames_block(const std::string& name, int sort, const std::string& pub_dir) {
  // Lines without a value of their own stay "0", so the block always has its full 33 lines.
  // Indexes count from 0: index 13 is the block's 14th line and is read back as pub_sort, 16 as
  // priv_sort, 30 as dir_lst and 32, the last line, as dlpath_lst.
  std::vector<std::string> l(33, "0");
  l[0] = name;
  l[13] = std::to_string(sort);
  l[14] = "D:\\PCB\\UPLOAD.DIR";
  l[15] = pub_dir;
  l[16] = "2";
  l[17] = "D:\\PCB\\PRIVUPLD.DIR";
  l[18] = "D:\\PCB\\PRIVUPLD";
  l[29] = "D:\\PCB\\DIR";
  l[30] = "D:\\PCB\\DIR.LST";
  l[32] = "D:\\PCB\\DLPATH.LST";
  std::string out;
  for (const std::string& x : l) out += x + "\r\n";
  return out;
}

// Adds PCBoard's own tree to the temporary board. The base class maps D: to the "pcb" folder, so
// pcb/PCB/PCBOARD.DAT on the host is D:\PCB\PCBOARD.DAT to the code under test.
class ConferencesTest : public cfgtest::ConfigTest {
 protected:
  void SetUp() override {
    cfgtest::ConfigTest::SetUp();
    board_.mkdirs("pcb/PCB/MAIN");
    ::setenv("PCBDAT", "D:\\PCB\\PCBOARD.DAT", 1);
  }
  // PCBDAT belongs to the whole process, so it is removed here to keep it from reaching later
  // tests.
  void TearDown() override {
    ::unsetenv("PCBDAT");
    cfgtest::ConfigTest::TearDown();
  }
  void write_pcb(const std::string& pcboard_dat, const std::string& cnames) {
    ASSERT_TRUE(board_.write("pcb/PCB/PCBOARD.DAT", pcboard_dat));
    ASSERT_TRUE(board_.write("pcb/PCB/MAIN/LCLCNAME", cnames));
  }
  // The second block has a name and an upload path that are both longer than their fields, so that
  // one record shows both cuts.
  static std::string three_blocks() {
    return cnames_block("Main Board", 1, "D:\\PCB\\UPLOAD") +
           cnames_block("A very long conference name", 3,
                        "D:\\PCB\\A\\VERY\\LONG\\UPLOAD\\DIRECTORY\\PATH") +
           cnames_block("Games", 17, "D:\\GAMES\\UP");
  }
};

TEST_F(ConferencesTest, ReadsTheRealPcboardDatAndCnames) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  struct Case {
    const char* name;
    bool crlf;
    bool host_path;
  };
  const Case cases[] = {
      {"LF as in the fixture", false, false},
      {"CR LF as PCBoard writes it", true, false},
      {"PCBDAT as a host path", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dat = fixture_pcboard_dat();
    // A trailing partial block without its final line feed is no conference.
    write_pcb(c.crlf ? crlf(dat) : dat, three_blocks() + "Partial\r\n0\r\n0");
    if (c.host_path) ::setenv("PCBDAT", board_.host("pcb/PCB/PCBOARD.DAT").c_str(), 1);
    ASSERT_EQ(readconf(s), 0);
    EXPECT_STREQ(SysOp, "David");
    EXPECT_STREQ(BBS_Name, "\xAE Salt Air Private BBS System ");
    ASSERT_EQ(Number_Confs, 3);
    EXPECT_EQ(Conf[0]->name, "Main Board");
    // Cut at 15 characters; the path below is cut at 30, which ends it in the middle of DIRECTORY.
    EXPECT_EQ(Conf[1]->name, "A very long con");
    EXPECT_EQ(Conf[1]->pub_upload_dir, "D:\\PCB\\A\\VERY\\LONG\\UPLOAD\\DIRE");
    EXPECT_EQ(Conf[1]->pub_sort, 3);
    EXPECT_EQ(Conf[2]->pub_sort, 17);
    EXPECT_EQ(Conf[2]->priv_sort, 2);
    EXPECT_EQ(Conf[2]->dir_lst, "D:\\PCB\\DIR.LST");
    EXPECT_EQ(Conf[2]->dlpath_lst, "D:\\PCB\\DLPATH.LST");
    EXPECT_EQ(Conf[3], nullptr);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Conf[i]->lists_changed, 0);
      EXPECT_EQ(Conf[i]->index_name, "");
      EXPECT_EQ(Conf[i]->use_indexing, 0);
    }
    // This also writes a CONFINFO.DAT with blank records, so the later cases read that file where
    // the first found none. The empty index values expected above hold either way.
    freeconf(s);
    ::setenv("PCBDAT", "D:\\PCB\\PCBOARD.DAT", 1);
  }
}

TEST_F(ConferencesTest, ConfinfoShorterThanTheListAndTheFlagWrittenBackAsOne) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  write_pcb(fixture_pcboard_dat(), three_blocks());
  std::vector<conflist> two(2);
  two[0].index_name = "C:\\IDX\\MAIN";
  two[0].use_indexing = 1;
  two[1].index_name = "C:\\IDX\\LONG";
  std::vector<uint8_t> image = encode_confinfo(two);
  // The image is a 2-byte record length followed by 52-byte records. Record 1 starts at 2 + 52 =
  // 54 and its flag is at offset 50 within it, so this is byte 104.
  image[2 + 52 + 50] = 3;  // a flag byte of 3
  ASSERT_TRUE(board_.write("YORL/CONFINFO.DAT", cfgtest::bytes_of(image)));

  ASSERT_EQ(readconf(s), 0);
  ASSERT_EQ(Number_Confs, 3);
  EXPECT_EQ(Conf[0]->index_name, "C:\\IDX\\MAIN");
  EXPECT_EQ(Conf[1]->use_indexing, 3) << "kept as read until it is written";
  EXPECT_EQ(Conf[2]->index_name, "C:\\IDX\\LONG") << "a missing record keeps the values read last";
  EXPECT_EQ(Conf[2]->use_indexing, 3);

  // The third record holds what conference 2 took over from record 1, and both flags read as 3 are
  // expected as 1.
  std::vector<conflist> expected(3);
  expected[0].index_name = "C:\\IDX\\MAIN";
  expected[0].use_indexing = 1;
  expected[1].index_name = expected[2].index_name = "C:\\IDX\\LONG";
  expected[1].use_indexing = expected[2].use_indexing = 1;
  EXPECT_EQ(freeconf(s), 0);
  const std::string written = board_.read("YORL/CONFINFO.DAT");
  EXPECT_EQ(written.size(), 2u + 3 * 52);
  EXPECT_EQ(written, cfgtest::bytes_of(encode_confinfo(expected)));
  EXPECT_EQ(Number_Confs, 0);
  EXPECT_EQ(Conf[0], nullptr);
}

TEST_F(ConferencesTest, WithoutConfinfoEveryConferenceHasNoIndexAndTheFileIsCreated) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  write_pcb(fixture_pcboard_dat(), three_blocks());
  ASSERT_EQ(readconf(s), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Conf[i]->index_name, "");
  // Reading alone does not create the file; freeconf does.
  EXPECT_FALSE(board_.exists("YORL/CONFINFO.DAT"));
  freeconf(s);
  // The record length 52 is 0x34, low byte first. The explicit length 2 keeps the zero byte, at
  // which a plain C string would end.
  std::string expected = std::string("\x34\0", 2) + std::string(3 * 52, '\0');
  EXPECT_EQ(board_.read("YORL/CONFINFO.DAT"), expected);
}

TEST_F(ConferencesTest, MissingOrUnusableFiles) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  struct Case {
    const char* name;
    const char* pcbdat;  // nullptr: unset
    std::string pcboard_dat;
    std::string cnames;
    int16_t result;
    bool sysop_read;  // PCBOARD.DAT itself was read
  };
  const std::string dat = fixture_pcboard_dat();
  // -1 means PCBDAT leads to no usable file, -2 that PCBOARD.DAT cannot be opened or yields no
  // existing CNAMES, and -3 that CNAMES is there but cannot be opened. A name with '?' gets past
  // the check for a missing file and fails only when opened, which is how the retries are reached.
  const Case cases[] = {
      {"PCBDAT not set", nullptr, dat, three_blocks(), -1, false},
      {"PCBDAT empty", "", dat, three_blocks(), -1, false},
      {"PCBDAT names a missing file", "D:\\PCB\\NOPE.DAT", dat, three_blocks(), -1, false},
      {"PCBDAT names a directory", "D:\\PCB\\MAIN", dat, three_blocks(), -1, false},
      {"PCBOARD.DAT cannot be opened (five attempts)", "D:\\PCB\\PCBOARD.D?T", dat, three_blocks(),
       -2, false},
      {"CNAMES named but missing", "D:\\PCB\\PCBOARD.DAT",
       with_line(dat, 31, "D:\\PCB\\MAIN\\NOCNAMES"), three_blocks(), -2, true},
      {"PCBOARD.DAT too short to name CNAMES", "D:\\PCB\\PCBOARD.DAT", "*** PCBoard ***\nDavid\n",
       three_blocks(), -2, true},
      {"an empty PCBOARD.DAT", "D:\\PCB\\PCBOARD.DAT", "", three_blocks(), -2, false},
      {"CNAMES cannot be opened (six attempts)", "D:\\PCB\\PCBOARD.DAT",
       with_line(dat, 31, "D:\\PCB\\MAIN\\LCLCNAM?"), three_blocks(), -3, true},
  };
  open("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_pcb(c.pcboard_dat, c.cnames);
    if (c.pcbdat)
      ::setenv("PCBDAT", c.pcbdat, 1);
    else
      ::unsetenv("PCBDAT");
    clearkeybuff();
    // Cleared so that "David" from an earlier case cannot pass for a value read in this one.
    SysOp[0] = '\0';
    EXPECT_EQ(readconf(s), c.result);
    EXPECT_STREQ(SysOp, c.sysop_read ? "David" : "");
    EXPECT_EQ(Number_Confs, 0);
    EXPECT_EQ(Conf[0], nullptr);
    // yorl's start-up answers what waits with ESC, not the reader.
    EXPECT_EQ(popkeybuffer(), -1) << "the keystroke buffer is left alone";
    freeconf(s);
    EXPECT_FALSE(board_.exists("YORL/CONFINFO.DAT")) << "nothing written without conferences";
  }
  // Checked once after the loop, so it covers the retries of all cases.
  EXPECT_EQ(test::exhausted_count(), 0) << "no popup waited for a key";
}

TEST_F(ConferencesTest, DamagedCnamesNeverFails) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  struct Case {
    const char* name;
    std::string cnames;
    int16_t confs;  // -1: any number
  };
  std::string garbage;
  // 37 is odd, so each run of 256 bytes holds every byte value once, including NUL, CR and LF.
  for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
  const Case cases[] = {
      {"empty", "", 0},
      {"binary garbage", garbage, -1},
      {"one block with CP437 text and over-long lines",
       cnames_block("\xB0\xB1\xB2 Conf \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB", 255,
                    std::string(300, 'X')),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_pcb(fixture_pcboard_dat(), c.cnames);
    // Unlike a missing CNAMES, damaged or empty contents are no error: the result is 0, if need be
    // with no conferences.
    ASSERT_EQ(readconf(s), 0);
    if (c.confs >= 0) {
      EXPECT_EQ(Number_Confs, c.confs);
    }
    for (int i = 0; i < Number_Confs; ++i) {
      EXPECT_LE(Conf[i]->name.size(), 15u);
      EXPECT_LE(Conf[i]->pub_upload_dir.size(), 30u);
    }
    freeconf(s);
  }
}

TEST_F(ConferencesTest, DamagedConfinfoNeverFails) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  struct Case {
    const char* name;
    std::string image;
    const char* index0;  // what conference 0 reads
  };
  // The length field says 65535 but only 206 bytes follow, so the first record is cut short and
  // must still give its name.
  std::string long_records = std::string("\xFF\xFF", 2) + "C:\\BIG" + std::string(200, '\0');
  const Case cases[] = {
      {"one byte", std::string("\x34", 1), ""},
      {"record length 0", std::string("\0\0C:\\IDX", 8), ""},
      {"record length 65535, file much shorter", long_records, "C:\\BIG"},
      {"record length 3", std::string("\x03\0ABCDEFGHI", 11), "ABC"},
  };
  // With record length 3, "ABCDEFGHI" splits into ABC, DEF and GHI, so conference 0 reads "ABC".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_pcb(fixture_pcboard_dat(), three_blocks());
    ASSERT_TRUE(board_.write("YORL/CONFINFO.DAT", c.image));
    ASSERT_EQ(readconf(s), 0);
    ASSERT_EQ(Number_Confs, 3);
    EXPECT_EQ(Conf[0]->index_name, c.index0);
    for (int i = 0; i < 3; ++i) EXPECT_LE(Conf[i]->index_name.size(), 50u);
    freeconf(s);
    // Whatever length was read, the file is written with 52-byte records: 2 + 3 * 52 = 158 bytes.
    EXPECT_EQ(board_.read("YORL/CONFINFO.DAT").size(), 2u + 3 * 52) << "rewritten whole";
  }
}

TEST_F(ConferencesTest, TheChooserListsTheConferencesWithTheirNamesCut) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  write_pcb(fixture_pcboard_dat(), three_blocks());
  ASSERT_EQ(readconf(s), 0);
  // selectconf takes its starting row from this global, so it is set before each call whose start
  // matters.
  Conference = 1;
  open("SNAP ESC");
  // ESC gives -1, whereas ENTER returns the index of the conference under the cursor.
  EXPECT_EQ(selectconf(s), -1);
  EXPECT_TRUE(test::snap_matches_golden(1, "config", "selectconf"));
  open("ENTER");
  EXPECT_EQ(selectconf(s), 1) << "the cursor starts on the current conference";
  Conference = -1;
  open("ENTER");
  EXPECT_EQ(selectconf(s), 0) << "with no conference loaded it starts on the main board";
}

}  // namespace
}  // namespace yorl
