// The real programs on the demo board: PCBoard's entries of an upload DIR
// file reach the upload area and stay in PCBoard's listing, also when the
// file was made after the takeover (no record of it in WRITTEN.LST), and
// when the upload file that brought an entry too was damaged, and when
// the sysop listed the upload before its entry came.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace yorl {
namespace {

using json = nlohmann::json;
using test::has;
using test::RunOptions;
using test::RunResult;
using test::TempBoard;

// The Main Board's public upload area and its files.
constexpr int kUploadArea = 6;
const char kUploadDir[] = "PCB/GEN/UPLOAD";
const char kUploadPath[] = "PCB/UPLOAD/MAIN/";

class UploadIntakeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult r = test::make_demo(board_);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  RunOptions options() const {
    RunOptions o;
    o.cwd = board_.host("YORL");
    o.env["YORL_DIR"] = "C:\\YORL";
    o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    o.env["YORL_POPUP_LOG"] = board_.host(".popups");
    return o;
  }
  RunResult yorl(const std::string& keys, std::vector<std::string> args = {}) {
    RunOptions o = options();
    o.keys = keys;
    o.args = std::move(args);
    return test::run_program(board_, "yorl", o);
  }
  RunResult yorlproc(const std::string& name) {
    RunOptions o = options();
    o.args = {"C:\\PCB\\UPLOAD\\MAIN\\" + name, "UPLOAD"};
    return test::run_program(board_, "yorlproc", o);
  }
  RunResult files(std::vector<std::string> args) {
    RunOptions o = options();
    o.args = std::move(args);
    return test::run_program(board_, "yorl-files", o);
  }
  // "NAME.EXT" -> description lines of the upload area's file entries, the
  // waiting ones too, as yorl-files lists them; a name listed twice fails.
  std::map<std::string, std::vector<std::string>> uploads() {
    RunResult r = files({"list", "--area", std::to_string(kUploadArea), "--format", "json"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::vector<std::string>> out;
    const json doc = json::parse(r.out, nullptr, false);
    if (doc.is_discarded()) {
      ADD_FAILURE() << r.out;
      return out;
    }
    for (const json& e : doc["entries"]) {
      if (e["type"] != "file") continue;
      std::string name = e["name"].get<std::string>();
      if (!e["ext"].get<std::string>().empty()) name += "." + e["ext"].get<std::string>();
      EXPECT_EQ(out.count(name), 0u) << name << " listed twice";
      out[name] = e["description"].get<std::vector<std::string>>();
    }
    return out;
  }
  // WRITTEN.LST without the record of one file: as if YORL never wrote it.
  void forget_record(const std::string& dos_path) {
    const std::string list = board_.read("YORL/WRITTEN.LST");
    std::string kept;
    for (size_t at = 0; at < list.size();) {
      size_t end = list.find('\n', at);
      end = end == std::string::npos ? list.size() : end + 1;
      const std::string line = list.substr(at, end - at);
      if (!has(line, " " + dos_path + "\r") && !has(line, " " + dos_path + "\n")) kept += line;
      at = end;
    }
    ASSERT_NE(kept, list) << "no record of " << dos_path;
    ASSERT_TRUE(board_.write("YORL/WRITTEN.LST", kept));
  }
  // An upload as PCBoard makes it: the file in the upload path, its entry
  // appended to the upload DIR file.
  void pcboard_upload(const std::string& name, const std::string& size,
                      const std::vector<std::string>& desc) {
    ASSERT_TRUE(board_.write(kUploadPath + name, std::string(std::stoul(size), 'u')));
    std::string entry = name + std::string(12 - name.size(), ' ') +
                        std::string(9 - size.size(), ' ') + size + "  12-18-26  " + desc[0] +
                        "\r\n";
    for (size_t k = 1; k < desc.size(); ++k)
      entry += std::string(31, ' ') + "| " + desc[k] + "\r\n";
    ASSERT_TRUE(board_.write(kUploadDir, board_.read(kUploadDir) + entry));
  }
  TempBoard board_;
};

// PCBoard makes a conference's upload DIR file at its first upload, so one
// made after the takeover has no record. Its entries are taken in as those
// PCBoard appends to a known one, and the file is then rewritten without a
// question and without losing one of them: by yorl --generate, and by a
// File Manager visit of the upload area.
struct Rewrite {
  const char* what;
  std::vector<std::string> args;
  const char* keys;
  int status;
};

class UploadAreaRewrite : public UploadIntakeRun, public ::testing::WithParamInterface<Rewrite> {};

TEST_P(UploadAreaRewrite, AFileYorlNeverWroteIsTakenInWithEveryEntry) {
  const Rewrite& c = GetParam();
  const std::map<std::string, std::vector<std::string>> callers = {
      {"GUPA.ZIP", {"A first upload", "Uploaded by: Ann Caller"}},
      {"GUPB.ZIP", {"A second upload", "Uploaded by: Bob Caller"}},
  };
  std::map<std::string, std::vector<std::string>> before = uploads();
  forget_record("C:\\PCB\\GEN\\UPLOAD");
  for (const auto& [name, desc] : callers) pcboard_upload(name, "11", desc);
  // A change of the area, so its DIR file is written again.
  const RunResult d =
      files({"describe", std::to_string(kUploadArea), "PIERFISH.TXT", "--desc", "Pier notes"});
  ASSERT_EQ(d.status, 0) << d.err;
  const RunResult r = yorl(c.keys, c.args);
  EXPECT_EQ(r.status, c.status) << r.err;
  const std::string said = r.err + board_.read(".popups");
  EXPECT_FALSE(has(said, "changed outside")) << said;
  const std::string dir = board_.read(kUploadDir);
  before["PIERFISH.TXT"] = {"Pier notes"};
  std::map<std::string, std::vector<std::string>> want = before;
  for (const auto& [name, desc] : callers) {
    EXPECT_EQ(test::count_of(dir, name + " "), 1u) << dir;
    EXPECT_TRUE(has(dir, desc[1])) << dir;
    want[name] = desc;
  }
  for (const auto& [name, desc] : before) EXPECT_EQ(test::count_of(dir, name + " "), 1u) << dir;
  EXPECT_EQ(uploads(), want);
  // Once taken in, a second run finds nothing more to take.
  const RunResult again = yorl("", {"--generate"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(board_.read(kUploadDir), dir);
  EXPECT_EQ(uploads(), want);
}

// Ten bytes inserted into an upload's entry in the upload file, as a disk
// error or a stray write would, at a table of places: the damaged entry is
// never listed beside the whole one PCBoard's upload DIR file holds, nor is
// it listed cut short or with the bytes in its text. Read by a File Manager
// visit and by yorl --generate.
TEST_P(UploadAreaRewrite, DamageInAWaitingUploadListsItOnceAndWhole) {
  const Rewrite& c = GetParam();
  struct Case {
    const char* name;
    const char* what;
    size_t at;         // in the entry's lines: header, then its description lines
    const char* said;  // what the popup says besides "damaged"
  };
  const Case cases[] = {
      {"NEWUP3.ZIP", "inside the header's name", 5, "skipped"},
      {"NEWUP4.ZIP", "in a description line's zero tail", 50 + 20, "skipped"},
      {"NEWUP5.ZIP", "in a description line's text", 50 + 4 + 7,
       "with the line before them: it may hold"},
      {"NEWUP6.ZIP", "at a line end", 100, "skipped"},
  };
  int run = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<std::string> desc = {"A third upload", "Uploaded by: Cy Caller",
                                           "with a last line"};
    pcboard_upload(k.name, "33", desc);
    const std::string before = board_.read("YORL/MAIN/PUBDIR.ADB");
    ASSERT_EQ(yorlproc(k.name).status, 0);
    std::string pub = board_.read("YORL/MAIN/PUBDIR.ADB");
    ASSERT_EQ(pub.size(), before.size() + 4 * 50);
    pub.insert(before.size() + k.at, "0123456789");
    ASSERT_TRUE(board_.write("YORL/MAIN/PUBDIR.ADB", pub));
    ASSERT_TRUE(board_.write(".popups", ""));
    const RunResult d = files({"describe", std::to_string(kUploadArea), "PIERFISH.TXT", "--desc",
                               "Pier notes " + std::to_string(++run)});
    ASSERT_EQ(d.status, 0) << d.err;
    yorl(c.keys, c.args);
    const std::string dir = board_.read(kUploadDir);
    EXPECT_EQ(test::count_of(dir, std::string(k.name) + " "), 1u) << dir;
    for (const std::string& line : desc)
      EXPECT_EQ(test::count_of(dir, line), static_cast<size_t>(run)) << dir;
    EXPECT_FALSE(has(dir, "0123456789")) << dir;
    const auto now = uploads();
    ASSERT_EQ(now.count(k.name), 1u);
    EXPECT_EQ(now.at(k.name), desc);
    const std::string popups = board_.read(".popups");
    EXPECT_TRUE(has(popups, "damaged")) << popups;
    EXPECT_TRUE(has(popups, k.said)) << popups;
    // Nothing is left to do.
    const RunResult again = yorl("", {"--generate"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(board_.read(kUploadDir), dir);
  }
}

// The sysop lists an upload the File Manager shows as an unlisted file
// before its entry comes (PCBoard wrote it late, or the upload run waited
// in the queue). The entry that comes then never lists the file a second
// time: it takes the place of the sysop's entry while that has only the
// default description, and the sysop's own description stays.
TEST_P(UploadAreaRewrite, AnUploadTheSysopListedFirstIsListedOnce) {
  const Rewrite& c = GetParam();
  const std::vector<std::string> caller = {"Tide tables", "Uploaded by: Cy Caller"};
  struct Case {
    const char* what;
    std::string sysop;  // the description the sysop gave; "" none
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"listed with the default description", "", caller},
      {"described by the sysop", "Tides of 1996, by the sysop", {"Tides of 1996, by the sysop"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string gupc = std::string(kUploadPath) + "GUPC.ZIP";
    ASSERT_TRUE(board_.write(gupc, std::string(11, 'u')));
    // Area 6's File Manager: GUPC.ZIP, the fourth row, listed; saved.
    RunResult r =
        yorl("DOWN DOWN DOWN DOWN DOWN ENTER WAIT DOWN DOWN DOWN \"L\" ESC \"y\" WAIT ESC");
    ASSERT_EQ(r.status, 1) << r.err;
    ASSERT_EQ(uploads().at("GUPC.ZIP"), std::vector<std::string>{"No description given"});
    if (!k.sysop.empty()) {
      ASSERT_EQ(files({"describe", "6", "GUPC.ZIP", "--desc", k.sysop}).status, 0);
      ASSERT_EQ(yorl("", {"--generate"}).status, 0);
    }
    // The upload's entry comes: in PCBoard's upload DIR file and, by the
    // upload processor, in the upload file.
    std::filesystem::remove(board_.host(gupc));
    pcboard_upload("GUPC.ZIP", "11", caller);
    ASSERT_EQ(yorlproc("GUPC.ZIP").status, 0);
    // A change of the area, so its DIR file is written again.
    ASSERT_EQ(files({"describe", "6", "PIERFISH.TXT", "--desc", "Pier notes"}).status, 0);
    r = yorl(c.keys, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string dir = board_.read(kUploadDir);
    EXPECT_EQ(test::count_of(dir, "GUPC.ZIP "), 1u) << dir;
    EXPECT_TRUE(has(dir, k.want.back())) << dir;
    EXPECT_EQ(uploads().at("GUPC.ZIP"), k.want);
    // Back to the start for the next case.
    ASSERT_EQ(files({"remove", "6", "GUPC.ZIP"}).status, 0)
        << files({"remove", "6", "GUPC.ZIP"}).err;
    ASSERT_EQ(yorl("", {"--generate"}).status, 0);
  }
}

// The same without any other change of the area: the entry that comes
// after the sysop listed the file takes the place of the sysop's or is
// left out, so PCBoard's upload DIR file, which holds both, lists the file
// twice until it is written again. A File Manager visit that takes the
// entry in leaves the file due: its leave writes it, and yorl --generate
// then finds nothing more to do. With no visit, yorlproc's run leaves the
// file due, and the next listing run writes it.
TEST_F(UploadIntakeRun, AnUploadTheSysopListedFirstLeavesTheDirFileDue) {
  const std::vector<std::string> caller = {"Tide tables", "Uploaded by: Cy Caller"};
  struct Case {
    const char* what;
    std::string sysop;  // the description the sysop gave; "" none
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"listed with the default description", "", caller},
      {"described by the sysop", "Tides of 1996, by the sysop", {"Tides of 1996, by the sysop"}},
  };
  struct Then {
    const char* what;
    const char* keys;  // a File Manager visit, or none: a listing run
    int status;
  };
  const Then thens[] = {
      {"a File Manager visit", "DOWN DOWN DOWN DOWN DOWN ENTER WAIT ESC WAIT ESC", 1},
      {"a listing run", "", 0}};
  for (const Case& k : cases)
    for (const Then& t : thens) {
      SCOPED_TRACE(std::string(k.what) + ", then " + t.what);
      const std::string gupc = std::string(kUploadPath) + "GUPC.ZIP";
      ASSERT_TRUE(board_.write(gupc, std::string(11, 'u')));
      RunResult r =
          yorl("DOWN DOWN DOWN DOWN DOWN ENTER WAIT DOWN DOWN DOWN \"L\" ESC \"y\" WAIT ESC");
      ASSERT_EQ(r.status, 1) << r.err;
      if (!k.sysop.empty()) {
        ASSERT_EQ(files({"describe", "6", "GUPC.ZIP", "--desc", k.sysop}).status, 0);
        ASSERT_EQ(yorl("", {"--generate"}).status, 0);
      }
      ASSERT_EQ(test::count_of(board_.read(kUploadDir), "GUPC.ZIP "), 1u);
      std::filesystem::remove(board_.host(gupc));
      pcboard_upload("GUPC.ZIP", "11", caller);
      ASSERT_EQ(yorlproc("GUPC.ZIP").status, 0);
      r = *t.keys != '\0' ? yorl(t.keys) : yorl("", {"--generate"});
      EXPECT_EQ(r.status, t.status) << r.err;
      const std::string dir = board_.read(kUploadDir);
      EXPECT_EQ(test::count_of(dir, "GUPC.ZIP "), 1u) << dir;
      EXPECT_TRUE(has(dir, k.want.back())) << dir;
      EXPECT_EQ(uploads().at("GUPC.ZIP"), k.want);
      EXPECT_FALSE(has(board_.read(".popups"), "changed outside")) << board_.read(".popups");
      EXPECT_EQ(yorl("", {"--generate"}).status, 0);
      EXPECT_EQ(board_.read(kUploadDir), dir);
      ASSERT_EQ(files({"remove", "6", "GUPC.ZIP"}).status, 0);
      ASSERT_EQ(yorl("", {"--generate"}).status, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ByEachWriter, UploadAreaRewrite,
    ::testing::Values(
        Rewrite{"generate", {"--generate"}, "", 0},
        // Down to the upload area, its File Manager, leave it
        // and the program.
        Rewrite{"FileManager", {}, "DOWN DOWN DOWN DOWN DOWN ENTER WAIT ESC WAIT ESC", 1}),
    [](const ::testing::TestParamInfo<Rewrite>& i) { return std::string(i.param.what); });

// A file YORL never wrote that holds more than entries (a line of text of
// the sysop's): its entries are taken in all the same, and the file it
// replaces is kept in the backup folder.
TEST_F(UploadIntakeRun, AnUploadAreaRewriteWithTextIsKeptInTheBackupFolder) {
  forget_record("C:\\PCB\\GEN\\UPLOAD");
  ASSERT_TRUE(board_.write(kUploadDir, "  Uploads of the week\r\n" + board_.read(kUploadDir)));
  pcboard_upload("GUPA.ZIP", "11", {"A first upload", "Uploaded by: Ann Caller"});
  ASSERT_EQ(
      files({"describe", std::to_string(kUploadArea), "PIERFISH.TXT", "--desc", "Pier"}).status, 0);
  const std::string old = board_.read(kUploadDir);
  const RunResult r = yorl("", {"--generate"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::count_of(board_.read(kUploadDir), "GUPA.ZIP "), 1u) << board_.read(kUploadDir);
  EXPECT_EQ(board_.read("YORL/BACKUP/C/PCB/GEN/UPLOAD"), old);
  const auto now = uploads();
  ASSERT_EQ(now.count("GUPA.ZIP"), 1u);
  EXPECT_EQ(now.at("GUPA.ZIP"),
            (std::vector<std::string>{"A first upload", "Uploaded by: Ann Caller"}));
}

}  // namespace
}  // namespace yorl
