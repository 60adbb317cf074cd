// An old board taken over (support/old_board.h): primer, then yorl as a
// sysop uses it on the first days. After primer a PCBoard file changes only
// where the sysop changed something, or where a line could not be kept and
// primer's report names it with its line number: every area re-sorted and
// written with no edit; one description edited in an unsorted area; edits
// in both areas of a shared DIR file; file dates kept with
// --set-file-dates; the nightly yorl --generate straight after primer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/area_record.h"
#include "core/yorl_cfg.h"
#include "support/e2e.h"
#include "support/old_board.h"

namespace yorl::test {
namespace {

namespace fs = std::filesystem;

struct Takeover : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(write_old_board(board, &old)); }

  RunOptions options(const std::vector<std::string>& args = {},
                     const std::string& keys = "") const {
    RunOptions o;
    o.args = args;
    o.keys = keys;
    o.cwd = board.host("YORL");
    o.env = old.env;
    o.env["YORL_CHARSET"] = "utf-8";
    o.env["YORL_POPUP_LOG"] = board.host("popups.log");
    return o;
  }
  RunResult primer(const std::vector<std::string>& args = {}) const {
    return run_program(board, "primer", options(args));
  }
  RunResult yorl(const std::string& keys, const std::vector<std::string>& args = {}) const {
    return run_program(board, "yorl", options(args, keys));
  }
  // A YORL.CFG that starts yorl in conference c.
  void start_in(int c) const {
    YorlConfig cfg;
    cfg.Conference = static_cast<int16_t>(c);
    cfg.LastVideoMode = 3;
    const auto img = encode_yorl_cfg(cfg,
                                     "0.92\xE1"
                                     "a");
    ASSERT_TRUE(board.write("YORL/YORL.CFG", std::string(img.begin(), img.end())));
  }
  // Sets every area of a conference to be re-sorted.
  void flag_all(int c) const {
    const std::string rel =
        "YORL/" + (c == 0 ? std::string("MAIN") : "CONF000" + std::to_string(c)) + "/AREAS.LST";
    std::string list = board.read(rel);
    ASSERT_FALSE(list.empty()) << rel;
    for (size_t at = 0; at + kAreaRecordSize <= list.size(); at += kAreaRecordSize)
      list[at + kAreaUpdateFlagOff] = 1;
    ASSERT_TRUE(board.write(rel, list));
  }
  // The lines of each DIR file that primer's report names, by the area
  // each note stands under (a shared file's notes stand under its first
  // area).
  std::map<std::string, std::set<int>> named_lines(const std::string& report) const {
    std::map<std::string, std::set<int>> out;
    std::istringstream in(report);
    int conference = -1, area = -1;
    std::string note;
    const std::regex conf_line(R"(^Conference (\d+) \()");
    const std::regex area_line(R"(^  area +(\d+) )");
    const std::regex numbers(R"(lines? (\d+(?:, \d+)*))");
    auto take = [&] {
      if (area < 0 || note.empty()) return;
      for (std::sregex_iterator it(note.begin(), note.end(), numbers), end; it != end; ++it) {
        std::istringstream list((*it)[1].str());
        for (std::string n; std::getline(list, n, ',');)
          out[old.dir_file_of.at({conference, area})].insert(std::stoi(n));
      }
      note.clear();
    };
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
      if (std::regex_search(line, m, conf_line)) {
        take();
        conference = std::stoi(m[1]);
        area = -1;
      } else if (std::regex_search(line, m, area_line)) {
        take();
        area = std::stoi(m[1]);
      } else if (line.rfind(std::string(13, ' '), 0) == 0) {
        note += " " + line.substr(13);  // a note goes on
      } else if (line.rfind(std::string(11, ' '), 0) == 0) {
        take();
        note = line.substr(11);
      } else {
        take();
        area = -1;
      }
    }
    take();
    return out;
  }

  TempBoard board;
  OldBoard old;
};

std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t lf = bytes.find('\n', at);
    if (lf == std::string::npos) lf = bytes.size();
    out.push_back(bytes.substr(at, lf - at));
    at = lf + 1;
  }
  return out;
}

// The words of lines as a re-flow keeps them: a zero byte counts as a
// blank, a continuation's "|" and the dot of a name that ends in one go.
std::multiset<std::string> words_of(const std::vector<std::string>& lines) {
  std::multiset<std::string> out;
  for (std::string l : lines) {
    std::replace(l.begin(), l.end(), '\0', ' ');
    std::replace(l.begin(), l.end(), '\r', ' ');
    std::istringstream in(l);
    for (std::string w; in >> w;) {
      if (w == "|") continue;
      if (w.size() > 1 && w.back() == '.') w.pop_back();
      out.insert(w);
    }
  }
  return out;
}

// What `after` does with the lines of `before`: every line not in `named`
// stands in it byte for byte, in the same order; the lines it has besides
// hold the words of the named lines, no more and no fewer (split, moved,
// a zero byte made a blank, another layout). Returns what breaks that.
std::vector<std::string> unnamed_changes(const std::string& before, const std::string& after,
                                         const std::set<int>& named) {
  const auto a = lines_of(before), b = lines_of(after);
  std::vector<std::string> out, named_lines, other_lines;
  size_t j = 0;
  std::vector<bool> used(b.size(), false);
  for (size_t i = 0; i < a.size(); ++i) {
    if (named.count(static_cast<int>(i) + 1) != 0) {
      named_lines.push_back(a[i]);
      continue;
    }
    while (j < b.size() && b[j] != a[i]) ++j;
    if (j == b.size()) {
      out.push_back("line " + std::to_string(i + 1) + " is gone or out of order: [" + a[i] + "]");
      j = 0;
      continue;
    }
    used[j++] = true;
  }
  for (size_t k = 0; k < b.size(); ++k)
    if (!used[k]) other_lines.push_back(b[k]);
  if (words_of(named_lines) != words_of(other_lines)) {
    std::string s = "the named lines became other words:";
    for (const std::string& l : other_lines) s += "\n  [" + l + "]";
    out.push_back(s);
  }
  return out;
}

// The report as one line a paragraph: the lines that go on a note joined.
std::string unwrapped(const std::string& report) {
  return std::regex_replace(report, std::regex("\n +(?=[^ ])(?!area )"), " ");
}

TEST_F(Takeover, PrimerNamesWhatCannotComeBackAndChangesNothing) {
  const auto before = snapshot(board);
  RunResult p = primer();
  ASSERT_EQ(p.status, 0) << p.err << p.out;
  EXPECT_EQ(p.err, "");
  for (const auto& [rel, bytes] : old.pcb_files) EXPECT_EQ(board.read(rel), bytes) << rel;
  // The report is kept, in the terminal's character set, and names the
  // lines of the board's files that cannot come back, by their numbers.
  const std::string report = board.read("YORL/PRIMER.LOG");
  ASSERT_FALSE(report.empty());
  EXPECT_TRUE(has(p.out, "This report is kept in C:\\YORL\\PRIMER.LOG.")) << p.out;
  EXPECT_TRUE(has(report,
                  "\xc2\xab Harbour \xc3\xbc"
                  "ber BBS \xc2\xbb"))
      << report;
  EXPECT_EQ(named_lines(report), old.changing_lines) << report;
  const std::string text = unwrapped(report);
  for (const char* want : {
           "shares its DIR file C:\\PCB\\GEN\\DIR3 with area 4: each entry went to the area "
           "whose download path holds its file (4), the others to this area (0)",
           "download path C:\\DL\\OLDUTIL added: 1 file it lists lies there",
           "DLPATH.LST names the download path C:\\DL\\GAMES of area 2 once more",
           "additional download path (in no area): C:\\UPLOAD",
           "1 entry whose file on disk has another date than the listed one",
           "the board has no conference DIR menu: YORL writes none",
       })
    EXPECT_TRUE(has(text, want)) << want << "\n" << report;
  EXPECT_FALSE(has(text, "additional download path (in no area): C:\\DL\\GAMES")) << report;
  EXPECT_FALSE(has(text, "additional download path (in no area): C:\\DL\\OLDUTIL")) << report;
  EXPECT_FALSE(has(text, "one blank added")) << report;
  const auto after = snapshot(board);
  for (const std::string& f : changed_files(before, after))
    EXPECT_EQ(f.rfind("YORL/", 0), 0u) << f << " changed outside the YORL folder";
}

// (a) Every area of every conference re-sorted and its DIR file, DIR.LST,
// DLPATH.LST and the menu written, with no edit: byte for byte the same,
// but the lines the report names.
TEST_F(Takeover, EveryAreaResortedAndWrittenChangesOnlyTheNamedLines) {
  ASSERT_EQ(primer().status, 0);
  const auto named = named_lines(board.read("YORL/PRIMER.LOG"));
  for (int c = 0; c < old.conferences; ++c) {
    SCOPED_TRACE("conference " + std::to_string(c));
    start_in(c);
    flag_all(c);
    // The area editor saved (the lists are written), then out.
    RunResult r = yorl("F2 F10 ESC");
    ASSERT_EQ(r.status, 1) << r.err << r.dump;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_FALSE(has(board.read("popups.log"), "Left Alone")) << board.read("popups.log");
  for (const auto& [rel, bytes] : old.pcb_files) {
    auto it = named.find(rel);
    const std::set<int> lines = it == named.end() ? std::set<int>{} : it->second;
    if (lines.empty()) {
      EXPECT_EQ(board.read(rel), bytes) << rel;
    } else {
      EXPECT_EQ(unnamed_changes(bytes, board.read(rel), lines), std::vector<std::string>{}) << rel;
    }
  }
  // Nothing PCBoard did not have: the conference without a menu has none.
  EXPECT_FALSE(board.exists("PCB/ART/DIR"));
}

// (b) One description edited in an unsorted area: its DIR file differs in
// that line only (the comment lines stay where they stand, its final
// Ctrl-Z and the empty closing continuation stay).
TEST_F(Takeover, OneEditChangesOneLine) {
  ASSERT_EQ(primer().status, 0);
  start_in(0);
  // Area 1; its fourth line is ARCHIVE.ZIP's: overwrite the first letter.
  RunResult r = yorl("ENTER DOWN DOWN DOWN ENTER \"X\" F10 ESC \"Y\" ESC");
  ASSERT_EQ(r.status, 1) << r.err << r.dump;
  const std::string orig = old.pcb_files.at("PCB/GEN/DIR1");
  std::string want = orig;
  const size_t at = want.find("Archive tool");
  ASSERT_NE(at, std::string::npos);
  want[at] = 'X';
  EXPECT_EQ(board.read("PCB/GEN/DIR1"), want);
}

// (c) Both areas of a shared DIR file edited: both edits stand in the file
// and no entry stands there twice.
TEST_F(Takeover, EditsInBothAreasOfASharedDirFileAreKept) {
  ASSERT_EQ(primer().status, 0);
  start_in(0);
  RunResult r = yorl(
      "DOWN DOWN ENTER DOWN ENTER \"X\" F10 ESC \"Y\" "
      "DOWN ENTER DOWN ENTER \"Y\" F10 ESC \"Y\" ESC");
  ASSERT_EQ(r.status, 1) << r.err << r.dump;
  const std::string dir3 = board.read("PCB/GEN/DIR3");
  EXPECT_TRUE(has(dir3, "Xisc one, first")) << dir3;
  EXPECT_TRUE(has(dir3, "Yisc two, first")) << dir3;
  for (const char* f : {"ONE.ZIP", "TWO.ZIP", "THREE.ZIP", "FOUR.ZIP"})
    EXPECT_EQ(count_of(dir3, f), 1u) << f << "\n" << dir3;
  EXPECT_EQ(lines_of(dir3).size(), lines_of(old.pcb_files.at("PCB/GEN/DIR3")).size()) << dir3;
}

// (d) A board copied without its files' dates: the File Manager's disk
// check takes the file's date, so the first save of the area shows the
// file as new; with --set-file-dates the file has the listed date and the
// listing keeps it.
TEST_F(Takeover, SetFileDatesKeepsTheListedDates) {
  ASSERT_EQ(old.misdated.size(), 1u);
  const std::string keys = "DOWN DOWN DOWN ENTER DOWN ENTER \"Y\" F10 ESC \"Y\" ESC";
  const std::string four_listed = "FOUR.ZIP            4  01-04-95  ";
  {
    TempBoard plain;
    OldBoard same;
    ASSERT_TRUE(write_old_board(plain, &same));
    RunOptions o = options();
    o.cwd = plain.host("YORL");
    ASSERT_EQ(run_program(plain, "primer", o).status, 0);
    YorlConfig cfg;
    cfg.LastVideoMode = 3;
    const auto img = encode_yorl_cfg(cfg,
                                     "0.92\xE1"
                                     "a");
    ASSERT_TRUE(plain.write("YORL/YORL.CFG", std::string(img.begin(), img.end())));
    o.keys = keys;
    ASSERT_EQ(run_program(plain, "yorl", o).status, 1);
    EXPECT_TRUE(has(plain.read("PCB/GEN/DIR3"), "FOUR.ZIP            4  06-15-99  "))
        << plain.read("PCB/GEN/DIR3");
  }
  RunResult p = primer({"--set-file-dates"});
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_TRUE(has(p.out, "File dates: 1 file set to the dates their entries list.")) << p.out;
  start_in(0);
  ASSERT_EQ(yorl(keys).status, 1);
  EXPECT_TRUE(has(board.read("PCB/GEN/DIR3"), four_listed)) << board.read("PCB/GEN/DIR3");
  // On a board that has a database, the option alone sets the dates and
  // changes nothing else.
  ASSERT_TRUE(board.set_dos_date("DL/CD2/FOUR.ZIP", 0x26cf));
  const auto before = snapshot(board);
  const std::string takeover_log = board.read("YORL/PRIMER.LOG");
  ASSERT_TRUE(has(takeover_log, "Done: the database is in")) << takeover_log;
  RunResult again = primer({"--set-file-dates"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(has(unwrapped(again.out), "only the file dates are set")) << again.out;
  std::vector<std::string> changed = changed_files(before, snapshot(board));
  std::sort(changed.begin(), changed.end());
  EXPECT_EQ(changed,
            (std::vector<std::string>{"DL/CD2/FOUR.ZIP (changed)", "YORL/PRIMER.LOG (changed)"}));
  // The takeover report, with the line numbers the sysop reads there, is
  // kept: this run's report follows it, as it was shown.
  const std::string log = board.read("YORL/PRIMER.LOG");
  EXPECT_EQ(log.substr(0, takeover_log.size()), takeover_log);
  EXPECT_EQ(log.substr(takeover_log.size()), "\n" + again.out);
  EXPECT_TRUE(has(unwrapped(again.out),
                  "This report is added to C:\\YORL\\PRIMER.LOG, after what "
                  "the log held already."))
      << again.out;
}

// A file that two entries name (two areas sharing a download path) has no
// one listed date: --set-file-dates leaves it and says so. A DIR file that
// areas of two conferences name is reported: each conference writes it
// from its own areas.
TEST_F(Takeover, DatesOfFilesTwoEntriesNameStayAndDirFilesOfTwoConferencesAreNamed) {
  // Conference 2's area takes the first disc's folder and DIR file too.
  std::string rec = old.pcb_files.at("PCB/ART/DIR.LST");
  rec.replace(0, 30, std::string("C:\\PCB\\GEN\\DIR3").append(30 - 15, ' '));
  rec.replace(30, 30, std::string("C:\\DL\\CD1\\").append(30 - 10, ' '));
  ASSERT_TRUE(board.write("PCB/ART/DIR.LST", rec));
  ASSERT_TRUE(board.set_dos_date("DL/CD1/ONE.ZIP", 0x26cf));  // 06-15-99: not as listed
  const auto before = snapshot(board);
  RunResult p = primer({"--set-file-dates"});
  ASSERT_EQ(p.status, 0) << p.err;
  const std::string report = unwrapped(board.read("YORL/PRIMER.LOG"));
  EXPECT_TRUE(has(report,
                  "The DIR file C:\\PCB\\GEN\\DIR3 is named by area 3 of conference 0 and "
                  "area 1 of conference 2: each conference writes it from its own areas"))
      << report;
  // FOUR.ZIP (one entry) gets its date; ONE.ZIP (two entries) keeps its own.
  EXPECT_TRUE(has(report, "File dates: 1 file set to the dates their entries list.")) << report;
  EXPECT_TRUE(has(report,
                  "1 files that more than one entry names (with another date) were "
                  "left as they are."))
      << report;
  std::vector<std::string> changed;
  for (const std::string& f : changed_files(before, snapshot(board)))
    if (f.rfind("YORL/", 0) != 0) changed.push_back(f);
  EXPECT_EQ(changed, std::vector<std::string>{"DL/CD2/FOUR.ZIP (changed)"});
}

// (e) The nightly run straight after primer: nothing on standard error
// (cron mails it), status 0, and PCBoard's files as they were.
TEST_F(Takeover, GenerateStraightAfterPrimerSucceedsQuietly) {
  ASSERT_EQ(primer().status, 0);
  RunResult g = yorl("", {"--generate"});
  EXPECT_EQ(g.status, 0) << g.err;
  EXPECT_EQ(g.err, "");
  EXPECT_EQ(count_of(g.out, "no Listing File is set"), 3u) << g.out;
  for (const auto& [rel, bytes] : old.pcb_files) EXPECT_EQ(board.read(rel), bytes) << rel;
  EXPECT_FALSE(board.exists("PCB/ART/DIR"));
}

// ---- Nothing half-done ----------------------------------------------------------

// The database primer made, file by file (its report aside, and the
// temporary files of a replacement that a stop left, which a later run
// clears once they are a minute old).
std::map<std::string, std::string> database_of(const TempBoard& board) {
  std::map<std::string, std::string> out;
  for (const auto& [rel, state] : snapshot(board))
    if (rel.rfind("YORL/", 0) == 0 && rel != "YORL/PRIMER.LOG" && rel != "YORL/YORL.CFG" &&
        rel.find("/.~") == std::string::npos)
      out[rel] = state.bytes;
  return out;
}

// What a stopped or failed run may leave: nothing of the new database, or
// a staging folder marked ready, which the next run finishes.
void expect_nothing_or_pending(const TempBoard& board, const std::string& what) {
  const bool pending = board.exists("YORL/PRIMER.NEW/READY");
  if (!pending) {
    for (const char* f : {"YORL/MAIN", "YORL/CONF0001", "YORL/CONF0002", "YORL/WRITTEN.LST"})
      EXPECT_FALSE(board.exists(f)) << what << ": " << f << " is there, and no run is pending";
  }
}

// primer stopped (SIGKILL) at each rename it makes: every stop leaves
// nothing or a run that is pending, which yorl asks to finish and the next
// primer (without --force) finishes: the same database as an uninterrupted
// run. PCBoard's files are never touched.
TEST_F(Takeover, PrimerStoppedAtAnyRenameIsFinishedByTheNextRun) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  // The renames an uninterrupted run makes, by system call (which of the
  // family this machine has and the program uses).
  RunOptions traced = options();
  // The leak check of a sanitized build does not work under ptrace.
  traced.env["ASAN_OPTIONS"] = "detect_leaks=0";
  traced.args = {
      "-f", "-qq", "-o", board.host("renames.txt"), "-e", "trace=/^rename", program_file("primer")};
  RunResult whole = run_file(board, "/usr/bin/strace", traced);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const auto reference = database_of(board);
  std::map<std::string, int> calls;
  std::istringstream trace(board.read("renames.txt"));
  for (std::string line; std::getline(trace, line);) {
    const size_t open = line.find('(');
    const size_t name = line.find("rename");
    if (open != std::string::npos && name != std::string::npos && name < open)
      ++calls[line.substr(name, open - name)];
  }
  ASSERT_FALSE(calls.empty()) << board.read("renames.txt");
  int stopped = 0;
  for (const auto& [call, count] : calls) {
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE("stopped at " + call + " " + std::to_string(n));
      TempBoard b;
      OldBoard o;
      ASSERT_TRUE(write_old_board(b, &o));
      RunOptions opt = options();
      opt.cwd = b.host("YORL");
      opt.env["YORL_POPUP_LOG"] = b.host("popups.log");
      RunOptions kill = opt;
      kill.env["ASAN_OPTIONS"] = "detect_leaks=0";
      kill.args = {"-f",
                   "-qq",
                   "-o",
                   "/dev/null",
                   "-e",
                   "trace=" + call,
                   "-e",
                   "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(n),
                   program_file("primer")};
      RunResult r = run_file(b, "/usr/bin/strace", kill);
      ASSERT_NE(r.status, 0) << "not stopped";
      ++stopped;
      for (const auto& [rel, bytes] : o.pcb_files) ASSERT_EQ(b.read(rel), bytes) << rel;
      expect_nothing_or_pending(b, "after the stop");
      if (b.exists("YORL/PRIMER.NEW/READY")) {
        // yorl asks to finish it, and the nightly run refuses to write.
        opt.keys = "SNAP ESC";
        RunResult y = run_program(b, "yorl", opt);
        EXPECT_TRUE(has(y.dump, "yorl-primer stopped before its new database")) << y.dump;
        opt.keys = "";
        opt.args = {"--generate"};
        RunResult g = run_program(b, "yorl", opt);
        EXPECT_EQ(g.status, 2);
        EXPECT_TRUE(has(g.err, "yorl-primer stopped before its database")) << g.err;
        opt.args = {};
      }
      RunResult again = run_program(b, "primer", opt);
      ASSERT_EQ(again.status, 0) << again.err << again.out;
      EXPECT_FALSE(b.exists("YORL/PRIMER.NEW"));
      EXPECT_EQ(database_of(b), reference);
    }
  }
  EXPECT_GE(stopped, 5);
}

// primer on a disk that fills up after a number of bytes, at every point of
// its run: it fails with status 1 and one line on standard error that names
// the cause, changes no PCBoard file, and leaves nothing or a pending run
// that the next primer finishes. A failed write of WRITTEN.LST is such a
// failure too.
TEST_F(Takeover, PrimerOnAFullDiskSaysSoAndLeavesNothingHalfDone) {
  RunResult whole = primer();
  ASSERT_EQ(whole.status, 0) << whole.err;
  const auto reference = database_of(board);
  bool written_list_failed = false;
  int failed = 0;
  for (long long budget = 0;; budget += 700) {
    SCOPED_TRACE("disk full after " + std::to_string(budget) + " bytes");
    TempBoard b;
    OldBoard o;
    ASSERT_TRUE(write_old_board(b, &o));
    RunOptions opt = options();
    opt.cwd = b.host("YORL");
    opt.env["YORL_POPUP_LOG"] = b.host("popups.log");
    opt.env["YORL_DISK_FULL_AFTER"] = std::to_string(budget);
    RunResult r = run_program(b, "primer", opt);
    if (r.status == 0) break;
    ASSERT_LT(budget, 1000000);
    ++failed;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(count_of(r.err, "\n"), 1u) << r.err;
    EXPECT_TRUE(has(r.err, "(the disk is full)")) << r.err;
    if (has(r.err, "WRITTEN.LST")) written_list_failed = true;
    for (const auto& [rel, bytes] : o.pcb_files) ASSERT_EQ(b.read(rel), bytes) << rel;
    expect_nothing_or_pending(b, r.err);
    opt.env.erase("YORL_DISK_FULL_AFTER");
    RunResult again = run_program(b, "primer", opt);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(database_of(b), reference);
  }
  EXPECT_GE(failed, 3);
  EXPECT_TRUE(written_list_failed);
}

// A DIR file PCBoard went on appending to after a Ctrl-Z: primer reads the
// entries after the mark too and names the mark's line; the file written
// back holds every entry, without the mark.
TEST_F(Takeover, EntriesAfterAMidFileCtrlZAreImported) {
  const std::string dir3 = old.pcb_files.at("PCB/GEN/DIR3");
  const std::string late = "LATE.ZIP            5  02-02-97  Appended after the mark\r\n";
  ASSERT_TRUE(board.write("PCB/GEN/DIR3", dir3 + "\x1a" + late));
  ASSERT_TRUE(board.write("DL/CD2/LATE.ZIP", "12345"));
  RunResult p = primer();
  ASSERT_EQ(p.status, 0) << p.err;
  const std::string report = unwrapped(board.read("YORL/PRIMER.LOG"));
  EXPECT_TRUE(has(report,
                  "an end-of-file mark (Ctrl-Z) stands within the file, with 1 line after it "
                  "(appended after the mark): they are read too, and the mark is dropped (line 7)"))
      << report;
  start_in(0);
  flag_all(0);
  ASSERT_EQ(yorl("F2 F10 ESC").status, 1);
  EXPECT_EQ(board.read("PCB/GEN/DIR3"), dir3 + late);
}

}  // namespace
}  // namespace yorl::test
