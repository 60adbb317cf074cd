// The File Manager in the real program on the demo board: ENTER on an area
// opens it, the cursor moves over its entries, a file is unlisted, ESC and
// the answer Y save the area's database, and leaving YORL writes the area's
// PCBoard DIR file again without the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace yorl {
namespace {

using test::RunOptions;
using test::RunResult;
using test::TempBoard;

using test::frame_text;

class FileManagerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult r = test::make_demo(board_);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  RunResult run(const std::string& keys) {
    RunOptions o;
    o.keys = keys;
    o.cwd = board_.host("YORL");
    o.env["YORL_DIR"] = "C:\\YORL";
    o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    return test::run_program(board_, "yorl", o);
  }
  TempBoard board_;
};

TEST_F(FileManagerRun, EnterMoveUnlistEscSaves) {
  const std::string db_before = board_.read("YORL/MAIN/DIR0000.ADB");
  const std::string dir_before = board_.read("PCB/GEN/DIR1");
  ASSERT_NE(db_before.find("DISKMAP"), std::string::npos);
  ASSERT_NE(dir_before.find("DISKMAP"), std::string::npos);
  // Rows of General Utilities: a % line, a text line, then DISKMAP.ZIP.
  RunResult r = run("ENTER SNAP DOWN DOWN SNAP \"l\" SNAP ESC SNAP \"y\" SNAP ESC");
  EXPECT_EQ(r.status, 1) << r.err;
  const auto frames = test::dump_frames(r.dump);
  ASSERT_GE(frames.size(), 5u);
  const std::string opened = frame_text(frames[0]);
  EXPECT_NE(opened.find("File Manager -- Area:  General Utilities  (  3 Files)"), std::string::npos)
      << opened;
  // On DISKMAP: the information line shows its size and path.
  const std::string on_file = frame_text(frames[1]);
  EXPECT_NE(on_file.find("Path: C:\\PCB\\DL\\UTIL"), std::string::npos) << on_file;
  // Unlisted: the status column loses its L, the count in the title drops.
  const std::string unlisted = frame_text(frames[2]);
  EXPECT_NE(unlisted.find("(  2 Files)"), std::string::npos) << unlisted;
  EXPECT_NE(unlisted.find("  D    DISKMAP  ZIP"), std::string::npos) << unlisted;
  EXPECT_NE(frame_text(frames[3]).find("Listing Modified."), std::string::npos);
  // Back in the Area Manager.
  EXPECT_NE(frame_text(frames[4]).find("[ Area Manager ]"), std::string::npos);
  const std::string db_after = board_.read("YORL/MAIN/DIR0000.ADB");
  EXPECT_NE(db_after, db_before);
  EXPECT_EQ(db_after.find("DISKMAP"), std::string::npos);
  EXPECT_NE(db_after.find("LISTFIX"), std::string::npos);
  const std::string dir_after = board_.read("PCB/GEN/DIR1");
  EXPECT_EQ(dir_after.find("DISKMAP"), std::string::npos) << dir_after;
  EXPECT_NE(dir_after.find("LISTFIX"), std::string::npos) << dir_after;
}

TEST_F(FileManagerRun, EscOnAnUnchangedAreaWritesNoDatabase) {
  const auto before = test::snapshot(board_);
  RunResult r = run("ENTER DOWN PGDN END HOME ESC SNAP ESC");
  EXPECT_EQ(r.status, 1) << r.err;
  const auto after = test::snapshot(board_);
  EXPECT_EQ(before.at("YORL/MAIN/DIR0000.ADB"), after.at("YORL/MAIN/DIR0000.ADB"));
  EXPECT_EQ(before.at("PCB/GEN/DIR1"), after.at("PCB/GEN/DIR1"));
}

}  // namespace
}  // namespace yorl
