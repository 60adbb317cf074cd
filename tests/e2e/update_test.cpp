// End-to-end tests of update, the configuration updater: the real binary run
// in a temporary directory with and without a YORL.CFG.
#include <string>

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
  const Case cases[] = {
      {"version 2", cfg_image(2, 0)},         {"version 1", cfg_image(1, 0)},
      {"already current", cfg_image(3, 0)},   {"high byte set", cfg_image(3, 1)},
      {"longer file", cfg_image(2, 0, 1500)},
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

}  // namespace
}  // namespace yorl::test
