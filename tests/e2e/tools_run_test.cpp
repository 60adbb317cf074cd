// Runs of the real yorl on the demo board with the area tools: F9 the
// duplicate file finder over the conference, the command-line option D
// (the new-file duplicate scan answered from the command line, which moves
// the conference's last scan date to today), and F6 the text search, each
// with its report in the browse window and in YORL.TMP; in the File Manager
// F9 (duplicates of the file under the cursor) and ALT-S / ALT-N. Entries
// yorl-files added are part of their area for every tool (and for F7's
// plain file list) before any load, and stay pending.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/adb_line.h"
#include "support/e2e.h"

namespace yorl {
namespace {

using test::RunOptions;
using test::RunResult;
using test::TempBoard;

uint16_t le16_at(const std::string& s, size_t at) {
  if (s.size() < at + 2) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

bool frame_holds(const std::vector<std::string>& frame, const std::string& text) {
  for (const std::string& row : frame)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

struct ToolsOnDemo : ::testing::Test {
  void SetUp() override {
    RunResult r = test::make_demo(board);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  RunResult yorl(const std::string& keys, std::vector<std::string> args = {}) const {
    RunOptions o;
    o.keys = keys;
    o.args = std::move(args);
    o.cwd = board.host("YORL");
    o.env["YORL_DIR"] = "C:\\YORL";
    o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    return test::run_program(board, "yorl", o);
  }
  std::string report() const { return board.read("YORL/YORL.TMP"); }
  RunResult files(std::vector<std::string> args) const {
    RunOptions o;
    o.args = std::move(args);
    o.cwd = board.host("YORL");
    o.env["YORL_DIR"] = "C:\\YORL";
    o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    return test::run_program(board, "yorl-files", o);
  }

  TempBoard board;
};

// A second version of a file in another area is found by Version Match,
// from both sides; the method is remembered in YORL.CFG.
TEST_F(ToolsOnDemo, F9FindsTheOtherVersionOfAFile) {
  // The demo's first area holds UNDEL30.ZIP; the second gets UNDEL31.ZIP.
  std::string db = board.read("YORL/MAIN/DIR0001.ADB");
  ASSERT_FALSE(db.empty());
  unsigned char line[kAdbLineSize];
  adb_put_header(line, 0x7777, "UNDEL31", "ZIP", 1234, 0x2000);
  db.append(reinterpret_cast<const char*>(line), sizeof line);
  ASSERT_TRUE(board.write("YORL/MAIN/DIR0001.ADB", db));

  RunResult r = yorl("F9 SNAP DOWN DOWN ENTER WAIT SNAP ESC SNAP ESC");
  EXPECT_EQ(r.status, 1) << r.err;
  const auto frames = test::dump_frames(r.dump);
  ASSERT_GE(frames.size(), 2u) << r.dump;
  EXPECT_TRUE(frame_holds(frames[0], "Select Match Method"));
  EXPECT_TRUE(frame_holds(frames[1], "Duplicate File Finder Results"));
  EXPECT_TRUE(frame_holds(frames[1], "UNDEL31  ZIP      [  2,"));
  const std::string rep = report();
  EXPECT_EQ(rep.rfind("@ \\title=\"Duplicate File Finder Results\"\r\n\r\n"
                      "Search performed on 12/19/26 at 10:30:00 using the Version Match "
                      "method.\r\n",
                      0),
            0u)
      << rep;
  EXPECT_NE(rep.find("  ---  UNDEL31.ZIP  [  2,"), std::string::npos) << rep;
  EXPECT_NE(rep.find(": UNDEL31  ZIP      [  2,"), std::string::npos) << rep;
  EXPECT_EQ(board.read("YORL/YORL.CFG")[204], 2);
}

// /D2: the new-file scan, then the method one below the one used last
// (Exact Match in the demo's YORL.CFG); the conference's last scan date
// becomes today in AREAINFO.DAT.
TEST_F(ToolsOnDemo, CommandLineDRunsTheNewFileScan) {
  RunResult r = yorl("WAIT SNAP ESC SNAP ESC", {"/D2"});
  EXPECT_EQ(r.status, 1) << r.err;
  const auto frames = test::dump_frames(r.dump);
  ASSERT_GE(frames.size(), 1u) << r.dump;
  EXPECT_TRUE(frame_holds(frames[0], "Duplicate File Finder Results")) << r.dump;
  EXPECT_NE(report().find("using the Filename Match method."), std::string::npos) << report();
  const uint16_t today = static_cast<uint16_t>(((2026 - 1980) << 9) | (12 << 5) | 19);
  EXPECT_EQ(le16_at(board.read("YORL/MAIN/AREAINFO.DAT"), 1354), today);
}

// F6: the text is looked for in every area; the report lists the hits.
TEST_F(ToolsOnDemo, F6SearchesTheConference) {
  RunResult r = yorl("F6 SNAP \"zip\" ENTER WAIT SNAP ESC SNAP ESC");
  EXPECT_EQ(r.status, 1) << r.err;
  const auto frames = test::dump_frames(r.dump);
  ASSERT_GE(frames.size(), 2u) << r.dump;
  EXPECT_TRUE(frame_holds(frames[0], "Search Utility"));
  EXPECT_TRUE(frame_holds(frames[1], "Matches found for:  zip"));
  const std::string rep = report();
  EXPECT_EQ(rep.rfind("@ /title=\"Matches found for:  zip\"\r\n\r\n", 0), 0u) << rep;
  EXPECT_NE(rep.find("Filename:  UNDEL30.ZIP\r\n"), std::string::npos) << rep;
  EXPECT_NE(rep.find("Filename:  TERMKIT.ZIP\r\n"), std::string::npos) << rep;
}

// In the File Manager of the first area: F9 on DISKMAP.ZIP finds the copy
// in the second area (and not the file itself); ALT-S puts the cursor on
// the first entry holding the text, ALT-N on the next ones.
TEST_F(ToolsOnDemo, FileManagerF9AndSearchWork) {
  std::string db = board.read("YORL/MAIN/DIR0001.ADB");
  ASSERT_FALSE(db.empty());
  unsigned char line[kAdbLineSize];
  adb_put_header(line, 0x7777, "DISKMAP", "ZIP", 599, 0x2000);
  db.append(reinterpret_cast<const char*>(line), sizeof line);
  ASSERT_TRUE(board.write("YORL/MAIN/DIR0001.ADB", db));

  RunResult r = yorl(
      "ENTER DOWN DOWN F9 SNAP ENTER WAIT SNAP ESC ALT-S SNAP \"files\" ENTER SNAP ALT-N SNAP "
      "ALT-N SNAP ESC ESC");
  EXPECT_EQ(r.status, 1) << r.err;
  const auto frames = test::dump_frames(r.dump);
  ASSERT_GE(frames.size(), 6u) << r.dump;
  EXPECT_TRUE(frame_holds(frames[0], "Select Match Method")) << r.dump;
  EXPECT_TRUE(frame_holds(frames[1], "Duplicate File Finder Results"));
  EXPECT_NE(report().find(": DISKMAP  ZIP      [  2,"), std::string::npos) << report();
  EXPECT_EQ(report().find(": DISKMAP  ZIP      [  1,"), std::string::npos) << report();
  EXPECT_TRUE(frame_holds(frames[2], "Search Utility"));
  // "files" first stands in the text line above DISKMAP.ZIP (no size on
  // the information line), then in DISKMAP.ZIP and LISTFIX.ZIP.
  EXPECT_TRUE(frame_holds(frames[3], "Size:             Date:")) << r.dump;
  EXPECT_TRUE(frame_holds(frames[4], "Size:       599")) << r.dump;
  EXPECT_TRUE(frame_holds(frames[5], "Size:       736")) << r.dump;
}

// Same Contents: a copy of a download under another name in another area
// is found. /D5 picks the method from the command line (the new-file scan,
// whose list the copy's date puts it on; the demo's YORL.CFG last used
// Exact Match, so four steps down); then F9 (the method list starts on the
// method used last) over the whole conference finds the pair from both
// sides; HASHES.DAT keeps the digests, so the same scan again reads no file.
TEST_F(ToolsOnDemo, SameContentsFindsACopyUnderAnotherName) {
  ASSERT_TRUE(board.write("PCB/DL/GIFS/RULESBAK.TXT", board.read("PCB/DL/BBSINFO/RULES.TXT")));
  std::string db = board.read("YORL/MAIN/DIR0002.ADB");
  ASSERT_FALSE(db.empty());
  unsigned char line[kAdbLineSize];
  const uint16_t today = static_cast<uint16_t>(((2026 - 1980) << 9) | (12 << 5) | 19);
  adb_put_header(line, 0x7777, "RULESBAK", "TXT", 1, today);
  db.append(reinterpret_cast<const char*>(line), sizeof line);
  ASSERT_TRUE(board.write("YORL/MAIN/DIR0002.ADB", db));

  RunResult r = yorl("WAIT ESC ESC", {"/D5"});
  EXPECT_EQ(r.status, 1) << r.err;
  std::string rep = report();
  EXPECT_NE(rep.find("using the Same Contents method."), std::string::npos) << rep;
  EXPECT_NE(rep.find(": RULES    TXT      [  5,"), std::string::npos) << rep;
  EXPECT_NE(rep.find("  ---  RULESBAK.TXT [  3,"), std::string::npos) << rep;
  EXPECT_TRUE(board.exists("YORL/HASHES.DAT"));
  EXPECT_EQ(board.read("YORL/YORL.CFG")[204], 4);

  for (int run = 0; run < 2; ++run) {
    r = yorl("F9 SNAP ENTER WAIT SNAP ESC ESC");
    EXPECT_EQ(r.status, 1) << r.err;
    const auto frames = test::dump_frames(r.dump);
    ASSERT_GE(frames.size(), 2u) << r.dump;
    EXPECT_TRUE(frame_holds(frames[0], "Same Contents")) << r.dump;
    EXPECT_TRUE(frame_holds(frames[1], "Duplicate File Finder Results")) << r.dump;
    rep = report();
    EXPECT_NE(rep.find(": RULESBAK TXT      [  3,"), std::string::npos) << rep;
    EXPECT_NE(rep.find("  ---  RULESBAK.TXT [  3,"), std::string::npos) << rep;
    if (run == 1) {
      EXPECT_NE(rep.find(" 0 read (0 bytes), "), std::string::npos) << rep;
    }
  }
}

// Copies of General Utilities' UNDEL30.ZIP added to Text Files & Guides
// with yorl-files wait in the area's pending file; before any load, F9
// with each method pairs the copy the method matches with the original
// (in both directions), and the new-file scan (/D) takes them in by their
// date. The pending file stays as it was, the database too (each run ends
// when its keys run out, which leaves without saving: a leave would merge
// the pending file).
TEST_F(ToolsOnDemo, PendingEntriesArePairedByEveryMethodBeforeAnyLoad) {
  struct Case {
    int method;
    const char* name;  // the copy's name in Text Files & Guides
    const char* candidate;
    const char* reference;
  };
  const Case cases[] = {
      {0, "UNDEL30.ZIP", ": UNDEL30  ZIP      [  2,", "  ---  UNDEL30.ZIP  [  1,"},
      {1, "UNDEL30.LZH", ": UNDEL30  LZH      [  2,", "  ---  UNDEL30.ZIP  [  1,"},
      {2, "UNDEL31.ZIP", ": UNDEL31  ZIP      [  2,", "  ---  UNDEL30.ZIP  [  1,"},
      {3, "UNDEL.ZIP", ": UNDEL30  ZIP      [  1,", "  ---  UNDEL.ZIP    [  2,"},
      {4, "RESCUE.ZIP", ": UNDEL30  ZIP      [  1,", "  ---  RESCUE.ZIP   [  2,"},
  };
  const std::string original = board.read("PCB/DL/UTIL/UNDEL30.ZIP");
  ASSERT_FALSE(original.empty());
  std::vector<std::string> add = {"add", "2"};
  for (const Case& c : cases) {
    ASSERT_TRUE(board.write(std::string("PCB/DL/TEXT/") + c.name, original)) << c.name;
    add.push_back(c.name);
  }
  RunResult r = files(add);
  ASSERT_EQ(r.status, 0) << r.err;
  const char kPending[] = "YORL/MAIN/DIR0001.NEW";
  const std::string pending = board.read(kPending);
  const std::string db = board.read("YORL/MAIN/DIR0001.ADB");
  ASSERT_FALSE(pending.empty());
  for (const Case& c : cases) {
    // The method list starts on the method used last: Exact Match again.
    std::string cfg = board.read("YORL/YORL.CFG");
    cfg[204] = 0;
    ASSERT_TRUE(board.write("YORL/YORL.CFG", cfg));
    std::string keys = "F9";
    for (int k = 0; k < c.method; ++k) keys += " DOWN";
    r = yorl(keys + " ENTER WAIT ESC");
    EXPECT_EQ(r.status, 99) << r.err;
    const std::string rep = report();
    EXPECT_NE(rep.find(c.candidate), std::string::npos) << c.name << "\n" << rep;
    EXPECT_NE(rep.find(c.reference), std::string::npos) << c.name << "\n" << rep;
  }
  // The new-file scan: the copies are dated today (yorl-files takes the
  // files' dates), the demo's downloads are years older.
  std::string cfg = board.read("YORL/YORL.CFG");
  cfg[204] = 0;
  ASSERT_TRUE(board.write("YORL/YORL.CFG", cfg));
  r = yorl("WAIT ESC", {"/D1"});
  EXPECT_EQ(r.status, 99) << r.err;
  EXPECT_NE(report().find("  ---  UNDEL30.ZIP  [  2,"), std::string::npos) << report();
  EXPECT_EQ(board.read(kPending), pending);
  EXPECT_EQ(board.read("YORL/MAIN/DIR0001.ADB"), db);
}

// F6 and F7 show an entry that waits in its area's pending file, under its
// area, and leave it pending (the runs end when their keys run out, without
// the leave, which would merge it).
TEST_F(ToolsOnDemo, SearchAndThePlainListShowAPendingEntry) {
  ASSERT_TRUE(board.write("PCB/DL/TEXT/QUOKKA.TXT", "all about quokkas"));
  RunResult r = files({"add", "2", "QUOKKA.TXT", "--desc", "Field notes on the quokka"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string pending = board.read("YORL/MAIN/DIR0001.NEW");
  ASSERT_FALSE(pending.empty());

  r = yorl("F6 \"quokka\" ENTER WAIT ESC");
  EXPECT_EQ(r.status, 99) << r.err;
  const std::string rep = report();
  // Numbered by its place in the sorted area (by name: after NEWUSER.TXT).
  EXPECT_NE(rep.find("Area #2, File #4 Filename:  QUOKKA.TXT\r\n"), std::string::npos) << rep;
  EXPECT_NE(rep.find("Area #2, File #4 Description:\r\n    quokka\r\n"), std::string::npos) << rep;

  r = yorl("F7 WAIT");
  EXPECT_EQ(r.status, 99) << r.err;
  const std::string list = board.read("PCB/GEN/ALLFILES.TXT");
  // After the area's own entries (its database ends with README), before
  // the next area's.
  const size_t last_own = list.find("README            100");
  const size_t entry = list.find("QUOKKA.TXT         17  ");
  const size_t next_area = list.find("HARBOR.GIF");
  ASSERT_NE(entry, std::string::npos) << list;
  EXPECT_TRUE(last_own < entry && entry < next_area) << list;
  EXPECT_NE(list.find("Field notes on the quokka"), std::string::npos) << list;
  EXPECT_EQ(board.read("YORL/MAIN/DIR0001.NEW"), pending);
}

}  // namespace
}  // namespace yorl
