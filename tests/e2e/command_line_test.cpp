// The command lines of the real programs: --help, --version and unknown
// long options on every program, the README naming every option and
// variable, the unattended listing run `yorl --generate` with its exit
// statuses, and the test suite's own skip of the tests that need the real
// PCBoard files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/files.h"

namespace yorl::test {
namespace {

namespace fs = std::filesystem;

// The version text "0.92", a beta, "a" as UTF-8.
const char kVersion[] =
    "0.92\xC3\x9F"
    "a";

using test::read_file;

struct Program {
  const char* file;  // in the build's bin folder
  const char* name;  // installed name, used in the texts
};
const Program kPrograms[] = {{"yorl", "yorl"},
                             {"yorlproc", "yorlproc"},
                             {"update", "yorl-update"},
                             {"primer", "yorl-primer"},
                             {"yorl-files", "yorl-files"}};

// --help and --version answer on standard output and start nothing (not
// even with a malformed drive map, which every real run refuses); an
// unknown long option gives one line naming it in quotes, the usage on
// standard error and status 2. The version is written in the locale's
// codeset: UTF-8, or ASCII in the C locale.
TEST(CommandLine, HelpVersionAndUnknownOptionsOnEveryProgram) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.file);
    TempBoard board;
    const auto before = snapshot(board);
    RunOptions o;
    o.env["YORL_DRIVES"] = "not a drive map";
    o.env["LC_ALL"] = "C.UTF-8";

    o.args = {"--help"};
    RunResult help = run_program(board, p.file, o);
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind(std::string("Usage: ") + p.name, 0), 0u) << help.out;
    EXPECT_TRUE(has(help.out, "--version")) << help.out;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.dump, "");  // no screen was opened

    o.args = {"--version"};
    RunResult version = run_program(board, p.file, o);
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string(p.name) + " " + kVersion + "\n");
    EXPECT_EQ(version.err, "");
    RunOptions c = o;
    c.env["LC_ALL"] = "C";
    EXPECT_EQ(run_program(board, p.file, c).out, std::string(p.name) + " 0.92ssa\n");

    o.args = {"--bogus"};
    RunResult bad = run_program(board, p.file, o);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(
        bad.err.rfind(std::string(p.name) + ": unknown option \"--bogus\"\nUsage: " + p.name, 0),
        0u)
        << bad.err;
    // An option's control characters are shown, never sent to the terminal.
    o.args = {"--\x1b]0;owned\x07"};
    bad = run_program(board, p.file, o);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind(std::string(p.name) + ": unknown option \"--^[]0;owned^G\"\n", 0), 0u)
        << bad.err;

    const auto after = snapshot(board);
    EXPECT_TRUE(before == after) << changed_files(before, after).front();
  }
}

// ---- Writes to standard output that fail ---------------------------------------

// A run whose output does not all arrive (a full disk, a closed descriptor,
// a pipe closed while SIGPIPE is ignored) names the cause on standard error
// and fails, whatever it did besides. The programs run on a demo board
// through a shell that sets the output up.
TEST(CommandLine, FailedWritesToStandardOutputFailTheRun) {
  TempBoard board;
  ASSERT_EQ(make_demo(board).status, 0);
  struct Case {
    const char* file;  // in the build's bin folder
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"yorl", "yorl", {"--help"}},
      {"yorl", "yorl", {"--version"}},
      {"yorl", "yorl", {"--generate", "--conference", "1"}},
      {"yorlproc", "yorlproc", {"--help"}},
      {"yorlproc", "yorlproc", {}},
      {"update", "yorl-update", {"--help"}},
      {"primer", "yorl-primer", {"--help"}},
      {"primer", "yorl-primer", {"--dry-run"}},
      {"yorl-files", "yorl-files", {"--help"}},
      {"yorl-files", "yorl-files", {"list"}},
      {"yorl-files", "yorl-files", {"export", "1"}},
      {"yorl-files", "yorl-files", {"list", "--area", "1", "--format", "json"}},
  };
  struct Output {
    const char* what;
    const char* redirect;  // the shell's, for the program
    const char* cause;
  };
  const Output outputs[] = {
      {"a full disk", ">/dev/full", "No space left on device"},
      {"a closed descriptor", ">&-", "Bad file descriptor"},
  };
  for (const Output& out : outputs) {
    for (const Case& c : cases) {
      std::string what = std::string(out.what) + ": " + c.name;
      for (const std::string& a : c.args) what += " " + a;
      SCOPED_TRACE(what);
      RunOptions o;
      o.cwd = board.host("YORL");
      o.env = {{"YORL_DIR", "C:\\YORL"}, {"PCBDAT", "C:\\PCB\\PCBOARD.DAT"}};
      o.args = {"-c", std::string("exec \"$0\" \"$@\" ") + out.redirect, program_file(c.file)};
      o.args.insert(o.args.end(), c.args.begin(), c.args.end());
      RunResult r = run_file(board, "/bin/sh", o);
      EXPECT_NE(r.status, 0);
      EXPECT_TRUE(has(
          r.err, std::string(c.name) + ": could not write standard output: " + out.cause + "\n"))
          << r.err;
    }
  }
  // yorl-update's one line, after it updated the file.
  ASSERT_TRUE(board.write("WORK/YORL.CFG", board.read("YORL/YORL.CFG")));
  RunOptions o;
  o.cwd = board.host("WORK");
  o.args = {"-c", "exec \"$0\" >/dev/full", program_file("update")};
  RunResult r = run_file(board, "/bin/sh", o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "yorl-update: could not write standard output: No space left on device\n");
}

// A pipe whose reader went away: with SIGPIPE as it normally is the program
// ends by the signal, quietly, as every Unix filter does; with SIGPIPE
// ignored the write fails, which is told and fails the run.
TEST(CommandLine, AClosedPipeEndsTheRunBySignalOrFailsIt) {
  TempBoard board;
  // Far more than a pipe holds, so a write waits until the reader is gone.
  ASSERT_EQ(make_demo(board, {"--areas", "3", "--entries", "3000"}).status, 0);
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE as it is");
    RunOptions o;
    o.cwd = board.host("YORL");
    o.env = {{"YORL_DIR", "C:\\YORL"}, {"PCBDAT", "C:\\PCB\\PCBOARD.DAT"}};
    // The program's status comes out through descriptor 3; its reader, ":",
    // ends at once without reading.
    o.args = {"-c",
              std::string(ignored ? "trap '' PIPE; " : "") +
                  "st=$( { { \"$0\" \"$@\"; echo $? >&3; } | : ; } 3>&1 ); exit $st",
              program_file("yorl-files"),
              "list",
              "--area",
              "1"};
    RunResult r = run_file(board, "/bin/sh", o);
    if (ignored) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "yorl-files: could not write standard output: Broken pipe\n");
    } else {
      EXPECT_EQ(r.status, 128 + 13);  // SIGPIPE, as the shell reports it
      EXPECT_EQ(r.err, "");
    }
  }
}

// The variables the programs read: every "YORL_..." name in the sources,
// and PCBoard's and DOS's own.
std::set<std::string> environment_variables() {
  std::set<std::string> names = {"PCBDAT", "COMSPEC"};
  const std::regex name("\"(YORL_[A-Z_]+)\"");
  for (const auto& entry :
       fs::recursive_directory_iterator(std::string(YORL_SOURCE_DIR) + "/src")) {
    if (!entry.is_regular_file()) continue;
    const std::string text = read_file(entry.path().string());
    for (std::sregex_iterator m(text.begin(), text.end(), name), end; m != end; ++m)
      names.insert((*m)[1]);
  }
  return names;
}

// The usages (of yorl, and of yorlproc for its own variable) and the README
// name every option of yorl's command line and every variable the programs
// read.
TEST(CommandLine, UsageAndReadmeNameEveryOptionAndVariable) {
  TempBoard board;
  RunOptions o;
  o.args = {"--help"};
  const std::string usage = run_program(board, "yorl", o).out;
  const std::string usages = usage + run_program(board, "yorlproc", o).out;
  const std::string readme = read_file(std::string(YORL_SOURCE_DIR) + "/README.md");
  ASSERT_FALSE(readme.empty());
  const char* options[] = {"/2",  "/4",      "/5", "/mono", "/V:BIOS",    "/C",
                           "/Dn", "/F:name", "/I", "/X",    "--generate", "--conference N"};
  for (const char* opt : options) {
    EXPECT_TRUE(has(usage, std::string(" ") + opt)) << opt;
    EXPECT_TRUE(has(readme, std::string("`") + opt)) << opt;
  }
  const std::set<std::string> variables = environment_variables();
  EXPECT_GT(variables.size(), 10u);
  for (const std::string& var : variables) {
    EXPECT_TRUE(has(usages, var)) << var;
    EXPECT_TRUE(has(readme, "`" + var)) << var;
  }
}

// ---- yorl --generate ---------------------------------------------------------

struct GenerateCase {
  const char* what;
  std::vector<std::string> args;
  std::function<void(const TempBoard&, RunOptions*)> prepare;
  int status;
  std::vector<std::string> written;      // board-relative files on standard output
  std::vector<std::string> not_written;  // files that must not be there
  std::string error;                     // a part of standard error ("" = empty)
};

// The exit statuses a cron job reads, each on a fresh demo board. The run
// needs no key script and no terminal: YORL_CONSOLE is unset and standard
// input is /dev/null.
TEST(Generate, ExitStatusesForCron) {
  const std::string gen = "PCB/GEN/ALLFILES.TXT", prog = "PCB/PROG/ALLFILES.TXT",
                    art = "PCB/ART/ALLFILES.TXT";
  auto nothing = [](const TempBoard&, RunOptions*) {};
  const GenerateCase cases[] = {
      {"every conference",
       {"--generate"},
       nothing,
       0,
       {gen, prog, art, "PCB/GEN/DIR"},  // an area list left as it was is not written
       {},
       ""},
      {"one conference",
       {"--generate", "--conference", "1"},
       nothing,
       0,
       {prog, "PCB/PROG/DIR"},
       {gen, art},
       ""},
      {"a listing that cannot be written",
       {"--generate"},
       [](const TempBoard& b, RunOptions*) {
         fs::create_directories(b.host("PCB/GEN/ALLFILES.TXT"));
       },
       1,
       {prog, art},
       {},
       "yorl: Listing File Error | Could not open listing file."},
      {"an area database that cannot be read",
       {"--generate", "--conference", "0"},
       [](const TempBoard& b, RunOptions*) { fs::remove(b.host("YORL/MAIN/DIR0002.ADB")); },
       1,
       {gen},
       {},
       "YORL Couldn't open an area database."},
      {"a conference without an area list is passed over",
       {"--generate"},
       [](const TempBoard& b, RunOptions*) { fs::remove(b.host("YORL/CONF0002/AREAS.LST")); },
       0,
       {gen, prog},
       {art},
       ""},
      {"missing PCBOARD.DAT",
       {"--generate"},
       [](const TempBoard&, RunOptions* o) { o->env["PCBDAT"] = "C:\\PCB\\NOWHERE.DAT"; },
       2,
       {},
       {gen},
       "yorl: PCBoard's PCBOARD.DAT was not found: PCBDAT is \"C:\\PCB\\NOWHERE.DAT\""},
      {"missing CNAMES",
       {"--generate"},
       [](const TempBoard& b, RunOptions*) { fs::remove(b.host("PCB/CNAMES")); },
       2,
       {},
       {gen},
       "CNAMES"},
      {"no YORL.CFG in the current directory: yorl's defaults",
       {"--generate"},
       [](const TempBoard& b, RunOptions* o) { o->cwd = b.host("PCB"); },
       0,
       {gen, prog, art},
       {},
       ""},
      {"a YORL.CFG of another layout",
       {"--generate"},
       [](const TempBoard& b, RunOptions*) {
         std::string cfg = b.read("YORL/YORL.CFG");
         cfg[10] = 2;
         b.write("YORL/YORL.CFG", cfg);
       },
       2,
       {},
       {gen},
       "YORL.CFG in the current directory is of another layout"},
      {"no database",
       {"--generate"},
       [](const TempBoard&, RunOptions* o) { o->env["YORL_DIR"] = "C:\\PCB"; },
       2,
       {},
       {gen},
       "no YORL database in C:\\PCB"},
      {"a conference that does not exist",
       {"--generate", "--conference", "7"},
       nothing,
       2,
       {},
       {gen},
       "conference 7 does not exist: PCBoard has conferences 0 to 2"},
      {"a conference without an area list",
       {"--generate", "--conference", "2"},
       [](const TempBoard& b, RunOptions*) { fs::remove(b.host("YORL/CONF0002/AREAS.LST")); },
       2,
       {},
       {art},
       "conference 2 has no area list"},
      {"no conference number",
       {"--generate", "--conference"},
       nothing,
       2,
       {},
       {gen},
       "--conference needs a conference number"},
      {"a conference number that is none",
       {"--generate", "--conference=one"},
       nothing,
       2,
       {},
       {gen},
       "--conference needs a conference number"},
      {"an option the run does not take",
       {"--generate", "/C"},
       nothing,
       2,
       {},
       {gen},
       "--generate takes no option"},
      {"--conference alone",
       {"--conference", "1"},
       nothing,
       2,
       {},
       {prog},
       "--conference goes with --generate"},
  };
  for (const GenerateCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempBoard board;
    ASSERT_EQ(make_demo(board).status, 0);
    for (const std::string& f : c.not_written) fs::remove(board.host(f));
    RunOptions o;
    o.args = c.args;
    o.cwd = board.host("YORL");
    o.env = {{"YORL_DIR", "C:\\YORL"}, {"PCBDAT", "C:\\PCB\\PCBOARD.DAT"}, {"YORL_CONSOLE", ""}};
    c.prepare(board, &o);
    const auto before = snapshot(board);
    RunResult r = run_program(board, "yorl", o);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.error.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_TRUE(has(r.err, c.error)) << r.err;
      EXPECT_EQ(r.err.rfind("yorl: ", 0), 0u) << r.err;
    }
    for (const std::string& f : c.written) {
      EXPECT_TRUE(has(r.out, board.host(f) + "\n")) << f << " not in\n" << r.out;
      EXPECT_TRUE(board.exists(f)) << f;
    }
    for (const std::string& f : c.not_written) {
      EXPECT_FALSE(has(r.out, board.host(f))) << f;
      EXPECT_FALSE(board.exists(f)) << f;
    }
    // Standard output holds host paths, each once.
    std::istringstream lines(r.out);
    std::vector<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_EQ(line.rfind(board.root() + "/", 0), 0u) << line;
      EXPECT_EQ(std::count(seen.begin(), seen.end(), line), 0) << line;
      seen.push_back(line);
    }
    if (c.status == 2) {
      const auto after = snapshot(board);
      EXPECT_TRUE(before == after) << changed_files(before, after).front();
    }
  }
}

// A conference without a Listing File (a board primer has just taken over)
// gets no plain file list and one line on standard output that says so;
// its PCBoard files are written all the same, and the run succeeds with
// nothing on standard error (cron mails what stands there).
TEST(Generate, AConferenceWithoutAListingFileIsNoFailure) {
  TempBoard board;
  ASSERT_EQ(make_demo(board).status, 0);
  std::string info = board.read("YORL/CONF0001/AREAINFO.DAT");
  ASSERT_GE(info.size(), 570u);
  info.replace(535, 35, std::string(35, '\0'));
  ASSERT_TRUE(board.write("YORL/CONF0001/AREAINFO.DAT", info));
  fs::remove(board.host("PCB/PROG/ALLFILES.TXT"));
  RunOptions o;
  o.cwd = board.host("YORL");
  o.env = {{"YORL_DIR", "C:\\YORL"}, {"PCBDAT", "C:\\PCB\\PCBOARD.DAT"}};
  o.args = {"--generate"};
  RunResult r = run_program(board, "yorl", o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(has(r.out,
                  "conference 1: no Listing File is set (Configure Conference), so no plain file "
                  "list was written\n"))
      << r.out;
  EXPECT_EQ(count_of(r.out, "no Listing File"), 1u) << r.out;
  EXPECT_FALSE(board.exists("PCB/PROG/ALLFILES.TXT"));
  EXPECT_TRUE(has(r.out, board.host("PCB/GEN/ALLFILES.TXT") + "\n")) << r.out;
  // The rest of conference 1 is saved as usual (its area list, unchanged,
  // stays as it is).
  EXPECT_TRUE(has(r.out, board.host("PCB/PROG/DIR") + "\n")) << r.out;
}

// A PCBoard file changed outside YORL since YORL wrote it is left as it is,
// named on standard error, and the run fails; the rest is written.
TEST(Generate, AFileChangedOutsideYorlIsLeftAloneAndFailsTheRun) {
  TempBoard board;
  ASSERT_EQ(make_demo(board).status, 0);
  const std::string menu = board.read("PCB/GEN/DIR") + "A line the sysop added\r\n";
  ASSERT_TRUE(board.write("PCB/GEN/DIR", menu));
  RunOptions o;
  o.cwd = board.host("YORL");
  o.env = {{"YORL_DIR", "C:\\YORL"}, {"PCBDAT", "C:\\PCB\\PCBOARD.DAT"}};
  o.args = {"--generate", "--conference", "0"};
  RunResult r = run_program(board, "yorl", o);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.err, "yorl: C:\\PCB\\GEN\\DIR was changed outside YORL")) << r.err;
  EXPECT_EQ(board.read("PCB/GEN/DIR"), menu);
  EXPECT_FALSE(has(r.out, board.host("PCB/GEN/DIR") + "\n")) << r.out;
  EXPECT_TRUE(has(r.out, board.host("PCB/GEN/ALLFILES.TXT") + "\n")) << r.out;
}

// The listing run writes what /C /X writes, and nothing of the settings:
// YORL.CFG and CONFINFO.DAT stay as they were.
TEST(Generate, WritesTheListingsOfYorlCXAndNoSettings) {
  TempBoard board;
  ASSERT_EQ(make_demo(board).status, 0);
  RunOptions o;
  o.cwd = board.host("YORL");
  o.env = {{"YORL_DIR", "C:\\YORL"}, {"PCBDAT", "C:\\PCB\\PCBOARD.DAT"}};
  const std::string cfg = board.read("YORL/YORL.CFG");
  const std::string confinfo = board.read("YORL/CONFINFO.DAT");
  o.args = {"--generate", "--conference", "0"};
  RunResult gen = run_program(board, "yorl", o);
  ASSERT_EQ(gen.status, 0) << gen.err;
  const std::string by_generate = board.read("PCB/GEN/ALLFILES.TXT");
  EXPECT_EQ(board.read("YORL/YORL.CFG"), cfg);
  EXPECT_EQ(board.read("YORL/CONFINFO.DAT"), confinfo);

  fs::remove(board.host("PCB/GEN/ALLFILES.TXT"));
  o.args = {"/C", "/X"};
  RunResult cx = run_program(board, "yorl", o);
  ASSERT_EQ(cx.status, 1) << cx.err;
  EXPECT_EQ(board.read("PCB/GEN/ALLFILES.TXT"), by_generate);
}

// ---- The real PCBoard files ------------------------------------------------------

// A clone without the real files beside it: the tests that read them are
// skipped, saying where the files are expected, and the binary passes.
TEST(RealFixtures, MissingFilesSkipTheTestsThatNeedThem) {
  TempBoard board;
  RunOptions o;
  o.env["YORL_FIXTURES_DIR"] = board.host("nowhere");
  RunResult r = run_file(board, FIXTURE_TEST_BINARY, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "[  SKIPPED ]")) << r.out;
  EXPECT_TRUE(has(r.out, "the real PCBoard files are expected in " + board.host("nowhere")))
      << r.out;
}

// Every test finds the real files through real_fixtures_dir(), which the
// skip above looks at: no test source names the compiled-in folder itself.
TEST(RealFixtures, TestsFindThemThroughOneHelper) {
  for (const auto& entry :
       fs::recursive_directory_iterator(std::string(YORL_SOURCE_DIR) + "/tests")) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || path.find("real_fixtures.h") != std::string::npos) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    // The name of the compile definition, used as an expression.
    const std::string use = std::string("YORL_FIXTURES") + "_DIR)";
    EXPECT_FALSE(has(read_file(path), use)) << path;
  }
}

}  // namespace
}  // namespace yorl::test
