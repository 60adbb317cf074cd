// The real yorl binary on the demo board, driven headless: start-up into the
// Area Manager, leaving it, switching conference, and the ways a start ends
// early (no PCBOARD.DAT, a YORL.CFG of another layout, a malformed drive
// map, a key script that runs out).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/area_record.h"
#include "core/yorl_cfg.h"
#include "platform/cp437.h"
#include "support/e2e.h"

namespace yorl {
namespace {

using test::RunOptions;
using test::RunResult;
using test::TempBoard;

std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A board made by mkdemo, and runs of yorl on it from C:\YORL, where its
// YORL.CFG lives.
// WRITTEN.LST's text without the time and inode fields of its records.
std::string without_identity(std::string text) {
  for (const char* field : {"mtime_ns=", "ino="}) {
    for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at)) {
      const size_t end = text.find(' ', at);
      text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
  }
  return text;
}

struct YorlOnDemo : ::testing::Test {
  void SetUp() override {
    RunResult r = test::make_demo(board);
    ASSERT_EQ(r.status, 0) << r.err;
  }

  RunOptions options(const std::string& keys) const {
    RunOptions o;
    o.keys = keys;
    o.cwd = board.host("YORL");
    o.env["YORL_DIR"] = "C:\\YORL";
    o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    return o;
  }
  RunResult yorl(const std::string& keys) const {
    return test::run_program(board, "yorl", options(keys));
  }

  std::vector<arealist> areas(const std::string& conf_dir) const {
    std::vector<arealist> list;
    decode_area_list(bytes_of(board.read("YORL/" + conf_dir + "/AREAS.LST")), &list);
    return list;
  }

  TempBoard board;
};

// Columns first..first+count-1 (1-based) of a dumped row, glyphs outside
// ASCII shown as '?'.
std::string cols(const std::string& row, int first, int count) {
  std::string out;
  size_t i = 0;
  int col = 1;
  while (i < row.size() && col < first + count) {
    char32_t cp = 0;
    int n = platform::decode_utf8(std::string_view(row).substr(i), &cp);
    if (n <= 0) n = 1;
    if (col >= first) out += cp < 128 ? static_cast<char>(cp) : '?';
    i += static_cast<size_t>(n);
    ++col;
  }
  return out;
}

std::string padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// The area rows of an Area Manager frame show the areas of the list in
// order: number, name, description.
void expect_area_rows(const std::vector<std::string>& frame, const std::vector<arealist>& list) {
  ASSERT_GE(frame.size(), 25u);
  EXPECT_NE(frame[2].find("Area Manager"), std::string::npos) << frame[2];
  EXPECT_EQ(cols(frame[3], 4, 2), "A#") << frame[3];
  EXPECT_EQ(cols(frame[3], 8, 9), "Area Name") << frame[3];
  EXPECT_EQ(cols(frame[3], 43, 16), "Area Description") << frame[3];
  const size_t shown = std::min<size_t>(list.size(), 19);
  for (size_t p = 0; p < shown; ++p) {
    const std::string& row = frame[4 + p];
    char num[24];
    std::snprintf(num, sizeof num, "%4zu", p + 1);
    EXPECT_EQ(cols(row, 2, 4), num) << row;
    EXPECT_EQ(cols(row, 8, 35), padded(list[p].name(), 35)) << row;
    EXPECT_EQ(cols(row, 44, 35), padded(list[p].description().substr(0, 35), 35)) << row;
  }
  for (size_t p = shown; p < 19; ++p) EXPECT_EQ(cols(frame[4 + p], 3, 75), std::string(75, ' '));
}

// The first frame, taken at the first key the program waits for, shows the
// areas of the conference YORL.CFG names; the drive map's host paths work
// for YORL_DIR and PCBDAT as well as DOS paths.
TEST_F(YorlOnDemo, FirstFrameShowsTheAreasOfTheStartConference) {
  struct Case {
    const char* label;
    std::string yorl_dir, pcbdat;
  } cases[] = {
      {"dos paths", "C:\\YORL", "C:\\PCB\\PCBOARD.DAT"},
      {"host paths", board.host("YORL"), board.host("PCB/PCBOARD.DAT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RunOptions o = options("SNAP ESC");
    o.env["YORL_DIR"] = c.yorl_dir;
    o.env["PCBDAT"] = c.pcbdat;
    RunResult r = test::run_program(board, "yorl", o);
    EXPECT_EQ(r.status, 1) << r.err;
    auto frames = test::dump_frames(r.dump);
    ASSERT_FALSE(frames.empty()) << r.err;
    expect_area_rows(frames[0], areas("MAIN"));
  }
}

// ESC leaves the program; the regular areas of the list are written back
// byte for byte (the upload areas are rebuilt on every load).
TEST_F(YorlOnDemo, EscLeavesTheAreaListAsItWas) {
  const std::string before = board.read("YORL/MAIN/AREAS.LST");
  RunResult r = yorl("ESC");
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string after = board.read("YORL/MAIN/AREAS.LST");
  ASSERT_EQ(after.size(), before.size());
  const size_t regular = before.size() - 2 * kAreaRecordSize;
  for (size_t at = 0; at < regular; at += kAreaRecordSize) {
    EXPECT_EQ(after.substr(at, kAreaRecordSize), before.substr(at, kAreaRecordSize))
        << "area " << at / kAreaRecordSize + 1;
  }
  YorlConfig cfg;
  EXPECT_EQ(decode_yorl_cfg(bytes_of(board.read("YORL/YORL.CFG")), &cfg), kCfgLayoutOk);
  EXPECT_EQ(cfg.Conference, 0);
}

// The board is what the program itself writes: leaving without a change
// writes every file back with the same bytes, except the date of the last
// save in AREAINFO.DAT, and adds none.
TEST_F(YorlOnDemo, LeavingWithoutChangesRewritesTheSameBytes) {
  const auto before = test::snapshot(board);
  RunResult r = yorl("ESC");
  EXPECT_EQ(r.status, 1) << r.err;
  const auto after = test::snapshot(board);
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [path, state] : after) {
    auto it = before.find(path);
    ASSERT_NE(it, before.end()) << path << " was added";
    std::string want = it->second.bytes, got = state.bytes;
    if (path == "YORL/MAIN/AREAINFO.DAT" && got.size() == want.size() && got.size() > 1357) {
      got[1356] = want[1356];  // LastAccessDate: today
      got[1357] = want[1357];
    }
    // The record of a file written again names the new file's time and
    // inode; what it says of the contents stays.
    if (path == "YORL/WRITTEN.LST") {
      want = without_identity(want);
      got = without_identity(got);
    }
    EXPECT_EQ(got, want) << path;
  }
}

// F8 picks the next conference; its areas are shown at once, and the next
// start opens it again.
TEST_F(YorlOnDemo, ConferenceInUseAtExitIsShownAtTheNextStart) {
  const std::string main_before = board.read("YORL/MAIN/AREAS.LST");
  RunResult r = yorl("F8 DOWN ENTER SNAP ESC");
  EXPECT_EQ(r.status, 1) << r.err;
  auto frames = test::dump_frames(r.dump);
  ASSERT_FALSE(frames.empty());
  expect_area_rows(frames[0], areas("CONF0001"));
  // The second title line names the conference in use.
  EXPECT_NE(frames[0][1].find("Conference 1: Programming"), std::string::npos) << frames[0][1];
  YorlConfig cfg;
  ASSERT_EQ(decode_yorl_cfg(bytes_of(board.read("YORL/YORL.CFG")), &cfg), kCfgLayoutOk);
  EXPECT_EQ(cfg.Conference, 1);
  const std::string main_after = board.read("YORL/MAIN/AREAS.LST");
  const size_t regular = main_before.size() - 2 * kAreaRecordSize;
  EXPECT_EQ(main_after.substr(0, regular), main_before.substr(0, regular));

  RunResult again = yorl("SNAP ESC");
  EXPECT_EQ(again.status, 1) << again.err;
  frames = test::dump_frames(again.dump);
  ASSERT_FALSE(frames.empty());
  expect_area_rows(frames[0], areas("CONF0001"));
}

// A board without a database: the first-run question says where primer's
// report is kept, F1 there opens the help of taking a board over, and the
// question is asked again after it; ESC then leaves.
TEST_F(YorlOnDemo, FirstRunQuestionHasHelpAndNamesTheReport) {
  std::filesystem::remove_all(board.host("YORL/MAIN"));
  RunResult r = yorl("F1 SNAP ESC SNAP ESC");
  EXPECT_EQ(r.status, 1) << r.err;
  auto frames = test::dump_frames(r.dump);
  ASSERT_GE(frames.size(), 2u) << r.dump;
  const std::string help = test::frame_text(frames[0]);
  EXPECT_TRUE(test::has(help, "Taking Over a Board")) << help;
  EXPECT_TRUE(test::has(help, "PRIMER.LOG")) << help;
  const std::string question = test::frame_text(frames[1]);
  EXPECT_TRUE(test::has(question, "Do you wish to run yorl-primer? (Y/n)")) << question;
  EXPECT_TRUE(test::has(question, "Its report is kept in C:\\YORL\\PRIMER.LOG.")) << question;
  EXPECT_TRUE(test::has(question, "F1 for help")) << question;
}

// Without PCBoard's set-up the program ends with 2 (a failure, not the
// status of a normal end) and writes nothing. The popup names the
// variable, its value and the host file it leads to, and what to set on
// this host; once the screen is gone standard error says it again.
TEST_F(YorlOnDemo, MissingPcboardDatEndsWithTwoAndWritesNothing) {
  const std::string set_it =
      "Set PCBDAT to PCBoard's PCBOARD.DAT where yorl | starts (the shell's profile): a DOS path "
      "such as | PCBDAT=C:\\PCB\\PCBOARD.DAT or its host path in a drive | of YORL_DRIVES.";
  const std::string in_env =
      "a DOS path such as PCBDAT='C:\\PCB\\PCBOARD.DAT', or its host path inside a drive of "
      "YORL_DRIVES, in the program's environment (the shell, the crontab, the systemd unit)\n";
  struct Case {
    std::string pcbdat;  // "" unset
    std::string popup, err;
  } cases[] = {
      {"C:\\PCB\\NOWHERE.DAT",
       "PCBDAT is \"C:\\PCB\\NOWHERE.DAT\" | (host path " + board.host("PCB/NOWHERE.DAT") + ") | ",
       "yorl: PCBoard's PCBOARD.DAT was not found: PCBDAT is \"C:\\PCB\\NOWHERE.DAT\" (host path " +
           board.host("PCB/NOWHERE.DAT") + "); set PCBDAT to the file, " + in_env},
      {"C:\\NODIR\\PCBOARD.DAT",
       "PCBDAT is \"C:\\NODIR\\PCBOARD.DAT\" | (host path " + board.host("NODIR/PCBOARD.DAT") +
           ") | A folder of that path does not exist. | ",
       "yorl: PCBoard's PCBOARD.DAT was not found: PCBDAT is \"C:\\NODIR\\PCBOARD.DAT\" (host "
       "path " +
           board.host("NODIR/PCBOARD.DAT") +
           ", a folder of which does not exist); set PCBDAT to the file, " + in_env},
      {"Q:\\PCB\\PCBOARD.DAT",
       "PCBDAT is \"Q:\\PCB\\PCBOARD.DAT\" | (a drive YORL_DRIVES does not map) | ",
       "yorl: PCBoard's PCBOARD.DAT was not found: PCBDAT is \"Q:\\PCB\\PCBOARD.DAT\" (a drive "
       "YORL_DRIVES does not map); set PCBDAT to the file, " +
           in_env},
      {"", "PCBDAT is not set. | ",
       "yorl: PCBDAT is not set: set it to PCBoard's PCBOARD.DAT, " + in_env},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("PCBDAT=" + c.pcbdat);
    const auto before = test::snapshot(board);
    RunOptions o = options("");
    o.env["YORL_POPUP_LOG"] = board.host(".popups.log");
    if (c.pcbdat.empty()) {
      o.env.erase("PCBDAT");
    } else {
      o.env["PCBDAT"] = c.pcbdat;
    }
    std::remove(board.host(".popups.log").c_str());
    RunResult r = test::run_program(board, "yorl", o);
    EXPECT_EQ(r.status, 2) << r.err;
    const auto changed = test::changed_files(before, test::snapshot(board));
    EXPECT_TRUE(changed.empty()) << changed.front();
    EXPECT_EQ(
        board.read(".popups.log"),
        "File not found | YORL couldn't find the PCBOARD.DAT file. | " + c.popup + set_it + "\n");
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
    EXPECT_FALSE(test::has(board.read(".popups.log") + r.err, "AUTOEXEC"));
  }
}

// Every popup reaches the popup log as it is shown, title and text lines
// joined by " | " (the blank spacer lines left out), one popup a line, even
// when the screen that showed it is gone at once.
TEST_F(YorlOnDemo, PopupsAreWrittenToThePopupLog) {
  RunOptions o = options("");
  o.env["PCBDAT"] = "C:\\PCB\\NOWHERE.DAT";
  o.env["YORL_POPUP_LOG"] = board.host("popups.log");
  test::run_program(board, "yorl", o);
  test::run_program(board, "yorl", o);
  const std::string line =
      "File not found | YORL couldn't find the PCBOARD.DAT file. | PCBDAT is "
      "\"C:\\PCB\\NOWHERE.DAT\" | (host path " +
      board.host("PCB/NOWHERE.DAT") +
      ") | Set PCBDAT to PCBoard's PCBOARD.DAT where yorl | starts (the shell's profile): a DOS "
      "path such as | PCBDAT=C:\\PCB\\PCBOARD.DAT or its host path in a drive | of YORL_DRIVES.\n";
  EXPECT_EQ(board.read("popups.log"), line + line);
}

// A YORL.CFG of another layout is refused with status 2 before anything is
// read or written; with a newver.txt beside it, that text is shown first.
TEST_F(YorlOnDemo, ConfigOfAnotherLayoutEndsWithTwoAndChangesNothing) {
  std::string cfg = board.read("YORL/YORL.CFG");
  ASSERT_EQ(cfg.size(), static_cast<size_t>(kYorlCfgSize));
  cfg[kYorlCfgLayoutOffset] = 2;
  ASSERT_TRUE(board.write("YORL/YORL.CFG", cfg));
  {
    const auto before = test::snapshot(board);
    RunResult r = yorl("");
    EXPECT_EQ(r.status, 2) << r.err;
    const auto changed = test::changed_files(before, test::snapshot(board));
    EXPECT_TRUE(changed.empty()) << changed.front();
    // Without newver.txt the six lines stand on the cleared screen.
    auto frames = test::dump_frames(r.dump);
    ASSERT_EQ(frames.size(), 1u);
    const char* const lines[] = {"The configuration file is from an old version of YORL",
                                 "Either erase the YORL.CFG file and allow YORL to",
                                 "re-initialize itself, or convert the old version",
                                 "to a new version using the utilities provided.",
                                 "",
                                 "(See the User's Manual for more information on",
                                 "YORL's utility programs)"};
    for (size_t i = 0; i < std::size(lines); ++i) {
      std::string row = frames[0][i];
      while (!row.empty() && row.back() == ' ') row.pop_back();
      EXPECT_EQ(row, lines[i]) << "row " << i + 1;
    }
  }
  {
    ASSERT_TRUE(board.write("YORL/newver.txt", "This YORL.CFG needs the update program.\r\n"));
    const auto before = test::snapshot(board);
    RunResult r = yorl("SNAP ESC");
    EXPECT_EQ(r.status, 2) << r.err;
    auto frames = test::dump_frames(r.dump);
    ASSERT_FALSE(frames.empty());
    bool shown = false;
    for (const std::string& row : frames[0]) {
      shown = shown || row.find("This YORL.CFG needs the update program.") != std::string::npos;
    }
    EXPECT_TRUE(shown);
    const auto changed = test::changed_files(before, test::snapshot(board));
    EXPECT_TRUE(changed.empty()) << changed.front();
  }
}

// A drive map that cannot be parsed ends the program with status 2 and one
// line on standard error, before anything is touched.
TEST_F(YorlOnDemo, MalformedDriveMapEndsWithTwoAndOneLine) {
  const std::vector<std::string> bad = {"C",         "C:/tmp", "1=/tmp", "C=relative/dir",
                                        "C=/a;C=/b", ";",      "CD=/tmp"};
  for (const std::string& drives : bad) {
    SCOPED_TRACE("YORL_DRIVES=" + drives);
    const auto before = test::snapshot(board);
    RunOptions o = options("SNAP ESC");
    o.env["YORL_DRIVES"] = drives;
    RunResult r = test::run_program(board, "yorl", o);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.back(), '\n') << r.err;
    EXPECT_NE(r.err.find("YORL_DRIVES"), std::string::npos) << r.err;
    EXPECT_TRUE(r.dump.empty());
    EXPECT_TRUE(test::changed_files(before, test::snapshot(board)).empty());
  }
}

// A key script that is used up while the program waits for a key ends the
// run with 99 and saves nothing.
TEST_F(YorlOnDemo, ExhaustedKeyScriptEndsWith99) {
  const std::vector<std::string> scripts = {"", "SNAP", "DOWN DOWN", "F8 DOWN"};
  for (const std::string& keys : scripts) {
    SCOPED_TRACE("keys: " + keys);
    const auto before = test::snapshot(board);
    RunResult r = yorl(keys);
    EXPECT_EQ(r.status, 99) << r.err;
    EXPECT_FALSE(test::dump_frames(r.dump).empty());  // the final dump
    const auto changed = test::changed_files(before, test::snapshot(board));
    EXPECT_TRUE(changed.empty()) << changed.front();
  }
}

}  // namespace
}  // namespace yorl
