// The real programs on the demo board with symbolic links that lead out of
// the drives (YORL_DRIVES) to a folder of another temporary board: the scan
// of yorl-files passes over such a link and says so, add refuses it, the
// File Manager tells of it and refuses to copy or move it, and a DIR file
// that is such a link is left alone with a message; a link that stays
// inside the drives works as ever. The outside folder is never touched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace yorl::test {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
    out.push_back(text.substr(start, lf - start));
  return out;
}

class DriveBoundsRun : public ::testing::Test {
 protected:
  static constexpr const char* kUtil = "PCB/DL/UTIL/";
  void SetUp() override {
    RunResult r = make_demo(board_);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  RunOptions options() const {
    RunOptions o;
    o.cwd = board_.host("YORL");
    o.env["YORL_DIR"] = "C:\\YORL";
    o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    o.env["YORL_POPUP_LOG"] = board_.host("popups.log");
    return o;
  }
  RunResult files(std::vector<std::string> args) const {
    RunOptions o = options();
    o.args = std::move(args);
    return run_program(board_, "yorl-files", o);
  }
  RunResult yorl(const std::string& keys, std::vector<std::string> args = {}) const {
    RunOptions o = options();
    o.keys = keys;
    o.args = std::move(args);
    return run_program(board_, "yorl", o);
  }
  // Replaces a file of the board with a link to a copy of it outside.
  void move_out(const std::string& rel, const std::string& outside_name) {
    ASSERT_TRUE(outside_.write(outside_name, board_.read(rel)));
    ASSERT_EQ(::unlink(board_.host(rel).c_str()), 0);
    link(outside_.host(outside_name), rel);
  }
  void link(const std::string& target, const std::string& rel) {
    ASSERT_EQ(::symlink(target.c_str(), board_.host(rel).c_str()), 0) << rel;
  }

  TempBoard board_;
  TempBoard outside_;  // a folder outside the board's drive C:
};

// FILE_ID.DIZ of an archive outside the drives is never read: the scan
// passes over the link and warns, add refuses it; a link to an archive of
// the board is scanned with its description.
TEST_F(DriveBoundsRun, ScanAndAddLeaveALinkOutOfTheDrivesAlone) {
  ASSERT_TRUE(outside_.write("SECRET.ZIP", board_.read(std::string(kUtil) + "LISTFIX.ZIP")));
  link(outside_.host("SECRET.ZIP"), std::string(kUtil) + "OUTLINK.ZIP");
  link("LISTFIX.ZIP", std::string(kUtil) + "INLINK.ZIP");
  const auto outside_before = snapshot(outside_);

  RunResult d = files({"scan", "1", "--diz", "--dry-run"});
  EXPECT_EQ(d.status, 0) << d.err;
  EXPECT_TRUE(has(d.out, "INLINK.ZIP        736  ")) << d.out;
  EXPECT_TRUE(has(d.out, "LISTFIX 1.3 - repairs text files with bare")) << d.out;
  EXPECT_FALSE(has(d.out, "OUTLINK")) << d.out;
  EXPECT_EQ(d.err, "yorl-files: warning: " + board_.host("PCB/DL/UTIL") +
                       "/OUTLINK.ZIP is a link to a place outside the drives (YORL_DRIVES), so it "
                       "is left alone\n");

  for (const std::string& arg : {std::string("OUTLINK.ZIP"), board_.host("PCB/DL/UTIL/OUTLINK.ZIP"),
                                 std::string("C:\\PCB\\DL\\UTIL\\OUTLINK.ZIP")}) {
    SCOPED_TRACE(arg);
    RunResult a = files({"add", "1", arg, "--diz"});
    EXPECT_NE(a.status, 0);
    EXPECT_TRUE(has(a.err, arg + ": a link to a place outside the drives (YORL_DRIVES), so it is "
                                 "left alone"))
        << a.err;
  }
  EXPECT_FALSE(board_.exists("YORL/MAIN/DIR0000.NEW"));
  EXPECT_TRUE(snapshot(outside_) == outside_before);
}

// A listed file whose file was moved out of the drives and linked back:
// the File Manager tells of it when the area opens, counts it as not on
// disk, and a move of it to another area is refused with the reason; the
// entry and the link stay where they were.
TEST_F(DriveBoundsRun, FileManagerRefusesToMoveALinkOutOfTheDrives) {
  move_out(std::string(kUtil) + "DISKMAP.ZIP", "DISKMAP.ZIP");
  const auto outside_before = snapshot(outside_);
  const std::string db_before = board_.read("YORL/MAIN/DIR0000.ADB");
  // Area 1, DISKMAP (under two comment lines), moved to area 2; ESC leaves
  // the unprocessed command unsaved (WAIT: the run waits for a key, after
  // processing, before ESC).
  yorl("ENTER DOWN DOWN \">\" \"2\" ENTER F10 WAIT ESC \"n\" ESC");
  std::vector<std::string> shown;
  for (const std::string& l : lines_of(board_.read("popups.log")))
    if (l.rfind("File Manager |", 0) == 0 || l.rfind("Error", 0) == 0) shown.push_back(l);
  EXPECT_EQ(shown,
            (std::vector<std::string>{
                "File Manager | 1 file in this area's folders is a link | to a place outside the "
                "drives (YORL_DRIVES): | C:\\PCB\\DL\\UTIL\\DISKMAP.ZIP | They count as not on "
                "disk: YORL neither | reads nor copies what lies outside the drives.",
                "Error Opening Source File | C:\\PCB\\DL\\UTIL\\DISKMAP.ZIP | Its path leads "
                "through a link to a place outside the drives (YORL_DRIVES).",
                "File Manager | This area contains unprocessed commands. | Do you wish to process "
                "them?"}));
  EXPECT_EQ(board_.read("YORL/MAIN/DIR0000.ADB"), db_before);
  EXPECT_EQ(board_.read(std::string(kUtil) + "DISKMAP.ZIP"), outside_.read("DISKMAP.ZIP"))
      << "the link is still there";
  EXPECT_FALSE(board_.exists("PCB/DL/TEXT/DISKMAP.ZIP")) << "area 2's download path";
  EXPECT_TRUE(snapshot(outside_) == outside_before);
}

// A DIR file that is a link out of the drives is not replaced: the listing
// run says why and ends with 1, the file outside stays as it was, and the
// link with it.
TEST_F(DriveBoundsRun, DirFileLinkedOutOfTheDrivesIsLeftAlone) {
  move_out("PCB/GEN/DIR1", "DIR1");
  const auto outside_before = snapshot(outside_);
  ASSERT_TRUE(board_.write(std::string(kUtil) + "NEWFILE.ZIP", "new"));
  RunResult a = files({"add", "1", "NEWFILE.ZIP", "--desc", "a new file"});
  ASSERT_EQ(a.status, 0) << a.err;
  RunResult g = yorl("", {"--generate"});
  EXPECT_EQ(g.status, 1);
  EXPECT_TRUE(has(g.err,
                  "yorl: C:\\PCB\\GEN\\DIR1 leads through a link to a place outside the drives "
                  "(YORL_DRIVES).\n"))
      << g.err;
  EXPECT_TRUE(snapshot(outside_) == outside_before);
  char target[512] = {};
  ASSERT_GT(::readlink(board_.host("PCB/GEN/DIR1").c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), outside_.host("DIR1"));
  // The run did its other work: the new entry is in the area's database;
  // the emptied pending file stays as the mark that the DIR file is due.
  EXPECT_TRUE(board_.exists("YORL/MAIN/DIR0000.NEW"));
  EXPECT_EQ(board_.read("YORL/MAIN/DIR0000.NEW"), "");
  EXPECT_TRUE(has(board_.read("YORL/MAIN/DIR0000.ADB"), "NEWFILE"));
}

}  // namespace
}  // namespace yorl::test
