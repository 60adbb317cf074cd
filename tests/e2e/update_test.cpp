// End-to-end tests of update, the configuration updater: the real binary run
// in a temporary directory with and without a YORL.CFG.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/e2e.h"

namespace yorl::test {
namespace {

// A configuration image whose every byte differs from its neighbours, with
// the given layout-version word at offset 10.
std::string cfg_image(unsigned char lo, unsigned char hi, size_t size = 1100) {
  std::string image(size, '\0');
  for (size_t i = 0; i < size; ++i) image[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  if (size >= 12) {
    image[10] = static_cast<char>(lo);
    image[11] = static_cast<char>(hi);
  }
  return image;
}

TEST(Update, StampsTheLayoutVersionAndKeepsEveryOtherByte) {
  struct Case {
    const char* what;
    std::string before;
  };
  std::string padded = cfg_image(2, 0) + std::string(52, '\x1a');  // a DOS transfer's padding
  const Case cases[] = {
      {"version 2", cfg_image(2, 0)},
      {"version 1", cfg_image(1, 0)},
      {"already current", cfg_image(3, 0)},
      {"padded to 1152 bytes", padded},
  };
  for (const Case& c : cases) {
    TempBoard board;
    board.mkdirs("YORL");
    ASSERT_TRUE(board.write("YORL/YORL.CFG", c.before));
    RunOptions opt;
    opt.cwd = board.host("YORL");
    RunResult r = run_program(board, "update", opt);
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.out, "YORL.CFG updated!\n\n") << c.what;
    std::string expect = c.before;
    expect[10] = '\x03';
    expect[11] = '\0';
    EXPECT_EQ(board.read("YORL/YORL.CFG"), expect) << c.what;
  }
}

// yorl refuses the demo board's YORL.CFG once its version word says 2, and
// takes it again after update (run, as the sysop does, in yorl's directory).
TEST(Update, YorlAcceptsTheUpdatedFile) {
  TempBoard board;
  ASSERT_EQ(make_demo(board).status, 0);
  std::string cfg = board.read("YORL/YORL.CFG");
  ASSERT_GT(cfg.size(), 12u);
  cfg[10] = '\x02';
  ASSERT_TRUE(board.write("YORL/YORL.CFG", cfg));
  RunOptions yorl;
  yorl.cwd = board.host("YORL");
  yorl.env = {{"YORL_DIR", "C:\\YORL"}, {"PCBDAT", "C:\\PCB\\PCBOARD.DAT"}};
  yorl.keys = "ESC";
  EXPECT_EQ(run_program(board, "yorl", yorl).status, 2);

  RunOptions here;
  here.cwd = board.host("YORL");
  RunResult r = run_program(board, "update", here);
  EXPECT_EQ(r.out, "YORL.CFG updated!\n\n");
  cfg[10] = '\x03';
  EXPECT_EQ(board.read("YORL/YORL.CFG"), cfg);
  // ESC on the Area Manager: the normal end of a run.
  r = run_program(board, "yorl", yorl);
  EXPECT_EQ(r.status, 1) << r.err;
}

// A file named YORL.CFG that is none (its size, or a layout word no release
// wrote) is left byte for byte as it is, with status 2 and a line naming it.
TEST(Update, RefusesAFileThatIsNoConfiguration) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"8 bytes of garbage", "\x89PNG\r\n\x1a\n", "(8 bytes; a YORL.CFG has 1100)"},
      {"empty", "", "(0 bytes; a YORL.CFG has 1100)"},
      {"one byte short", cfg_image(2, 0, 1099), "(1099 bytes"},
      {"longer, not padding", cfg_image(2, 0, 1500), "(1500 bytes"},
      {"layout 0", cfg_image(0, 0), "(layout version 0; releases wrote 1 to 3)"},
      {"layout 4", cfg_image(4, 0), "(layout version 4;"},
      {"high byte set", cfg_image(3, 1), "(layout version 259;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempBoard board;
    ASSERT_TRUE(board.write("YORL.CFG", c.bytes));
    RunResult r = run_program(board, "update", {});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("yorl-update: " + board.host("YORL.CFG") +
                              " is no YORL configuration file " + c.why,
                          0),
              0u)
        << r.err;
    EXPECT_TRUE(has(r.err, "it was left as it is\n")) << r.err;
    EXPECT_EQ(board.read("YORL.CFG"), c.bytes);
  }
}

// -h and --help show the help; any other argument (an unknown option in
// either style, a word) is bad usage: status 2, the usage, nothing written.
TEST(Update, OptionsShowHelpOrAreRefusedWithoutWriting) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;  // start of standard error ("" none)
  };
  const Case cases[] = {
      {{"-h"}, 0, ""},
      {{"--help"}, 0, ""},
      {{"-x"}, 2, "yorl-update: unknown option \"-x\"\nUsage: yorl-update\n"},
      {{"--force"}, 2, "yorl-update: unknown option \"--force\"\nUsage: yorl-update\n"},
      {{"/H"}, 2, "yorl-update: unknown option \"/H\"\nUsage: yorl-update\n"},
      {{"YORL.CFG"}, 2, "yorl-update: takes no arguments (\"YORL.CFG\")\nUsage: yorl-update\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempBoard board;
    ASSERT_TRUE(board.write("YORL.CFG", cfg_image(2, 0)));
    RunOptions opt;
    opt.args = c.args;
    RunResult r = run_program(board, "update", opt);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(r.out.rfind("Usage: yorl-update\n", 0), 0u) << r.out;
      EXPECT_TRUE(has(r.out, "-h, --help")) << r.out;
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
    EXPECT_EQ(board.read("YORL.CFG"), cfg_image(2, 0));
  }
}

TEST(Update, LowerCaseFileNameIsTheSameFile) {
  TempBoard board;
  ASSERT_TRUE(board.write("yorl.cfg", cfg_image(2, 0)));
  RunResult r = run_program(board, "update", {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "YORL.CFG updated!\n\n");
  EXPECT_EQ(board.read("yorl.cfg").substr(10, 2), std::string("\x03\x00", 2));
  EXPECT_FALSE(board.exists("YORL.CFG"));
}

TEST(Update, NoFileDoesNothingSilently) {
  TempBoard board;
  board.mkdirs("WORK");
  // A configuration file elsewhere is not the current directory's.
  ASSERT_TRUE(board.write("YORL.CFG", cfg_image(2, 0)));
  RunOptions opt;
  opt.cwd = board.host("WORK");
  RunResult r = run_program(board, "update", opt);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(board.exists("WORK/YORL.CFG"));
  EXPECT_FALSE(board.exists("WORK/yorl.cfg"));
  EXPECT_EQ(board.read("YORL.CFG"), cfg_image(2, 0));
}

// A current directory that no drive of YORL_DRIVES holds: its own YORL.CFG
// (in any case) is the file, and the drive C: root's, which a DOS path
// "yorl.cfg" would lead to there, stays as it is.
TEST(Update, FolderOutsideTheDrivesWorksOnItsOwnFile) {
  struct Case {
    const char* name;  // the file's host name in the folder, "" none
    const char* out;
  };
  const Case cases[] = {
      {"YORL.CFG", "YORL.CFG updated!\n\n"},
      {"yorl.cfg", "YORL.CFG updated!\n\n"},
      {"Yorl.Cfg", "YORL.CFG updated!\n\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempBoard board;    // drive C:
    TempBoard outside;  // the current directory, in no drive
    ASSERT_TRUE(board.write("YORL.CFG", cfg_image(2, 0)));
    if (*c.name != 0) {
      ASSERT_TRUE(outside.write(c.name, cfg_image(1, 0)));
    }
    RunOptions opt;
    opt.cwd = outside.root();
    RunResult r = run_program(board, "update", opt);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(board.read("YORL.CFG"), cfg_image(2, 0)) << "drive C:'s root";
    if (*c.name != 0) {
      std::string expect = cfg_image(1, 0);
      expect[10] = '\x03';
      EXPECT_EQ(outside.read(c.name), expect);
    } else {
      EXPECT_FALSE(outside.exists("YORL.CFG"));
      EXPECT_FALSE(outside.exists("yorl.cfg"));
    }
  }
}

}  // namespace
}  // namespace yorl::test
