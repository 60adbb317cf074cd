// End-to-end runs of yorl-files on the demo board: what each command
// prints (JSON read back by a JSON parser), add and scan with and without
// FILE_ID.DIZ descriptions, names listed already, the pending file taken in
// by yorl and by yorl --generate, --write-dir beside a yorl that holds the
// area, import and export round trips of every format, damaged FILES.BBS
// lines, and runs at once while yorl keeps loading and saving the same area.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/area_record.h"
#include "core/dir_line.h"
#include "support/e2e.h"

namespace yorl {
namespace {

using nlohmann::json;
using test::has;
using test::RunOptions;
using test::RunResult;
using test::TempBoard;

struct FilesOnDemo : ::testing::Test {
  void SetUp() override {
    RunResult r = test::make_demo(board);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::map<std::string, std::string> env() const {
    return {{"YORL_DIR", "C:\\YORL"}, {"PCBDAT", "C:\\PCB\\PCBOARD.DAT"}};
  }
  RunResult files(std::vector<std::string> args) const {
    RunOptions o;
    o.args = std::move(args);
    o.cwd = board.host("YORL");
    o.env = env();
    return test::run_program(board, "yorl-files", o);
  }
  RunResult yorl(const std::string& keys, std::vector<std::string> args = {}) const {
    RunOptions o;
    o.keys = keys;
    o.args = std::move(args);
    o.cwd = board.host("YORL");
    o.env = env();
    return test::run_program(board, "yorl", o);
  }
  // The entries of an area as `list --area N --format json` gives them.
  json entries(int area_number) const {
    RunResult r = files({"list", "--area", std::to_string(area_number), "--format", "json"});
    EXPECT_EQ(r.status, 0) << r.err;
    json doc = json::parse(r.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << r.out;
    return doc.is_discarded() ? json::array() : doc["entries"];
  }
  // "NAME.EXT" -> description lines of the file entries.
  std::map<std::string, std::vector<std::string>> files_of(int area_number) const {
    std::map<std::string, std::vector<std::string>> out;
    for (const json& e : entries(area_number)) {
      if (e["type"] != "file") continue;
      std::string name = e["name"].get<std::string>();
      if (!e["ext"].get<std::string>().empty()) name += "." + e["ext"].get<std::string>();
      EXPECT_EQ(out.count(name), 0u) << name << " listed twice";
      out[name] = e["description"].get<std::vector<std::string>>();
    }
    return out;
  }
  void copy(const std::string& from, const std::string& to) const {
    ASSERT_TRUE(board.write(to, board.read(from))) << to;
  }

  TempBoard board;
};

const char kUtil[] = "PCB/DL/UTIL/";
const char kPending[] = "YORL/MAIN/DIR0000.NEW";

// list: the areas as text, JSON and CSV; an area's entries; --help of every
// command; bad usage.
TEST_F(FilesOnDemo, ListPrintsAreasAndEntries) {
  RunResult t = files({"list"});
  EXPECT_EQ(t.status, 0) << t.err;
  EXPECT_TRUE(has(t.out, "   1  General Utilities")) << t.out;
  EXPECT_TRUE(has(t.out, "C:\\PCB\\DL\\UTIL")) << t.out;

  RunResult j = files({"list", "--format", "json"});
  ASSERT_EQ(j.status, 0) << j.err;
  const json doc = json::parse(j.out);
  EXPECT_EQ(doc["conference"], 0);
  ASSERT_EQ(doc["areas"].size(), 7u);
  const json& a1 = doc["areas"][0];
  EXPECT_EQ(a1["area"], 1);
  EXPECT_EQ(a1["name"], "General Utilities");
  EXPECT_EQ(a1["path1"], "C:\\PCB\\DL\\UTIL");
  EXPECT_EQ(a1["dirfile"], "C:\\PCB\\GEN\\DIR1");
  EXPECT_EQ(a1["num_files"], 3);
  EXPECT_EQ(a1["sort_key1"], "Filename");
  EXPECT_EQ(doc["areas"][5]["name"], "Public Uploads");

  RunResult c = files({"--conference", "0", "list", "--format", "csv"});
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.out.rfind("area,name,description,path1,path2,path3,dirfile,newest_date,", 0), 0u)
      << c.out;

  // The area by name; its percent and text lines, the files in order.
  const json e = entries(1);
  RunResult by_name = files({"list", "--area", "general utilities", "--format", "json"});
  EXPECT_EQ(json::parse(by_name.out)["entries"], e);
  ASSERT_EQ(e.size(), 5u) << e.dump();
  EXPECT_EQ(e[0]["type"], "percent");
  EXPECT_EQ(e[0]["text"], "%C:\\PCB\\GEN\\UTILHEAD");
  EXPECT_EQ(e[1]["type"], "text");
  EXPECT_EQ(e[4]["name"], "UNDEL30");
  EXPECT_EQ(e[4]["date"], "1996-01-20");
  EXPECT_EQ(e[4]["size"], 404);
  EXPECT_EQ(e[4]["description"], json({"UNDEL 3.0 - brings back deleted files",
                                       "while their clusters are still free."}));
  EXPECT_EQ(e[4]["pending"], false);
  // The upload waiting in the upload file shows, marked.
  bool waiting = false;
  for (const json& u : entries(6)) waiting = waiting || u["pending"] == true;
  EXPECT_TRUE(waiting);

  RunResult text = files({"list", "--area", "1"});
  EXPECT_TRUE(has(text.out,
                  "UNDEL30.ZIP       404  01-20-96  UNDEL 3.0 - brings back deleted "
                  "files\n                               | while their clusters"))
      << text.out;

  for (const char* cmd :
       {"list", "add", "scan", "import", "export", "dupes", "move", "remove", "describe"}) {
    RunResult h = files({cmd, "--help"});
    EXPECT_EQ(h.status, 0) << cmd;
    EXPECT_EQ(h.out.rfind(std::string("Usage: yorl-files ") + cmd, 0), 0u) << h.out;
  }
  const auto before = test::snapshot(board);
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"frobnicate"},
                                              {"list", "--area", "99"},
                                              {"list", "--area", "Nope"},
                                              {"add", "1"},
                                              {"scan", "1", "--desc", "x"},
                                              {"list", "--format", "xml"},
                                              {"--conference", "7", "list"},
                                              {"export", "1", "--format", "pcboard-dir"}}) {
    RunResult r = files(bad);
    EXPECT_EQ(r.status, 2) << bad[0] << " " << r.out;
    EXPECT_EQ(r.err.rfind("yorl-files: ", 0), 0u) << r.err;
  }
  const auto after = test::snapshot(board);
  EXPECT_TRUE(before == after);
}

// add: size and date from the disk, the description given, from the DIZ or
// the default one; a name listed already is refused unless --replace; a
// file outside the area's paths ends the run with 2 and adds nothing. yorl
// takes the pending file in when it opens the area and writes the DIR file.
TEST_F(FilesOnDemo, AddWithAndWithoutDizThenYorlTakesThemIn) {
  copy(std::string(kUtil) + "UNDEL30.ZIP", std::string(kUtil) + "DIZNEW.ZIP");
  copy(std::string(kUtil) + "UNDEL30.ZIP", std::string(kUtil) + "PLAIN.ZIP");
  copy(std::string(kUtil) + "UNDEL30.ZIP", std::string(kUtil) + "GIVEN.ZIP");

  RunResult r = files({"add", "1", "DIZNEW.ZIP", "--diz"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, board.host(kPending) + "\n");
  EXPECT_EQ(
      files({"add", "General Utilities", board.host(std::string(kUtil) + "PLAIN.ZIP")}).status, 0);
  // A long description with an accented letter (UTF-8, read as UTF-8 in the
  // C locale too), wrapped at 45 columns.
  r = files({"add", "1", "C:\\PCB\\DL\\UTIL\\GIVEN.ZIP", "--desc",
             "Caf\xC3\xA9 tools: a description much longer than one database line can hold"});
  EXPECT_EQ(r.status, 0) << r.err;

  auto listed = files_of(1);
  EXPECT_EQ(listed["DIZNEW.ZIP"],
            (std::vector<std::string>{"UNDEL 3.0 - brings back deleted files",
                                      "while their clusters are still free."}));
  EXPECT_EQ(listed["PLAIN.ZIP"], std::vector<std::string>{"No description given"});
  EXPECT_EQ(listed["GIVEN.ZIP"],
            (std::vector<std::string>{"Caf\xC3\xA9 tools: a description much longer than",
                                      "one database line can hold"}));

  // Listed already (in the database, or still pending): refused, nothing added.
  const std::string pending = board.read(kPending);
  for (const char* name : {"UNDEL30.ZIP", "PLAIN.ZIP"}) {
    r = files({"add", "1", name});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_TRUE(has(r.err, std::string(name) + " is listed in area 1 (General Utilities) already"))
        << r.err;
  }
  EXPECT_EQ(board.read(kPending), pending);
  // Outside the area's download paths, missing, no DOS name: 2, nothing written.
  ASSERT_TRUE(board.write("PCB/DL/TEXT/OTHER.TXT", "x"));
  ASSERT_TRUE(board.write(std::string(kUtil) + "a long name.zip", "x"));
  for (const std::string& bad : {board.host("PCB/DL/TEXT/OTHER.TXT"), std::string("NOSUCH.ZIP"),
                                 board.host(std::string(kUtil) + "a long name.zip")}) {
    r = files({"add", "1", "UNDEL30.ZIP", bad, "--replace"});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.err.rfind("yorl-files: ", 0), 0u) << r.err;
  }
  EXPECT_EQ(board.read(kPending), pending);
  // --replace puts the new entry where the old one stood.
  r = files({"add", "1", "UNDEL30.ZIP", "--replace", "--desc", "Replaced"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_of(1)["UNDEL30.ZIP"], std::vector<std::string>{"Replaced"});

  // yorl opens the area (ENTER) and leaves: the entries are in the database
  // and, after the exit, in the DIR file, sorted by name.
  RunResult y = yorl("ENTER WAIT ESC WAIT ESC");
  EXPECT_EQ(y.status, 1) << y.err;
  EXPECT_FALSE(board.exists(kPending));
  listed = files_of(1);
  EXPECT_EQ(listed.size(), 6u);
  EXPECT_EQ(listed["UNDEL30.ZIP"], std::vector<std::string>{"Replaced"});
  const std::string dir = board.read("PCB/GEN/DIR1");
  const size_t diznew = dir.find("DIZNEW.ZIP"), given = dir.find("GIVEN.ZIP"),
               plain = dir.find("PLAIN.ZIP"), undel = dir.find("UNDEL30.ZIP      404");
  ASSERT_NE(diznew, std::string::npos) << dir;
  EXPECT_TRUE(diznew < given && given < plain && plain < undel) << dir;
  EXPECT_TRUE(has(dir, "UNDEL30.ZIP       404  01-20-96  Replaced\r\n")) << dir;
}

// --desc is read in the locale's codeset and kept as CP437: the bytes the
// area's files get (FILES.BBS export, which is CP437), the text JSON gives
// back (UTF-8 in every locale), and the status: a character CP437 lacks
// gets a stand-in, a warning, and status 1 unless --force.
TEST_F(FilesOnDemo, DescriptionsInTheLocalesCodeset) {
  std::string why;
  const std::string locpath = test::latin1_locale_path(&why);
  ASSERT_FALSE(locpath.empty()) << why;
  struct Case {
    const char* lang;
    std::string desc;                // as typed in that locale
    std::vector<std::string> extra;  // options
    std::string stored;              // CP437
    std::string json;                // UTF-8
    int status;
    std::string err;  // a part of standard error ("" none)
  };
  const Case cases[] = {
      {"C.UTF-8",
       "Caf\u00e9 \"na\u00efve\" \u2591\u2592\u2593",
       {},
       "Caf\x82 \"na\x8bve\" \xb0\xb1\xb2",
       "Caf\u00e9 \"na\u00efve\" \u2591\u2592\u2593",
       0,
       ""},
      {"en_US.ISO-8859-1",
       "Caf\xe9 \"na\xefve\"",
       {},
       "Caf\x82 \"na\x8bve\"",
       "Caf\u00e9 \"na\u00efve\"",
       0,
       ""},
      {"C", "Caf\xc3\xa9", {}, "Caf\x82", "Caf\u00e9", 0, ""},
      {"C.UTF-8",
       "5 \u20ac",
       {},
       "5 EUR",
       "5 EUR",
       1,
       "yorl-files: --desc: code page 437 has no \u20ac (U+20AC), written as stand-ins: \"5 "
       "EUR\" (--force"},
      {"C.UTF-8",
       "5 \u20ac",
       {"--force"},
       "5 EUR",
       "5 EUR",
       0,
       "yorl-files: warning: --desc: code page 437 has no \u20ac (U+20AC)"},
      {"en_US.ISO-8859-1", "\xa4 5", {}, "? 5", "? 5", 1, "no \xa4 (U+00A4)"},
      {"C", "Caf\xe9", {}, "Caf?", "Caf?", 1, "no \\xE9 (no character)"},
      {"C.UTF-8", "tab\there", {}, "tab\there", "tab\there", 0, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "D" + std::to_string(++n) + ".ZIP";
    SCOPED_TRACE(std::string(c.lang) + " " + name);
    copy(std::string(kUtil) + "UNDEL30.ZIP", std::string(kUtil) + name);
    RunOptions o;
    o.args = {"add", "1", name, "--desc", c.desc};
    o.args.insert(o.args.end(), c.extra.begin(), c.extra.end());
    o.cwd = board.host("YORL");
    o.env = env();
    o.env["LANG"] = c.lang;
    o.env["LOCPATH"] = locpath;
    RunResult r = test::run_program(board, "yorl-files", o);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_TRUE(has(r.err, c.err)) << r.err;
    }
    EXPECT_EQ(files_of(1)[name], std::vector<std::string>{c.json});
    const RunResult e = files({"export", "1"});
    const size_t at = e.out.find(name + " ");
    ASSERT_NE(at, std::string::npos) << e.out;
    const std::string line = e.out.substr(at, e.out.find("\r\n", at) - at);
    EXPECT_TRUE(line.ends_with(" " + c.stored)) << line;
  }
  // The text listing follows the locale; JSON stays UTF-8 and writes the
  // tab as \t; CSV keeps the tab as it is.
  const std::string dos_text = "D1.ZIP          404";
  RunOptions o;
  o.args = {"list", "--area", "1"};
  o.cwd = board.host("YORL");
  o.env = env();
  o.env["LOCPATH"] = locpath;
  for (const auto& [lang, want] : std::vector<std::pair<std::string, std::string>>{
           {"C.UTF-8", "Caf\u00e9 \"na\u00efve\" \u2591\u2592\u2593"},
           {"en_US.ISO-8859-1", "Caf\xe9 \"na\xefve\" ###"},
           {"C", "Cafe \"naive\" ###"}}) {
    o.env["LANG"] = lang;
    RunResult l = test::run_program(board, "yorl-files", o);
    EXPECT_TRUE(has(l.out, "  " + want + "\n")) << lang << ": " << l.out;
    EXPECT_TRUE(has(l.out, "  tab\there\n")) << lang << ": " << l.out;
  }
  RunResult j = files({"list", "--area", "1", "--format", "json"});
  EXPECT_TRUE(has(j.out, "\"tab\\there\"")) << j.out;
  RunResult csv = files({"list", "--area", "1", "--format", "csv"});
  EXPECT_TRUE(has(csv.out, ",tab\there,true\n")) << csv.out;
}

// A description holding control bytes (from a DIR file) is listed with them
// shown as escapes, never sent to the terminal raw; JSON escapes them as
// JSON does.
TEST_F(FilesOnDemo, ControlBytesOfDescriptionsAreShownAsEscapes) {
  ASSERT_TRUE(board.write(std::string(kUtil) + "ESC.ZIP", "data"));
  ASSERT_TRUE(
      board.write("OUT/DIR", "ESC.ZIP             4  01-03-27  Title\x1b]0;owned\x07 here\r\n"));
  ASSERT_EQ(files({"import", "1", board.host("OUT/DIR"), "--format", "pcboard-dir"}).status, 0);
  RunResult t = files({"list", "--area", "1"});
  EXPECT_TRUE(has(t.out, "  Title^[]0;owned^G here\n")) << t.out;
  EXPECT_FALSE(has(t.out, "\x1b")) << t.out;
  RunResult j = files({"list", "--area", "1", "--format", "json"});
  EXPECT_TRUE(has(j.out, "\"Title\\u001b]0;owned\\u0007 here\"")) << j.out;
  // A message naming an argument shows its control characters too.
  RunResult bad = files({"list", "--area", "\x1b[2J"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(has(bad.err, "has no area named \"^[[2J\"")) << bad.err;
}

// scan: every unlisted file of the paths, --dry-run writing nothing, DIZ
// descriptions with --diz; yorl --generate takes the pending file in and
// writes the DIR file.
TEST_F(FilesOnDemo, ScanWithAndWithoutDizThenGenerate) {
  copy(std::string(kUtil) + "LISTFIX.ZIP", std::string(kUtil) + "SCANDIZ.ZIP");
  ASSERT_TRUE(board.write(std::string(kUtil) + "README", "plain text"));
  const auto before = test::snapshot(board);
  RunResult d = files({"scan", "1", "--dry-run"});
  EXPECT_EQ(d.status, 0) << d.err;
  EXPECT_TRUE(has(d.out, "README             10  ")) << d.out;
  EXPECT_TRUE(has(d.out, "SCANDIZ.ZIP  ")) << d.out;
  EXPECT_TRUE(has(d.out, "No description given")) << d.out;
  const auto after = test::snapshot(board);
  EXPECT_TRUE(before == after) << test::changed_files(before, after).front();

  RunResult s = files({"scan", "--all", "--diz"});
  EXPECT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.out, board.host(kPending) + "\n");
  const auto listed = files_of(1);
  EXPECT_EQ(listed.at("SCANDIZ.ZIP").front(), "LISTFIX 1.3 - repairs text files with bare");
  EXPECT_EQ(listed.at("README"), std::vector<std::string>{"No description given"});
  // A second scan finds nothing new.
  RunResult again = files({"scan", "1"});
  EXPECT_EQ(again.out, "");

  RunResult g = yorl("", {"--generate"});
  EXPECT_EQ(g.status, 0) << g.err;
  EXPECT_FALSE(board.exists(kPending));
  const std::string dir = board.read("PCB/GEN/DIR1");
  EXPECT_TRUE(has(dir, "README             10  ")) << dir;
  const size_t scandiz = dir.find("SCANDIZ.ZIP       736  ");
  ASSERT_NE(scandiz, std::string::npos) << dir;
  EXPECT_EQ(dir.find("  LISTFIX 1.3 - repairs text files with bare", scandiz), scandiz + 31) << dir;
  EXPECT_EQ(files_of(1).size(), 5u);
}

// A yorl-primer run stopped while it put its new database in place leaves
// its staging folder marked ready: the database may be half old and half
// new. Until yorl-primer is run again, every command that would change the
// board (a dry run too: its answer would be one of a half database) ends
// with status 2, names the cause and changes nothing; the commands that
// only read go on, with a warning.
TEST_F(FilesOnDemo, AnUnfinishedPrimerRunStopsEveryChange) {
  copy(std::string(kUtil) + "UNDEL30.ZIP", std::string(kUtil) + "NEWONE.ZIP");
  ASSERT_TRUE(board.write("OUT/FILES.BBS", "NEWONE.ZIP  A new one\r\n"));
  ASSERT_TRUE(board.write("YORL/PRIMER.NEW/READY", ""));
  const std::string unfinished = "yorl-primer stopped before its database in C:\\YORL was in place";
  const auto before = test::snapshot(board);
  const std::vector<std::vector<std::string>> changing = {
      {"add", "1", "NEWONE.ZIP"},
      {"add", "1", "NEWONE.ZIP", "--dry-run"},
      {"scan", "--all"},
      {"import", "1", board.host("OUT/FILES.BBS")},
      {"move", "1", "UNDEL30.ZIP", "--to", "2"},
      {"remove", "1", "UNDEL30.ZIP"},
      {"describe", "1", "UNDEL30.ZIP", "--desc", "New words"},
  };
  for (const auto& args : changing) {
    SCOPED_TRACE(args[0] + (args.back() == "--dry-run" ? " --dry-run" : ""));
    RunResult r = files(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "yorl-files: " + unfinished +
                         ": run yorl-primer again to finish it; nothing was changed\n");
    EXPECT_EQ(r.out, "");
  }
  const auto after = test::snapshot(board);
  EXPECT_TRUE(before == after) << test::changed_files(before, after).front();
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"list"}, {"list", "--area", "1"}, {"export", "1"}}) {
    SCOPED_TRACE(args.back());
    RunResult r = files(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "yorl-files: warning: " + unfinished +
                         " (run yorl-primer again to finish it): what is shown may be part old "
                         "and part new\n");
    EXPECT_FALSE(r.out.empty());
  }
  // With the database's folder gone too, nothing is read either.
  std::filesystem::rename(board.host("YORL/MAIN"), board.host("YORL/MAIN.OLD"));
  RunResult gone = files({"list"});
  EXPECT_EQ(gone.status, 2);
  EXPECT_TRUE(has(gone.err, unfinished + ": run yorl-primer again")) << gone.err;
  std::filesystem::rename(board.host("YORL/MAIN.OLD"), board.host("YORL/MAIN"));
  // Finished (the mark goes with the staging folder), the same add works.
  std::filesystem::remove_all(board.host("YORL/PRIMER.NEW"));
  RunResult added = files({"add", "1", "NEWONE.ZIP"});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(files_of(1).count("NEWONE.ZIP"), 1u);
}

// A DIR file with an end-of-file mark (Ctrl-Z) within it, entries appended
// after the mark (as PCBoard appends them): the import reads it whole,
// those entries too, and says where the mark stood.
TEST_F(FilesOnDemo, ImportOfADirFileReadsPastAnEndOfFileMark) {
  for (const char* name : {"BEFORE.ZIP", "AFTER.ZIP", "LAST.ZIP"})
    ASSERT_TRUE(board.write(std::string(kUtil) + name, "data"));
  ASSERT_TRUE(board.write("OUT/DIR",
                          "BEFORE.ZIP          4  01-03-27  Before the mark\r\n\x1a"
                          "AFTER.ZIP           4  01-03-27  After the mark\r\n"
                          "                               | and a second line\r\n"
                          "LAST.ZIP            4  01-03-27  The last one\r\n\x1a"));
  RunResult r = files({"import", "1", board.host("OUT/DIR"), "--format", "pcboard-dir"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "yorl-files: warning: " + board.host("OUT/DIR") +
                       ": an end-of-file mark (Ctrl-Z) stands at line 2, with 3 lines after it "
                       "(appended after the mark): they are read too\n");
  const auto listed = files_of(1);
  EXPECT_EQ(listed.at("BEFORE.ZIP"), std::vector<std::string>{"Before the mark"});
  EXPECT_EQ(listed.at("AFTER.ZIP"),
            (std::vector<std::string>{"After the mark", "and a second line"}));
  EXPECT_EQ(listed.at("LAST.ZIP"), std::vector<std::string>{"The last one"});
}

// A pending file damaged in its middle (ten bytes after its first entry
// put every line after them off the line grid; read on the grid, they made
// entries of misread bytes): yorl-files lists its whole entries and says
// what it skipped; an add appends after it without cutting off the end of
// its last whole line; yorl --generate takes every whole entry in, tells of
// the damage and keeps a copy of the file in BACKUP.
TEST_F(FilesOnDemo, DamagedPendingFileGivesItsWholeEntries) {
  for (const char* name : {"ONE.ZIP", "TWO.ZIP", "THREE.ZIP"})
    copy(std::string(kUtil) + "UNDEL30.ZIP", std::string(kUtil) + name);
  ASSERT_EQ(files({"add", "1", "ONE.ZIP", "--desc", "The first"}).status, 0);
  ASSERT_EQ(files({"add", "1", "TWO.ZIP", "--desc", "The second"}).status, 0);
  const std::string clean = board.read(kPending);
  ASSERT_EQ(clean.size(), 200u);
  const std::string damaged = clean.substr(0, 100) + "0123456789" + clean.substr(100);
  ASSERT_TRUE(board.write(kPending, damaged));
  const std::string skipped = "warning: " + board.host(kPending) +
                              " holds 10 bytes in 1 place that are no whole entry line (damaged "
                              "or shifted): skipped; its whole entries are read\n";

  RunResult l = files({"list", "--area", "1", "--format", "json"});
  EXPECT_EQ(l.status, 0) << l.err;
  EXPECT_EQ(l.err, "yorl-files: " + skipped);
  const auto listed = files_of(1);
  EXPECT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed.at("ONE.ZIP"), std::vector<std::string>{"The first"});
  EXPECT_EQ(listed.at("TWO.ZIP"), std::vector<std::string>{"The second"});

  RunResult a = files({"add", "1", "THREE.ZIP", "--desc", "The third"});
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.err, "yorl-files: " + skipped);
  const std::string after = board.read(kPending);
  ASSERT_EQ(after.size(), damaged.size() + 100);
  EXPECT_EQ(after.substr(0, damaged.size()), damaged) << "nothing of it was cut";
  EXPECT_EQ(files_of(1).count("THREE.ZIP"), 1u);

  // The damage told fails the run, so cron shows it.
  RunResult g = yorl("", {"--generate"});
  EXPECT_EQ(g.status, 1) << g.err;
  EXPECT_EQ(g.err,
            "yorl: Pending Entries | C:\\YORL\\MAIN\\DIR0000.NEW | held 10 bytes in 1 place "
            "that are no whole | entry line (damaged or shifted): skipped. | Every whole entry in "
            "it was added. | A copy of the file: C:\\YORL\\BACKUP\\C\\YORL\\MAIN\\DIR0000.NEW\n");
  EXPECT_FALSE(board.exists(kPending));
  EXPECT_EQ(board.read("YORL/BACKUP/C/YORL/MAIN/DIR0000.NEW"), after);
  const auto merged = files_of(1);
  EXPECT_EQ(merged.size(), 6u);
  for (const char* name : {"ONE.ZIP", "TWO.ZIP", "THREE.ZIP"})
    EXPECT_EQ(merged.count(name), 1u) << name;
  const std::string dir = board.read("PCB/GEN/DIR1");
  for (const char* line : {"ONE.ZIP", "TWO.ZIP", "THREE.ZIP"}) EXPECT_TRUE(has(dir, line)) << dir;
}

// --write-dir: while a yorl holds the area the entries wait and the run
// ends with 1; once it is free, the database and the DIR file are written
// at once.
TEST_F(FilesOnDemo, WriteDirOnlyWhenNoYorlHoldsTheArea) {
  copy(std::string(kUtil) + "UNDEL30.ZIP", std::string(kUtil) + "NOW.ZIP");
  ASSERT_TRUE(board.write("YORL/MAIN/AREAS.LCK", ""));
  const int fd = ::open(board.host("YORL/MAIN/AREAS.LCK").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock lk;
  std::memset(&lk, 0, sizeof lk);
  lk.l_type = F_RDLCK;
  lk.l_whence = SEEK_SET;
  lk.l_start = 0;  // area 1
  lk.l_len = 1;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lk), 0);
  RunResult held = files({"add", "1", "NOW.ZIP", "--write-dir"});
  EXPECT_EQ(held.status, 1);
  EXPECT_TRUE(has(held.err, "area 1 (General Utilities) is open in yorl")) << held.err;
  EXPECT_TRUE(board.exists(kPending));
  EXPECT_FALSE(has(board.read("PCB/GEN/DIR1"), "NOW.ZIP"));
  ::close(fd);

  copy(std::string(kUtil) + "UNDEL30.ZIP", std::string(kUtil) + "LATER.ZIP");
  RunResult free_run = files({"add", "1", "LATER.ZIP", "--write-dir"});
  EXPECT_EQ(free_run.status, 0) << free_run.err;
  EXPECT_TRUE(has(free_run.out, board.host("PCB/GEN/DIR1") + "\n")) << free_run.out;
  EXPECT_FALSE(board.exists(kPending));
  const std::string dir = board.read("PCB/GEN/DIR1");
  EXPECT_TRUE(has(dir, "LATER.ZIP") && has(dir, "NOW.ZIP")) << dir;
  // Only this area's DIR file: the conference's menu and lists stay.
  EXPECT_FALSE(has(free_run.out, "DIR.LST"));
  // yorl then finds it written as it wrote it: no question, nothing left alone.
  RunResult y = yorl("ENTER WAIT ESC WAIT ESC");
  EXPECT_EQ(y.status, 1) << y.err;
  EXPECT_EQ(y.err, "");
}

// The sizes of the entries named in `names`.
std::map<std::string, uint32_t> sizes_of(const json& entries,
                                         const std::map<std::string, uint32_t>& names) {
  std::map<std::string, uint32_t> out;
  for (const json& e : entries) {
    const std::string name = e.value("name", "");
    if (names.count(name) != 0) out[name] = e["size"].get<uint32_t>();
  }
  return out;
}

// Large files (sparse, so nothing of their size is written): 1.5 GB fits
// the database's size field, 5 GB does not. add lists both and tells about
// the larger one; the DIR file keeps every column where PCBoard reads it
// and reads back as the same entries; the status row shows the area's bytes
// unsigned, saturated with a mark; primer, taking the board over again,
// reads the same entries back and tells about the larger file too.
TEST_F(FilesOnDemo, LargeFilesKeepEveryColumnAndReadBack) {
  const uint64_t big = 1500000000, huge = uint64_t{5} << 30, three = 3000000000u;
  const json areas = json::parse(files({"list", "--format", "json"}).out)["areas"];
  std::string second = areas[1]["path1"].get<std::string>().substr(3);
  for (char& c : second) c = c == '\\' ? '/' : c;
  for (const auto& [rel, size] : {std::pair{std::string(kUtil) + "DVDIMAGE.ISO", big},
                                  std::pair{std::string(kUtil) + "HUGE.ISO", huge},
                                  std::pair{second + "/THREE.ISO", three}}) {
    ASSERT_TRUE(board.write(rel, "")) << rel;
    std::filesystem::resize_file(board.host(rel), size);
  }
  RunResult r =
      files({"add", "1", "DVDIMAGE.ISO", "HUGE.ISO", "--desc", "Disc image", "--write-dir"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "HUGE.ISO: 4 GB or larger")) << r.err;
  EXPECT_FALSE(has(r.err, "DVDIMAGE.ISO")) << r.err;
  ASSERT_EQ(files({"add", "2", "THREE.ISO", "--desc", "Three", "--write-dir"}).status, 0);

  const std::map<std::string, uint32_t> want = {{"DVDIMAGE", 1500000000u}, {"HUGE", 4294967295u}};
  EXPECT_EQ(sizes_of(entries(1), want), want);

  // The DIR file: the size in kilobytes in columns 14-21, the date at 24,
  // the description at 34; each line reads back as its entry.
  const std::string dir = board.read("PCB/GEN/DIR1");
  const std::map<std::string, std::string> columns = {{"DVDIMAGE.ISO", "1464844K"},
                                                      {"HUGE.ISO    ", "4194304K"}};
  for (const auto& [name, size] : columns) {
    const size_t at = dir.find("\n" + name);
    ASSERT_NE(at, std::string::npos) << name << "\n" << dir;
    const std::string line = dir.substr(at + 1, dir.find('\r', at) - at - 1);
    EXPECT_EQ(line.substr(12, 11), " " + size + "  ") << line;
    EXPECT_TRUE(line[25] == '-' && line[28] == '-') << line;
    EXPECT_EQ(line.substr(31), "  Disc image") << line;
    std::string scratch;
    const DirLine back = classify_dir_line(line, false, &scratch);
    ASSERT_EQ(back.kind, DirLineKind::kEntry) << line;
    EXPECT_EQ(std::string(back.name) + "." + std::string(back.ext), name.substr(0, name.find(' ')));
    EXPECT_EQ(back.text, "Disc image");
    EXPECT_FALSE(back.reformatted) << line;
  }

  // Area 1 holds more than the byte total's field: the most it holds, with
  // the mark; area 2's 3 GB stays positive (the totals as the File
  // Manager's load counts them).
  RunResult y = yorl("ENTER WAIT ESC WAIT SNAP DOWN ENTER WAIT ESC WAIT SNAP ESC");
  EXPECT_EQ(y.status, 1) << y.err;
  const auto frames = test::dump_frames(y.dump);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_TRUE(has(frames[0][23], "Bytes: 4,294,967,295+")) << frames[0][23];
  EXPECT_TRUE(has(frames[1][23], "Bytes: 3,0")) << frames[1][23];

  // primer takes the board over again from PCBoard's files: the same
  // entries, the exact size of the file that fits, the other reported.
  for (const auto& d : std::filesystem::directory_iterator(board.host("YORL"))) {
    const std::string n = d.path().filename().string();
    if (n == "MAIN" || n.rfind("CONF", 0) == 0) std::filesystem::remove_all(d.path());
  }
  std::filesystem::remove(board.host("YORL/WRITTEN.LST"));
  RunOptions o;
  o.cwd = board.host("YORL");
  o.env = env();
  RunResult p = test::run_program(board, "primer", o);
  ASSERT_EQ(p.status, 0) << p.err << p.out;
  EXPECT_TRUE(has(p.out + p.err, "1 files of 4 GB or more (HUGE.ISO)")) << p.out << p.err;
  EXPECT_EQ(sizes_of(entries(1), want), want);
  // Saved again from the database primer made (a comment line inserted and
  // deleted, so the File Manager saves), the DIR file comes back the same.
  const auto written = std::filesystem::last_write_time(board.host("PCB/GEN/DIR1"));
  RunResult again = yorl("ENTER WAIT INS DEL ESC \"y\" WAIT ESC");
  EXPECT_EQ(again.status, 1) << again.err;
  EXPECT_NE(std::filesystem::last_write_time(board.host("PCB/GEN/DIR1")), written);
  EXPECT_EQ(board.read("PCB/GEN/DIR1"), dir) << "written back the same";
}

// The board's files as they stand, and putting them back.
std::map<std::string, std::string> board_files(const TempBoard& board) {
  std::map<std::string, std::string> out;
  for (const auto& [rel, state] : test::snapshot(board)) out[rel] = state.bytes;
  return out;
}
void put_back(const TempBoard& board, const std::map<std::string, std::string>& files) {
  for (const auto& [rel, state] : test::snapshot(board))
    if (files.count(rel) == 0) std::remove(board.host(rel).c_str());
  for (const auto& [rel, bytes] : files) ASSERT_TRUE(board.write(rel, bytes)) << rel;
}

// A kill right after each rename of `yorl-files add --write-dir` and of
// `yorl --generate` (the databases, the lists, WRITTEN.LST, each DIR
// file): the next run writes the DIR file with every entry added, and
// finds nothing changed outside YORL.
TEST_F(FilesOnDemo, KillAfterEachRenameThenTheNextRunWritesTheDirFile) {
  copy(std::string(kUtil) + "UNDEL30.ZIP", std::string(kUtil) + "FIRST.ZIP");
  copy(std::string(kUtil) + "UNDEL30.ZIP", std::string(kUtil) + "SECOND.ZIP");
  const auto before = board_files(board);
  struct Case {
    const char* what;
    std::vector<std::string> killed_args;  // yorl-files, or yorl when it starts with --generate
    std::vector<std::string> next_args;
  } cases[] = {
      {"add --write-dir, then another",
       {"add", "1", "FIRST.ZIP", "--write-dir"},
       {"add", "1", "SECOND.ZIP", "--write-dir"}},
      {"--generate after an add, then another", {"--generate"}, {"--generate"}},
  };
  for (const Case& c : cases) {
    int kills = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(c.what) + ", killed after rename " + std::to_string(n));
      put_back(board, before);
      const bool generate = c.killed_args.front() == "--generate";
      if (generate) {
        ASSERT_EQ(files({"add", "1", "FIRST.ZIP"}).status, 0);
        ASSERT_EQ(files({"add", "1", "SECOND.ZIP"}).status, 0);
      }
      RunOptions o;
      o.args = c.killed_args;
      o.cwd = board.host("YORL");
      o.env = env();
      o.env["YORL_STOP_AFTER_RENAMES"] = std::to_string(n);
      const RunResult killed = test::run_program(board, generate ? "yorl" : "yorl-files", o);
      const bool was_killed = killed.status == 128 + SIGKILL;
      if (was_killed) ++kills;
      const RunResult next = generate ? yorl("", c.next_args) : files(c.next_args);
      EXPECT_EQ(next.status, 0) << next.err;
      EXPECT_FALSE(has(next.err, "changed outside")) << next.err;
      const std::string dir = board.read("PCB/GEN/DIR1");
      EXPECT_EQ(test::count_of(dir, "FIRST.ZIP "), 1u) << dir;
      EXPECT_EQ(test::count_of(dir, "SECOND.ZIP "), 1u) << dir;
      if (!was_killed) {
        EXPECT_EQ(killed.status, 0) << killed.err;
        break;
      }
    }
    EXPECT_GT(kills, 2) << c.what;
  }
}

// --write-dir brings the area's file count and bytes in the area list up
// to date at once (the Area Manager and PCBoard's menu show them); a plain
// add leaves the list as it is until the entries are taken in.
TEST_F(FilesOnDemo, WriteDirBringsTheCountAndBytesUpToDate) {
  auto area1 = [this]() {
    RunResult r = files({"list", "--format", "json"});
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out)["areas"][0];
  };
  const json before = area1();
  const std::string list_before = board.read("YORL/MAIN/AREAS.LST");
  copy(std::string(kUtil) + "UNDEL30.ZIP", std::string(kUtil) + "WAITS.ZIP");
  ASSERT_EQ(files({"add", "1", "WAITS.ZIP"}).status, 0);
  EXPECT_EQ(board.read("YORL/MAIN/AREAS.LST"), list_before);

  copy(std::string(kUtil) + "UNDEL30.ZIP", std::string(kUtil) + "NOW.ZIP");
  RunResult r = files({"add", "1", "NOW.ZIP", "--write-dir"});
  EXPECT_EQ(r.status, 0) << r.err;
  const json after = area1();
  EXPECT_EQ(after["num_files"], before["num_files"].get<int>() + 2);
  EXPECT_EQ(after["total_bytes"], before["total_bytes"].get<long long>() + 2 * 404);
  // Only the counts of that area changed in the list.
  const std::string list_after = board.read("YORL/MAIN/AREAS.LST");
  ASSERT_EQ(list_after.size(), list_before.size());
  EXPECT_EQ(list_after.substr(250), list_before.substr(250));
  // yorl finds the same counts when it opens the area.
  RunResult y = yorl("ENTER WAIT ESC WAIT ESC");
  EXPECT_EQ(y.status, 1) << y.err;
  EXPECT_EQ(area1()["num_files"], after["num_files"]);
  EXPECT_EQ(area1()["total_bytes"], after["total_bytes"]);
}

// The entries without their "pending" marks.
json unmarked(json entries) {
  for (json& e : entries) e.erase("pending");
  return entries;
}

// Export and import again give the same entries, for every format.
TEST_F(FilesOnDemo, ImportExportRoundTrips) {
  const std::string db = "YORL/MAIN/DIR0000.ADB";
  const std::string original = board.read(db);
  ASSERT_TRUE(board.write("OUT/DIR1", board.read("PCB/GEN/DIR1")));
  const auto listed = files_of(1);
  ASSERT_EQ(listed.size(), 3u);
  for (const char* format : {"files.bbs", "descript.ion"}) {
    SCOPED_TRACE(format);
    RunResult e = files({"export", "1", "--format", format});
    ASSERT_EQ(e.status, 0) << e.err;
    ASSERT_TRUE(has(e.out, "UNDEL30.ZIP")) << e.out;
    ASSERT_TRUE(board.write("OUT/LIST", e.out));
    ASSERT_TRUE(board.write(db, ""));
    RunResult i = files({"import", "1", board.host("OUT/LIST"), "--format", format});
    EXPECT_EQ(i.status, 0) << i.err;
    EXPECT_EQ(i.out, board.host(kPending) + "\n");
    EXPECT_EQ(files_of(1), listed);
    EXPECT_EQ(files({"export", "1", "--format", format}).out, e.out);
    // Taken in by yorl, the same again.
    EXPECT_EQ(yorl("", {"--generate"}).status, 0);
    EXPECT_FALSE(board.exists(kPending));
    EXPECT_EQ(files_of(1), listed);
    ASSERT_TRUE(board.write(db, original));
  }
  // The area's PCBoard DIR file gives back every entry, comment lines too.
  const json all = unmarked(entries(1));
  ASSERT_TRUE(board.write(db, ""));
  RunResult d = files({"import", "1", board.host("OUT/DIR1"), "--format", "pcboard-dir"});
  EXPECT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(unmarked(entries(1)), all);
  ASSERT_TRUE(board.write(db, original));
  ASSERT_TRUE(board.write(kPending, ""));
  // JSON and CSV exports are the listing's.
  RunResult j = files({"export", "1", "--format", "json"});
  EXPECT_EQ(unmarked(json::parse(j.out)["entries"]), all);
  RunResult c = files({"export", "1", "--format", "csv"});
  EXPECT_EQ(c.out.rfind("type,name,ext,size,date,description,pending\n", 0), 0u) << c.out;
  EXPECT_TRUE(has(c.out,
                  "file,UNDEL30,ZIP,404,1996-01-20,\"UNDEL 3.0 - brings back deleted "
                  "files\nwhile their clusters are still free.\",false\n"))
      << c.out;
}

// Damaged and unusual lines of a FILES.BBS and a DESCRIPT.ION: each line
// is read or named on standard error with its number; the rest is
// imported.
TEST_F(FilesOnDemo, DamagedDescriptionListLines) {
  for (const char* name : {"ONE.ZIP", "TWO.ZIP", "THREE.ZIP", "FOUR", "FIVE.TXT", "SIX.ZIP"})
    ASSERT_TRUE(board.write(std::string(kUtil) + name, "data"));
  struct Case {
    const char* line;
    const char* file;     // the entry it makes ("" none)
    const char* problem;  // what standard error says of it ("" nothing)
  };
  const Case cases[] = {
      {"ONE.ZIP  First file", "ONE.ZIP", ""},
      {"     | second line of one", "", ""},
      {"|third line of one", "", ""},
      {"", "", ""},
      {"   | a continuation after a blank line", "", "a continuation line with no file entry"},
      {"TWO.ZIP\tTabbed description", "TWO.ZIP", ""},
      {"THREE.ZIP", "THREE.ZIP", ""},
      {"FOUR  A name without an extension", "FOUR", ""},
      {"------------------------------", "", "not a file entry"},
      {"=== Utilities ===", "", "not a "},
      {"VERYLONGNAME.ZIP  too long for DOS", "", "not a DOS file name"},
      {"BAD*.ZIP  a wildcard", "", "not a DOS file name"},
      {"GONE.ZIP  not on the disk", "", "GONE.ZIP is in no download path"},
      {"UNDEL30.ZIP  listed already", "", "UNDEL30.ZIP is listed in area 1"},
      {"FIVE.TXT  "
       "A single line of description far longer than forty-five columns, as other "
       "packages keep them",
       "FIVE.TXT", ""},
      {"ONE.ZIP  the same file again", "", "ONE.ZIP is listed in area 1"},
      {"SIX.ZIP  ends the file\x1a", "SIX.ZIP", ""},
      {"AFTER.ZIP  after the end of the file", "", ""},
  };
  std::string text;
  for (const Case& c : cases) text += std::string(c.line) + "\r\n";
  ASSERT_TRUE(board.write("OUT/FILES.BBS", text));
  RunResult r = files({"import", "1", board.host("OUT/FILES.BBS")});
  EXPECT_EQ(r.status, 1);
  const auto listed = files_of(1);
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    SCOPED_TRACE(c.line);
    const std::string at = board.host("OUT/FILES.BBS") + ":" + std::to_string(n) + ": ";
    if (*c.problem != 0) {
      EXPECT_TRUE(has(r.err, at) && has(r.err.substr(r.err.find(at)), c.problem)) << r.err;
    } else {
      EXPECT_FALSE(has(r.err, at)) << r.err;
    }
    if (*c.file != 0) {
      EXPECT_EQ(listed.count(c.file), 1u);
    }
  }
  EXPECT_EQ(listed.at("ONE.ZIP"),
            (std::vector<std::string>{"First file", "second line of one", "third line of one"}));
  EXPECT_EQ(listed.at("TWO.ZIP"), std::vector<std::string>{"Tabbed description"});
  EXPECT_EQ(listed.at("THREE.ZIP"), std::vector<std::string>{"No description given"});
  EXPECT_EQ(listed.at("FIVE.TXT"),
            (std::vector<std::string>{"A single line of description far longer than",
                                      "forty-five columns, as other packages keep", "them"}));
  EXPECT_EQ(listed.count("AFTER.ZIP"), 0u);
  EXPECT_EQ(listed.size(), 3u + 6u);

  // DESCRIPT.ION: quoted names, long names skipped and named, several lines.
  ASSERT_TRUE(board.write(std::string(kUtil) + "SEVEN.TXT", "data"));
  ASSERT_TRUE(board.write(std::string(kUtil) + "EIGHT.TXT", "data"));
  ASSERT_TRUE(board.write(std::string(kUtil) + "my long name.txt", "data"));
  ASSERT_TRUE(board.write("OUT/DESCRIPT.ION",
                          "\"seven.txt\" Quoted DOS name\r\n"
                          "\"my long name.txt\" A long name\r\n"
                          "eight.txt First\\nSecond\x04\xC2\r\n"
                          "\"unclosed.txt Broken\r\n"));
  r = files({"import", "1", board.host("OUT/DESCRIPT.ION"), "--format", "descript.ion"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, ":2: not a DOS file name")) << r.err;
  EXPECT_TRUE(has(r.err, "my long name.txt")) << r.err;
  EXPECT_TRUE(has(r.err, ":4: a quoted name without its closing quote")) << r.err;
  const auto more = files_of(1);
  EXPECT_EQ(more.at("SEVEN.TXT"), std::vector<std::string>{"Quoted DOS name"});
  EXPECT_EQ(more.at("EIGHT.TXT"), (std::vector<std::string>{"First", "Second"}));
}

// ---- move, remove, describe ----------------------------------------------------

// Each of them: a dry run prints what it would do and changes nothing; the
// run itself leaves the databases alone (pending files only), moves and
// deletes the files on disk, and once yorl has taken the pending files in
// the databases and DIR files say the same.
TEST_F(FilesOnDemo, MoveRemoveAndDescribeReachTheDatabasesThroughYorl) {
  const auto before = test::snapshot(board);
  struct Dry {
    std::vector<std::string> args;
    std::string says;
  };
  const Dry dry[] = {
      {{"move", "1", "undel30.zip", "--to", "Text Files & Guides", "--dry-run"},
       "UNDEL30.ZIP: area 1 (General Utilities) -> area 2 (Text Files & Guides), file " +
           board.host("PCB/DL/UTIL/UNDEL30.ZIP") + " -> " + board.host("PCB/DL/TEXT/UNDEL30.ZIP") +
           "\n"},
      {{"remove", "1", "LISTFIX.ZIP", "--delete-file", "--dry-run"},
       "LISTFIX.ZIP would be removed from area 1 (General Utilities), its file " +
           board.host("PCB/DL/UTIL/LISTFIX.ZIP") + " deleted\n"},
      {{"describe", "1", "DISKMAP.ZIP", "--desc", "Cluster map", "--dry-run"},
       "DISKMAP.ZIP       599  03-14-95  Cluster map\n"},
      {{"add", "1", "UNDEL30.ZIP", "--replace", "--desc", "Again", "--dry-run"},
       "UNDEL30.ZIP       404  01-20-96  Again\n"},
      {{"import", "1", board.host("PCB/GEN/DIR1"), "--format", "pcboard-dir", "--replace",
        "--dry-run"},
       "%C:\\PCB\\GEN\\UTILHEAD\n"},
  };
  for (const Dry& d : dry) {
    RunResult r = files(d.args);
    EXPECT_EQ(r.status, 0) << d.args[0] << ": " << r.err;
    EXPECT_EQ(r.out.substr(0, d.says.size()), d.says) << d.args[0];
  }
  const auto after_dry = test::snapshot(board);
  EXPECT_TRUE(before == after_dry) << test::changed_files(before, after_dry).front();

  const std::string db1 = board.read("YORL/MAIN/DIR0000.ADB");
  RunResult m = files({"move", "1", "UNDEL30.ZIP", "--to", "2"});
  EXPECT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(m.out, board.host("YORL/MAIN/DIR0001.NEW") + "\n" + board.host(kPending) + "\n");
  EXPECT_FALSE(board.exists(std::string(kUtil) + "UNDEL30.ZIP"));
  EXPECT_EQ(board.read("PCB/DL/TEXT/UNDEL30.ZIP").size(), 404u);
  RunResult rm = files({"remove", "1", "LISTFIX.ZIP", "--delete-file"});
  EXPECT_EQ(rm.status, 0) << rm.err;
  EXPECT_FALSE(board.exists(std::string(kUtil) + "LISTFIX.ZIP"));
  RunResult ds = files({"describe", "1", "DISKMAP.ZIP", "--desc", "Cluster map\nof a disk"});
  EXPECT_EQ(ds.status, 0) << ds.err;
  EXPECT_EQ(board.read("YORL/MAIN/DIR0000.ADB"), db1) << "a database yorl may hold is kept";
  // The listings as they will be.
  auto one = files_of(1);
  EXPECT_EQ(one.count("UNDEL30.ZIP") + one.count("LISTFIX.ZIP"), 0u);
  EXPECT_EQ(one["DISKMAP.ZIP"], (std::vector<std::string>{"Cluster map", "of a disk"}));
  EXPECT_EQ(files_of(2)["UNDEL30.ZIP"],
            (std::vector<std::string>{"UNDEL 3.0 - brings back deleted files",
                                      "while their clusters are still free."}));

  // yorl opens area 1 (ENTER), leaves it, goes to area 2 and leaves.
  RunResult y = yorl("ENTER WAIT ESC WAIT DOWN ENTER WAIT ESC WAIT ESC");
  EXPECT_EQ(y.status, 1) << y.err;
  EXPECT_FALSE(board.exists(kPending));
  EXPECT_FALSE(board.exists("YORL/MAIN/DIR0001.NEW"));
  EXPECT_EQ(files_of(1), (std::map<std::string, std::vector<std::string>>{
                             {"DISKMAP.ZIP", {"Cluster map", "of a disk"}}}));
  const std::string dir1 = board.read("PCB/GEN/DIR1"), dir2 = board.read("PCB/GEN/DIR2");
  EXPECT_TRUE(has(dir1, "DISKMAP.ZIP       599  03-14-95  Cluster map\r\n")) << dir1;
  EXPECT_FALSE(has(dir1, "UNDEL30") || has(dir1, "LISTFIX")) << dir1;
  EXPECT_TRUE(has(dir2, "UNDEL30.ZIP       404  01-20-96  UNDEL 3.0")) << dir2;
  // yorl's File Manager found the moved file on disk in its new area.
  for (const json& e : entries(2))
    if (e["type"] == "file" && e["name"] == "UNDEL30") {
      EXPECT_EQ(e["pending"], false);
    }
}

// What move and remove refuse, and what a refused name leaves: nothing.
TEST_F(FilesOnDemo, MoveAndRemoveRefusals) {
  // Area 2 (Text Files) shares area 1's folder as its second path and lists
  // its DISKMAP.ZIP too.
  std::vector<arealist> list;
  const std::string image = board.read("YORL/MAIN/AREAS.LST");
  ASSERT_EQ(decode_area_list({reinterpret_cast<const uint8_t*>(image.data()), image.size()}, &list),
            7);
  list[1].set_text(AreaField::kPath2, "C:\\PCB\\DL\\UTIL");
  const auto out = encode_area_list(list);
  ASSERT_TRUE(board.write("YORL/MAIN/AREAS.LST", std::string(out.begin(), out.end())));
  ASSERT_EQ(files({"add", "2", "DISKMAP.ZIP"}).status, 0);
  ASSERT_TRUE(board.write("PCB/DL/COMM/LISTFIX.ZIP", "already there"));
  const auto before = test::snapshot(board);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"move", "1", "UNDEL30.ZIP", "--to", "6"},
       2,
       "area 6 (Public Uploads) is an upload area: its entries come from the upload processor"},
      {{"move", "1", "UNDEL30.ZIP", "--to", "1"},
       2,
       "--to names area 1 (General Utilities) itself"},
      {{"move", "1", "UNDEL30.ZIP"}, 2, "move needs --to AREA"},
      {{"move", "1", "NOSUCH.ZIP", "--to", "2"}, 1, "NOSUCH.ZIP is not listed in area 1"},
      {{"move", "1", "a long name.zip", "--to", "2"}, 2, "\"a long name.zip\" is no DOS file name"},
      {{"move", "1", "DISKMAP.ZIP", "--to", "3"},
       1,
       "DISKMAP.ZIP is listed in area 2 (Text Files & Guides) too, which needs the file where it "
       "is"},
      {{"move", "1", "LISTFIX.ZIP", "--to", "4"},
       1,
       board.host("PCB/DL/COMM/LISTFIX.ZIP") + " exists already; LISTFIX.ZIP was not moved"},
      {{"move", "2", "DISKMAP.ZIP", "--to", "1"},
       1,
       "DISKMAP.ZIP is listed in area 1 (General Utilities) already; nothing was moved"},
      {{"remove", "1", "NOSUCH.ZIP"}, 1, "NOSUCH.ZIP is not listed in area 1"},
      {{"remove", "1", "DISKMAP.ZIP", "--to", "2"}, 2, "--to does not go with remove"},
      {{"describe", "1", "DISKMAP.ZIP"}, 2, "describe needs --desc TEXT or --diz"},
      {{"describe", "1", "NOSUCH.ZIP", "--desc", "x"}, 2, "NOSUCH.ZIP is not listed in area 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    RunResult r = files(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(has(r.err, "yorl-files: " + c.err)) << r.err;
    EXPECT_EQ(r.out, "");
    const auto after = test::snapshot(board);
    EXPECT_TRUE(before == after) << test::changed_files(before, after).front();
  }
  // Removing an entry whose file another area lists keeps the file.
  RunResult r = files({"remove", "1", "DISKMAP.ZIP", "--delete-file"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "DISKMAP.ZIP is listed in area 2 (Text Files & Guides) too: its file " +
                             board.host(std::string(kUtil) + "DISKMAP.ZIP") + " is kept"))
      << r.err;
  EXPECT_TRUE(board.exists(std::string(kUtil) + "DISKMAP.ZIP"));
  EXPECT_EQ(files_of(1).count("DISKMAP.ZIP"), 0u);
  // Between the areas that share the folder only the entry moves.
  r = files({"move", "1", "UNDEL30.ZIP", "--to", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(board.exists(std::string(kUtil) + "UNDEL30.ZIP"));
  EXPECT_FALSE(board.exists("PCB/DL/TEXT/UNDEL30.ZIP"));
  EXPECT_EQ(files_of(2).count("UNDEL30.ZIP"), 1u);
}

// A remove naming several files takes them out in one run: a name in any
// case, a name given twice (removed once, with a warning), a name the area
// does not list (said, the run ends with 1, the others still go); the DIR
// file then lists only what is left. A move of several names takes them
// over together.
TEST_F(FilesOnDemo, RemoveAndMoveOfManyNamesInOneRun) {
  RunResult r = files({"remove", "2", "readme", "BBSLIST.TXT", "NOSUCH.TXT", "README",
                       "modemfaq.txt", "--delete-file"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.err, "yorl-files: NOSUCH.TXT is not listed in area 2")) << r.err;
  EXPECT_TRUE(has(r.err, "README is named more than once; it is removed once")) << r.err;
  EXPECT_EQ(files_of(2).size(), 1u);
  EXPECT_EQ(files_of(2).count("NEWUSER.TXT"), 1u);
  for (const char* gone : {"README", "BBSLIST.TXT", "MODEMFAQ.TXT"})
    EXPECT_FALSE(board.exists(std::string("PCB/DL/TEXT/") + gone)) << gone;
  EXPECT_TRUE(board.exists("PCB/DL/TEXT/NEWUSER.TXT"));

  r = files({"move", "1", "UNDEL30.ZIP", "diskmap.zip", "UNDEL30.ZIP", "--to", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "UNDEL30.ZIP is named more than once; it is moved once")) << r.err;
  EXPECT_EQ(files_of(1).size(), 1u);
  EXPECT_EQ(files_of(2).size(), 3u);
  EXPECT_TRUE(board.exists("PCB/DL/TEXT/UNDEL30.ZIP") && board.exists("PCB/DL/TEXT/DISKMAP.ZIP"));

  RunResult y = yorl("ENTER WAIT ESC WAIT DOWN ENTER WAIT ESC WAIT ESC");
  EXPECT_EQ(y.status, 1) << y.err;
  const std::string dir2 = board.read("PCB/GEN/DIR2");
  EXPECT_TRUE(has(dir2, "NEWUSER.TXT") && has(dir2, "UNDEL30.ZIP") && has(dir2, "DISKMAP.ZIP"))
      << dir2;
  EXPECT_FALSE(has(dir2, "README") || has(dir2, "BBSLIST") || has(dir2, "MODEMFAQ")) << dir2;
}

// A move to a folder on another drive copies the file; the copy keeps the
// file's modification time, so the next listing of the area dates it as
// before instead of offering it to callers as a new file.
TEST_F(FilesOnDemo, AMoveToAnotherDriveKeepsTheFilesDate) {
  TempBoard other;
  ASSERT_TRUE(other.mkdirs("TEXT"));
  std::vector<arealist> list;
  const std::string image = board.read("YORL/MAIN/AREAS.LST");
  ASSERT_EQ(decode_area_list({reinterpret_cast<const uint8_t*>(image.data()), image.size()}, &list),
            7);
  list[1].set_text(AreaField::kPath1, "D:\\TEXT");
  const auto out = encode_area_list(list);
  ASSERT_TRUE(board.write("YORL/MAIN/AREAS.LST", std::string(out.begin(), out.end())));
  struct stat was;
  ASSERT_EQ(::stat(board.host(std::string(kUtil) + "UNDEL30.ZIP").c_str(), &was), 0);

  RunOptions o;
  o.cwd = board.host("YORL");
  o.env = env();
  o.env["YORL_DRIVES"] = "C=" + board.root() + ";D=" + other.root();
  o.args = {"move", "1", "UNDEL30.ZIP", "--to", "2"};
  RunResult m = test::run_program(board, "yorl-files", o);
  EXPECT_EQ(m.status, 0) << m.err;
  EXPECT_FALSE(board.exists(std::string(kUtil) + "UNDEL30.ZIP"));
  struct stat is;
  ASSERT_EQ(::stat(other.host("TEXT/UNDEL30.ZIP").c_str(), &is), 0);
  EXPECT_EQ(is.st_size, was.st_size);
  EXPECT_EQ(is.st_mtim.tv_sec, was.st_mtim.tv_sec);
  EXPECT_EQ(is.st_mtim.tv_nsec, was.st_mtim.tv_nsec);

  o.args = {"--generate"};
  RunResult g = test::run_program(board, "yorl", o);
  EXPECT_EQ(g.status, 0) << g.err;
  const std::string dir2 = board.read("PCB/GEN/DIR2");
  EXPECT_TRUE(has(dir2, "UNDEL30.ZIP       404  01-20-96  UNDEL 3.0")) << dir2;
}

// A move with --write-dir while a yorl holds the source area: the entries
// wait in the pending files, the run ends with 1, and the DIR files follow
// when yorl has taken them in. Once the areas are free, --write-dir writes
// both DIR files at once.
TEST_F(FilesOnDemo, MoveWhileYorlHoldsTheArea) {
  ASSERT_TRUE(board.write("YORL/MAIN/AREAS.LCK", ""));
  const int fd = ::open(board.host("YORL/MAIN/AREAS.LCK").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock lk;
  std::memset(&lk, 0, sizeof lk);
  lk.l_type = F_RDLCK;
  lk.l_whence = SEEK_SET;
  lk.l_start = 0;  // area 1
  lk.l_len = 1;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lk), 0);
  RunResult held = files({"move", "1", "UNDEL30.ZIP", "--to", "2", "--write-dir"});
  EXPECT_EQ(held.status, 1);
  EXPECT_TRUE(has(held.err, "area 1 (General Utilities) is open in yorl")) << held.err;
  EXPECT_TRUE(has(board.read("PCB/GEN/DIR2"), "UNDEL30.ZIP")) << "the free area is written";
  EXPECT_TRUE(has(board.read("PCB/GEN/DIR1"), "UNDEL30.ZIP")) << "the held one waits";
  EXPECT_TRUE(board.exists(kPending));
  ::close(fd);

  RunResult free_run = files({"move", "1", "DISKMAP.ZIP", "--to", "2", "--write-dir"});
  EXPECT_EQ(free_run.status, 0) << free_run.err;
  EXPECT_FALSE(board.exists(kPending));
  const std::string dir1 = board.read("PCB/GEN/DIR1"), dir2 = board.read("PCB/GEN/DIR2");
  EXPECT_FALSE(has(dir1, "UNDEL30") || has(dir1, "DISKMAP")) << dir1;
  EXPECT_TRUE(has(dir2, "UNDEL30.ZIP") && has(dir2, "DISKMAP.ZIP")) << dir2;
  RunResult y = yorl("ENTER WAIT ESC WAIT ESC");
  EXPECT_EQ(y.status, 1) << y.err;
  EXPECT_EQ(y.err, "");
}

// While a yorl has an area open in its File Manager, that session lists
// the area's files as it loaded them (its save writes the DIR file from
// them): a move, or a remove that deletes the file, would leave callers
// offered a file that is gone. Both refuse, whichever end of a move is
// open, and change nothing; a remove that keeps the file waits in the
// pending file as before. Once the session has left the area they run.
TEST_F(FilesOnDemo, FilesStayWhileAFileManagerHasTheirArea) {
  RunOptions o;
  o.keys =
      "ENTER WAIT TOUCH " + board.host(".open") + " AWAIT " + board.host(".go") + " ESC WAIT ESC";
  o.cwd = board.host("YORL");
  o.env = env();
  test::Started session(board, "yorl", o, "fm");
  ASSERT_TRUE(test::wait_for_file(board, ".open"));
  const auto before = test::snapshot(board);
  struct Case {
    std::vector<std::string> args;
    std::string area;  // the area said to be open
  };
  const Case cases[] = {
      {{"remove", "1", "LISTFIX.ZIP", "--delete-file"}, "area 1 (General Utilities)"},
      {{"move", "1", "UNDEL30.ZIP", "--to", "2"}, "area 1 (General Utilities)"},
      {{"move", "2", "README", "--to", "1"}, "area 1 (General Utilities)"},
      {{"move", "1", "UNDEL30.ZIP", "--to", "2", "--dry-run"}, "area 1 (General Utilities)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    RunResult r = files(c.args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(has(
        r.err, "yorl-files: " + c.area + " is open in the File Manager of another yorl session"))
        << r.err;
    EXPECT_TRUE(has(r.err, "nothing was done")) << r.err;
    EXPECT_EQ(r.out, "");
    const auto after = test::snapshot(board);
    EXPECT_TRUE(before == after) << test::changed_files(before, after).front();
  }
  // Only the entry goes: the file stays on disk for the session's callers.
  RunResult keep = files({"remove", "1", "DISKMAP.ZIP"});
  EXPECT_EQ(keep.status, 0) << keep.err;
  EXPECT_TRUE(board.exists(std::string(kUtil) + "DISKMAP.ZIP"));
  EXPECT_TRUE(board.exists(kPending));

  ASSERT_TRUE(board.write(".go", ""));
  RunResult y = session.finish();
  EXPECT_EQ(y.status, 1) << y.err;
  RunResult rm = files({"remove", "1", "LISTFIX.ZIP", "--delete-file"});
  EXPECT_EQ(rm.status, 0) << rm.err;
  EXPECT_FALSE(board.exists(std::string(kUtil) + "LISTFIX.ZIP"));
  RunResult mv = files({"move", "2", "README", "--to", "1"});
  EXPECT_EQ(mv.status, 0) << mv.err;
  EXPECT_TRUE(board.exists(std::string(kUtil) + "README"));
}

// ---- list --new, dupes ----------------------------------------------------------

// The file entries of the last DAYS days (the clock is pinned at
// 2026-12-19), of every area or one; nothing else.
TEST_F(FilesOnDemo, ListNewGivesTheFilesOfTheLastDays) {
  RunResult all = files({"list", "--new", "20000", "--format", "json"});
  ASSERT_EQ(all.status, 0) << all.err;
  const json doc = json::parse(all.out);
  EXPECT_EQ(doc["since"], "1980-01-01");  // no DOS date is older
  size_t files_seen = 0;
  for (const json& a : doc["areas"])
    for (const json& e : a["entries"]) {
      EXPECT_EQ(e["type"], "file");
      ++files_seen;
    }
  EXPECT_GT(files_seen, 10u);
  // A file dated yesterday, and one of the day before.
  ASSERT_TRUE(board.write(std::string(kUtil) + "NEW1.ZIP", "x"));
  ASSERT_TRUE(board.write(std::string(kUtil) + "NEW2.ZIP", "x"));
  ASSERT_TRUE(board.set_dos_date(std::string(kUtil) + "NEW1.ZIP", (46 << 9) | (12 << 5) | 18));
  ASSERT_TRUE(board.set_dos_date(std::string(kUtil) + "NEW2.ZIP", (46 << 9) | (12 << 5) | 17));
  ASSERT_EQ(files({"add", "1", "NEW1.ZIP", "NEW2.ZIP"}).status, 0);
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"list", "--new", "0"}, ""},
      {{"list", "--new", "1"},
       "Area 1 (General Utilities), new since 2026-12-18:\nNEW1.ZIP            1  12-18-26  No "
       "description given\n"},
      {{"list", "--new", "2", "--area", "1", "--format", "csv"},
       "area,type,name,ext,size,date,description,pending\n"
       "1,file,NEW1,ZIP,1,2026-12-18,No description given,true\n"
       "1,file,NEW2,ZIP,1,2026-12-17,No description given,true\n"},
      {{"list", "--new", "1", "--area", "2"},
       "Area 2 (Text Files & Guides), new since 2026-12-18:\n"},
  };
  for (const Case& c : cases) {
    RunResult r = files(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[2];
  }
  EXPECT_EQ(files({"list", "--new", "x"}).status, 2);
  EXPECT_EQ(files({"add", "1", "NEW1.ZIP", "--new", "1"}).status, 2);
}

// dupes: the finder's methods over the conference, and Same Contents by the
// files' bytes with HASHES.DAT, as text, JSON and CSV.
TEST_F(FilesOnDemo, DupesFindsTheSameNamesAndTheSameContents) {
  // The same file under another name in area 2, and UNDEL30.ZIP's name in
  // area 3 with other bytes.
  copy(std::string(kUtil) + "UNDEL30.ZIP", "PCB/DL/TEXT/RESCUE.ZIP");
  ASSERT_EQ(files({"add", "2", "RESCUE.ZIP"}).status, 0);
  ASSERT_EQ(yorl("", {"--generate"}).status, 0);  // the pending entries go in
  ASSERT_TRUE(board.write("PCB/DL/GIFS/UNDEL30.ZIP", "other bytes"));
  ASSERT_EQ(files({"add", "3", "UNDEL30.ZIP"}).status, 0);
  ASSERT_EQ(yorl("", {"--generate"}).status, 0);

  RunResult exact = files({"dupes"});
  EXPECT_EQ(exact.status, 0) << exact.err;
  EXPECT_TRUE(has(exact.out, "by Exact Match")) << exact.out;
  EXPECT_TRUE(has(exact.out, ": UNDEL30  ZIP      [  3,")) << exact.out;
  EXPECT_FALSE(has(exact.out, "RESCUE")) << exact.out;

  RunResult same = files({"dupes", "--contents", "--format", "json"});
  EXPECT_EQ(same.status, 0) << same.err;
  const json doc = json::parse(same.out);
  EXPECT_EQ(doc["method"], "Same Contents");
  std::set<std::string> pairs;
  for (const json& p : doc["pairs"])
    pairs.insert(p["name"].get<std::string>() + "=" + p["source"]["name"].get<std::string>());
  EXPECT_EQ(pairs, (std::set<std::string>{"RESCUE.ZIP=UNDEL30.ZIP", "UNDEL30.ZIP=RESCUE.ZIP"}))
      << same.out;
  EXPECT_TRUE(board.exists("YORL/HASHES.DAT"));
  EXPECT_FALSE(has(same.out, board.root())) << "no file written is named in the report";
  RunResult csv = files({"dupes", "--method", "filename", "--format", "csv"});
  EXPECT_EQ(csv.out.rfind("name,area,file,source_name,source_area,source_file\n", 0), 0u)
      << csv.out;
  EXPECT_TRUE(has(csv.out, "UNDEL30.ZIP,3,")) << csv.out;
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"dupes", "--method", "similar"},
        {"dupes", "--method", "exact", "--contents"},
        {"dupes", "1"}}) {
    RunResult r = files(bad);
    EXPECT_EQ(r.status, 2) << bad.back();
  }
}

// An area deleted in the Area Manager takes its pending entries with it;
// the pending entries of the areas after it follow them to their new
// numbers, and reach the right databases when yorl leaves.
TEST_F(FilesOnDemo, PendingEntriesFollowTheirAreaWhenAreasAreRenumbered) {
  ASSERT_TRUE(board.write(std::string(kUtil) + "GONE.ZIP", "data"));
  ASSERT_TRUE(board.write("PCB/DL/TEXT/STAYS.TXT", "data"));
  ASSERT_EQ(files({"add", "1", "GONE.ZIP"}).status, 0);
  ASSERT_EQ(files({"add", "2", "STAYS.TXT"}).status, 0);
  ASSERT_TRUE(board.exists("YORL/MAIN/DIR0001.NEW"));
  // Delete area 1 (the cursor's), then leave.
  RunResult y = yorl("F4 SNAP \"y\" SNAP ESC");
  EXPECT_EQ(y.status, 1) << y.err;
  for (const char* left : {"YORL/MAIN/DIR0000.NEW", "YORL/MAIN/DIR0001.NEW",
                           "YORL/MAIN/YORLAREA.MOV", "YORL/MAIN/YORLAREA.NEW"})
    EXPECT_FALSE(board.exists(left)) << left;
  // Text Files & Guides is area 1 now and holds its new file; no area
  // holds the deleted area's.
  RunResult l = files({"list", "--format", "json"});
  EXPECT_EQ(json::parse(l.out)["areas"][0]["name"], "Text Files & Guides");
  EXPECT_EQ(files_of(1).count("STAYS.TXT"), 1u);
  for (int a = 1; a <= 6; ++a) EXPECT_EQ(files_of(a).count("GONE.ZIP"), 0u) << a;
}

// Many runs at once, while yorl opens and leaves the same area again and
// again (each time taking the pending file in and saving): afterwards every
// file stands in the area exactly once, and in its DIR file.
TEST_F(FilesOnDemo, RunsAtOnceWhileYorlTakesTheAreaInLoseNothing) {
  constexpr int kRuns = 24;
  for (int i = 0; i < kRuns; ++i)
    ASSERT_TRUE(board.write(std::string(kUtil) + "CONC" + std::to_string(i) + ".TXT",
                            std::string(static_cast<size_t>(i + 1), 'x')));
  ASSERT_TRUE(board.mkdirs("OUT"));
  std::map<std::string, std::string> e = env();
  e["PATH"] = "/usr/bin:/bin";
  e["YORL_DRIVES"] = "C=" + board.root();
  e["HOME"] = board.root();
  std::vector<pid_t> pids;
  for (int i = 0; i < kRuns; ++i) {
    std::vector<std::string> args = {"add", "1", "CONC" + std::to_string(i) + ".TXT"};
    if (i % 3 == 0) args.push_back("--diz");
    pids.push_back(test::spawn_file(test::program_file("yorl-files"), args, e,
                                    board.host("OUT/" + std::to_string(i)), board.host("YORL")));
    ASSERT_GT(pids.back(), 0);
  }
  std::string keys;
  for (int k = 0; k < 12; ++k) keys += "ENTER WAIT ESC WAIT ";
  RunResult y = yorl(keys + "ESC");
  EXPECT_EQ(y.status, 1) << y.err;
  for (int i = 0; i < kRuns; ++i) {
    int st = 0;
    ASSERT_EQ(waitpid(pids[i], &st, 0), pids[i]);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << board.read("OUT/" + std::to_string(i));
  }
  EXPECT_EQ(yorl("", {"--generate"}).status, 0);
  EXPECT_FALSE(board.exists(kPending));
  const auto listed = files_of(1);
  EXPECT_EQ(listed.size(), 3u + kRuns);
  const std::string dir = board.read("PCB/GEN/DIR1");
  for (int i = 0; i < kRuns; ++i) {
    const std::string name = "CONC" + std::to_string(i) + ".TXT";
    EXPECT_EQ(listed.count(name), 1u) << name;
    const size_t at = dir.find(name);
    EXPECT_NE(at, std::string::npos) << name;
    EXPECT_EQ(dir.find(name, at + 1), std::string::npos) << name << " twice";
  }
}

}  // namespace
}  // namespace yorl
