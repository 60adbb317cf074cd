// Reorganising the areas in the real program on the demo board: an area is
// moved, another deleted and a new one added in one session; on leaving,
// AREAS.LST holds the new order, every area still owns its own database
// under its new number, and PCBoard's DIR.LST and DLPATH.LST follow.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/area_record.h"
#include "support/e2e.h"

namespace yorl {
namespace {

using test::RunOptions;
using test::RunResult;
using test::TempBoard;

using test::frame_text;

std::string db(int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "YORL/MAIN/DIR%04d.ADB", n);
  return buf;
}

TEST(AreaReorgRun, MoveDeleteAndAddOnTheDemoBoard) {
  TempBoard board;
  RunResult made = test::make_demo(board);
  ASSERT_EQ(made.status, 0) << made.err;
  // The main board: General Utilities, Text Files & Guides, Pictures (GIF),
  // Communications, BBS Information, then the two upload areas.
  std::vector<std::string> before;
  for (int i = 0; i < 7; ++i) {
    before.push_back(board.read(db(i)));
    ASSERT_FALSE(before.back().empty()) << db(i);
  }
  RunOptions o;
  o.cwd = board.host("YORL");
  o.env["YORL_DIR"] = "C:\\YORL";
  o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
  o.env["YORL_POPUP_LOG"] = board.host("popups.log");
  // Move area 1 one down; delete the area under the cursor then (Pictures);
  // add "Brand New" at its place with a new download directory.
  o.keys =
      "F5 DOWN SNAP ENTER DOWN F4 SNAP \"y\" SNAP F3 \"Brand New\" DOWN DOWN DOWN DOWN DOWN DOWN "
      "\"C:\\\\PCB\\\\DL\\\\NEW\" F10 SNAP \"y\" SNAP ESC";
  RunResult r = test::run_program(board, "yorl", o);
  ASSERT_EQ(r.status, 1) << r.err;
  const auto frames = test::dump_frames(r.dump);
  ASSERT_GE(frames.size(), 5u);
  EXPECT_NE(frame_text(frames[0]).find("Move cursor to new position"), std::string::npos);
  EXPECT_NE(frame_text(frames[1]).find("Ok to Delete Area?"), std::string::npos);
  EXPECT_NE(frame_text(frames[3]).find("Directory not found:"), std::string::npos);
  const std::string last = frame_text(frames[4]);
  EXPECT_NE(last.find("   3  Brand New"), std::string::npos) << last;
  EXPECT_EQ(last.find("Pictures (GIF)"), std::string::npos) << last;

  const std::string image = board.read("YORL/MAIN/AREAS.LST");
  std::vector<arealist> list;
  ASSERT_EQ(decode_area_list(std::vector<uint8_t>(image.begin(), image.end()), &list), 7);
  const std::vector<std::string> want = {
      "Text Files & Guides", "General Utilities", "Brand New",      "Communications",
      "BBS Information",     "Public Uploads",    "Private Uploads"};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(list[i].name(), want[i]) << i;
  EXPECT_EQ(list[2].path(1), "C:\\PCB\\DL\\NEW");
  EXPECT_TRUE(board.exists("PCB/DL/NEW"));

  // Each area kept its own database; the new one has an empty one;
  // Pictures' is gone, and no temporary file is left.
  const std::vector<int> owner = {1, 0, -1, 3, 4, 5, 6};
  for (int i = 0; i < 7; ++i) {
    if (owner[i] < 0) {
      ASSERT_TRUE(board.exists(db(i))) << db(i);
      EXPECT_EQ(board.read(db(i)), "") << db(i);
    } else {
      EXPECT_EQ(board.read(db(i)), before[owner[i]]) << db(i);
    }
  }
  EXPECT_FALSE(board.exists(db(7)));
  EXPECT_FALSE(board.exists("YORL/MAIN/YORLAREA.MOV"));

  // PCBoard's lists were rewritten in the new order.
  const std::string dirlst = board.read("PCB/GEN/DIR.LST");
  const size_t text = dirlst.find("Text Files & Guides");
  const size_t general = dirlst.find("General Utilities");
  const size_t fresh = dirlst.find("Brand New");
  ASSERT_NE(text, std::string::npos) << dirlst;
  ASSERT_NE(general, std::string::npos) << dirlst;
  ASSERT_NE(fresh, std::string::npos) << dirlst;
  EXPECT_LT(text, general);
  EXPECT_LT(general, fresh);
  EXPECT_EQ(dirlst.find("Pictures (GIF)"), std::string::npos);
  EXPECT_NE(board.read("PCB/GEN/DLPATH.LST").find("C:\\PCB\\DL\\NEW"), std::string::npos);

  // The new area's (empty) DIR file was written at the leave, with no
  // popup about a database that is not there.
  std::string dir_file = dirlst.substr(fresh - 60, 30);
  dir_file.erase(dir_file.find_last_not_of(' ') + 1);
  ASSERT_EQ(dir_file.rfind("C:\\", 0), 0u) << dir_file;
  std::string rel = dir_file.substr(3);
  for (char& c : rel) c = c == '\\' ? '/' : c;
  EXPECT_TRUE(board.exists(rel)) << rel;
  EXPECT_EQ(board.read("popups.log").find("Couldn't open an area database"), std::string::npos)
      << board.read("popups.log");
}

}  // namespace
}  // namespace yorl
