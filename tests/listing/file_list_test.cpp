// The plain file listing: its head, the header file (whose final Ctrl-Z
// becomes CR LF), the exclusion keywords (case matters), the area range,
// ESC, the sections of areas without a database, a missing header file,
// the failures that return -1, and the progress window on screen.
#include "listing/file_list.h"

#include <gtest/gtest.h>

#include "listing_fixture.h"
#include "platform/clock.h"
#include "support/fixed_clock.h"

namespace yorl::listtest {
namespace {

using test::FixedClock;

const std::string k31(31, ' ');

class FileListTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    platform::set_clock(std::make_unique<FixedClock>());
    std::snprintf(BBS_Name, sizeof BBS_Name, "Twenty Character BBS");
    std::snprintf(ConfListingName, sizeof ConfListingName, "C:\\PCB\\LISTING.TXT");
  }
  // The areas as the loaded list and as AREAS.LST on disk.
  void areas_on_disk(const std::vector<arealist>& regular) {
    set_areas(regular);
    std::vector<arealist> all;
    for (int i = 0; i < Number_Areas; ++i) all.push_back(*area[i]);
    const auto img = encode_area_list(all);
    ASSERT_TRUE(board_.write("YORL/MAIN/AREAS.LST", std::string(img.begin(), img.end())));
  }
  std::string listing() { return board_.read("PCB/LISTING.TXT"); }
  static std::string entry(const std::string& name, const std::string& desc) {
    return name + std::string(12 - name.size(), ' ') + "        1  03-03-91  " + desc + "\r\n";
  }
  void one_file_db(int a, const std::string& name) {
    write_db(a, Db().file(name, "", 1, dos_date(1991, 3, 3), {"About " + name}));
  }
};

const std::string kHead = std::string(32, ' ') + "File Listing for\r\n" + std::string(30, ' ') +
                          "Twenty Character BBS\r\n\r\n" + std::string(23, ' ') +
                          "Generated on 12/19/26 at 10:30:00\r\n\r\n";

TEST(ListingHead, CentredLines) {
  EXPECT_EQ(listing_head("Twenty Character BBS", "12/19/26", "10:30:00"),
            std::string(32, ' ') + "File Listing for\n" + std::string(30, ' ') +
                "Twenty Character BBS\n\n" + std::string(23, ' ') +
                "Generated on 12/19/26 at 10:30:00\n\n");
  // Trailing blanks of the name do not count; a date of 8 characters moves
  // the line by one.
  EXPECT_EQ(listing_head("Odd  ", "03/03/91", "01:02:04").substr(49),
            std::string(39, ' ') + "Odd\n\n" + std::string(23, ' ') +
                "Generated on 03/03/91 at 01:02:04\n\n");
}

TEST(ListingKeywords, SubstringAndCase) {
  const std::vector<std::string> kw = {"", "GIF", ""};
  struct Case {
    const char* name;
    bool excluded;
  } cases[] = {{"GIF Files", true},
               {"Old GIFs", true},
               {"gif archive", false},
               {"Games", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(excluded_by_keyword(c.name, kw), c.excluded) << c.name;
  EXPECT_FALSE(excluded_by_keyword("GIF Files", {"", ""}));
}

TEST_F(FileListTest, WholeListing) {
  areas_on_disk({make_area("Games"), make_area("GIF Files"), make_area("Old GIFs"),
                 make_area("gif archive")});
  write_db(0, Db().file("README", "", 1234, dos_date(1991, 3, 3), {"First", "Second"}));
  one_file_db(1, "GIF1");
  one_file_db(2, "GIF2");
  one_file_db(3, "SMALL");
  // The public upload area has no database: its section is empty.
  one_file_db(5, "PRIV");
  std::snprintf(keyword[3], 25, "GIF");
  std::snprintf(ConfHeaderName, sizeof ConfHeaderName, "C:\\PCB\\HEAD.TXT");
  ASSERT_TRUE(board_.write("PCB/HEAD.TXT", "Welcome\r\nto the board\r\n\x1A"));
  ASSERT_TRUE(write_as_yorl("PCB/DIR", "an old menu\r\n"));
  EXPECT_EQ(makelist(s, 0), 0);
  EXPECT_EQ(listing(), kHead + "Welcome\r\nto the board\r\n\r\n" + "\r\n\r\n" +
                           "README           1234  03-03-91  First\r\n" + k31 + "  Second\r\n" +
                           "\r\n\r\n" + entry("SMALL", "About SMALL") + "\r\n\r\n" + "\r\n\r\n" +
                           entry("PRIV", "About PRIV") + "\r\n\r\n");
  // The header file's final Ctrl-Z became CR LF on disk.
  EXPECT_EQ(board_.read("PCB/HEAD.TXT"), "Welcome\r\nto the board\r\n\r\n");
  // The settings were saved first, and the conference DIR file written.
  EXPECT_TRUE(board_.exists("YORL/MAIN/AREAINFO.DAT"));
  EXPECT_EQ(board_.read("PCB/DIR"), "\r\n");
}

TEST_F(FileListTest, AreaRange) {
  std::vector<arealist> areas;
  for (int i = 1; i <= 10; ++i) areas.push_back(make_area("Area " + std::to_string(i)));
  areas_on_disk(areas);
  for (int i = 0; i < 12; ++i) one_file_db(i, "F" + std::to_string(i + 1));
  listmin = 5;
  listmax = 8;
  EXPECT_EQ(makelist(s, 0), 0);
  std::string want = kHead + "\r\n\r\n";
  for (int i = 5; i <= 8; ++i) {
    const std::string n = "F" + std::to_string(i);
    want += entry(n, "About " + n) + "\r\n\r\n";
  }
  EXPECT_EQ(listing(), want);
}

TEST_F(FileListTest, MissingHeaderFile) {
  areas_on_disk({make_area("Games")});
  one_file_db(0, "ONE");
  std::snprintf(ConfHeaderName, sizeof ConfHeaderName, "C:\\PCB\\NOHEAD.TXT");
  EXPECT_EQ(makelist(s, 0), 0);
  EXPECT_EQ(listing().substr(0, kHead.size() + 4 + 5), kHead + "\r\n\r\n" + "ONE  ");
}

TEST_F(FileListTest, EscStopsAfterTheAreaBeingWritten) {
  open("ESC");
  areas_on_disk({make_area("Games"), make_area("Utils")});
  one_file_db(0, "ONE");
  one_file_db(1, "TWO");
  EXPECT_EQ(makelist(s, 0), 0);
  EXPECT_EQ(listing(), kHead + "\r\n\r\n" + entry("ONE", "About ONE") + "\r\n\r\n");
}

TEST_F(FileListTest, FailuresReturnMinusOne) {
  areas_on_disk({make_area("Games")});
  // No listing file name.
  ConfListingName[0] = 0;
  EXPECT_EQ(makelist(s, 0), -1);
  // The listing file is held by another node: six attempts.
  std::snprintf(ConfListingName, sizeof ConfListingName, "C:\\PCB\\LISTING.TXT");
  ASSERT_TRUE(board_.write("PCB/LISTING.TXT", "old"));
  {
    platform::DosFile lock;
    ASSERT_EQ(lock.open("C:\\PCB\\LISTING.TXT", platform::kOpenUpdate, false, platform::kDenyWrite),
              0);
    int attempts = 0;
    set_listing_retry_hook([&](const std::string&, int) { ++attempts; });
    EXPECT_EQ(makelist(s, 0), -1);
    EXPECT_EQ(attempts, 6);
  }
  EXPECT_EQ(listing(), "old");
  // AREAINFO.DAT cannot be opened (no conference to save it for).
  ASSERT_TRUE(board_.write("YORL/MAIN/AREAINFO.DAT", ""));
  std::remove(board_.host("YORL/MAIN/AREAINFO.DAT").c_str());
  delete Conf[0];
  Conf[0] = nullptr;
  Number_Confs = 0;
  EXPECT_EQ(makelist(s, 0), -1);
  EXPECT_EQ(listing(), "old");
}

TEST_F(FileListTest, MissingAreaListGivesHeadOnly) {
  set_areas({make_area("Games")});
  EXPECT_EQ(makelist(s, 0), 0);
  EXPECT_EQ(listing(), kHead + "\r\n\r\n");
}

TEST_F(FileListTest, ProgressWindow) {
  open("SNAP");
  areas_on_disk({make_area("Games"), make_area("Utils")});
  one_file_db(0, "ONE");
  one_file_db(1, "TWO");
  EXPECT_EQ(makelist(s, 0), 0);
  EXPECT_TRUE(test::snap_matches_golden(1, "listing", "makelist_progress"));
}

}  // namespace
}  // namespace yorl::listtest
