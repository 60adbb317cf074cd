// The real yorl binary writing the listing output on the demo board, driven
// headless: the plain file listing from the command line (yorl /C /X with
// nothing to type, as a cron job runs it), also on a conference without a
// DIR format, and PCBoard's files written again when the sysop leaves the
// program or the conference after an edit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/area_record.h"
#include "support/e2e.h"

namespace yorl {
namespace {

using test::RunOptions;
using test::RunResult;
using test::TempBoard;

struct ListingOnDemo : ::testing::Test {
  void SetUp() override {
    RunResult r = test::make_demo(board);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  RunResult yorl(const std::string& keys, const std::vector<std::string>& args = {}) const {
    RunOptions o;
    o.keys = keys;
    o.args = args;
    o.cwd = board.host("YORL");
    o.env["YORL_DIR"] = "C:\\YORL";
    o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    return test::run_program(board, "yorl", o);
  }
  // The file lines (those that start with a file name) of a DIR file.
  std::vector<std::string> file_lines(const std::string& rel) const {
    std::vector<std::string> out;
    const std::string t = board.read(rel);
    size_t at = 0;
    while (at < t.size()) {
      size_t end = t.find("\r\n", at);
      if (end == std::string::npos) end = t.size();
      const std::string line = t.substr(at, end - at);
      if (line.size() > 33 && line[0] != ' ' && line[25] == '-') out.push_back(line);
      at = end + 2;
    }
    return out;
  }
  // Sets the update flag of area `index` in a conference's AREAS.LST.
  void mark_area(const std::string& conf_dir, int index, int8_t flag) const {
    const std::string rel = "YORL/" + conf_dir + "/AREAS.LST";
    std::string list = board.read(rel);
    ASSERT_GT(list.size(), static_cast<size_t>(index) * kAreaRecordSize + kAreaUpdateFlagOff);
    list[index * kAreaRecordSize + kAreaUpdateFlagOff] = static_cast<char>(flag);
    ASSERT_TRUE(board.write(rel, list));
  }
  void expect_listing_of_main_board() const {
    ASSERT_TRUE(board.exists("PCB/GEN/ALLFILES.TXT"));
    const std::string listing = board.read("PCB/GEN/ALLFILES.TXT");
    const std::string head = std::string(32, ' ') + "File Listing for\r\n" + std::string(32, ' ') +
                             "Harbor Light BBS\r\n\r\n" + std::string(23, ' ') +
                             "Generated on 12/19/26 at 10:30:00\r\n\r\n";
    EXPECT_EQ(listing.substr(0, head.size()), head);
    // Every file of every regular area is listed (the public upload DIR file
    // also names an upload that is not merged into the database yet).
    for (const char* dir :
         {"PCB/GEN/DIR1", "PCB/GEN/DIR2", "PCB/GEN/DIR3", "PCB/GEN/DIR4", "PCB/GEN/DIR5"}) {
      const auto lines = file_lines(dir);
      EXPECT_FALSE(lines.empty()) << dir;
      for (const auto& l : lines) EXPECT_NE(listing.find(l + "\r\n"), std::string::npos) << l;
    }
    EXPECT_NE(
        listing.find("PIERFISH.TXT       93  04-12-96  Notes on fishing off the north pier\r\n" +
                     std::string(33, ' ') + "Uploaded by: Tom Reyes\r\n"),
        std::string::npos);
    EXPECT_EQ(listing.substr(listing.size() - 4), "\r\n\r\n");
  }
  TempBoard board;
};

TEST_F(ListingOnDemo, CommandLineListingRunsUnattended) {
  RunResult r = yorl("", {"/C", "/X"});
  EXPECT_EQ(r.status, 1) << r.err;
  expect_listing_of_main_board();
}

// A conference without a DIR format or header file: the listing's own write
// of the conference DIR file warns of its 0 length, and the run still goes
// on to the end with nobody there to answer.
TEST_F(ListingOnDemo, CommandLineListingWithoutDirFormat) {
  std::string info = board.read("YORL/MAIN/AREAINFO.DAT");
  ASSERT_GE(info.size(), 1100u);
  info.replace(570, 530, std::string(530, '\0'));  // header name and the 10 records
  ASSERT_TRUE(board.write("YORL/MAIN/AREAINFO.DAT", info));
  RunResult r = yorl("", {"/C", "/X"});
  EXPECT_EQ(r.status, 1) << r.err;
  expect_listing_of_main_board();
  EXPECT_EQ(board.read("PCB/GEN/DIR"), "\r\n");
}

// Editing an area and leaving the program writes DLPATH.LST, DIR.LST, the
// conference DIR file and the DIR file of the area marked for it; the
// demo's files are what the program writes, so removed ones come back.
TEST_F(ListingOnDemo, LeavingAfterAnEditWritesPcboardsFiles) {
  const char* const files[] = {"PCB/GEN/DLPATH.LST", "PCB/GEN/DIR.LST", "PCB/GEN/DIR",
                               "PCB/GEN/DIR2"};
  std::vector<std::string> want;
  for (const char* f : files) {
    want.push_back(board.read(f));
    ASSERT_TRUE(std::filesystem::remove(board.host(f))) << f;
  }
  mark_area("MAIN", 1, -1);
  RunResult r = yorl("F2 SNAP F10 SNAP ESC");
  EXPECT_EQ(r.status, 1) << r.err;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(board.read(files[i]), want[i]) << files[i];
  const std::string list = board.read("YORL/MAIN/AREAS.LST");
  EXPECT_EQ(list[kAreaRecordSize + kAreaUpdateFlagOff], 0);
  EXPECT_FALSE(board.exists("YORL/BACKUP")) << "the files were YORL's own";
}

// PCBoard's files changed by hand since YORL wrote them: a run without a
// terminal leaves each of them as it is and says so in the popup log and on
// standard error; the flags stay, so the next save tries again.
TEST_F(ListingOnDemo, FilesChangedOutsideYorlAreLeftAloneHeadless) {
  const char* const files[] = {"PCB/GEN/DLPATH.LST", "PCB/GEN/DIR.LST", "PCB/GEN/DIR",
                               "PCB/GEN/DIR2"};
  for (const char* f : files) ASSERT_TRUE(board.write(f, "changed by hand\r\n"));
  mark_area("MAIN", 1, -1);
  RunOptions o;
  o.keys = "F2 SNAP F10 SNAP ESC";
  o.cwd = board.host("YORL");
  o.env["YORL_DIR"] = "C:\\YORL";
  o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
  o.env["YORL_POPUP_LOG"] = board.host("popups.log");
  RunResult r = test::run_program(board, "yorl", o);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string log = board.read("popups.log");
  for (const char* f : files) {
    EXPECT_EQ(board.read(f), "changed by hand\r\n") << f;
    std::string dos = std::string("C:\\") + f;
    for (char& ch : dos)
      if (ch == '/') ch = '\\';
    EXPECT_NE(log.find("PCBoard File Left Alone | " + dos +
                       " | was changed outside YORL and was left unchanged."),
              std::string::npos)
        << log;
    EXPECT_NE(r.err.find("yorl: " + dos + " was changed outside YORL"), std::string::npos) << r.err;
  }
  const std::string list = board.read("YORL/MAIN/AREAS.LST");
  EXPECT_EQ(list[kAreaRecordSize + kAreaUpdateFlagOff], -1);
  EXPECT_FALSE(board.exists("YORL/BACKUP"));
}

// Without an edit the lists stay as they are; switching conference writes
// the conference DIR file of the one left.
TEST_F(ListingOnDemo, SwitchingConferenceWritesTheDirFileOfTheOneLeft) {
  const std::string menu = board.read("PCB/GEN/DIR");
  ASSERT_TRUE(std::filesystem::remove(board.host("PCB/GEN/DIR")));
  ASSERT_TRUE(board.write("PCB/GEN/DIR.LST", "untouched"));
  RunResult r = yorl("F8 DOWN ENTER SNAP ESC");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(board.read("PCB/GEN/DIR"), menu);
  EXPECT_EQ(board.read("PCB/GEN/DIR.LST"), "untouched");
}

}  // namespace
}  // namespace yorl
