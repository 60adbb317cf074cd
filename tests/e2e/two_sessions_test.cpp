// Two yorl sessions in one conference of the demo board at once, each held
// at a point by its key script (TOUCH and AWAIT) while the other goes on:
// the area edits of both reach AREAS.LST and PCBoard's DIR.LST whichever
// leaves last, and an area is added, deleted or moved only by a session
// that has the conference alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/area_record.h"
#include "support/e2e.h"

namespace yorl {
namespace {

using test::has;
using test::RunOptions;
using test::RunResult;
using test::TempBoard;

struct TwoSessions : ::testing::Test {
  void SetUp() override {
    RunResult r = test::make_demo(board);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  RunOptions session(const std::string& keys) const {
    RunOptions o;
    o.keys = keys;
    o.cwd = board.host("YORL");
    o.env["YORL_DIR"] = "C:\\YORL";
    o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    o.env["YORL_POPUP_LOG"] = board.host("popups.log");
    return o;
  }
  // " TOUCH <host path of a mark>" and " AWAIT ..." of a key script.
  std::string touch(const std::string& mark) const { return " TOUCH " + board.host(mark) + " "; }
  std::string await(const std::string& mark) const { return " AWAIT " + board.host(mark) + " "; }
  std::vector<std::string> names() const {
    const std::string image = board.read("YORL/MAIN/AREAS.LST");
    std::vector<arealist> list;
    EXPECT_EQ(decode_area_list(std::vector<uint8_t>(image.begin(), image.end()), &list), 7);
    std::vector<std::string> out;
    for (const arealist& a : list) out.push_back(a.name());
    return out;
  }
  TempBoard board;
};

// Both sessions have the list loaded before either edits. The first renames
// area 2 and stays; the second renames area 3 and leaves; then the first
// leaves. Each kept the other's edit.
TEST_F(TwoSessions, EachKeepsTheOthersAreaEdits) {
  test::Started first(
      board, "yorl",
      session("WAIT" + touch(".in1") + await(".in2") + "DOWN F2 END \" S1\" F10 WAIT" +
              touch(".edited1") + await(".go1") + "ESC"),
      "s1");
  test::Started second(
      board, "yorl",
      session("WAIT" + touch(".in2") + await(".edited1") + "DOWN DOWN F2 END \" S2\" F10 WAIT ESC"),
      "s2");
  RunResult r2 = second.finish();
  EXPECT_EQ(r2.status, 1) << r2.err;
  ASSERT_TRUE(board.write(".go1", ""));
  RunResult r1 = first.finish();
  EXPECT_EQ(r1.status, 1) << r1.err;
  const std::vector<std::string> want = {
      "General Utilities", "Text Files & Guides S1", "Pictures (GIF) S2", "Communications",
      "BBS Information",   "Public Uploads",         "Private Uploads"};
  EXPECT_EQ(names(), want);
  const std::string dirlst = board.read("PCB/GEN/DIR.LST");
  EXPECT_TRUE(has(dirlst, "Text Files & Guides S1")) << dirlst;
  EXPECT_TRUE(has(dirlst, "Pictures (GIF) S2")) << dirlst;
}

// While another session is in the conference, adding, deleting and moving
// an area are refused with a popup that says why, and nothing changes;
// once it has left, the same delete is made.
TEST_F(TwoSessions, AreasAreReorganisedOnlyAlone) {
  test::Started first(board, "yorl", session("WAIT" + touch(".in1") + await(".go1") + "ESC"), "s1");
  ASSERT_TRUE(test::wait_for_file(board, ".in1"));
  const std::string list = board.read("YORL/MAIN/AREAS.LST");
  const std::string db2 = board.read("YORL/MAIN/DIR0002.ADB");
  RunResult r = test::run_program(board, "yorl", session("DOWN DOWN F4 \"y\" F3 F5 ESC"));
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string popups = board.read("popups.log");
  for (const char* title : {"Delete Area", "Add Area", "Move Area"})
    EXPECT_TRUE(has(popups, title)) << title << "\n" << popups;
  EXPECT_TRUE(has(popups, "Another YORL program has this conference open")) << popups;
  EXPECT_TRUE(board.read("YORL/MAIN/AREAS.LST") == list) << "the area list changed";
  EXPECT_TRUE(board.read("YORL/MAIN/DIR0002.ADB") == db2) << "area 3's database changed";

  ASSERT_TRUE(board.write(".go1", ""));
  EXPECT_EQ(first.finish().status, 1);
  r = test::run_program(board, "yorl", session("DOWN DOWN F4 \"y\" ESC"));
  EXPECT_EQ(r.status, 1) << r.err;
  const std::vector<std::string> want = {"General Utilities", "Text Files & Guides",
                                         "Communications",    "BBS Information",
                                         "Public Uploads",    "Private Uploads"};
  const std::string image = board.read("YORL/MAIN/AREAS.LST");
  std::vector<arealist> after;
  ASSERT_EQ(decode_area_list(std::vector<uint8_t>(image.begin(), image.end()), &after), 6);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(after[i].name(), want[i]) << i;
}

}  // namespace
}  // namespace yorl
