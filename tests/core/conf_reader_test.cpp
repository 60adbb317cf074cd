// The conference reader both programs share: what it tells its reporter
// (each failed open with its attempt number, then the failure), the table it
// fills (index settings from CONFINFO.DAT's bytes, records of an earlier
// read replaced), the board's names, and a heap that runs out.
#include "core/conf_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "core/confinfo.h"
#include "platform/dos_path.h"
#include "platform/heap.h"
#include "support/e2e.h"

namespace yorl {
namespace {

// Shared by the tests because record is a plain function and has no state of its own. SetUp clears
// it, but a test that reads more than once has to clear it in between.
std::vector<std::pair<int, int>> told;

// The paths told, in the same order as the events. SetUp does not clear this list, so a test that
// looks at it clears it first.
std::vector<std::string> paths;

void record(ConfReadEvent event, int attempt, std::string_view path) {
  told.push_back({event, attempt});
  // Stores a copy, since a string_view need not stay valid after the call.
  paths.emplace_back(path);
}

const ConfReporter kReporter = {record, 0};

// PCBOARD.DAT with the sysop on line 2, CNAMES on line 31, the board's name
// on line 94.
std::string pcboard_dat(const std::string& cnames) {
  std::string out;
  // All 94 lines are written because the reader finds its values by line number; the board's name
  // is on the last one. Lines without a meaning here hold "0".
  for (int n = 1; n <= 94; ++n) {
    const std::string line = n == 2 ? "David" : n == 31 ? cnames : n == 94 ? "The Coast BBS" : "0";
    out += line + "\r\n";
  }
  return out;
}

// One conference takes 33 lines, the name first. Blocks joined together make a file of several
// conferences, in table order.
std::string cnames_block(const std::string& name) {
  std::string out = name + "\r\n";
  for (int n = 2; n <= 33; ++n) out += "0\r\n";
  return out;
}

// Gives each test a temporary board as drive C and a PCBDAT that points into it, plus an empty
// table. The drive map, the heap budget and the environment belong to the whole process, so
// TearDown has to put them back for the tests that follow.
class ConfReader : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::set_drive_map({platform::Mount{'C', board_.root()}});
    ::setenv("PCBDAT", "C:\\PCB\\PCBOARD.DAT", 1);
    told.clear();
  }
  void TearDown() override {
    release_conferences(table_, &count_);
    platform::set_heap_budget(0);
    ::unsetenv("PCBDAT");
    platform::set_drive_map({platform::Mount{'C', "/"}});
  }
  test::TempBoard board_;
  conflist* table_[kMaxConfs] = {};
  int16_t count_ = 0;
};

TEST_F(ConfReader, FillsTheTableWithTheIndexSettings) {
  ASSERT_TRUE(board_.write("PCB/PCBOARD.DAT", pcboard_dat("C:\\PCB\\CNAMES")));
  ASSERT_TRUE(board_.write("PCB/CNAMES", cnames_block("Main Board") + cnames_block("Games")));
  conflist indexed;
  indexed.index_name = "C:\\IDX\\GAMES";
  indexed.use_indexing = 1;
  // CONFINFO records go with conferences by position: the second one carries the index settings
  // that must appear in table_[1].
  const std::vector<conflist> records = {conflist(), indexed};
  const std::vector<uint8_t> confinfo = encode_confinfo(records);
  PcbNames names;
  ASSERT_EQ(read_conferences(kReporter, confinfo, table_, &count_, &names), kConfReadOk);
  EXPECT_TRUE(told.empty());
  ASSERT_EQ(count_, 2);
  EXPECT_EQ(table_[0]->name, "Main Board");
  EXPECT_EQ(table_[1]->name, "Games");
  EXPECT_EQ(table_[1]->index_name, "C:\\IDX\\GAMES");
  EXPECT_EQ(table_[1]->use_indexing, 1);
  EXPECT_TRUE(names.read);
  EXPECT_EQ(names.sysop, "David");
  EXPECT_EQ(names.bbs_name, "The Coast BBS");
  // A second read replaces the records.
  ASSERT_TRUE(board_.write("PCB/CNAMES", cnames_block("Only")));
  // Empty CONFINFO bytes and a null pointer for the names are both accepted.
  ASSERT_EQ(read_conferences(kReporter, {}, table_, &count_, nullptr), kConfReadOk);
  EXPECT_EQ(count_, 1);
  EXPECT_EQ(table_[0]->name, "Only");
  // The slot behind the new count is set to null, so nothing is left pointing at a record of the
  // first read.
  EXPECT_EQ(table_[1], nullptr);
}

TEST_F(ConfReader, TellsEachFailure) {
  struct Case {
    const char* what;
    const char* cnames;  // line 31 of PCBOARD.DAT; nullptr: no PCBOARD.DAT
    int16_t result;
    std::vector<std::pair<int, int>> told;
  } cases[] = {
      {"no PCBOARD.DAT", nullptr, kConfNoPcbDat, {{kConfPcbDatMissing, 0}}},
      {"CNAMES missing", "C:\\PCB\\NONE", kConfSetupFailed, {{kConfCnamesMissing, 0}}},
      {"CNAMES unopenable",
       "C:\\PCB\\CNAME?",
       kConfCnamesFailed,
       {{kConfCnamesOpenFail, 0},
        {kConfCnamesOpenFail, 1},
        {kConfCnamesOpenFail, 2},
        {kConfCnamesOpenFail, 3},
        {kConfCnamesOpenFail, 4},
        {kConfCnamesOpenFail, 5}}},
  };
  ASSERT_TRUE(board_.write("PCB/CNAMES", cnames_block("Main Board")));
  for (const Case& c : cases) {
    told.clear();
    // Removes the file of the case before, so that the case without a PCBOARD.DAT really has none.
    std::remove(board_.host("PCB/PCBOARD.DAT").c_str());
    if (c.cnames != nullptr) {
      ASSERT_TRUE(board_.write("PCB/PCBOARD.DAT", pcboard_dat(c.cnames)));
    }
    PcbNames names;
    EXPECT_EQ(read_conferences(kReporter, {}, table_, &count_, &names), c.result) << c.what;
    EXPECT_EQ(told, c.told) << c.what;
    // The names come from PCBOARD.DAT, so they are filled in even when the CNAMES step then fails.
    EXPECT_EQ(names.read, c.cnames != nullptr) << c.what;
    EXPECT_EQ(count_, 0) << c.what;
  }
  // PCBOARD.DAT that cannot be opened: five attempts.
  told.clear();
  ::setenv("PCBDAT", "C:\\PCB\\PCBOARD.D?T", 1);
  ASSERT_TRUE(board_.write("PCB/PCBOARD.DAT", pcboard_dat("C:\\PCB\\CNAMES")));
  EXPECT_EQ(read_conferences(kReporter, {}, table_, &count_, nullptr), kConfSetupFailed);
  EXPECT_EQ(told.size(), 5u);
  // Attempts are numbered from 0, so the fifth is 4. CNAMES gets one more try: its case above ends
  // at 5.
  EXPECT_EQ(told.back(), (std::pair<int, int>{kConfPcbDatOpenFail, 4}));
}

// The reporter is told the file concerned, and the line a program without
// a screen prints names it with its host path and what to set.
TEST_F(ConfReader, CommandLineLinesNameTheFile) {
  ::setenv("PCBDAT", "C:\\PCB\\NONE.DAT", 1);
  paths.clear();
  EXPECT_EQ(read_conferences(kReporter, {}, table_, &count_, nullptr), kConfNoPcbDat);
  EXPECT_EQ(paths, std::vector<std::string>{"C:\\PCB\\NONE.DAT"});
  ASSERT_TRUE(board_.write("PCB/PCBOARD.DAT", pcboard_dat("C:\\PCB\\GONE")));
  ::setenv("PCBDAT", "C:\\PCB\\PCBOARD.DAT", 1);
  paths.clear();
  EXPECT_EQ(read_conferences(kReporter, {}, table_, &count_, nullptr), kConfSetupFailed);
  EXPECT_EQ(paths, std::vector<std::string>{"C:\\PCB\\GONE"});

  // Each text is a part the line must contain, not the whole line. A drive that is not mapped has
  // no host path, so its case expects the reason instead.
  struct Case {
    ConfReadEvent event;
    int attempt;
    const char* path;
    std::string want;
  } cases[] = {
      {kConfPcbDatMissing, 0, "", "PCBDAT is not set: set it to PCBoard's PCBOARD.DAT, a DOS path"},
      {kConfPcbDatMissing, 0, "C:\\PCB\\NONE.DAT",
       "PCBoard's PCBOARD.DAT was not found: PCBDAT is \"C:\\PCB\\NONE.DAT\" (host path " +
           board_.host("PCB/NONE.DAT") + "); set PCBDAT to the file, a DOS path"},
      {kConfPcbDatMissing, 0, "Q:\\PCBOARD.DAT",
       "PCBDAT is \"Q:\\PCBOARD.DAT\" (a drive YORL_DRIVES does not map)"},
      {kConfPcbDatOpenFail, 2, "C:\\PCB\\PCBOARD.DAT", "; attempt 3 of 5"},
      {kConfCnamesOpenFail, 5, "C:\\PCB\\CNAMES", "; attempt 6 of 6"},
      {kConfCnamesMissing, 0, "C:\\PCB\\GONE",
       "the CNAMES file that PCBOARD.DAT names on its line 31, \"C:\\PCB\\GONE\" (host path " +
           board_.host("PCB/GONE") + "), was not found"},
  };
  // Attempts are counted from 0 but printed from 1: 2 becomes "attempt 3 of 5" and 5 becomes
  // "attempt 6 of 6".
  for (const Case& c : cases) {
    const std::string line = conf_read_line(c.event, c.attempt, c.path);
    EXPECT_NE(line.find(c.want), std::string::npos) << line;
    EXPECT_EQ(line.find("AUTOEXEC"), std::string::npos) << line;
  }
}

// The count is set once the whole read has succeeded, so after a failure it stays at 0 although
// some records are already in the table. Code that goes by the count sees no half-read list.
TEST_F(ConfReader, NoMemoryKeepsTheCount) {
  ASSERT_TRUE(board_.write("PCB/PCBOARD.DAT", pcboard_dat("C:\\PCB\\CNAMES")));
  std::string many;
  for (int i = 0; i < 400; ++i) many += cnames_block("Conference " + std::to_string(i));
  ASSERT_TRUE(board_.write("PCB/CNAMES", many));
  // Set after the files are written, so that the limit falls on the read. 4096 bytes hold at least
  // one record but not 400.
  platform::set_heap_budget(4096);
  EXPECT_EQ(read_conferences(kReporter, {}, table_, &count_, nullptr), kConfNoMemory);
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{kConfAllocFail, 0}}));
  EXPECT_EQ(count_, 0);
  EXPECT_NE(table_[0], nullptr) << "the records stored so far stay";
}

}  // namespace
}  // namespace yorl
