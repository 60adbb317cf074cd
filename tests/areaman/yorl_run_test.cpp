// Runs of the real yorl on temporary boards through the headless console:
// start-up to the Area Manager and ESC with everything saved, the command
// line, the start-up conference PCBoard no longer has, conference data that
// cannot be read, leaving with no conference loaded, a missing area list,
// the first-run question and the set-up program beside yorl, the first
// start without YORL.CFG, the free-memory indicator under a small heap, a
// start that runs out of memory, and an area list too long to load.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "areaman_fixture.h"
#include "core/area_record.h"
#include "core/yorl_cfg.h"
#include "support/e2e.h"
#include "ui/popup.h"

namespace yorl::amtest {
namespace {

namespace fs = std::filesystem;

std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// A board: PCBOARD.DAT naming C:\PCB\CNAMES with two conferences, the
// database under C:\YORL with `areas` regular areas in the main board's
// list, and YORL.CFG (conference `conference`) in the working directory.
void make_board(const test::TempBoard& b, int areas, int conference = 0, bool cfg = true) {
  std::vector<std::string> dat(94);
  dat[0] = "*** PCBoard Version 15.0 data file ***";
  dat[1] = "Sysop";
  dat[30] = "C:\\PCB\\CNAMES";
  dat[93] = "Test BBS";
  b.write("PCB/PCBOARD.DAT", crlf(dat));
  std::vector<std::string> cn;
  for (int c = 0; c < 2; ++c) {
    std::vector<std::string> block(33);
    block[0] = c == 0 ? "Main Board" : "Second";
    block[13] = "2";
    block[14] = "C:\\PCB\\UPL" + std::to_string(c);
    block[15] = "C:\\PCB\\UP" + std::to_string(c) + "\\";
    block[16] = "1";
    block[17] = "C:\\PCB\\PRIV" + std::to_string(c);
    block[18] = "C:\\PCB\\PR" + std::to_string(c) + "\\";
    block[29] = "C:\\PCB\\DIR" + std::to_string(c);
    block[30] = "C:\\PCB\\DIR" + std::to_string(c) + ".LST";
    block[32] = "C:\\PCB\\DLPATH" + std::to_string(c) + ".LST";
    cn.insert(cn.end(), block.begin(), block.end());
  }
  b.write("PCB/CNAMES", crlf(cn));
  b.mkdirs("FILES/A");
  b.mkdirs("YORL/MAIN");
  if (areas > 0) b.write("YORL/MAIN/AREAS.LST", image_of(numbered_list(areas)));
  if (cfg) {
    YorlConfig c;
    c.Conference = static_cast<int16_t>(conference);
    c.LastVideoMode = 3;
    c.DirectVideoWrites = 1;
    auto img = encode_yorl_cfg(c, Version);
    b.write("YORL.CFG", std::string(img.begin(), img.end()));
  }
}

test::RunOptions options(const std::string& keys, std::vector<std::string> args = {}) {
  test::RunOptions o;
  o.keys = keys;
  o.args = std::move(args);
  o.env["YORL_DIR"] = "C:\\YORL";
  o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
  return o;
}

using test::frame_text;

bool any_frame_has(const std::string& dump, const std::string& text) {
  for (const auto& f : test::dump_frames(dump))
    if (frame_text(f).find(text) != std::string::npos) return true;
  return false;
}

int16_t cfg_conference(const std::string& cfg) {
  if (cfg.size() < 218) return -99;
  return static_cast<int16_t>(static_cast<uint8_t>(cfg[216]) |
                              (static_cast<uint8_t>(cfg[217]) << 8));
}

TEST(YorlRun, StartsAndLeavesWithEsc) {
  test::TempBoard b;
  make_board(b, 30);
  const std::string before = b.read("YORL/MAIN/AREAS.LST");
  test::RunResult r = test::run_program(b, "yorl", options("SNAP DOWN END SNAP ESC"));
  EXPECT_EQ(r.status, 1) << r.err;
  auto frames = test::dump_frames(r.dump);
  ASSERT_GE(frames.size(), 3u);
  EXPECT_NE(frame_text(frames[0]).find("   1  Area 1 "), std::string::npos);
  EXPECT_NE(frame_text(frames[0]).find("[ Memory:  Core:"), std::string::npos);
  EXPECT_NE(frame_text(frames[1]).find("  32  Private Uploads"), std::string::npos);
  // The end: the screen cleared, the banner.
  EXPECT_EQ(frames.back()[0], "YORL -- Version 0.92ßa     " + std::string(53, ' '));
  // Everything was saved: the regular records as they were, with the
  // upload areas rebuilt; YORL.CFG and CONFINFO.DAT written.
  const std::string after = b.read("YORL/MAIN/AREAS.LST");
  ASSERT_EQ(after.size(), 32u * kAreaRecordSize);
  EXPECT_TRUE(after.substr(0, 30 * kAreaRecordSize) == before.substr(0, 30 * kAreaRecordSize));
  EXPECT_TRUE(b.exists("YORL.CFG"));
  EXPECT_TRUE(b.exists("YORL/CONFINFO.DAT"));
  EXPECT_TRUE(b.exists("YORL/MAIN/AREAINFO.DAT"));
}

TEST(YorlRun, CommandLineXEndsTheProgram) {
  // X pushes ESC: the program ends (and saves) without a key typed.
  test::TempBoard b;
  make_board(b, 3);
  test::RunResult r = test::run_program(b, "yorl", options("", {"/I", "x"}));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(any_frame_has(r.dump, "YORL -- Version"));
  EXPECT_EQ(b.read("YORL/MAIN/AREAS.LST").size(), 5u * kAreaRecordSize);
}

TEST(YorlRun, ConferenceGoneFromPcboardFallsBackToTheMainBoard) {
  test::TempBoard b;
  make_board(b, 4, 7);
  test::RunResult r = test::run_program(b, "yorl", options("SNAP ESC"));
  EXPECT_EQ(r.status, 1) << r.err;
  auto frames = test::dump_frames(r.dump);
  ASSERT_FALSE(frames.empty());
  EXPECT_NE(frame_text(frames[0]).find("   1  Area 1 "), std::string::npos);
  EXPECT_FALSE(b.exists("YORL/CONF0007"));
  EXPECT_EQ(cfg_conference(b.read("YORL.CFG")), 0);
}

TEST(YorlRun, UnreadableConferenceDataWritesNothing) {
  test::TempBoard b;
  make_board(b, 4);
  fs::remove(b.host("PCB/CNAMES"));
  const auto before = test::snapshot(b);
  test::RunResult r = test::run_program(b, "yorl", options(""));
  EXPECT_EQ(r.status, 2) << r.err;  // a missing set-up, not a normal end
  const auto after = test::snapshot(b);
  EXPECT_TRUE(before == after) << test::changed_files(before, after).size() << " files changed";
}

TEST(YorlRun, NoPcboardDataEndsWithTwo) {
  test::TempBoard b;
  make_board(b, 4);
  test::RunOptions o = options("");
  o.env["PCBDAT"] = "C:\\NOWHERE\\PCBOARD.DAT";
  const auto before = test::snapshot(b);
  test::RunResult r = test::run_program(b, "yorl", o);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(before == test::snapshot(b));
}

TEST(YorlRun, LeavingWithNoConferenceLoadedWritesNoList) {
  // The macro's ESC waits in the keystroke buffer in front of the F8 that a
  // declined conference switch pushes: the program ends with no conference.
  test::TempBoard b;
  make_board(b, 4);
  const uint16_t keys[] = {322, '1', 13, 'n', 27};
  std::string macro;
  for (uint16_t k : keys) {
    macro += static_cast<char>(k & 0xFF);
    macro += static_cast<char>(k >> 8);
  }
  b.write("LEAVE.KEY", macro);
  test::RunResult r =
      test::run_program(b, "yorl", options("F10 F10 F10 F10 F10 F10", {"/F:LEAVE"}));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_FALSE(b.exists("YORL/CONF0001/AREAS.LST"));
  EXPECT_EQ(b.read("YORL/MAIN/AREAS.LST").size(), 6u * kAreaRecordSize);
  // YORL.CFG keeps the last conference that was loaded.
  EXPECT_EQ(cfg_conference(b.read("YORL.CFG")), 0);
}

TEST(YorlRun, MissingAreaListDeclinedAtStartUp) {
  test::TempBoard b;
  make_board(b, 0);
  test::RunResult r = test::run_program(b, "yorl", options("SNAP \"n\""));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(any_frame_has(r.dump, "AREALIST File Not Found"));
  EXPECT_FALSE(b.exists("YORL/MAIN/AREAS.LST"));
}

TEST(YorlRun, FirstRunQuestionEscEndsWithoutWriting) {
  test::TempBoard b;
  make_board(b, 0);
  fs::remove_all(b.host("YORL/MAIN"));
  const auto before = test::snapshot(b);
  test::RunResult r = test::run_program(b, "yorl", options("SNAP ESC"));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(any_frame_has(r.dump, "YORL did not find its database files."));
  EXPECT_TRUE(before == test::snapshot(b));
}

TEST(YorlRun, SetUpProgramBesideYorlRuns) {
  test::TempBoard b;
  make_board(b, 0);
  fs::remove_all(b.host("YORL/MAIN"));
  b.mkdirs("BIN");
  fs::copy_file(test::program_file("yorl"), b.host("BIN/yorl"));
  // The set-up program builds the database folder and a first list.
  const std::string list = image_of(numbered_list(2));
  b.write("LIST.BIN", list);
  b.write("BIN/primer", "#!/bin/sh\nmkdir -p \"" + b.host("YORL/MAIN") + "\"\ncp \"" +
                            b.host("LIST.BIN") + "\" \"" + b.host("YORL/MAIN/AREAS.LST") +
                            "\"\necho ran > \"" + b.host("PRIMER.RAN") + "\"\n");
  ::chmod(b.host("BIN/primer").c_str(), 0755);
  ::chmod(b.host("BIN/yorl").c_str(), 0755);
  test::RunResult r = test::run_file(b, b.host("BIN/yorl"), options("\"y\" ENTER SNAP ESC"));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(b.exists("PRIMER.RAN"));
  auto frames = test::dump_frames(r.dump);
  ASSERT_FALSE(frames.empty());
  EXPECT_NE(frame_text(frames[0]).find("   1  Area 1 "), std::string::npos);
}

TEST(YorlRun, FreeMemoryIndicatorUnderASmallHeap) {
  test::TempBoard b;
  make_board(b, 3);
  test::RunOptions o = options("SNAP ESC");
  o.env["YORL_HEAP_KB"] = "7";
  test::RunResult r = test::run_program(b, "yorl", o);
  EXPECT_EQ(r.status, 1) << r.err;
  auto frames = test::dump_frames(r.dump);
  ASSERT_FALSE(frames.empty());
  const std::string row3 = frames[0][2];
  EXPECT_NE(row3.find("Farcore:   "), std::string::npos) << row3;
  // The attribute of the indicator: the error colour when under 6 KB.
  const size_t attr_at = r.dump.find("=== attr 1\n");
  ASSERT_NE(attr_at, std::string::npos);
  size_t line = attr_at + 11;
  line = r.dump.find('\n', line) + 1;
  line = r.dump.find('\n', line) + 1;  // row 3
  EXPECT_EQ(r.dump.substr(line + 76 * 2, 2), "4f") << row3;
}

TEST(YorlRun, FiveHundredAreas) {
  test::TempBoard b;
  make_board(b, 498);
  test::RunResult r = test::run_program(b, "yorl", options("END SNAP ESC"));
  EXPECT_EQ(r.status, 1) << r.err;
  auto frames = test::dump_frames(r.dump);
  ASSERT_FALSE(frames.empty());
  EXPECT_NE(frame_text(frames[0]).find(" 500  Private Uploads"), std::string::npos);
  EXPECT_EQ(b.read("YORL/MAIN/AREAS.LST").size(), 500u * kAreaRecordSize);
}

// The first start (no YORL.CFG): the configuration form comes before the
// Area Manager; ESC there still stores what it shows and writes YORL.CFG of
// the current layout, and the program goes on to the area list.
TEST(YorlRun, FirstRunWithoutConfigurationShowsTheFormAndWritesIt) {
  test::TempBoard b;
  make_board(b, 3, 0, false);
  test::RunResult r = test::run_program(b, "yorl", options("SNAP ESC SNAP ESC"));
  EXPECT_EQ(r.status, 1) << r.err;
  auto frames = test::dump_frames(r.dump);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_NE(frame_text(frames[0]).find("[ YORL Configuration ]"), std::string::npos);
  EXPECT_NE(frame_text(frames[1]).find("   1  Area 1 "), std::string::npos);
  const std::string cfg = b.read("YORL.CFG");
  ASSERT_EQ(cfg.size(), static_cast<size_t>(kYorlCfgSize));
  EXPECT_EQ(cfg[kYorlCfgLayoutOffset], 3);
  EXPECT_EQ(cfg[kYorlCfgLayoutOffset + 1], 0);
  EXPECT_EQ(cfg[202], 1) << "AllUpper";
  EXPECT_EQ(cfg[203], 0) << "FileProcessingMode";
}

// CNAMES named by PCBOARD.DAT but not openable (a wildcard name is found
// but cannot be opened): six attempts, then the program ends with nothing
// written, not even CONFINFO.DAT.
TEST(YorlRun, CnamesThatCannotBeOpenedEndsAndWritesNothing) {
  test::TempBoard b;
  make_board(b, 4);
  std::string dat = b.read("PCB/PCBOARD.DAT");
  const std::string from = "C:\\PCB\\CNAMES\r\n";
  ASSERT_NE(dat.find(from), std::string::npos);
  dat.replace(dat.find(from), from.size(), "C:\\PCB\\CNAME?\r\n");
  b.write("PCB/PCBOARD.DAT", dat);
  const auto before = test::snapshot(b);
  test::RunResult r = test::run_program(b, "yorl", options("SNAP ESC"));
  EXPECT_EQ(r.status, 2) << r.err;  // a set-up that cannot be used
  EXPECT_FALSE(any_frame_has(r.dump, "Area Manager"));
  EXPECT_TRUE(before == test::snapshot(b));
}

// Under a small heap the conference records (or the popups) run out of
// memory. Whatever step fails, a start that never reached the Area Manager
// ends with status 1 and writes nothing; the smallest budgets fail before
// the Area Manager and the larger ones reach it.
TEST(YorlRun, NoMemoryForTheConferencesEndsAndWritesNothing) {
  test::TempBoard b;
  make_board(b, 4);
  // Sixty conferences: their records need more than the smallest budgets.
  const std::string cnames = b.read("PCB/CNAMES");
  const std::string block = cnames.substr(0, cnames.size() / 2);
  std::string many;
  for (int i = 0; i < 60; ++i) many += block;
  b.write("PCB/CNAMES", many);
  const auto before = test::snapshot(b);
  bool failed_early = false, reached = false;
  for (int kb = 2; kb <= 40; kb += 2) {
    SCOPED_TRACE("YORL_HEAP_KB=" + std::to_string(kb));
    test::RunOptions o = options("SNAP ESC");
    o.env["YORL_HEAP_KB"] = std::to_string(kb);
    test::RunResult r = test::run_program(b, "yorl", o);
    EXPECT_EQ(r.status, 1) << r.err;
    if (any_frame_has(r.dump, "Area Manager")) {
      reached = true;
      continue;
    }
    failed_early = true;
    const auto changed = test::changed_files(before, test::snapshot(b));
    EXPECT_TRUE(changed.empty()) << changed.front();
  }
  EXPECT_TRUE(failed_early);
  EXPECT_TRUE(reached);
}

// An area list that holds more areas than the table takes with its upload
// areas is refused at start-up: the message shows, the program ends, and
// the list stays as it was (no area lost by a save of a shortened list).
TEST(YorlRun, AreaListOfMoreThan498AreasIsRefusedAtStartUp) {
  struct Case {
    const char* what;
    int regular;
    bool uploads;
  } cases[] = {
      {"499 regular areas and the upload areas (501 records)", 499, true},
      {"499 regular areas without upload areas", 499, false},
      {"600 records", 598, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempBoard b;
    make_board(b, 0);
    std::vector<arealist> list = numbered_list(c.regular);
    if (!c.uploads) list.resize(static_cast<size_t>(c.regular));
    b.write("YORL/MAIN/AREAS.LST", image_of(list));
    const std::string before = b.read("YORL/MAIN/AREAS.LST");
    test::RunResult r = test::run_program(b, "yorl", options("SNAP ESC"));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(b.read("YORL/MAIN/AREAS.LST") == before);
    EXPECT_FALSE(b.exists("YORL/MAIN/AREAINFO.DAT"));
  }
}

}  // namespace
}  // namespace yorl::amtest
