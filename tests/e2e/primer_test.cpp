// primer on a board built from the real Tool Shop files (their CR LF given
// back): the import and its report, the round trip through yorl (DIR files,
// DIR.LST and DLPATH.LST written back as they were), a second run refused
// without --force, --dry-run writing nothing, several conferences, the
// PCBTEST.BAT line, and the safety net of yorl on a board without a
// database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/area_record.h"
#include "core/areainfo.h"
#include "core/yorl_cfg.h"
#include "support/dos_text.h"
#include "support/e2e.h"
#include "support/real_fixtures.h"
#include "support/tmux_session.h"

namespace yorl {
namespace {

using test::crlf;
using test::RunOptions;
using test::RunResult;
using test::TempBoard;

std::string fixture(const std::string& name) { return test::real_fixture("tsbbs/" + name); }

// The lines of a text file without line ends and trailing blanks.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> sorted_lines(const std::string& text) {
  auto v = lines_of(text);
  std::sort(v.begin(), v.end());
  return v;
}

// 33 CNAMES lines of one conference.
std::string cnames_block(const std::string& name, const std::string& gen, const std::string& pub,
                         const std::string& priv, const std::string& dirlst,
                         const std::string& dlpath, const std::string& menu) {
  std::vector<std::string> l(33);
  l[0] = name;
  l[13] = "1";
  l[14] = pub;
  l[15] = "V:\\UPLOAD\\";
  l[16] = "0";
  l[17] = priv;
  l[18] = "V:\\PRIVATE\\";
  l[29] = menu;
  l[30] = dirlst;
  l[32] = dlpath;
  (void)gen;
  std::string out;
  for (const auto& s : l) out += s + "\r\n";
  return out;
}

// The Tool Shop board: PCBoard's GEN folder on U:, the download folders on
// U:, V:, W: and L:, PCBOARD.DAT and CNAMES in C:\PCB, YORL's folder C:\YORL.
// Conference 1 ("Agents") has one area whose DIR file is AGENT1.
struct ToolShop : ::testing::Test {
  void SetUp() override {
    YORL_SKIP_WITHOUT_REAL_FIXTURES();
    for (const char* f : {"DLPATH.LST", "DIR", "DLDIR1", "DLDIR12", "DLDIR78", "PRIVATE"})
      ASSERT_TRUE(board.write("u/PCB/GEN/" + std::string(f), crlf(fixture(f)))) << f;
    ASSERT_TRUE(board.write("u/PCB/GEN/DIR.LST", fixture("DIR.LST")));
    ASSERT_TRUE(board.write("u/PCB/GEN/UPLOAD", ""));
    ASSERT_TRUE(board.write("u/PCB/AGENT/AGENT1", crlf(fixture("AGENT1"))));
    std::string rec(96, ' ');
    rec.replace(0, 19, "U:\\PCB\\AGENT\\AGENT1");
    rec.replace(30, 10, "V:\\AGENT1\\");
    rec.replace(60, 11, "Agents only");
    rec[95] = 0;
    ASSERT_TRUE(board.write("u/PCB/AGENT/DIR.LST", rec));
    ASSERT_TRUE(board.write("u/PCB/AGENT/DLPATH.LST", "V:\\AGENT1\\\r\n"));
    ASSERT_TRUE(board.write("u/PCB/AGENT/UPLOAD", ""));
    ASSERT_TRUE(board.write("u/PCB/AGENT/PRIVATE", ""));
    // Every download folder DIR.LST and DLPATH.LST name exists, so the
    // Configure Conference screen accepts the paths.
    for (const std::string& line : lines_of(fixture("DLPATH.LST"))) {
      const std::string drive(1, static_cast<char>(std::tolower(line[0])));
      std::string rest = line.substr(3);
      std::replace(rest.begin(), rest.end(), '\\', '/');
      ASSERT_TRUE(board.mkdirs(drive + "/" + rest));
    }
    ASSERT_TRUE(board.mkdirs("v/AGENT1"));
    ASSERT_TRUE(board.mkdirs("c/YORL"));
    // Two files of DLDIR1 are on disk, and one no listing names.
    ASSERT_TRUE(board.write("u/DL1/TOOLSHOP.EXE", "x"));
    ASSERT_TRUE(board.write("u/DL1/TOOLSHOP.ZIP", "x"));
    ASSERT_TRUE(board.write("u/DL1/STRAY.ZIP", "x"));
    std::vector<std::string> dat(120);
    dat[0] = "*** PCBoard Version 15.0 data file ***";
    dat[1] = "Samuel Smith";
    dat[30] = "C:\\PCB\\CNAMES";
    dat[93] = "The Tool Shop";
    std::string d;
    for (const auto& s : dat) d += s + "\r\n";
    ASSERT_TRUE(board.write("c/PCB/PCBOARD.DAT", d));
    ASSERT_TRUE(board.write(
        "c/PCB/CNAMES",
        cnames_block("Main Board", "", "U:\\PCB\\GEN\\UPLOAD", "U:\\PCB\\GEN\\PRIVATE",
                     "U:\\PCB\\GEN\\DIR.LST", "U:\\PCB\\GEN\\DLPATH.LST", "U:\\PCB\\GEN\\DIR") +
            cnames_block("Agents", "", "U:\\PCB\\AGENT\\UPLOAD", "U:\\PCB\\AGENT\\PRIVATE",
                         "U:\\PCB\\AGENT\\DIR.LST", "U:\\PCB\\AGENT\\DLPATH.LST", "")));
  }
  RunOptions options(const std::vector<std::string>& args = {}) const {
    RunOptions o;
    o.args = args;
    o.cwd = board.host("c/YORL");
    o.env["YORL_DRIVES"] = "C=" + board.host("c") + ";U=" + board.host("u") +
                           ";V=" + board.host("v") + ";W=" + board.host("w") +
                           ";L=" + board.host("l");
    o.env["YORL_DIR"] = "C:\\YORL";
    o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    return o;
  }
  RunResult primer(const std::vector<std::string>& args = {}) const {
    return test::run_program(board, "primer", options(args));
  }
  RunResult yorl(const std::string& keys, const std::string& popup_log = "") const {
    RunOptions o = options();
    o.keys = keys;
    if (!popup_log.empty()) o.env["YORL_POPUP_LOG"] = board.host(popup_log);
    return test::run_program(board, "yorl", o);
  }
  // A YORL.CFG, so yorl starts without its first-time form.
  void write_config() const {
    YorlConfig cfg;
    cfg.Def_Op1 = kSortFilename;
    cfg.Def_Op2 = kSortNone;
    cfg.LastVideoMode = 3;
    const auto img = encode_yorl_cfg(cfg,
                                     "0.92\xE1"
                                     "a");
    ASSERT_TRUE(board.write("c/YORL/YORL.CFG", std::string(img.begin(), img.end())));
  }
  // Marks every area of a conference for a new DIR file.
  void mark_all(const std::string& folder) const {
    std::string list = board.read("c/YORL/" + folder + "/AREAS.LST");
    for (size_t at = 0; at + kAreaRecordSize <= list.size(); at += kAreaRecordSize)
      list[at + kAreaUpdateFlagOff] = static_cast<char>(-1);
    ASSERT_TRUE(board.write("c/YORL/" + folder + "/AREAS.LST", list));
  }
  TempBoard board;
};

// Keys that open Configure Conference and save it (which marks DIR.LST and
// DLPATH.LST for writing), then leave the program.
constexpr const char* kSaveListsAndLeave = "F10 DOWN DOWN DOWN ENTER F10 SNAP ESC ESC";

TEST_F(ToolShop, ImportReportsWhatItFound) {
  RunResult r = primer();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const std::string& out = r.out;
  for (const char* want : {
           "Conference 0 (Main Board): 79 areas and the two upload areas",
           "additional download path (in no area): V:\\UPLOAD",
           "additional download path (in no area): U:\\SPECIAL",
           "the conference DIR menu is kept as the header file C:\\YORL\\MAIN\\DIRHEAD",
           "area   1 S.H.Smith-HS/Link & Tool Shop Utils    74 entries    9 comments",
           "72 entries whose file is missing on disk",
           "1 files on disk that no listing names",
           "DIR file U:\\PCB\\GEN\\DLDIR2 not found: the area is empty",
           "lines 505, 506, 507\n",
           "area  78 Blocked/hacked/unwanted files           0 entries   22 comments",
           "Conference 1 (Agents): 1 areas",
           "11 lines did not fit and were split",
           "15 lines stand in another layout",
           "Total: 2 conferences, 84 areas",
       })
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  // L:\ULW\ is listed twice and kept twice: 9 additional paths.
  const std::string info = board.read("c/YORL/MAIN/AREAINFO.DAT");
  ASSERT_EQ(info.size(), static_cast<size_t>(kAreaInfoSize));
  EXPECT_EQ(std::string(info.data() + 2 * 30, 6), std::string("L:\\ULW"));
  EXPECT_EQ(std::string(info.data() + 3 * 30, 6), std::string("L:\\ULW"));
  EXPECT_EQ(info[8 * 30], 'V');
  EXPECT_EQ(info[9 * 30], 0);
  EXPECT_EQ(std::string(info.data() + 570, 21), std::string("C:\\YORL\\MAIN\\DIRHEAD\0", 21));
  EXPECT_EQ(board.read("c/YORL/MAIN/DIRHEAD"), fixture("DIR"));  // bare LF line ends
  // 79 areas and two upload areas; sort bytes 0, 1 and 2 mapped back.
  const std::string list = board.read("c/YORL/MAIN/AREAS.LST");
  ASSERT_EQ(list.size(), 81u * kAreaRecordSize);
  auto sort_of = [&](int area) {
    return std::pair<int, int>(list[area * kAreaRecordSize + kAreaSortKey1Off],
                               list[area * kAreaRecordSize + kAreaSortOrder1Off]);
  };
  EXPECT_EQ(sort_of(0), std::make_pair(kSortNone, 0));
  EXPECT_EQ(sort_of(2), std::make_pair(kSortFilename, 0));
  EXPECT_EQ(sort_of(77), std::make_pair(kSortDate, 0));
  EXPECT_EQ(list[2 * kAreaRecordSize + kAreaSortKey2Off], kSortNone);
  EXPECT_EQ(list.substr(79 * kAreaRecordSize, 14), "Public Uploads");
  // Every PCBoard file read is recorded as imported; nothing was changed.
  const std::string written = board.read("c/YORL/WRITTEN.LST");
  EXPECT_NE(written.find(" P U:\\PCB\\GEN\\DLDIR12\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find(" P U:\\PCB\\GEN\\DIR.LST\r\n"), std::string::npos) << written;
  EXPECT_EQ(board.read("u/PCB/GEN/DLDIR1"), crlf(fixture("DLDIR1")));
  EXPECT_FALSE(board.exists("c/YORL/PRIMER.NEW"));
}

TEST_F(ToolShop, SecondRunNeedsForceAndKeepsTheOldDatabase) {
  ASSERT_EQ(primer().status, 0);
  const std::string list = board.read("c/YORL/MAIN/AREAS.LST");
  ASSERT_TRUE(board.write("c/YORL/MAIN/MARKER", "old"));
  RunResult again = primer();
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("primer: a YORL database already exists in C:\\YORL\\MAIN"),
            std::string::npos)
      << again.err;
  EXPECT_TRUE(board.exists("c/YORL/MAIN/MARKER"));
  RunResult forced = primer({"--force"});
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(forced.out.find("The old database was kept in C:\\YORL\\BACKUP\\C\\YORL\\MAIN"),
            std::string::npos)
      << forced.out;
  EXPECT_EQ(board.read("c/YORL/BACKUP/C/YORL/MAIN/MARKER"), "old");
  EXPECT_FALSE(board.exists("c/YORL/MAIN/MARKER"));
  EXPECT_EQ(board.read("c/YORL/MAIN/AREAS.LST"), list);
}

TEST_F(ToolShop, DryRunWritesNothing) {
  const auto before = test::snapshot(board);
  RunResult r = primer({"--dry-run"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Dry run: nothing was written."), std::string::npos);
  EXPECT_EQ(test::changed_files(before, test::snapshot(board)), std::vector<std::string>{});
}

TEST_F(ToolShop, OneConferenceAndBadUsage) {
  RunResult r = primer({"--conference", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(board.exists("c/YORL/CONF0001/AREAS.LST"));
  EXPECT_FALSE(board.exists("c/YORL/MAIN"));
  struct Bad {
    std::vector<std::string> args;
    const char* says;
  };
  for (const Bad& b :
       {Bad{{"--conference", "7"}, "there is no conference 7"}, Bad{{"--bogus"}, "unknown option"},
        Bad{{"--pcbtest=qemu"}, "--pcbtest takes dosemu or dosbox"},
        Bad{{"--apply"}, "--apply goes with"}}) {
    RunResult bad = primer(b.args);
    EXPECT_EQ(bad.status, 2) << b.says;
    EXPECT_NE(bad.err.find(b.says), std::string::npos) << bad.err;
  }
  RunResult help = primer({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: yorl-primer"), std::string::npos);
  RunResult version = primer({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("yorl-primer ", 0), 0u) << version.out;
}

// Import, then yorl writes every area's DIR file and the lists: the files
// come back as they were, apart from trailing blanks, DLPATH.LST's order and
// AGENT1's continuations, which stand in the standard layout.
TEST_F(ToolShop, RoundTripThroughYorl) {
  ASSERT_EQ(primer().status, 0);
  write_config();
  mark_all("MAIN");
  RunResult r = yorl(kSaveListsAndLeave, "popups.log");
  EXPECT_EQ(r.status, 1) << r.err << board.read("popups.log");
  EXPECT_EQ(board.read("u/PCB/GEN/DIR.LST"), fixture("DIR.LST"));
  EXPECT_EQ(sorted_lines(board.read("u/PCB/GEN/DLPATH.LST")), sorted_lines(fixture("DLPATH.LST")));
  EXPECT_EQ(board.read("u/PCB/GEN/DIR"), crlf(fixture("DIR")));  // the menu byte for byte
  for (const char* f : {"DIR", "DLDIR1", "DLDIR12", "DLDIR78", "PRIVATE"})
    EXPECT_EQ(lines_of(board.read("u/PCB/GEN/" + std::string(f))), lines_of(fixture(f))) << f;
  EXPECT_EQ(board.read("u/PCB/GEN/DLDIR1").find("\r\n"), 0u);  // DOS line ends
  // The originals of the files yorl replaced are in BACKUP, byte for byte.
  for (const char* f : {"DIR", "DLDIR1", "DLDIR12", "DIR.LST", "DLPATH.LST"})
    EXPECT_EQ(board.read("c/YORL/BACKUP/U/PCB/GEN/" + std::string(f)),
              f == std::string("DIR.LST") ? fixture(f) : crlf(fixture(f)))
        << f;
  EXPECT_EQ(board.read("popups.log").find("Left Alone"), std::string::npos)
      << board.read("popups.log");

  // AGENT1: the same words, in the standard layout.
  mark_all("CONF0001");
  RunResult agents = yorl("F8 DOWN ENTER ESC");
  EXPECT_EQ(agents.status, 1) << agents.err;
  const auto agent = lines_of(board.read("u/PCB/AGENT/AGENT1"));
  const auto orig = lines_of(fixture("AGENT1"));
  ASSERT_GT(agent.size(), orig.size());  // the long lines were split, at a blank
  EXPECT_NE(std::find(agent.begin(), agent.end(),
                      std::string(31, ' ') + "| This contains a number of programs that can"),
            agent.end());
  std::string words_before, words_after;
  auto words = [](const std::string& l) {
    const size_t at = l.find_first_not_of(" |");
    return at == std::string::npos ? std::string() : l.substr(at);
  };
  for (const auto& l : orig) words_before += words(l);
  for (const auto& l : agent) words_after += words(l);
  auto squash = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
  };
  EXPECT_EQ(squash(words_after), squash(words_before));
}

// Every area opened in the File Manager, left and re-sorted: an area whose
// DIR file stands in its sort order comes back the same (DLDIR12 without
// its damaged tail, sorted by name).
TEST_F(ToolShop, RoundTripAfterOpeningAndSortingTheAreas) {
  std::vector<std::string> l12 = lines_of(fixture("DLDIR12"));
  l12.resize(l12.size() - 4);  // the blank lines and the damaged INANSI.ZIP line
  std::string dldir12;
  for (const auto& l : l12) dldir12 += l + "\r\n";
  ASSERT_TRUE(board.write("u/PCB/GEN/DLDIR12", dldir12));
  RunResult imported = primer();
  ASSERT_EQ(imported.status, 0);
  EXPECT_EQ(imported.out.find("will move before the entries"), std::string::npos) << imported.out;
  write_config();
  // Areas 1 (no sort), 12 (name ascending) and 78 (date ascending) opened,
  // left, and sorted; their DIR files written at the end.
  std::string keys;
  for (int area : {1, 12, 78}) {
    keys += "HOME";
    for (int i = 1; i < area; ++i) keys += " DOWN";
    keys += " ENTER SNAP ESC SNAP ";
  }
  mark_all("MAIN");
  RunResult r = yorl(keys + "ESC");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(lines_of(board.read("u/PCB/GEN/DLDIR1")), lines_of(fixture("DLDIR1")));
  EXPECT_EQ(lines_of(board.read("u/PCB/GEN/DLDIR12")), l12);
  EXPECT_EQ(lines_of(board.read("u/PCB/GEN/DLDIR78")), lines_of(fixture("DLDIR78")));
}

// A DIR file of 3002 entries (F0000000.ZIP ...), more than an area database
// holds.
std::string dir_file_over_the_limit() {
  std::string big;
  for (int i = 0; i < 3002; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "F%07d.ZIP%9d  01-02-95  File %d\r\n", i, 100, i);
    big += line;
  }
  return big;
}

// A DIR file of more entries than an area database holds: imported as far
// as it fits, reported, and never rewritten by yorl while it stays as it is.
// That is a note, not a failure: the nightly run ends well, its note on
// standard output and nothing on standard error.
TEST_F(ToolShop, AreaOverTheLimitIsHeld) {
  const std::string big = dir_file_over_the_limit();
  ASSERT_TRUE(board.write("u/PCB/GEN/DLDIR79", big));
  RunResult p = primer();
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_NE(p.out.find("more entries than an area database holds: 2 left out"), std::string::npos)
      << p.out;
  EXPECT_NE(board.read("c/YORL/WRITTEN.LST").find(" H U:\\PCB\\GEN\\DLDIR79\r\n"),
            std::string::npos);
  EXPECT_EQ(board.read("c/YORL/MAIN/DIR0078.ADB").size(), 3000u * 2 * 50);
  write_config();
  mark_all("MAIN");
  yorl("ESC", "popups.log");
  EXPECT_EQ(board.read("u/PCB/GEN/DLDIR79"), big);
  EXPECT_TRUE(test::has(board.read("popups.log"),
                        "PCBoard File Kept | U:\\PCB\\GEN\\DLDIR79 | lists more entries than an "
                        "area database holds | so YORL keeps it as it is. To release it: | "
                        "yorl-primer --release-held AREA [--to AREA] |"))
      << board.read("popups.log");

  mark_all("MAIN");
  RunOptions o = options({"--generate"});
  RunResult gen = test::run_program(board, "yorl", o);
  EXPECT_EQ(gen.status, 0) << gen.err;
  EXPECT_EQ(gen.err, "");
  EXPECT_TRUE(test::has(gen.out,
                        "yorl: note: U:\\PCB\\GEN\\DLDIR79 lists more entries than an area "
                        "database holds, so YORL keeps it as it is; yorl-primer --release-held"))
      << gen.out;
  EXPECT_EQ(board.read("u/PCB/GEN/DLDIR79"), big);
}

// The way out of the hold: the entries only the DIR file lists go to an
// area with room, and yorl writes the DIR file again from its areas (a copy
// kept first). Every refusal and the dry run change nothing.
TEST_F(ToolShop, HeldDirFileIsReleasedIntoAnotherArea) {
  const std::string big = dir_file_over_the_limit();
  ASSERT_TRUE(board.write("u/PCB/GEN/DLDIR79", big));
  ASSERT_EQ(primer().status, 0);
  write_config();

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;  // on standard output (status 0) or standard error
  } cases[] = {
      {{"--release-held", "79"},
       1,
       "area 79 (Older files, soon to be deleted!) has room for 0 of the 2 entries only "
       "U:\\PCB\\GEN\\DLDIR79 lists"},
      {{"--release-held", "79", "--to", "80"}, 2, "has no area 80 (its areas are 1 to 79"},
      {{"--release-held", "0"}, 2, "--release-held needs an area number (from 1)"},
      {{"--to", "2"}, 2, "--to goes with --release-held"},
      {{"--release-held", "79", "--force"}, 2, "--release-held goes only with"},
      {{"--release-held", "1"}, 0, "U:\\PCB\\GEN\\DLDIR1 is not held"},
      {{"--release-held", "79", "--to", "2", "--dry-run"},
       0,
       "Dry run: 2 entries that only U:\\PCB\\GEN\\DLDIR79 lists would go to area 2"},
  };
  const auto before = test::snapshot(board);
  for (const Case& c : cases) {
    RunResult r = primer(c.args);
    std::string args;
    for (const std::string& a : c.args) args += a + " ";
    EXPECT_EQ(r.status, c.status) << args << r.err;
    EXPECT_TRUE(test::has(c.status == 0 ? r.out : r.err, c.says)) << args << r.out << r.err;
    EXPECT_EQ(test::snapshot(board), before)
        << args << testing::PrintToString(test::changed_files(before, test::snapshot(board)));
  }
  // A DIR file changed since primer read it no longer tells which entries
  // were left out.
  ASSERT_TRUE(board.write("u/PCB/GEN/DLDIR79", big + "NEW.ZIP 1 01-02-95 new\r\n"));
  RunResult changed = primer({"--release-held", "79", "--to", "2"});
  EXPECT_EQ(changed.status, 1);
  EXPECT_TRUE(test::has(changed.err, "was changed since primer read it")) << changed.err;
  ASSERT_TRUE(board.write("u/PCB/GEN/DLDIR79", big));

  RunResult done = primer({"--release-held", "79", "--to", "2"});
  ASSERT_EQ(done.status, 0) << done.err;
  EXPECT_TRUE(test::has(done.out, "Released U:\\PCB\\GEN\\DLDIR79")) << done.out;
  EXPECT_EQ(board.read("c/YORL/WRITTEN.LST").find(" H U:\\PCB\\GEN\\DLDIR79\r\n"),
            std::string::npos);
  RunResult again = primer({"--release-held", "79", "--to", "2"});
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(test::has(again.out, "is not held")) << again.out;

  RunResult gen = test::run_program(board, "yorl", options({"--generate"}));
  EXPECT_EQ(gen.status, 0) << gen.err;
  EXPECT_EQ(gen.err, "");
  // Every entry is listed once: the first 3000 where they were, the rest
  // in area 2's DIR file; the old file is kept in BACKUP.
  const std::string d79 = board.read("u/PCB/GEN/DLDIR79");
  const std::string d2 = board.read("u/PCB/GEN/DLDIR2");
  for (const char* name : {"F0000000.ZIP", "F0002999.ZIP", "F0003000.ZIP", "F0003001.ZIP"}) {
    const bool first = std::string(name) < "F0003000.ZIP";
    EXPECT_EQ(test::has(d79, name), first) << name;
    EXPECT_EQ(test::has(d2, name), !first) << name;
  }
  EXPECT_EQ(board.read("c/YORL/BACKUP/U/PCB/GEN/DLDIR79"), big);
}

// Once the sysop has made room in the area itself, the release puts the
// rest back into it.
TEST_F(ToolShop, HeldDirFileIsReleasedIntoItsOwnArea) {
  const std::string big = dir_file_over_the_limit();
  ASSERT_TRUE(board.write("u/PCB/GEN/DLDIR79", big));
  ASSERT_EQ(primer().status, 0);
  write_config();
  RunResult removed =
      test::run_program(board, "yorl-files",
                        options({"remove", "79", "F0000000.ZIP", "F0000001.ZIP", "F0000002.ZIP"}));
  ASSERT_EQ(removed.status, 0) << removed.err;
  RunResult done = primer({"--release-held", "79"});
  ASSERT_EQ(done.status, 0) << done.err;
  EXPECT_TRUE(
      test::has(done.out, "2 entries that only U:\\PCB\\GEN\\DLDIR79 lists went to area 79"))
      << done.out;
  RunResult gen = test::run_program(board, "yorl", options({"--generate"}));
  EXPECT_EQ(gen.status, 0) << gen.err;
  const std::string d79 = board.read("u/PCB/GEN/DLDIR79");
  for (const char* name : {"F0000003.ZIP", "F0002999.ZIP", "F0003000.ZIP", "F0003001.ZIP"})
    EXPECT_TRUE(test::has(d79, name)) << name;
  EXPECT_FALSE(test::has(d79, "F0000000.ZIP"));
}

TEST_F(ToolShop, PcbtestLine) {
  ASSERT_TRUE(board.write("c/PCB/PCBTEST.BAT", "@echo off\r\n:end\r\n\x1a"));
  RunResult show = primer({"--pcbtest"});
  EXPECT_EQ(show.status, 0);
  EXPECT_NE(show.out.find("unix /usr/local/bin/yorlproc-bbs %1 %2"), std::string::npos);
  EXPECT_NE(show.out.find("unix /usr/local/bin/yorlproc-bbs --test %1 %3"), std::string::npos);
  EXPECT_NE(show.out.find("ECHO %1>>C:\\YORL\\UPLOADS.QUE"), std::string::npos);
  EXPECT_NE(show.out.find("C:\\YORL\\YORLTEST.COM %1 %3"), std::string::npos);
  EXPECT_EQ(board.read("c/PCB/PCBTEST.BAT"), "@echo off\r\n:end\r\n\x1a");
  RunResult apply = primer({"--pcbtest=dosbox", "--apply"});
  EXPECT_EQ(apply.status, 0) << apply.err;
  EXPECT_EQ(board.read("c/PCB/PCBTEST.BAT"),
            "@echo off\r\n:end\r\nC:\\YORL\\YORLTEST.COM %1 %3\r\n"
            "ECHO %1>>C:\\YORL\\UPLOADS.QUE\r\n");
  EXPECT_TRUE(board.exists("c/YORL/YORLTEST.COM"));
  EXPECT_EQ(board.read("c/YORL/BACKUP/C/PCB/PCBTEST.BAT"), "@echo off\r\n:end\r\n\x1a");
  // Once only.
  RunResult again = primer({"--pcbtest=dosbox", "--apply"});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("already holds the lines"), std::string::npos);
  EXPECT_FALSE(board.exists("c/YORL/BACKUP/C/PCB/PCBTEST.BAT.001"));
}

// A failed run leaves no database: here the YORL folder cannot be written.
TEST_F(ToolShop, FailedRunLeavesNoDatabase) {
  std::filesystem::remove_all(board.host("c/YORL"));
  ASSERT_TRUE(board.write("c/YORL", "a file where the folder should be"));
  RunOptions o = options();
  o.cwd = board.host("c");
  RunResult r = test::run_program(board, "primer", o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("primer: cannot create the folder"), std::string::npos) << r.err;
  EXPECT_EQ(board.read("c/YORL"), "a file where the folder should be");
}

// A YORL folder on a read-only file system (bound read-only in a mount
// namespace of the run's own): the message names that cause, not a folder
// that "does not exist", and nothing is written.
TEST_F(ToolShop, ReadOnlyYorlFolderNamesTheCause) {
  if (std::system("unshare -m /bin/true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace can be made here (unshare -m needs root)";
  const std::string yorl = board.host("c/YORL");
  const auto before = test::snapshot(board);
  RunOptions o = options();
  o.args = {"-m", "/bin/sh",
            "-c", "mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\" && exec \"$1\"",
            yorl, test::program_file("primer")};
  const RunResult r = test::run_file(board, "/usr/bin/unshare", o);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.err,
            "yorl-primer: cannot create the folder C:\\YORL\\PRIMER.NEW\\MAIN (the disk is "
            "read-only); nothing was changed\n");
  const auto after = test::snapshot(board);
  EXPECT_TRUE(before == after) << test::changed_files(before, after).front();
}

// The keys that answer the first-run question with n, create the area list
// with one area (its DIR file DLDIR1, which PCBoard already has; the area
// starts with an empty database), open it and leave it.
constexpr const char* kNewAreaKeys =
    "\"n\" SNAP \"Y\" SNAP \"Games\" ENTER ENTER ENTER ENTER ENTER ENTER \"U:\\\\DL1\" ENTER "
    "ENTER ENTER \"U:\\\\PCB\\\\GEN\\\\DLDIR1\" F10 SNAP ENTER SNAP ESC SNAP ESC";

// yorl on the board without a database: the sysop declines primer, creates
// one area, opens it and leaves. DIR.LST and DLPATH.LST are not touched; the
// menu, which names more than the new database, is left alone by a run
// without a terminal, which says so; the area's DIR file stays as it is (its
// database was never written).
TEST_F(ToolShop, YorlWithoutDatabaseKeepsPcboardsFilesHeadless) {
  write_config();
  RunResult r = yorl(kNewAreaKeys, "popups.log");
  EXPECT_EQ(r.status, 1) << r.err << r.dump;
  EXPECT_EQ(board.read("u/PCB/GEN/DIR.LST"), fixture("DIR.LST"));
  EXPECT_EQ(board.read("u/PCB/GEN/DLPATH.LST"), crlf(fixture("DLPATH.LST")));
  EXPECT_EQ(board.read("u/PCB/GEN/DIR"), crlf(fixture("DIR")));
  EXPECT_EQ(board.read("u/PCB/GEN/DLDIR1"), crlf(fixture("DLDIR1")));
  const std::string log = board.read("popups.log");
  for (const char* f : {"U:\\PCB\\GEN\\DIR"}) {
    EXPECT_NE(log.find(std::string("PCBoard File Left Alone | ") + f +
                       " | was changed outside YORL and was left unchanged."),
              std::string::npos)
        << log;
    EXPECT_NE(r.err.find(std::string("yorl: ") + f + " was changed outside YORL"),
              std::string::npos)
        << r.err;
  }
  EXPECT_FALSE(board.exists("c/YORL/BACKUP"));
}

// The same on a terminal: the sysop is asked about each file, answers Y for
// the menu and N for the DIR file; the menu's original is in BACKUP.
TEST_F(ToolShop, YorlWithoutDatabaseAsksOnATerminal) {
  if (!test::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  write_config();
  const RunOptions o = options();
  std::string script = "cd '" + o.cwd + "' || exit 1\n";
  for (const auto& [k, v] : o.env) script += "export " + k + "='" + v + "'\n";
  script += "exec '" + test::program_file("yorl") + "'\n";
  ASSERT_TRUE(board.write("run.sh", script));
  test::TmuxSession tmux("primer_ask");
  ASSERT_TRUE(tmux.start("sh " + board.host("run.sh")));
  ASSERT_TRUE(tmux.wait_for("Do you wish to run yorl-primer")) << tmux.capture();
  tmux.keys("n");
  ASSERT_TRUE(tmux.wait_for("Create?")) << tmux.capture();
  tmux.keys("Y");
  ASSERT_TRUE(tmux.wait_for("Create Area # 1")) << tmux.capture();
  tmux.keys("-l Games");
  for (int i = 0; i < 6; ++i) tmux.keys("Enter");
  tmux.keys("-l 'U:\\DL1'");
  for (int i = 0; i < 3; ++i) tmux.keys("Enter");
  tmux.keys("-l 'U:\\PCB\\GEN\\DLDIR1'");
  tmux.keys("F10");
  ASSERT_TRUE(tmux.wait_for("Games")) << tmux.capture();
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for("was changed outside YORL")) << tmux.capture();
  const std::string question = tmux.capture();
  EXPECT_NE(question.find("U:\\PCB\\GEN\\DIR "), std::string::npos) << question;
  EXPECT_NE(question.find("Replace it? (a copy is kept in"), std::string::npos) << question;
  EXPECT_NE(question.find("C:\\YORL\\BACKUP)"), std::string::npos) << question;
  tmux.keys("Y");
  ASSERT_TRUE(tmux.wait_for("YORL -- Version")) << tmux.capture();
  EXPECT_EQ(board.read("c/YORL/BACKUP/U/PCB/GEN/DIR"), crlf(fixture("DIR")));
  EXPECT_NE(board.read("u/PCB/GEN/DIR"), crlf(fixture("DIR")));
  EXPECT_EQ(board.read("u/PCB/GEN/DIR.LST"), fixture("DIR.LST"));
  EXPECT_EQ(board.read("u/PCB/GEN/DLDIR1"), crlf(fixture("DLDIR1")));
}

// A generated board of 500 areas (498 and the upload areas) that YORL wrote:
// its database removed, primer builds it again from PCBoard's files, and
// yorl writes those files back the same.
TEST(PrimerOnABigBoard, FiveHundredAreasComeBack) {
  TempBoard board;
  ASSERT_EQ(test::make_demo(board, {"--areas", "500"}).status, 0);
  const char* const lists[] = {"PCB/GEN/DIR.LST", "PCB/GEN/DLPATH.LST", "PCB/GEN/DIR"};
  std::map<std::string, std::string> before;
  for (const char* f : lists) before[f] = board.read(f);
  for (int i = 1; i <= 498; ++i) {
    const std::string f = "PCB/GEN/DIR" + std::to_string(i);
    before[f] = board.read(f);
    ASSERT_FALSE(before[f].empty()) << f;
  }
  const std::string old_list = board.read("YORL/MAIN/AREAS.LST");
  std::filesystem::remove_all(board.host("YORL/MAIN"));
  std::filesystem::remove(board.host("YORL/WRITTEN.LST"));
  RunOptions o;
  o.cwd = board.host("YORL");
  o.env["YORL_DIR"] = "C:\\YORL";
  o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
  RunResult p = test::run_program(board, "primer", o);
  ASSERT_EQ(p.status, 0) << p.err << p.out;
  EXPECT_NE(p.out.find("Conference 0 (Main Board): 498 areas and the two upload areas"),
            std::string::npos)
      << p.out;
  // The areas as YORL had them: names, paths, DIR files, sort and counts.
  const std::string list = board.read("YORL/MAIN/AREAS.LST");
  ASSERT_EQ(list.size(), old_list.size());
  for (int a = 0; a < 498; ++a) {
    const size_t at = static_cast<size_t>(a) * kAreaRecordSize;
    EXPECT_EQ(list.substr(at, 36), old_list.substr(at, 36)) << a;  // the name
    EXPECT_EQ(list.substr(at + 106, 31), old_list.substr(at + 106, 31)) << a;
    EXPECT_EQ(list.substr(at + 199, 31), old_list.substr(at + 199, 31)) << a;
    EXPECT_EQ(list[at + kAreaSortKey1Off], old_list[at + kAreaSortKey1Off]) << a;
    EXPECT_EQ(list.substr(at + kAreaNumFilesOff, 2), old_list.substr(at + kAreaNumFilesOff, 2));
  }
  // Every area marked, the lists saved (Configure Conference), and out.
  std::string marked = list;
  for (size_t at = 0; at + kAreaRecordSize <= marked.size(); at += kAreaRecordSize)
    marked[at + kAreaUpdateFlagOff] = static_cast<char>(-1);
  ASSERT_TRUE(board.write("YORL/MAIN/AREAS.LST", marked));
  o.keys = kSaveListsAndLeave;
  RunResult r = test::run_program(board, "yorl", o);
  EXPECT_EQ(r.status, 1) << r.err;
  for (const auto& [f, bytes] : before) {
    if (f == "PCB/GEN/DLPATH.LST")
      EXPECT_EQ(sorted_lines(board.read(f)), sorted_lines(bytes)) << f;
    else if (f == "PCB/GEN/DIR.LST")
      EXPECT_EQ(board.read(f), bytes) << f;
    else
      EXPECT_EQ(lines_of(board.read(f)), lines_of(bytes)) << f;
  }
}

}  // namespace
}  // namespace yorl
