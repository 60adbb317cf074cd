// End-to-end tests of yorlproc, the upload processor: the real binary run on
// a temporary board with PCBOARD.DAT, CNAMES and upload DIR files built here,
// checking what it prints, its exit codes and the exact bytes it appends to
// PUBDIR.ADB / PRIVDIR.ADB.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/session.h"
#include "core/area_record.h"
#include "db/area_db.h"
#include "db/desc_store.h"
#include "db/file_table.h"
#include "gtest/gtest.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/heap.h"
#include "support/dos_text.h"
#include "support/e2e.h"
#include "support/files.h"
#include "support/real_fixtures.h"
#include "support/screen_test.h"

namespace yorl::test {
namespace {

constexpr int kLine = 50;

// ---- Fixture texts ---------------------------------------------------------

std::string pcboard_dat(const std::string& cnames) {
  std::string text;
  for (int n = 1; n <= 120; ++n) {
    if (n == 2) {
      text += "Joe Sysop";
    } else if (n == 31) {
      text += cnames;
    } else if (n == 94) {
      text += "Test Board";
    } else {
      text += "line " + std::to_string(n);
    }
    text += "\n";
  }
  return crlf(text);
}

struct ConfSetup {
  std::string name, pub_dir, priv_dir;
};

std::string cnames(const std::vector<ConfSetup>& confs) {
  std::string text;
  for (const ConfSetup& c : confs) {
    for (int n = 1; n <= 33; ++n) {
      if (n == 1) {
        text += c.name;
      } else if (n == 14 || n == 17) {
        text += "0";
      } else if (n == 15) {
        text += c.pub_dir;
      } else if (n == 18) {
        text += c.priv_dir;
      } else if (n == 16 || n == 19) {
        text += "C:\\PCB\\UPLOAD";
      }
      text += "\n";
    }
  }
  return crlf(text);
}

// An entry line of PCBoard's DIR layout: name in columns 1-12, size
// right-aligned in 14-21, date in 24-31, description from 34.
std::string entry(const std::string& name, unsigned size, const std::string& date,
                  const std::string& desc) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%-12s %8u  %-8s  %s", name.c_str(), size, date.c_str(),
                desc.c_str());
  return buf;
}
// A continuation line: "|" in column 32, text from 34.
std::string cont(const std::string& text) { return std::string(31, ' ') + "| " + text; }

std::string dir_file(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return crlf(text);
}

// ---- Expected database lines, built byte by byte ---------------------------

std::string blank_line(int type, uint16_t seq) {
  std::string l(kLine, '\0');
  l[0] = static_cast<char>(type);
  l[1] = static_cast<char>(seq & 0xFF);
  l[2] = static_cast<char>(seq >> 8);
  return l;
}
void put(std::string* l, size_t at, const std::string& text) { l->replace(at, text.size(), text); }

std::string L_header(uint16_t seq, const std::string& name, const std::string& ext, uint32_t size,
                     uint16_t date) {
  std::string l = blank_line(0, seq);
  put(&l, 3, name);
  put(&l, 12, ext);
  for (int i = 0; i < 4; ++i) l[16 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  l[20] = static_cast<char>(date & 0xFF);
  l[21] = static_cast<char>(date >> 8);
  return l;
}
std::string L_desc(uint16_t seq, int k, const std::string& text) {
  std::string l = blank_line(1, seq);
  l[3] = static_cast<char>(k);
  put(&l, 4, text);
  return l;
}
// Packed DOS date of month, day, two-digit year.
uint16_t dos_date(int m, int d, int y) {
  return static_cast<uint16_t>((m << 5) + d + ((y - 80) << 9));
}

// ---- Reading database lines back for readable comparisons ------------------

std::string cstr(const std::string& l, size_t at, size_t width) {
  std::string s = l.substr(at, width);
  return s.substr(0, s.find('\0'));
}
bool zero_from(const std::string& l, size_t at) {
  return l.find_first_not_of('\0', at) == std::string::npos;
}

// One line as text: "H name ext size date", "D k text", "P text", "T half
// text"; "!" marks bytes that must be zero and are not.
std::string describe(const std::string& l) {
  auto u = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(l[i])); };
  switch (l[0]) {
    case 0:
      return "H " + cstr(l, 3, 9) + " " + cstr(l, 12, 4) + " " +
             std::to_string(u(16) | u(17) << 8 | u(18) << 16 | u(19) << 24) + " " +
             std::to_string(u(20) | u(21) << 8) + (zero_from(l, 22) ? "" : " !");
    case 1:
      return "D " + std::to_string(u(3)) + " " + cstr(l, 4, 46);
    case 2:
      return "P " + cstr(l, 3, 47);
    case 3:
      return "T " + std::to_string(u(3)) + " " + cstr(l, 4, 39) + (zero_from(l, 43) ? "" : " !");
    default:
      return "? type " + std::to_string(static_cast<int>(l[0]));
  }
}

std::vector<std::string> describe_all(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t at = 0; at + kLine <= bytes.size(); at += kLine) {
    out.push_back(describe(bytes.substr(at, kLine)));
  }
  if (bytes.size() % kLine != 0) out.push_back("partial line");
  return out;
}

uint16_t seq_of(const std::string& bytes, size_t line) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[line * kLine + 1]) |
                               static_cast<unsigned char>(bytes[line * kLine + 2]) << 8);
}

using test::read_file;

// ---- The board -------------------------------------------------------------

// Conference 0 (main board), 1 and 2, each with a public and a private
// upload DIR file, and the database folders of all three.
class ProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    confs_ = {
        {"Main Board", "C:\\PCB\\MAIN\\UPLOAD.DIR", "C:\\PCB\\MAIN\\PRIVUPL.DIR"},
        {"Programmers", "C:\\PCB\\C1\\UPLOAD.DIR", "C:\\PCB\\C1\\PRIVUPL.DIR"},
        {"Graphics", "C:\\PCB\\C2\\UPLOAD.DIR", "C:\\PCB\\C2\\PRIVUPL.DIR"},
    };
    write_board();
    for (const char* d : {"MAIN", "CONF0001", "CONF0002"}) board_.mkdirs(std::string("YORL/") + d);
  }

  void write_board() {
    ASSERT_TRUE(board_.write("PCB/PCBOARD.DAT", pcboard_dat("C:\\PCB\\CNAMES")));
    ASSERT_TRUE(board_.write("PCB/CNAMES", cnames(confs_)));
    for (const ConfSetup& c : confs_) {
      for (const std::string* p : {&c.pub_dir, &c.priv_dir}) {
        std::string rel = host_rel(*p);
        if (!rel.empty() && !board_.exists(rel)) board_.write(rel, header_lines());
      }
    }
  }

  // The DIR file header PCBoard writes above the entries.
  static std::string header_lines() {
    return dir_file(
        {"", "  Uploads to the board", "",
         " File Name      Size     Date                  File Description",
         "============  =======  ========  =============================================", ""});
  }

  // "C:\PCB\C1\UPLOAD.DIR" -> "PCB/C1/UPLOAD.DIR".
  static std::string host_rel(const std::string& dos) {
    if (dos.size() < 3) return "";
    std::string rel = dos.substr(3);
    for (char& c : rel) {
      if (c == '\\') c = '/';
    }
    return rel;
  }

  // Appends entry lines to the DIR file of a conference.
  void add_entries(int conf, bool priv, const std::vector<std::string>& lines) {
    std::string rel = host_rel(priv ? confs_[conf].priv_dir : confs_[conf].pub_dir);
    ASSERT_TRUE(board_.write(rel, board_.read(rel) + dir_file(lines)));
  }

  RunResult proc(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {}) {
    RunOptions opt;
    opt.args = args;
    opt.env = {
        {"PCBDAT", "C:\\PCB\\PCBOARD.DAT"}, {"YORL_DIR", "C:\\YORL"}, {"YORL_RETRY_MS", "1"}};
    for (const auto& [k, v] : env) opt.env[k] = v;
    return run_program(board_, "yorlproc", opt);
  }

  static std::string upload_rel(int conf, bool priv) {
    char folder[16];
    std::snprintf(folder, sizeof folder, conf == 0 ? "MAIN" : "CONF%04d", conf);
    return std::string("YORL/") + folder + (priv ? "/PRIVDIR.ADB" : "/PUBDIR.ADB");
  }
  std::string upload(int conf, bool priv) { return board_.read(upload_rel(conf, priv)); }
  // Every upload file of the board, by its relative path.
  std::map<std::string, std::string> all_uploads() {
    std::map<std::string, std::string> out;
    for (int c = 0; c < 3; ++c) {
      for (bool priv : {false, true}) {
        if (board_.exists(upload_rel(c, priv))) out[upload_rel(c, priv)] = upload(c, priv);
      }
    }
    return out;
  }

  TempBoard board_;
  std::vector<ConfSetup> confs_;
};

const char kUsage[] =
    "YORLPROC:  YORL's upload processor\n\n"
    "Usage: YORLPROC filename UPLOAD\n\n"
    "YORLPROC should be placed in your PCBTEST.BAT file.\n"
    "Its function is to update YORL's database files with\n"
    "new uploads to your board.\n\n"
    "It should be called from PCBTEST.BAT as follows:\n\n"
    "        YORLPROC %1 %2\n\n"
    "When you run PRIMER, it should add the above line\n"
    "to your PCBTEST.BAT file\n\n";

// ---- Command line and exit codes --------------------------------------------

TEST_F(ProcTest, NoArgumentPrintsUsageAndExits1) {
  add_entries(0, false, {entry("FOO.ZIP", 100, "03-15-91", "A file")});
  RunResult r = proc({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kUsage);
  EXPECT_TRUE(all_uploads().empty());
}

TEST_F(ProcTest, SecondArgumentDecidesWhetherToRun) {
  add_entries(0, false, {entry("FOO.ZIP", 100, "03-15-91", "A file")});
  struct Case {
    std::vector<std::string> args;
    int status;
    bool appended;
  };
  const Case cases[] = {
      {{"FOO.ZIP"}, 2, false},
      {{"FOO.ZIP", "TEST"}, 2, false},
      {{"FOO.ZIP", "UPLOADS"}, 2, false},
      {{"FOO.ZIP", ""}, 2, false},
      {{"FOO.ZIP", "upload"}, 0, true},
      {{"FOO.ZIP", "Upload"}, 0, true},
      {{"FOO.ZIP", "UPLOAD", "extra"}, 0, true},
  };
  for (const Case& c : cases) {
    std::string args;
    for (const auto& a : c.args) args += "[" + a + "]";
    std::filesystem::remove(board_.host(upload_rel(0, false)));
    RunResult r = proc(c.args);
    EXPECT_EQ(r.status, c.status) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(board_.exists(upload_rel(0, false)), c.appended) << args;
  }
}

// PCBoard passes the uploaded file's full path; the DIR file holds the name.
TEST_F(ProcTest, ArgumentIsReducedToTheUpperCasedFileName) {
  add_entries(1, false, {entry("FOO.ZIP", 100, "03-15-91", "A file")});
  const char* args[] = {"FOO.ZIP",
                        "foo.zip",
                        "C:\\PCB\\UPLOAD\\FOO.ZIP",
                        "c:\\pcb\\upload\\foo.zip",
                        "D:FOO.ZIP",
                        "/srv/bbs/upload/foo.zip",
                        "..\\UPLOAD/Foo.Zip"};
  for (const char* a : args) {
    std::filesystem::remove(board_.host(upload_rel(1, false)));
    RunResult r = proc({a, "UPLOAD"});
    EXPECT_EQ(r.status, 0) << a << ": " << r.out;
    EXPECT_EQ(describe_all(upload(1, false)),
              (std::vector<std::string>{"H FOO ZIP 100 " + std::to_string(dos_date(3, 15, 91)),
                                        "D 0 A file"}))
        << a;
  }
}

TEST_F(ProcTest, UnknownNameExits2WithMessage) {
  add_entries(0, false, {entry("FOO.ZIP", 100, "03-15-91", "A file")});
  const std::pair<const char*, const char*> cases[] = {
      {"nope.zip", "YORLPROC:  NOPE.ZIP not found in upload DIR files\n"},
      {"C:\\PCB\\UPLOAD\\NOPE.ZIP", "YORLPROC:  NOPE.ZIP not found in upload DIR files\n"},
      // Nothing after the last separator: an empty name is never found.
      {"C:\\PCB\\UPLOAD\\", "YORLPROC:   not found in upload DIR files\n"},
      {"FOO.ZI", "YORLPROC:  FOO.ZI not found in upload DIR files\n"},
  };
  for (const auto& [arg, message] : cases) {
    RunResult r = proc({arg, "UPLOAD"});
    EXPECT_EQ(r.status, 2) << arg;
    EXPECT_EQ(r.out, message) << arg;
  }
  EXPECT_TRUE(all_uploads().empty());
}

// PCBoard makes a conference's upload DIR file at its first upload: the
// search passes over one that is not there yet (file or folder), and stops,
// naming the file, its host path and the cause, only at one that is there
// and cannot be read.
TEST_F(ProcTest, MissingDirFilesArePassedOverAndUnreadableOnesStopTheSearch) {
  add_entries(0, false, {entry("FOO.ZIP", 100, "03-15-91", "A file")});
  add_entries(2, false, {entry("BAR.ZIP", 100, "03-15-91", "A file")});
  struct Case {
    const char* what;
    const char* file;  // conference 1's public upload DIR file
    bool folder;       // a folder stands at that path
    int status;
    std::string out;
  };
  const Case cases[] = {
      {"no file yet", "C:\\PCB\\C1\\NEW.DIR", false, 0, ""},
      {"no folder yet", "C:\\PCB\\NEWCONF\\UPLOAD.DIR", false, 0, ""},
      {"a folder in its place", "C:\\PCB\\C1\\ODD.DIR", true, 3,
       "YORLPROC:  Couldn't read C:\\PCB\\C1\\ODD.DIR (" + board_.host("PCB/C1/ODD.DIR") +
           ")\nYORLPROC:  Is a directory.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(board_.host(upload_rel(2, false)));
    confs_[1].pub_dir = c.file;
    write_board();
    std::filesystem::remove_all(board_.host(host_rel(c.file)));
    if (c.folder) {
      ASSERT_TRUE(board_.mkdirs(host_rel(c.file)));
    }
    // Found before the search reaches the file: never an error.
    std::filesystem::remove(board_.host(upload_rel(0, false)));
    EXPECT_EQ(proc({"FOO.ZIP", "UPLOAD"}).status, 0);
    // Behind it.
    RunResult r = proc({"BAR.ZIP", "UPLOAD"});
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(board_.exists(upload_rel(2, false)), c.status == 0);
    EXPECT_EQ(board_.exists(host_rel(c.file)), c.folder) << "made by the search";
  }
}

TEST_F(ProcTest, UnwritableUploadFileExits11) {
  add_entries(1, false, {entry("FOO.ZIP", 100, "03-15-91", "A file")});
  add_entries(2, true, {entry("BAR.ZIP", 100, "03-15-91", "A file")});
  // A directory standing where the upload file belongs.
  board_.mkdirs(upload_rel(1, false));
  RunResult r = proc({"FOO.ZIP", "UPLOAD"});
  EXPECT_EQ(r.status, 11);
  EXPECT_EQ(r.out, "Couldn't open C:\\YORL\\CONF0001\\PUBDIR.ADB\nYORLPROC:  Is a directory.\n");
  // A conference whose database folder does not exist.
  std::filesystem::remove_all(board_.host("YORL/CONF0002"));
  r = proc({"BAR.ZIP", "UPLOAD"});
  EXPECT_EQ(r.status, 11);
  EXPECT_EQ(r.out,
            "Couldn't open C:\\YORL\\CONF0002\\PRIVDIR.ADB\n"
            "YORLPROC:  The file or its folder does not exist.\n");
  EXPECT_FALSE(board_.exists("YORL/CONF0002"));
}

// ---- Conference reading --------------------------------------------------------

// A name from the command line with control characters is printed with
// them shown, never sent to the terminal or log as they are.
TEST_F(ProcTest, ControlCharactersOfTheNameAreShown) {
  RunResult r = proc({"X\x1b]0;owned\x07.ZIP", "UPLOAD"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "YORLPROC:  X^[]0;OWNED^G.ZIP not found in upload DIR files\n");
}

TEST_F(ProcTest, ConferenceReadingMessages) {
  add_entries(0, false, {entry("FOO.ZIP", 100, "03-15-91", "A file")});
  const std::string not_found = "YORLPROC:  FOO.ZIP not found in upload DIR files\n";
  // Each message names the variable or file with its value and host path
  // and says what to set on Linux.
  const std::string setting =
      ", a DOS path such as PCBDAT='C:\\PCB\\PCBOARD.DAT', or its host path inside a drive of "
      "YORL_DRIVES, in the program's environment (the shell, the crontab, the systemd unit)\n";
  const std::string unset =
      "yorlproc: PCBDAT is not set: set it to PCBoard's PCBOARD.DAT" + setting;
  const std::string no_pcbdat =
      "yorlproc: PCBoard's PCBOARD.DAT was not found: PCBDAT is \"C:\\PCB\\NONE.DAT\" (host path " +
      board_.host("PCB/NONE.DAT") + "); set PCBDAT to the file" + setting;
  std::string pcbdat_retries, cnames_retries;
  for (int i = 1; i <= 5; ++i) {
    pcbdat_retries +=
        "yorlproc: cannot open PCBOARD.DAT (PCBDAT is \"C:\\PCB\\PCBOARD.D?T\", host path " +
        board_.host("PCB/PCBOARD.D?T") + "); attempt " + std::to_string(i) + " of 5\n";
  }
  for (int i = 1; i <= 6; ++i) {
    cnames_retries += "yorlproc: cannot open CNAMES (\"C:\\PCB\\CNAME?\", host path " +
                      board_.host("PCB/CNAME?") + "); attempt " + std::to_string(i) + " of 6\n";
  }
  // A pattern exists as a file but cannot be opened as one: every attempt fails.
  board_.write("PCB/WILD.DAT", pcboard_dat("C:\\PCB\\CNAME?"));
  board_.write("PCB/NOCN.DAT", pcboard_dat("C:\\PCB\\NOCNAMES"));
  std::string many;
  std::vector<ConfSetup> twenty(20, confs_[0]);
  board_.write("PCB/MANY", cnames(twenty));
  board_.write("PCB/MANY.DAT", pcboard_dat("C:\\PCB\\MANY"));

  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::string out;
  };
  const Case cases[] = {
      {"PCBDAT unset", {{"PCBDAT", ""}}, unset + not_found},
      {"PCBDAT missing file", {{"PCBDAT", "C:\\PCB\\NONE.DAT"}}, no_pcbdat + not_found},
      {"PCBOARD.DAT unopenable", {{"PCBDAT", "C:\\PCB\\PCBOARD.D?T"}}, pcbdat_retries + not_found},
      {"CNAMES missing",
       {{"PCBDAT", "C:\\PCB\\NOCN.DAT"}},
       "yorlproc: the CNAMES file that PCBOARD.DAT names on its line 31, \"C:\\PCB\\NOCNAMES\" "
       "(host path " +
           board_.host("PCB/NOCNAMES") +
           "), was not found: correct that line with PCBoard's set-up program, or YORL_DRIVES so "
           "that the path leads to the file\n" +
           not_found},
      {"CNAMES unopenable", {{"PCBDAT", "C:\\PCB\\WILD.DAT"}}, cnames_retries + not_found},
      // The records read before memory ran out are not counted.
      {"out of memory",
       {{"PCBDAT", "C:\\PCB\\MANY.DAT"}, {"YORL_HEAP_KB", "1"}},
       "yorlproc: no memory for PCBoard's conferences (YORL_HEAP_KB, when set, limits it)\n" +
           not_found},
      // PCBDAT given as a host path inside the drive map.
      {"host path", {{"PCBDAT", board_.host("PCB/PCBOARD.DAT")}}, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(board_.host(upload_rel(0, false)));
    RunResult r = proc({"FOO.ZIP", "UPLOAD"}, c.env);
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.status, c.out.empty() ? 0 : 2) << c.what;
    EXPECT_EQ(board_.exists(upload_rel(0, false)), c.out.empty()) << c.what;
  }
}

// ---- Search ------------------------------------------------------------------

TEST_F(ProcTest, PublicAndPrivateEntriesOfSeveralConferences) {
  add_entries(0, false, {entry("A.ZIP", 1, "01-01-95", "in main public")});
  add_entries(0, true, {entry("B.ZIP", 2, "01-01-95", "in main private")});
  add_entries(1, true,
              {entry("C.ZIP", 3, "01-01-95", "in conf 1 private"),
               entry("BOTH.ZIP", 4, "01-01-95", "conf 1 private comes first")});
  add_entries(2, false,
              {entry("BOTH.ZIP", 5, "01-01-95", "conf 2 public comes later"),
               entry("D.ZIP", 6, "01-01-95", "in conf 2 public")});
  add_entries(2, true, {entry("E.ZIP", 7, "01-01-95", "in conf 2 private")});
  struct Case {
    const char* name;
    const char* file;
    const char* desc;
  };
  const Case cases[] = {
      {"A.ZIP", "YORL/MAIN/PUBDIR.ADB", "in main public"},
      {"B.ZIP", "YORL/MAIN/PRIVDIR.ADB", "in main private"},
      {"C.ZIP", "YORL/CONF0001/PRIVDIR.ADB", "in conf 1 private"},
      {"BOTH.ZIP", "YORL/CONF0001/PRIVDIR.ADB", "conf 1 private comes first"},
      {"D.ZIP", "YORL/CONF0002/PUBDIR.ADB", "in conf 2 public"},
      {"E.ZIP", "YORL/CONF0002/PRIVDIR.ADB", "in conf 2 private"},
  };
  for (const Case& c : cases) {
    auto before = all_uploads();
    RunResult r = proc({c.name, "UPLOAD"});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.out;
    auto after = all_uploads();
    // Only the one file grew, by one entry.
    for (const auto& [rel, bytes] : after) {
      if (rel == c.file) continue;
      EXPECT_EQ(bytes, before[rel]) << c.name << " changed " << rel;
    }
    std::string added = after[c.file].substr(before[c.file].size());
    auto lines = describe_all(added);
    ASSERT_EQ(lines.size(), 2u) << c.name;
    EXPECT_EQ(lines[1], std::string("D 0 ") + c.desc) << c.name;
  }
}

// A name only counts where it starts an entry line and is followed by a
// blank; the first character must match exactly, the rest in any case.
TEST_F(ProcTest, NameMatchesOnlyAtTheStartOfAnEntryLine) {
  add_entries(0, false,
              {entry("FOOBAR.ZIP", 111, "01-01-95", "holds BAR.ZIP inside its name"),
               cont("see BAR.ZIP also"), entry("BAR.ZIPX", 222, "01-01-95", "longer name"),
               entry("bar.zip", 333, "01-01-95", "lower-case first letter"),
               entry("BAR.ZIP", 444, "01-01-95", "the real one")});
  add_entries(1, false, {entry("Baz.zip", 555, "01-01-95", "mixed case after the first")});
  RunResult r = proc({"bar.zip", "UPLOAD"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(describe_all(upload(0, false)),
            (std::vector<std::string>{"H BAR ZIP 444 " + std::to_string(dos_date(1, 1, 95)),
                                      "D 0 the real one"}));
  r = proc({"BAZ.ZIP", "UPLOAD"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(describe_all(upload(1, false))[0],
            "H Baz zip 555 " + std::to_string(dos_date(1, 1, 95)));
  // A name at the very start of the file, without a header above it.
  board_.write(host_rel(confs_[2].pub_dir), dir_file({entry("FIRST.ZIP", 9, "01-01-95", "x")}));
  EXPECT_EQ(proc({"FIRST.ZIP", "UPLOAD"}).status, 0);
  // Inside a description only: not found.
  r = proc({"ALSO", "UPLOAD"});
  EXPECT_EQ(r.status, 2);
}

// ---- Conversion ----------------------------------------------------------------

// The entry read by the DIR file line reader (whose table of cases holds the
// rules line by line), as exact bytes: a description line over 45
// characters goes on in the next one (cut at the blank after the 45th, which
// goes), and a line below the entry with "|" in
// column 32 that is no continuation ends it, so the appended group is the
// file entry alone.
TEST_F(ProcTest, EntryBecomesExactDatabaseLines) {
  const std::string long_desc = "a description line over forty-five characters long, not cut";
  add_entries(
      0, false,
      {entry("FOO.ZIP", 12345, "03-15-91", "First line of the description"), cont("second line"),
       cont(""), cont(long_desc), "%PERCENT" + std::string(23, ' ') + "| percent text",
       cont("after the percent line"), entry("NEXT.ZIP", 1, "03-15-91", "not part of it")});
  ASSERT_EQ(proc({"FOO.ZIP", "UPLOAD"}).status, 0);
  const std::string expect =
      L_header(0, "FOO", "ZIP", 12345, dos_date(3, 15, 91)) +
      L_desc(0, 0, "First line of the description") + L_desc(0, 1, "second line") +
      L_desc(0, 2, "") + L_desc(0, 3, long_desc.substr(0, 45)) + L_desc(0, 4, long_desc.substr(46));
  EXPECT_EQ(upload(0, false), expect);
  EXPECT_EQ(describe_all(upload(0, false)).size(), 6u);
}

TEST_F(ProcTest, SequenceNumberIsTheUploadFileLength) {
  add_entries(0, false, {entry("FOO.ZIP", 12345, "03-15-91", "desc"), cont("one"), cont("two")});
  struct Case {
    const char* what;
    size_t existing;  // bytes already in PUBDIR.ADB (-1: no file)
    uint16_t seq;
  };
  const Case cases[] = {
      {"no file", static_cast<size_t>(-1), 0},
      {"empty file", 0, 0},
      {"two entries of three lines", 300, 300},
      {"past 65535", 65600, 64},
  };
  for (const Case& c : cases) {
    std::string rel = upload_rel(0, false);
    std::filesystem::remove(board_.host(rel));
    std::string old;
    if (c.existing != static_cast<size_t>(-1)) {
      old = std::string(c.existing, '\x07');
      board_.write(rel, old);
    }
    ASSERT_EQ(proc({"FOO.ZIP", "UPLOAD"}).status, 0) << c.what;
    std::string now = upload(0, false);
    ASSERT_EQ(now.size(), old.size() + 4 * kLine) << c.what;
    EXPECT_EQ(now.substr(0, old.size()), old) << c.what;
    std::string added = now.substr(old.size());
    EXPECT_EQ(added, L_header(c.seq, "FOO", "ZIP", 12345, dos_date(3, 15, 91)) +
                         L_desc(c.seq, 0, "desc") + L_desc(c.seq, 1, "one") +
                         L_desc(c.seq, 2, "two"))
        << c.what;
  }
  // Appended one after the other: the low bytes of the numbers differ.
  add_entries(0, false, {entry("BAR.ZIP", 1, "03-15-91", "bar"), cont("one"), cont("two")});
  std::filesystem::remove(board_.host(upload_rel(0, false)));
  ASSERT_EQ(proc({"FOO.ZIP", "UPLOAD"}).status, 0);
  ASSERT_EQ(proc({"BAR.ZIP", "UPLOAD"}).status, 0);
  std::string both = upload(0, false);
  ASSERT_EQ(both.size(), 8u * kLine);
  EXPECT_EQ(seq_of(both, 0), 0);
  EXPECT_EQ(seq_of(both, 3), 0);
  EXPECT_EQ(seq_of(both, 4), 200);
  EXPECT_EQ(seq_of(both, 7), 200);
}

TEST_F(ProcTest, UnterminatedLastLineAndLfOnlyFiles) {
  const std::string d = std::to_string(dos_date(3, 15, 91));
  std::string e = entry("FOO.ZIP", 1, "03-15-91", "a");
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"no line end at the file's end", "\r\n" + e, {"H FOO ZIP 1 " + d, "D 0 a"}},
      {"LF line ends",
       "\n" + e + "\n" + cont("b") + "\nOTHER\n",
       {"H FOO ZIP 1 " + d, "D 0 a", "D 1 b"}},
  };
  for (const Case& c : cases) {
    board_.write(host_rel(confs_[0].pub_dir), c.bytes);
    std::filesystem::remove(board_.host(upload_rel(0, false)));
    ASSERT_EQ(proc({"FOO.ZIP", "UPLOAD"}).status, 0) << c.what;
    EXPECT_EQ(describe_all(upload(0, false)), c.lines) << c.what;
  }
}

// The entry is at most 3000 bytes of the DIR file and one group of 50 lines.
TEST_F(ProcTest, LongEntriesStayOneGroup) {
  std::vector<std::string> dir = {entry("FOO.ZIP", 1, "03-15-91", "first")};
  for (int i = 1; i <= 60; ++i) dir.push_back(cont("line " + std::to_string(i)));
  board_.write(host_rel(confs_[0].pub_dir), dir_file(dir));
  ASSERT_EQ(proc({"FOO.ZIP", "UPLOAD"}).status, 0);
  auto lines = describe_all(upload(0, false));
  // 48 continuation lines fit beside the header and description line 0.
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[0].substr(0, 10), "H FOO ZIP ");
  EXPECT_EQ(lines[1], "D 0 first");
  EXPECT_EQ(lines[49], "D 48 line 48");

  // Lines of 80 characters: 3000 bytes hold the entry line (40 bytes with
  // its CR LF) and 36 continuation lines (82 bytes each), then 8 bytes of the
  // next one, which is not taken. Each holds 45 characters and 2 blanks
  // (blanks past the 45 make no further line), so the window ends the entry
  // before the 50 lines do.
  std::string wide(45, 'w');
  dir = {entry("WIDE.ZIP", 1, "03-15-91", "first")};
  ASSERT_EQ(dir[0].size(), 38u);
  for (int i = 1; i <= 40; ++i) dir.push_back(cont(wide + "  "));
  ASSERT_EQ(dir[1].size(), 80u);
  board_.write(host_rel(confs_[0].pub_dir), dir_file(dir));
  ASSERT_EQ(proc({"WIDE.ZIP", "UPLOAD"}).status, 0);
  lines = describe_all(upload(0, false).substr(50 * kLine));
  ASSERT_EQ(lines.size(), 38u);
  EXPECT_EQ(lines[37], "D 36 " + wide);

  // Lines over 45 characters go on in the next description line, and the
  // 50 lines end the entry first: 24 lines of 47 characters make 48 of them.
  dir = {entry("LONG.ZIP", 1, "03-15-91", "first")};
  for (int i = 1; i <= 30; ++i) dir.push_back(cont(std::string(45, 'l') + std::to_string(10 + i)));
  board_.write(host_rel(confs_[0].pub_dir), dir_file(dir));
  std::filesystem::remove(board_.host(upload_rel(0, false)));
  ASSERT_EQ(proc({"LONG.ZIP", "UPLOAD"}).status, 0);
  lines = describe_all(upload(0, false));
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[47], "D 46 33");
  EXPECT_EQ(lines[48], "D 47 " + std::string(45, 'l'));
  EXPECT_EQ(lines[49], "D 48 34");

  // A line with "|" in column 32 that is no continuation ends the entry.
  dir = {entry("BAR.ZIP", 1, "03-15-91", "first")};
  for (int i = 1; i <= 47; ++i) dir.push_back(cont(std::to_string(i)));
  std::string text_line = "T" + std::string(30, ' ') + "| text";
  dir.push_back(text_line);
  board_.write(host_rel(confs_[0].pub_dir), dir_file(dir));
  std::filesystem::remove(board_.host(upload_rel(0, false)));
  ASSERT_EQ(proc({"BAR.ZIP", "UPLOAD"}).status, 0);
  lines = describe_all(upload(0, false));
  ASSERT_EQ(lines.size(), 49u);
  EXPECT_EQ(lines[48], "D 47 47");
}

// ---- Real PCBoard DIR files ----------------------------------------------------

// A Tool Shop DIR file with its CR LF given back.
std::string tool_shop_dir(const std::string& name) { return crlf(real_fixture("tsbbs/" + name)); }

TEST_F(ProcTest, EntriesOfRealDirFiles) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  struct Case {
    const char* file;
    const char* name;
    bool priv;
    std::vector<std::string> lines;
  };
  const std::string d95 = std::to_string(dos_date(12, 24, 95));
  const std::string d96 = std::to_string(dos_date(9, 23, 96));
  const Case cases[] = {
      {"DLDIR1",
       "TOOLSORT.EXE",
       false,
       {"H TOOLSORT EXE 916206 " + d95, "D 0 Sorted listing of all Tool Shop files",
        "D 1 available in all Tool Shop directories.",
        "D 2 Self-extracting format.            *FREE D/L*",
        "D 3 Download Count: 427  Last Download: 11-24-96", "D 4 "}},
      // TOOLSORT.EXE stands inside no other name, but TOOLSORT.ZIP follows it.
      {"DLDIR1",
       "toolsort.zip",
       false,
       {"H TOOLSORT ZIP 913204 " + d95, "D 0 Sorted listing of all Tool Shop files  *FREE*",
        "D 1 available in all Tool Shop directories.",
        "D 2 Download Count: 210  Last Download: 01-13-97", "D 3 "}},
      {"PRIVATE",
       "C:\\PCB\\PRIVUPL\\SIU.UNK",
       true,
       {"H SIU UNK 2340864 " + d96, "D 0 Starfish Software's \"Internet Utilities\" for",
        "D 1 Windows 95 & NT - includes Quickmarks, which",
        "D 2 manages your bookmark list, a \"time-sync\"",
        "D 3 utility that will auto-sync your PC's clock",
        "D 4 with the server you log onto, and more...", "D 5 FILE FAILED VERIFICATION CHECK",
        "D 6 TEST FAILURE: Unknown format", "D 7 Uploaded by: Keito Watanabe",
        "D 8 TEST FAILURE: Unknown format", "D 9 TEST FAILURE: Unknown format"}},
      // Continuation lines with the bar in column 2 are not the DIR layout
      // PCBoard writes for uploads: the entry ends after its first line.
      {"AGENT1",
       "HSOAS01.ZIP",
       false,
       {"H HSOAS01 ZIP 117886 " + std::to_string(dos_date(11, 30, 93)),
        "D 0 (16:45) HS/Link Office Automation System"}},
  };
  for (const Case& c : cases) {
    std::string rel = host_rel(c.priv ? confs_[1].priv_dir : confs_[1].pub_dir);
    board_.write(rel, tool_shop_dir(c.file));
    std::filesystem::remove(board_.host(upload_rel(1, c.priv)));
    RunResult r = proc({c.name, "UPLOAD"});
    ASSERT_EQ(r.status, 0) << c.file << " " << c.name << ": " << r.out;
    std::string bytes = upload(1, c.priv);
    EXPECT_EQ(describe_all(bytes), c.lines) << c.file << " " << c.name;
    for (size_t i = 0; i < bytes.size() / kLine; ++i) EXPECT_EQ(seq_of(bytes, i), 0) << c.name;
  }
}

// Every entry line of a real DIR file is found and becomes one group whose
// header names that file.
TEST_F(ProcTest, EveryEntryOfARealDirFile) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  std::string bytes = tool_shop_dir("DLDIR1");
  board_.write(host_rel(confs_[0].pub_dir), bytes);
  std::istringstream in(read_file(test::real_fixtures_dir() + "/tsbbs/DLDIR1"));
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.size() < 34 || line[0] == ' ' || line[25] != '-') continue;
    std::string name = line.substr(0, line.find(' '));
    std::filesystem::remove(board_.host(upload_rel(0, false)));
    RunResult r = proc({name, "UPLOAD"});
    ASSERT_EQ(r.status, 0) << name << ": " << r.out;
    auto lines = describe_all(upload(0, false));
    ASSERT_GE(lines.size(), 2u) << name;
    std::string base = name.substr(0, name.find('.'));
    EXPECT_EQ(lines[0].substr(0, 3 + base.size()), "H " + base + " ") << name;
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i][0], 'D') << name << " " << i;
    ++checked;
  }
  EXPECT_GT(checked, 60);
}

// ---- Where the database lives ---------------------------------------------------

TEST_F(ProcTest, DatabaseRootIsTheProgramsDirectoryWithoutYorlDir) {
  add_entries(0, false, {entry("FOO.ZIP", 1, "03-15-91", "a")});
  board_.mkdirs("BBS/YORL/MAIN");
  std::string exe = board_.host("BBS/YORL/yorlproc");
  std::filesystem::copy_file(program_file("yorlproc"), exe);
  RunOptions opt;
  opt.args = {"FOO.ZIP", "UPLOAD"};
  opt.env = {{"PCBDAT", "C:\\PCB\\PCBOARD.DAT"}};
  RunResult r = run_file(board_, exe, opt);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(describe_all(board_.read("BBS/YORL/MAIN/PUBDIR.ADB")).size(), 2u);
  EXPECT_TRUE(all_uploads().empty());
  // YORL_DIR given as a host path.
  opt.env["YORL_DIR"] = board_.host("YORL");
  EXPECT_EQ(run_program(board_, "yorlproc", opt).status, 0);
  EXPECT_EQ(describe_all(upload(0, false)).size(), 2u);
}

// ---- Uploads meeting the upload-area merge ------------------------------------

// The database layer in this process, as yorl runs it: the board as drive C:,
// the database root C:\YORL, conference 0 with an area list in memory whose
// last two areas are the upload areas, and the headless console for popups.
class ProcMergeTest : public ProcTest {
 protected:
  static constexpr int kPublicUploads = 1;

  void SetUp() override {
    ProcTest::SetUp();
    reset_toolkit();
    open_headless("");
    use_board(board_);
    Conference = 0;
    Number_Areas = 0;
    add_area("Files", "");
    add_area("Public Uploads", "");
    add_area("Private Uploads", "");
  }
  void TearDown() override {
    freefilelist(s);
    desc_store_reset(s);
    for (int a = 0; a <= kMaxAreas; ++a) {
      delete area[a];
      area[a] = nullptr;
    }
    Number_Areas = 0;
  }

  static void use_board(const TempBoard& board) {
    platform::set_drive_map({platform::Mount{'C', board.root()}});
    std::snprintf(YORL_Dir, sizeof YORL_Dir, "C:\\YORL");
  }
  static void add_area(const std::string& name, const std::string& path) {
    int a = Number_Areas++;
    area[a] = new arealist();
    blankarea(area[a], SortDefaults{});
    area[a]->set_text(AreaField::kName, name);
    area[a]->set_text(AreaField::kPath1, path);
  }

  // Entry i of the loaded table: "NAME.EXT" and its text.
  static std::string label(int i) {
    const filelist* f = file[i];
    return std::string(f->name) + (f->ext[0] ? "." + std::string(f->ext) : "");
  }
  std::string text(int i) {
    std::string t(static_cast<size_t>(file[i]->desc_len < 0 ? 0 : file[i]->desc_len) + 1, '\0');
    desc_get(s, i, t.data());
    t.resize(std::strlen(t.c_str()));
    return t;
  }

  Session& s = program_session();
};

// Many nodes' runs at once while yorl loads the public upload area again and
// again (half of the loads saved back, as leaving the File Manager does, half
// only released, as a tool that reads the area does): afterwards every upload
// stands in the area exactly once, with its whole description.
TEST_F(ProcMergeTest, ConcurrentRunsAndLoadsOfTheUploadAreaLoseNothing) {
  constexpr int kUploads = 64;
  std::vector<std::string> dir;
  std::map<std::string, std::string> expected;  // "UP07.ZIP" -> its text
  for (int i = 0; i < kUploads; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "UP%02d.ZIP", i);
    dir.push_back(entry(name, static_cast<unsigned>(1000 + i), "03-15-91", "upload"));
    std::string desc = "upload";
    for (int k = 0; k < i % 4; ++k) {
      dir.push_back(cont("more " + std::to_string(k)));
      desc += "\nmore " + std::to_string(k);
    }
    expected[name] = desc;
  }
  add_entries(0, false, dir);
  // The area has a database (empty), so every load merges without a question.
  ASSERT_TRUE(board_.write("YORL/MAIN/DIR0001.ADB", ""));
  const std::string host = board_.host(upload_rel(0, false));
  std::map<std::string, std::string> env = {{"PATH", "/usr/bin:/bin"},
                                            {"YORL_DRIVES", "C=" + board_.root()},
                                            {"PCBDAT", "C:\\PCB\\PCBOARD.DAT"},
                                            {"YORL_DIR", "C:\\YORL"}};
  board_.mkdirs("OUT");

  // Hold the upload file's lock while the processes start, so many of them
  // meet at it.
  board_.write(upload_rel(0, false), "");
  platform::DosFile hold;
  ASSERT_EQ(hold.open_host(host, platform::kOpenRead, false, platform::kDenyWrite),
            platform::kFileOk);
  std::vector<pid_t> pids;
  for (int i = 0; i < kUploads; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "up%02d.zip", i);
    pid_t pid =
        spawn_file(program_file("yorlproc"), {std::string("C:\\PCB\\UPLOAD\\") + name, "UPLOAD"},
                   env, board_.host("OUT/" + std::to_string(i)));
    ASSERT_GT(pid, 0);
    pids.push_back(pid);
  }
  hold.close();

  std::vector<int> status(kUploads, -1);
  int running = kUploads;
  int loads = 0, merging_loads = 0, before = 0;
  while (running > 0) {
    int n = readfilelist(s, kPublicUploads, 1);
    EXPECT_GE(n, before) << "load " << loads;
    if (n > before) ++merging_loads;
    before = n < 0 ? before : n;
    if (loads % 2 == 0) {
      EXPECT_EQ(savefilelist(s, kPublicUploads), 0) << "load " << loads;
    } else {
      freefilelist(s);
    }
    ++loads;
    for (int i = 0; i < kUploads; ++i) {
      if (status[i] != -1) continue;
      int st = 0;
      if (waitpid(pids[i], &st, WNOHANG) == pids[i]) {
        status[i] = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        --running;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (int i = 0; i < kUploads; ++i) {
    EXPECT_EQ(status[i], 0) << "run " << i << ": " << board_.read("OUT/" + std::to_string(i));
  }
  RecordProperty("loads", loads);
  RecordProperty("loads_that_merged", merging_loads);

  ASSERT_EQ(readfilelist(s, kPublicUploads, 1), kUploads);
  EXPECT_FALSE(board_.exists(upload_rel(0, false)));
  std::map<std::string, int> seen;
  for (int i = 0; i < Number_Files; ++i) {
    std::string name = label(i);
    ++seen[name];
    EXPECT_EQ(file[i]->type, kEntryFile) << name;
    EXPECT_EQ(text(i), expected[name]) << name;
    EXPECT_EQ(file[i]->size, 1000u + static_cast<unsigned>(std::stoi(name.substr(2, 2)))) << name;
  }
  ASSERT_EQ(seen.size(), static_cast<size_t>(kUploads));
  for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
}

// The road of an upload on the demo board: PCBoard passes the uploaded file's
// full path, yorlproc appends the entry behind the one already waiting in
// MAIN\PUBDIR.ADB, and loading the public upload area (second to last) puts
// what its database DIR0005.ADB does not hold yet into it and removes the
// upload file.
TEST_F(ProcMergeTest, DemoBoardUploadReachesTheUploadAreaDatabase) {
  TempBoard demo;
  ASSERT_EQ(make_demo(demo).status, 0);
  const std::string pending = demo.read("YORL/MAIN/PUBDIR.ADB");
  ASSERT_EQ(pending.size(), 4u * kLine);
  RunOptions opt;
  opt.args = {"C:\\PCB\\UPLOAD\\MAIN\\PIERFISH.TXT", "UPLOAD"};
  opt.env = {{"PCBDAT", "C:\\PCB\\PCBOARD.DAT"}, {"YORL_DIR", "C:\\YORL"}};
  // PIERFISH.TXT stands in the upload area with the same lines already, so
  // a run for it adds nothing.
  RunResult r = run_program(demo, "yorlproc", opt);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "YORLPROC:  PIERFISH.TXT is in the upload area already\n");
  const std::string pierfish = L_header(200, "PIERFISH", "TXT", 93, dos_date(4, 12, 96)) +
                               L_desc(200, 0, "Notes on fishing off the north pier") +
                               L_desc(200, 1, "Uploaded by: Tom Reyes");
  ASSERT_EQ(demo.read("YORL/MAIN/PUBDIR.ADB"), pending);
  // Had it been appended (an older run), the merge would add it only once.
  demo.write("YORL/MAIN/PUBDIR.ADB", pending + pierfish);

  // The conference's area list as yorl loads it.
  std::string list = demo.read("YORL/MAIN/AREAS.LST");
  std::vector<arealist> areas;
  ASSERT_EQ(decode_area_list({reinterpret_cast<const uint8_t*>(list.data()), list.size()}, &areas),
            7);
  for (int a = 0; a < Number_Areas; ++a) delete area[a];
  for (size_t a = 0; a < areas.size(); ++a) area[a] = new arealist(areas[a]);
  Number_Areas = static_cast<int16_t>(areas.size());
  use_board(demo);

  // PIERFISH.TXT stands in the area already, with the same lines: the
  // merge adds only what the database does not hold.
  const std::string db_before = demo.read("YORL/MAIN/DIR0005.ADB");
  ASSERT_NE(db_before.find(pierfish.substr(3, 20)), std::string::npos);
  int n = readfilelist(s, Number_Areas - 2, 1);
  ASSERT_GT(n, 0);
  EXPECT_FALSE(demo.exists("YORL/MAIN/PUBDIR.ADB"));
  EXPECT_EQ(demo.read("YORL/MAIN/DIR0005.ADB"), db_before + pending);
  std::map<std::string, std::string> texts;
  for (int i = 0; i < Number_Files; ++i) texts[label(i)] = text(i);
  EXPECT_EQ(texts["PIERFISH.TXT"], "Notes on fishing off the north pier\nUploaded by: Tom Reyes");
  EXPECT_EQ(texts["QCOPY11.ZIP"],
            "QCOPY 1.1 - copies files and checks them\nafterwards with a CRC-32.\nUploaded by: Lee "
            "Anders");
}

}  // namespace
}  // namespace yorl::test
