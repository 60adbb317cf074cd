// End-to-end runs of the upload test (yorlproc --test FILE [DESCFILE]) on
// the demo board: archives made here (good, damaged, truncated, encrypted,
// members named after a DOS device or climbing out with "..", 7z, LZH, and
// ARJ through the de-archiver table), the reasons in PCBFAIL.TXT, a copy of
// a download under another name, scanners faked by scripts and ClamAV itself
// on a signature database made here, the description file taken from
// FILE_ID.DIZ; the queue runner answering test requests; primer adding the
// PCBTEST.BAT lines; and DOSBox running that PCBTEST.BAT, whose
// YORLTEST.COM waits for the runner's answer.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "support/e2e.h"
#include "support/files.h"

namespace yorl::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUploadDir = "PCB/UPLOAD/MAIN";  // the main board's public uploads
constexpr const char* kUploadDos = "C:\\PCB\\UPLOAD\\MAIN\\";

// ---- Archives built here ---------------------------------------------------------------

uint32_t crc32(const std::string& s) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}
void le16(std::string* o, unsigned v) {
  o->push_back(static_cast<char>(v & 255));
  o->push_back(static_cast<char>((v >> 8) & 255));
}
void le32(std::string* o, uint32_t v) {
  le16(o, v & 0xFFFF);
  le16(o, v >> 16);
}

// A stored ZIP whose member names are taken as given (no archiver writes
// "..\X" or "C:X").
std::string stored_zip(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out, central;
  for (const auto& [name, data] : members) {
    const uint32_t offset = static_cast<uint32_t>(out.size());
    auto common = [&](std::string* o) {
      le16(o, 10);
      le16(o, 0);
      le16(o, 0);
      le16(o, 0x6000);
      le16(o, 0x5D93);  // 12-19-2026
      le32(o, crc32(data));
      le32(o, static_cast<uint32_t>(data.size()));
      le32(o, static_cast<uint32_t>(data.size()));
      le16(o, static_cast<unsigned>(name.size()));
      le16(o, 0);
    };
    le32(&out, 0x04034b50);
    common(&out);
    out += name + data;
    le32(&central, 0x02014b50);
    le16(&central, 20);
    common(&central);
    for (int k = 0; k < 3; ++k) le16(&central, 0);
    le32(&central, 0);
    le32(&central, offset);
    central += name;
  }
  const uint32_t cd = static_cast<uint32_t>(out.size());
  out += central;
  le32(&out, 0x06054b50);
  le32(&out, 0);
  le16(&out, static_cast<unsigned>(members.size()));
  le16(&out, static_cast<unsigned>(members.size()));
  le32(&out, static_cast<uint32_t>(central.size()));
  le32(&out, cd);
  le16(&out, 0);
  return out;
}

// Text that deflates (so a flipped byte lands in compressed data).
std::string prose(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i)
    s += "Line " + std::to_string(i) + " of the program's documentation, a text of some length.\n";
  return s;
}

bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult r = make_demo(board_);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(board_.mkdirs("bin"));
    ASSERT_TRUE(board_.mkdirs("work"));
    scanner("clean", "exit 0");
    env_ = {{"PCBDAT", "C:\\PCB\\PCBOARD.DAT"},
            {"YORL_DIR", "C:\\YORL"},
            {"YORL_RETRY_MS", "1"},
            {"YORL_DRIVES", "C=" + board_.root()},
            {"PATH", board_.host("bin") + ":/usr/bin:/bin"},
            {"YORL_SCAN_COMMAND", board_.host("bin/clean")}};
  }
  void TearDown() override {
    for (pid_t pid : running_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // A scanner script in the board's bin folder.
  void scanner(const std::string& name, const std::string& body) {
    ASSERT_TRUE(board_.write("bin/" + name, "#!/bin/sh\n" + body + "\n"));
    ::chmod(board_.host("bin/" + name).c_str(), 0755);
  }
  // A file of the upload directory, and its DOS path.
  std::string upload(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(board_.write(std::string(kUploadDir) + "/" + name, bytes));
    return kUploadDos + name;
  }
  // An archive made by a Debian archiver in work/ from the given files, the
  // command run there with ARCHIVE and the member names after it.
  std::string made(const std::string& name, const std::string& command,
                   const std::map<std::string, std::string>& files) {
    const std::string dir = board_.host("work/" + name + ".d");
    fs::create_directories(dir);
    std::string names;
    for (const auto& [n, data] : files) {
      EXPECT_TRUE(board_.write("work/" + name + ".d/" + n, data));
      names += " " + n;
    }
    const std::string out = board_.host(std::string(kUploadDir) + "/" + name);
    EXPECT_EQ(sh("cd '" + dir + "' && " + command + " '" + out + "'" + names + " >/dev/null 2>&1"),
              0)
        << command;
    return kUploadDos + name;
  }
  // yorlproc --test, run in PCBoard's folder (where PCBFAIL.TXT goes).
  RunResult test(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& extra = {}) {
    RunOptions o;
    o.args = {"--test"};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.env = env_;
    for (const auto& [k, v] : extra) o.env[k] = v;
    o.cwd = board_.host("PCB");
    return run_program(board_, "yorlproc", o);
  }
  std::string pcbfail() const { return board_.read("PCB/PCBFAIL.TXT"); }
  bool pcbfail_there() const { return board_.exists("PCB/PCBFAIL.TXT"); }

  TempBoard board_;
  std::map<std::string, std::string> env_;
  std::vector<pid_t> running_;
};

// ---- integrity and names ------------------------------------------------------------

// Each archive's outcome: the exit status, the line the report gives for the
// check, and PCBFAIL.TXT's text (its start; "" for none left).
TEST_F(UploadTest, ArchivesAndTheirVerdicts) {
  const std::string doc = prose(200);
  std::string good_zip;
  {
    made("GOOD.ZIP", "zip -q -9", {{"README.TXT", doc}, {"FILE_ID.DIZ", "A good one\r\n"}});
    good_zip = board_.read(std::string(kUploadDir) + "/GOOD.ZIP");
    fs::remove(board_.host(std::string(kUploadDir) + "/GOOD.ZIP"));  // else the copies are dupes
  }
  // A byte in the middle of the deflated data flipped: the CRC fails.
  std::string damaged = good_zip;
  damaged[damaged.size() / 3] = static_cast<char>(damaged[damaged.size() / 3] ^ 0x55);
  struct Case {
    std::string label;
    std::function<std::string()> make;  // returns the DOS path
    std::vector<std::string> options;
    int status;
    std::string line;  // a report line (its start)
    std::string fail;  // PCBFAIL.TXT's start, "" for none
  };
  std::vector<Case> cases = {
      {"good zip",
       [&] { return upload("GOOD2.ZIP", good_zip); },
       {},
       0,
       "integrity: passed: ZIP archive, 2 members read through",
       ""},
      {"damaged zip",
       [&] { return upload("DAMAGED.ZIP", damaged); },
       {},
       1,
       "integrity: failed: damaged archive in README.TXT",
       "integrity: damaged archive in README.TXT"},
      {"truncated zip",
       [&] { return upload("CUT.ZIP", good_zip.substr(0, good_zip.size() / 2)); },
       {},
       1,
       "integrity: failed: damaged archive",
       "integrity: damaged archive"},
      {"encrypted zip",
       [&] {
         return made("SECRET.ZIP", "zip -q -P sesame", {{"PLANS.TXT", doc}});
       },
       {},
       1,
       "integrity: failed: encrypted member PLANS.TXT",
       "integrity: encrypted member PLANS.TXT\r\n"},
      {"encrypted zip allowed",
       [&] {
         return made("SECRET2.ZIP", "zip -q -P sesame", {{"PLANS.TXT", doc}});
       },
       {"--allow-encrypted"},
       0,
       "integrity: passed: ZIP archive, encrypted members allowed",
       ""},
      {"device name",
       [&] {
         return upload("DEVICE.ZIP", stored_zip({{"README.TXT", "hi"}, {"CON.TXT", "x"}}));
       },
       {},
       1,
       "names: failed: member CON.TXT is a DOS device name",
       "names: member CON.TXT is a DOS device name\r\n"},
      {"climb and device in a folder",
       [&] {
         return upload("CLIMB.ZIP",
                       stored_zip({{"..\\X", "x"}, {"sub/lpt1", "y"}, {"/etc/z", "z"}}));
       },
       {},
       1,
       // (libarchive gives the "\\" of a DOS archive as "/")
       "names: failed: member ../X is a climb out of its folder (..) (and 2 more)",
       "names: member ../X is a climb out of its folder (..)\r\n"
       "names: member sub/lpt1 is a DOS device name\r\n"
       "names: member /etc/z is an absolute path\r\n"},
      {"not an archive",
       [&] { return upload("NOTES.TXT", doc); },
       {},
       0,
       "integrity: passed: not an archive",
       ""},
      {"garbage named ZIP (unzip -t)",
       [&] { return upload("JUNK.ZIP", doc); },
       {},
       1,
       "integrity: failed: damaged archive (unzip -tqq ended with status",
       "integrity: damaged archive (unzip -tqq"},
  };
  if (have("7z"))
    cases.push_back({"7z",
                     [&] {
                       return made("GOOD.7Z", "7z a -bd", {{"README.TXT", doc}});
                     },
                     {},
                     0,
                     "integrity: passed: 7-Zip archive, 1 member read through",
                     ""});
  if (have("lha"))
    cases.push_back({"lzh",
                     [&] {
                       return made("GOOD.LZH", "lha aq", {{"README.TXT", doc}});
                     },
                     {},
                     0,
                     "integrity: passed: LHA archive, 1 member read through",
                     ""});
  if (have("arj")) {
    cases.push_back({"arj through the table",
                     [&] {
                       return made("GOOD.ARJ", "arj a -y", {{"README.TXT", doc}});
                     },
                     {},
                     0,
                     "integrity: passed: ARJ archive, tested with arj t -y",
                     ""});
    cases.push_back(
        {"device name in an arj",
         [&] {
           return made("DEVICE.ARJ", "arj a -y", {{"README.TXT", doc}, {"LPT2.TXT", "printer"}});
         },
         {},
         1,
         "names: failed: member LPT2.TXT is a DOS device name",
         "names: member LPT2.TXT is a DOS device name\r\n"});
    cases.push_back({"damaged arj",
                     [&] {
                       made("BAD.ARJ", "arj a -y", {{"README.TXT", doc}});
                       std::string a = board_.read(std::string(kUploadDir) + "/BAD.ARJ");
                       a[a.size() / 2] = static_cast<char>(a[a.size() / 2] ^ 0x55);
                       return upload("BAD.ARJ", a);
                     },
                     {},
                     1,
                     "integrity: failed: damaged archive (arj t -y ended with status",
                     "integrity: damaged archive (arj t -y ended with status"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string file = c.make();
    std::vector<std::string> args = {file};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = test(args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "\n" + c.line) || r.out.rfind(c.line, 0) == 0) << r.out;
    if (c.fail.empty()) {
      EXPECT_FALSE(pcbfail_there()) << pcbfail();
    } else {
      EXPECT_EQ(pcbfail().substr(0, c.fail.size()), c.fail) << pcbfail();
    }
    const std::string verdict =
        c.status == 0 ? " passed the upload test\n" : " failed the upload test\n";
    EXPECT_TRUE(has(r.out, verdict)) << r.out;
  }
}

// A ZIP large enough to be read in parts at once (one a core) gives what one
// reading in order gives: the first damaged member in the archive's order,
// the description member wherever it stands, and every member's name.
TEST_F(UploadTest, LargeZipReadInPartsReportsInArchiveOrder) {
  std::mt19937 rng(7);
  std::map<std::string, std::string> files;
  for (int m = 0; m < 8; ++m) {
    std::string data(700 * 1024, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    files["PART" + std::to_string(m) + ".BIN"] = data;
  }
  files["ZZ/FILE_ID.DIZ"] = "Described at the end\r\n";
  const std::string dir = board_.host("work/LARGE.d");
  fs::create_directories(dir + "/ZZ");
  for (const auto& [n, data] : files) ASSERT_TRUE(board_.write("work/LARGE.d/" + n, data));
  const std::string zip = board_.host(std::string(kUploadDir) + "/LARGE.ZIP");
  fs::remove(zip);
  ASSERT_EQ(sh("cd '" + dir + "' && zip -q -0 -r '" + zip + "' PART*.BIN ZZ"), 0);
  ASSERT_TRUE(board_.write("PCB/WORK/UPDESC.1", "caller\r\n"));
  RunResult r = test({kUploadDos + std::string("LARGE.ZIP"), "C:\\PCB\\WORK\\UPDESC.1"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "integrity: passed: ZIP archive, 10 members read through")) << r.out;
  EXPECT_EQ(board_.read("PCB/WORK/UPDESC.1"), "Described at the end\r\n");

  // Members 5 and 2 damaged (a byte of each flipped): member 2 is named.
  std::string bytes = read_file(zip);
  for (int m : {5, 2}) {
    const std::string& data = files["PART" + std::to_string(m) + ".BIN"];
    const size_t at = bytes.find(data.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1000] = static_cast<char>(bytes[at + 1000] ^ 1);
  }
  ASSERT_TRUE(write_file(zip, bytes));
  r = test({kUploadDos + std::string("LARGE.ZIP")});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(pcbfail().substr(0, 40), "integrity: damaged archive in PART2.BIN ") << pcbfail();
}

// PCBoard's convention: a failure replaces a PCBFAIL.TXT left there (in any
// case of its name), a pass removes it; a missing upload is a set-up error
// that writes nothing.
TEST_F(UploadTest, PcbfailIsReplacedOrRemoved) {
  ASSERT_TRUE(board_.write("PCB/pcbfail.txt", "left by another tester\r\n"));
  const std::string bad = upload("DEVICE.ZIP", stored_zip({{"AUX", "x"}}));
  RunResult r = test({bad});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(board_.read("PCB/pcbfail.txt"), "names: member AUX is a DOS device name\r\n");
  int named = 0;  // the one there was replaced: no second file of another case
  for (const auto& e : fs::directory_iterator(board_.host("PCB")))
    named += e.path().filename().string() == "pcbfail.txt" ||
             e.path().filename().string() == "PCBFAIL.TXT";
  EXPECT_EQ(named, 1);
  r = test({upload("FINE.ZIP", stored_zip({{"README.TXT", "fine"}}))});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(board_.exists("PCB/pcbfail.txt"));
  EXPECT_FALSE(board_.exists("PCB/PCBFAIL.TXT"));

  ASSERT_TRUE(board_.write("PCB/PCBFAIL.TXT", "old\r\n"));
  r = test({std::string(kUploadDos) + "GONE.ZIP"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(
      has(r.out, "the upload test did not run: C:\\PCB\\UPLOAD\\MAIN\\GONE.ZIP was not found"))
      << r.out;
  EXPECT_EQ(pcbfail(), "old\r\n");

  struct Bad {
    std::vector<std::string> args;
    std::string says;
  } bads[] = {{{}, "--test needs the uploaded FILE"},
              {{"A", "B", "C"}, "--test needs the uploaded FILE"},
              {{bad, "--no-such"}, "unknown option \"--no-such\""}};
  for (const Bad& b : bads) {
    r = test(b.args);
    EXPECT_EQ(r.status, 2) << b.says;
    EXPECT_TRUE(has(r.err, b.says)) << r.err;
  }
}

// ---- duplicate ------------------------------------------------------------------------

// A copy of a download under another name fails, naming the area and its
// entry; --no-dupes lets it through; a file of the same size with other
// contents passes; the digests read are kept in HASHES.DAT and trusted
// while the file's size and time stand.
TEST_F(UploadTest, CopyOfADownloadUnderAnotherName) {
  const std::string listfix = board_.read("PCB/DL/UTIL/LISTFIX.ZIP");
  ASSERT_FALSE(listfix.empty());
  const std::string copy = upload("NEWNAME.ZIP", listfix);
  RunResult r = test({copy});
  EXPECT_EQ(r.status, 1) << r.out;
  const std::string why =
      "the same contents as entry LISTFIX.ZIP in area 1 (General Utilities) of conference 0";
  EXPECT_TRUE(has(r.out, "duplicate: failed: " + why)) << r.out;
  EXPECT_EQ(pcbfail(), "duplicate: " + why + "\r\n");
  EXPECT_TRUE(has(board_.read("YORL/HASHES.DAT"), board_.host("PCB/DL/UTIL/LISTFIX.ZIP")));

  r = test({copy, "--no-dupes"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "duplicate: skipped: turned off (--no-dupes)")) << r.out;

  // The same size, other contents.
  std::string other = listfix;
  other[other.size() - 30] = static_cast<char>(other[other.size() - 30] ^ 1);
  r = test({upload("NEWNAME.ZIP", other)});
  EXPECT_TRUE(has(r.out, "duplicate: passed: no file with the same contents (1 of the same size)"))
      << r.out;

  // A file on disk that no listing names.
  ASSERT_TRUE(board_.write("PCB/DL/UTIL/STRAY.BIN", "stray contents 123"));
  r = test({upload("MINE.BIN", "stray contents 123")});
  EXPECT_TRUE(has(r.out,
                  "duplicate: failed: the same contents as STRAY.BIN in area 1 (General "
                  "Utilities) of conference 0 (a file its listing does not name)"))
      << r.out;

  // The kept digest stands for the file while its stamp does: a cache
  // whose digest for STRAY.BIN is made wrong hides the copy, and a new
  // modification time makes it read again.
  std::string cache = board_.read("YORL/HASHES.DAT");
  const size_t at = cache.find(board_.host("PCB/DL/UTIL/STRAY.BIN"));
  ASSERT_NE(at, std::string::npos);
  const size_t digest = at + board_.host("PCB/DL/UTIL/STRAY.BIN").size() + 16;
  cache[digest] = static_cast<char>(cache[digest] ^ 0xFF);
  ASSERT_TRUE(board_.write("YORL/HASHES.DAT", cache));
  r = test({kUploadDos + std::string("MINE.BIN")});
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(board_.set_dos_date("PCB/DL/UTIL/STRAY.BIN", 0x2621));  // 01-01-1999
  r = test({kUploadDos + std::string("MINE.BIN")});
  EXPECT_EQ(r.status, 1) << r.out;
}

// ---- virus scan ---------------------------------------------------------------------

// Scanners faked by scripts: clean, a finding, an error, one that hangs past
// the time limit; no scanner at all.
TEST_F(UploadTest, ScannerOutcomes) {
  scanner("found", "echo \"$1: Fake.Test.Virus FOUND\"; exit 1");
  scanner("broken", "echo 'database missing' >&2; exit 2");
  scanner("hangs", "sleep 30");
  // What ClamAV says with no signatures (installed, freshclam never run).
  scanner("nosigs",
          "echo 'LibClamAV Error: cli_loaddbdir: No supported database files found in "
          "/var/lib/clamav'; echo \"ERROR: Can't open file or directory\"; exit 2");
  const std::string file = upload("FINE.ZIP", stored_zip({{"README.TXT", "fine"}}));
  struct Case {
    std::string scanner;  // YORL_SCAN_COMMAND; "" none (and no ClamAV on PATH)
    std::vector<std::string> options;
    int status;
    std::string line, fail;
  } cases[] = {
      {"clean", {}, 0, "virus scan: passed: clean (" + board_.host("bin/clean") + ")", ""},
      {"found",
       {},
       1,
       "virus scan: failed: Fake.Test.Virus FOUND (",
       "virus scan: Fake.Test.Virus FOUND ("},
      {"broken",
       {},
       1,
       "virus scan: failed: scanner error: " + board_.host("bin/broken") + " ended with status 2",
       "virus scan: scanner error: "},
      {"broken",
       {"--scan-errors-pass"},
       0,
       "virus scan: passed: scanner error passed (--scan-errors-pass): ",
       ""},
      {"hangs",
       {},
       1,
       "virus scan: failed: scanner error: " + board_.host("bin/hangs") + " took longer than 0.5 s",
       "virus scan: scanner error: "},
      {"nosigs",
       {},
       1,
       "virus scan: failed: scanner error: no signature database: run freshclam (" +
           board_.host("bin/nosigs") + " ended with status 2)",
       "virus scan: scanner error: no signature database: run freshclam ("},
      {"nosigs",
       {"--scan-errors-pass"},
       0,
       "virus scan: passed: scanner error passed (--scan-errors-pass): no signature database: "
       "run freshclam (",
       ""},
      {"", {}, 0, "virus scan: skipped: no virus scanner installed", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scanner);
    std::map<std::string, std::string> extra = {{"YORL_ARCHIVE_TIMEOUT", "0.5"}};
    if (c.scanner.empty()) {
      extra["YORL_SCAN_COMMAND"] = "";
      extra["PATH"] = board_.host("bin");
    } else {
      extra["YORL_SCAN_COMMAND"] = board_.host("bin/" + c.scanner);
    }
    std::vector<std::string> args = {file};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = test(args, extra);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_TRUE(has(r.out, c.line)) << r.out;
    if (c.fail.empty()) {
      EXPECT_FALSE(pcbfail_there());
    } else {
      EXPECT_EQ(pcbfail().substr(0, c.fail.size()), c.fail) << pcbfail();
    }
  }
}

// ClamAV itself, with a signature database made here: the MD5 and size of a
// test file (never a downloaded one).
TEST_F(UploadTest, ClamscanWithASignatureMadeHere) {
  if (!have("clamscan")) GTEST_SKIP() << "ClamAV is not installed (Debian package clamav)";
  const std::string marked = "YORL upload test: a file ClamAV is told to find.\n";
  ASSERT_TRUE(board_.write("work/MARKED.TXT", marked));
  ASSERT_EQ(sh("cd '" + board_.host("work") +
               "' && printf '%s:%s:Yorl.Test.Marked\\n' \"$(md5sum MARKED.TXT | cut -d' ' -f1)\" "
               "\"$(stat -c %s MARKED.TXT)\" > test.hdb"),
            0);
  const std::string scan = "clamscan --no-summary -d " + board_.host("work/test.hdb");
  const std::map<std::string, std::string> extra = {{"YORL_SCAN_COMMAND", scan},
                                                    {"YORL_ARCHIVE_TIMEOUT", "60"}};
  RunResult r =
      test({upload("INFECT.ZIP", stored_zip({{"README.TXT", "hi"}, {"M.TXT", marked}}))}, extra);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(has(r.out, "virus scan: failed: Yorl.Test.Marked")) << r.out;
  EXPECT_EQ(pcbfail().substr(0, 28), "virus scan: Yorl.Test.Marked") << pcbfail();
  r = test({upload("CLEAN.ZIP", stored_zip({{"README.TXT", "nothing here"}}))}, extra);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "virus scan: passed: clean (clamscan)")) << r.out;
}

// ClamAV itself without signatures (an empty signature folder, and one
// that is not there): every scan is a scanner error, which fails the upload
// and names the cause and the cure; --scan-errors-pass passes it.
TEST_F(UploadTest, ClamscanWithoutSignaturesSaysSo) {
  if (!have("clamscan")) GTEST_SKIP() << "ClamAV is not installed (Debian package clamav)";
  ASSERT_TRUE(board_.mkdirs("work/nosigs"));
  const std::string file = upload("SCAN.ZIP", stored_zip({{"README.TXT", "hello"}}));
  struct Case {
    std::string label, folder, cause;
  } cases[] = {
      {"empty signature folder", board_.host("work/nosigs"),
       "no signature database: run freshclam"},
      {"no signature folder", board_.host("work/nowhere"),
       "no signature database (its folder is missing): run freshclam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::map<std::string, std::string> extra = {
        {"YORL_SCAN_COMMAND", "clamscan --no-summary -d " + c.folder},
        {"YORL_ARCHIVE_TIMEOUT", "60"}};
    RunResult r = test({file}, extra);
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string said = "scanner error: " + c.cause + " (clamscan ended with status 2)";
    EXPECT_TRUE(has(r.out, "virus scan: failed: " + said + "\n")) << r.out;
    EXPECT_EQ(pcbfail(), "virus scan: " + said + "\r\n");
    r = test({file, "--scan-errors-pass"}, extra);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(
        has(r.out, "virus scan: passed: scanner error passed (--scan-errors-pass): " + c.cause))
        << r.out;
    EXPECT_FALSE(pcbfail_there());
  }
}

// ---- description --------------------------------------------------------------------

TEST_F(UploadTest, DescriptionFileFromFileIdDiz) {
  const std::string caller = "What the caller typed\r\n";
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += "DIZ line " + std::to_string(i) + "\r\n";
  std::string first_ten;
  for (int i = 1; i <= 10; ++i) first_ten += "DIZ line " + std::to_string(i) + "\r\n";
  struct Case {
    std::string label, zip_name;
    std::vector<std::pair<std::string, std::string>> members;
    std::vector<std::string> options;
    std::string line, desc_after;
  } cases[] = {
      {"FILE_ID.DIZ taken as read",
       "DIZ.ZIP",
       {{"README.TXT", "x"},
        {"file_id.diz", "  \xDB\xDB Box art \xDB\xDB  \nSecond line\r\n\r\n\r\n\x1a junk"}},
       {},
       "description: replaced: from file_id.diz (2 lines)",
       "  \xDB\xDB Box art \xDB\xDB  \r\nSecond line\r\n"},
      {"at most the lines PCBoard takes",
       "LONG.ZIP",
       {{"FILE_ID.DIZ", twelve}},
       {},
       "description: replaced: from FILE_ID.DIZ (10 lines)",
       first_ten},
      {"DESC.SDI",
       "SDI.ZIP",
       {{"DESC.SDI", "From the SDI\r\n"}},
       {},
       "description: replaced: from DESC.SDI (1 lines)",
       "From the SDI\r\n"},
      {"kept",
       "KEEP.ZIP",
       {{"FILE_ID.DIZ", "Not wanted\r\n"}},
       {"--keep-description"},
       "description: left: the caller's kept (--keep-description)",
       caller},
      {"failed upload",
       "FAILS.ZIP",
       {{"FILE_ID.DIZ", "Not used\r\n"}, {"NUL.TXT", ""}},
       {},
       "description: left: the upload failed",
       caller},
      {"no description member",
       "PLAIN.ZIP",
       {{"README.TXT", "x"}},
       {},
       "description: left: the upload holds no FILE_ID.DIZ or DESC.SDI",
       caller},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(board_.write("PCB/WORK/UPDESC.1", caller));
    const std::string file = upload(c.zip_name, stored_zip(c.members));
    std::vector<std::string> args = {file, "C:\\PCB\\WORK\\UPDESC.1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = test(args);
    EXPECT_TRUE(has(r.out, c.line)) << r.out;
    EXPECT_EQ(board_.read("PCB/WORK/UPDESC.1"), c.desc_after);
  }
  // An ARJ's FILE_ID.DIZ, which the program cannot read itself, unpacked by
  // the de-archiver table's arj.
  if (have("arj")) {
    ASSERT_TRUE(board_.write("PCB/WORK/UPDESC.1", caller));
    const std::string file = made(
        "DIZ.ARJ", "arj a -y", {{"README.TXT", "x"}, {"FILE_ID.DIZ", "An ARJ's own\r\nwords\r\n"}});
    const RunResult r = test({file, "C:\\PCB\\WORK\\UPDESC.1"});
    EXPECT_TRUE(has(r.out, "description: replaced: from FILE_ID.DIZ (2 lines)")) << r.out;
    EXPECT_EQ(board_.read("PCB/WORK/UPDESC.1"), "An ARJ's own\r\nwords\r\n");
  }
  // A description file that is not there is not made.
  const RunResult r =
      test({upload("DIZ2.ZIP", stored_zip({{"FILE_ID.DIZ", "x\r\n"}})), "C:\\PCB\\WORK\\NONE.1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has(r.out, "description: left: C:\\PCB\\WORK\\NONE.1 is no description file"))
      << r.out;
  EXPECT_FALSE(board_.exists("PCB/WORK/NONE.1"));
}

// The description file as the batch line or the sysop may give it: a DOS
// path, a host path (inside a drive or not), a name relative to the current
// folder (one a drive holds, and one no drive holds), each replaced as the
// upload's own path would be found; one that is really refused says why.
TEST_F(UploadTest, DescriptionFileAsAnyPathTheUploadCouldBe) {
  TempBoard outside;  // a current folder in no drive
  const std::string caller = "What the caller typed\r\n";
  const std::string diz = "From the archive\r\n";
  struct Case {
    std::string label;
    std::string desc;  // the argument
    std::string cwd;   // the current folder ("" PCBoard's)
    std::string file;  // the file's host path that must hold the text
    std::string line;  // the report's description line
  } cases[] = {
      {"DOS path", "C:\\PCB\\WORK\\UPDESC.1", "", board_.host("PCB/WORK/UPDESC.1"),
       "description: replaced: from FILE_ID.DIZ (1 lines)"},
      {"host path in a drive", board_.host("PCB/WORK/UPDESC.1"), "",
       board_.host("PCB/WORK/UPDESC.1"), "description: replaced: from FILE_ID.DIZ (1 lines)"},
      {"relative, DOS style", "WORK\\UPDESC.1", "", board_.host("PCB/WORK/UPDESC.1"),
       "description: replaced: from FILE_ID.DIZ (1 lines)"},
      {"relative, in another case", "work/updesc.1", "", board_.host("PCB/WORK/UPDESC.1"),
       "description: replaced: from FILE_ID.DIZ (1 lines)"},
      {"relative, current folder outside the drives", "DESC.TXT", outside.root(),
       outside.host("DESC.TXT"), "description: replaced: from FILE_ID.DIZ (1 lines)"},
      {"host path outside the drives", outside.host("DESC.TXT"), "", outside.host("DESC.TXT"),
       "description: replaced: from FILE_ID.DIZ (1 lines)"},
      {"missing", "C:\\PCB\\WORK\\NONE.1", "", "",
       "description: left: C:\\PCB\\WORK\\NONE.1 is no description file: it was not found"},
      {"a folder", "C:\\PCB\\WORK", "", "",
       "description: left: C:\\PCB\\WORK is no description file: it is a folder or no plain "
       "file"},
      {"too large", "C:\\PCB\\WORK\\BIG.1", "", "",
       "description: left: C:\\PCB\\WORK\\BIG.1 is no description file: it is over 64 KB"},
      {"a folder of the path missing", "C:\\NODIR\\UPDESC.1", "", "",
       "description: left: C:\\NODIR\\UPDESC.1 is no description file: a folder of its path does "
       "not exist, or its drive is not one of YORL_DRIVES"},
  };
  const std::string big(70000, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(board_.write("PCB/WORK/UPDESC.1", caller));
    ASSERT_TRUE(board_.write("PCB/WORK/BIG.1", big));
    ASSERT_TRUE(outside.write("DESC.TXT", caller));
    const std::string file = upload("D.ZIP", stored_zip({{"FILE_ID.DIZ", diz}}));
    RunOptions o;
    o.args = {"--test", file, c.desc};
    o.env = env_;
    o.cwd = c.cwd.empty() ? board_.host("PCB") : c.cwd;
    const RunResult r = run_program(board_, "yorlproc", o);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, c.line + "\n")) << r.out;
    if (!c.file.empty()) {
      EXPECT_EQ(read_file(c.file), diz);
    }
    if (c.file != board_.host("PCB/WORK/UPDESC.1")) {
      EXPECT_EQ(board_.read("PCB/WORK/UPDESC.1"), caller);
    }
    EXPECT_EQ(board_.read("PCB/WORK/BIG.1"), big);
  }
}

// ---- the queue runner's answers -------------------------------------------------------

// Test requests in the queue are answered (before the uploads queued with
// them are recorded): a failing one with PCBFAIL.TXT's text, a passing one
// with the report; a malformed one and one taken after YORLTEST gave up are
// not answered.
TEST_F(UploadTest, QueueRunnerAnswersTestRequests) {
  const std::string bad = upload("DEVICE.ZIP", stored_zip({{"PRN.DOC", "x"}}));
  const std::string good = upload("GOOD.ZIP", stored_zip({{"README.TXT", "fine"}}));
  ASSERT_TRUE(board_.write("PCB/WORK/UPDESC.1", "caller\r\n"));
  ASSERT_TRUE(board_.write("YORL/UPLOADS.QUE",
                           "C:\\PCB\\UPLOAD\\MAIN\\DIRSORT2.ZIP\r\n/TEST 0000ABCD 60 " + bad +
                               "\r\n/TEST 1234abcd 60 " + good +
                               " C:\\PCB\\WORK\\UPDESC.1 --no-dupes\r\n" + "/TEST XYZ 60 " + good +
                               "\r\n/TEST 00000001 60 " + good + " --bogus\r\n"));
  // A request taken long ago (the runner's record keeps when).
  ASSERT_TRUE(board_.write("YORL/UPLOADS.RUN", "Q 1000 /TEST 0000AAAA 60 " + good + "\r\n"));
  RunOptions o;
  o.args = {"--queue", "--once"};
  o.env = env_;
  const RunResult r = run_program(board_, "yorlproc", o);
  EXPECT_EQ(board_.read("YORL/0000ABCD.ANS"),
            "FAILED\r\nnames: member PRN.DOC is a DOS device name\r\n");
  const std::string pass = board_.read("YORL/1234ABCD.ANS");
  EXPECT_EQ(pass.substr(0, 8), "PASSED\r\n") << pass;
  EXPECT_TRUE(has(pass, "duplicate: skipped: turned off (--no-dupes)\r\n")) << pass;
  EXPECT_TRUE(has(pass, "GOOD.ZIP passed the upload test\r\n")) << pass;
  EXPECT_EQ(board_.read("PCB/WORK/UPDESC.1"), "caller\r\n");  // no FILE_ID.DIZ in it
  EXPECT_EQ(board_.read("YORL/00000001.ANS"),
            "PASSED\r\nupload test not run: unknown option \"--bogus\"\r\n");
  EXPECT_FALSE(board_.exists("YORL/0000AAAA.ANS"));
  EXPECT_TRUE(has(r.out, "not answered: taken ")) << r.out;
  EXPECT_TRUE(
      has(r.out, "not answered: the token of a test request is 8 hexadecimal digits, not XYZ"))
      << r.out;
  // The tests were answered before the upload queued first was recorded.
  const size_t answered = r.out.find("test answered in C:\\YORL\\1234ABCD.ANS: passed");
  const size_t recorded = r.out.find("DIRSORT2.ZIP ");
  ASSERT_NE(answered, std::string::npos) << r.out;
  ASSERT_NE(recorded, std::string::npos) << r.out;
  EXPECT_LT(answered, recorded) << r.out;
  EXPECT_FALSE(has(board_.read("YORL/UPLOADS.RUN"), "/TEST"));
}

// ---- primer ---------------------------------------------------------------------------

// primer adds the test line and the recording line once each (a line there
// already is not added again), keeping a copy; for DOSBox it puts
// YORLTEST.COM into the YORL folder.
TEST_F(UploadTest, PrimerAddsTheTestLines) {
  const std::string shipped = "@echo off\r\nif %2 == upload pcbdesc %1 %3\r\n:end\r\n\x1a";
  struct Case {
    std::string emulator, before, after;
  } cases[] = {
      {"dosbox", shipped,
       "@echo off\r\nif %2 == upload pcbdesc %1 %3\r\n:end\r\nC:\\YORL\\YORLTEST.COM %1 %3\r\n"
       "ECHO %1>>C:\\YORL\\UPLOADS.QUE\r\n"},
      {"dosemu", "@echo off\r\nunix /usr/local/bin/yorlproc-bbs %1 %2\r\n",
       "@echo off\r\nunix /usr/local/bin/yorlproc-bbs %1 %2\r\n"
       "unix /usr/local/bin/yorlproc-bbs --test %1 %3\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emulator);
    fs::remove_all(board_.host("YORL/BACKUP"));
    ASSERT_TRUE(board_.write("PCB/PCBTEST.BAT", c.before));
    RunOptions o;
    o.args = {"--pcbtest=" + c.emulator, "--apply"};
    o.env = env_;
    RunResult r = run_program(board_, "primer", o);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(board_.read("PCB/PCBTEST.BAT"), c.after);
    // What the scan needs, and what a scanner without signatures does.
    EXPECT_TRUE(has(r.out, "run freshclam once")) << r.out;
    EXPECT_TRUE(has(r.out, "--scan-errors-pass")) << r.out;
    EXPECT_EQ(board_.read("YORL/BACKUP/C/PCB/PCBTEST.BAT"), c.before);
    r = run_program(board_, "primer", o);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has(r.out, "already holds the lines")) << r.out;
    EXPECT_EQ(board_.read("PCB/PCBTEST.BAT"), c.after);
    EXPECT_FALSE(board_.exists("YORL/BACKUP/C/PCB/PCBTEST.BAT.001"));
  }
  EXPECT_EQ(board_.read("YORL/YORLTEST.COM"), read_file(program_file("YORLTEST.COM")));
}

// A PCBTEST.BAT that cannot be replaced is left as it is, with the cause on
// standard error, however often it is tried: a read-only file before any
// copy is kept, a full disk after the one copy of the original, which a
// second try does not copy again.
TEST_F(UploadTest, PrimerCannotWriteTheBatchFileAndSaysWhy) {
  const std::string before = "@echo off\r\n:end\r\n";
  struct Case {
    std::string label, emulator;
    std::map<std::string, std::string> extra;
    mode_t mode;
    std::string cause;
    bool copy_kept;
  } cases[] = {
      {"read-only", "dosbox", {}, 0444, "The file is read-only.", false},
      {"disk full", "dosemu", {{"YORL_DISK_FULL_AFTER", "0"}}, 0644, "The disk is full.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(board_.host("YORL/BACKUP"));
    ::chmod(board_.host("PCB/PCBTEST.BAT").c_str(), 0644);
    ASSERT_TRUE(board_.write("PCB/PCBTEST.BAT", before));
    ASSERT_EQ(::chmod(board_.host("PCB/PCBTEST.BAT").c_str(), c.mode), 0);
    RunOptions o;
    o.args = {"--pcbtest=" + c.emulator, "--apply"};
    o.env = env_;
    for (const auto& [k, v] : c.extra) o.env[k] = v;
    for (int run = 1; run <= 2; ++run) {
      const RunResult r = run_program(board_, "primer", o);
      EXPECT_EQ(r.status, 1) << run << ": " << r.out;
      EXPECT_EQ(r.err, "yorl-primer: cannot write C:\\PCB\\PCBTEST.BAT: " + c.cause +
                           " It was left as it was.\n")
          << run;
      EXPECT_EQ(board_.read("PCB/PCBTEST.BAT"), before) << run;
    }
    EXPECT_EQ(board_.exists("YORL/BACKUP/C/PCB/PCBTEST.BAT"), c.copy_kept);
    if (c.copy_kept) {
      EXPECT_EQ(board_.read("YORL/BACKUP/C/PCB/PCBTEST.BAT"), before);
    }
    EXPECT_FALSE(board_.exists("YORL/BACKUP/C/PCB/PCBTEST.BAT.001"));
  }
  ::chmod(board_.host("PCB/PCBTEST.BAT").c_str(), 0644);
}

// ---- DOSBox ---------------------------------------------------------------------------

// DOSBox runs the PCBTEST.BAT primer wrote for three uploads while the
// runner follows the queue: a good archive passes, one with a device name
// fails with its reason in PCBFAIL.TXT; then, with the runner stopped, the
// wait ends at its time limit and the upload passes (or fails with /F).
TEST_F(UploadTest, DosBoxPcbTestBatWaitsForTheAnswer) {
  const char* dosbox = "/usr/bin/dosbox";
  if (access(dosbox, X_OK) != 0) GTEST_SKIP() << "DOSBox is not installed (" << dosbox << ")";
  if (access(program_file("YORLTEST.COM").c_str(), R_OK) != 0)
    GTEST_SKIP() << "YORLTEST.COM was not built (nasm is missing)";
  ASSERT_TRUE(board_.write("PCB/PCBTEST.BAT", "@ECHO OFF\r\n"));
  RunOptions po;
  po.args = {"--pcbtest=dosbox", "--apply"};
  po.env = env_;
  ASSERT_EQ(run_program(board_, "primer", po).status, 0);
  upload("GOOD.ZIP", stored_zip({{"README.TXT", "fine"}, {"FILE_ID.DIZ", "From the DIZ\r\n"}}));
  upload("BAD.ZIP", stored_zip({{"CLOCK$", "x"}}));
  upload("LATE.ZIP", stored_zip({{"README.TXT", "fine"}}));
  ASSERT_TRUE(board_.write("PCB/WORK/UPDESC.1", "caller\r\n"));
  ASSERT_TRUE(board_.write("PCB/WORK/UPDESC.2", "caller\r\n"));

  // Each test's outcome: PCBFAIL.TXT's text in Rn.TXT, or "passed" in
  // RnP.TXT (a redirection on an IF line makes its file even when the IF
  // is false, so the two go to files of their own).
  auto run_bat = [&](const std::string& name, const std::string& desc, const std::string& tag) {
    return "CALL C:\\PCB\\PCBTEST.BAT C:\\PCB\\UPLOAD\\MAIN\\" + name + " UPLOAD " + desc +
           "\r\nIF EXIST PCBFAIL.TXT COPY PCBFAIL.TXT C:\\PCB\\WORK\\" + tag +
           ".TXT\r\nIF NOT EXIST PCBFAIL.TXT ECHO passed>C:\\PCB\\WORK\\" + tag + "P.TXT\r\n";
  };
  std::string autoexec = "mount c " + board_.root() + "\r\nc:\r\ncd \\PCB\r\n";
  autoexec += run_bat("GOOD.ZIP", "C:\\PCB\\WORK\\UPDESC.1", "R1");
  autoexec += run_bat("BAD.ZIP", "C:\\PCB\\WORK\\UPDESC.2", "R2");
  autoexec += "ECHO stop>C:\\PCB\\WORK\\STOP.TXT\r\n";
  // With the runner gone, a short wait: passes, then with /F fails.
  autoexec += "C:\\YORL\\YORLTEST.COM C:\\PCB\\UPLOAD\\MAIN\\LATE.ZIP /W:2\r\n";
  autoexec += "IF NOT EXIST PCBFAIL.TXT ECHO passed>C:\\PCB\\WORK\\R3.TXT\r\n";
  autoexec += "C:\\YORL\\YORLTEST.COM C:\\PCB\\UPLOAD\\MAIN\\LATE.ZIP /W:2 /F\r\n";
  autoexec += "IF EXIST PCBFAIL.TXT COPY PCBFAIL.TXT C:\\PCB\\WORK\\R4.TXT\r\nexit\r\n";
  ASSERT_TRUE(board_.write(".dosbox.conf",
                           "[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n"
                           "[speaker]\npcspeaker=false\n[autoexec]\n" +
                               autoexec));
  const pid_t runner = spawn_file(program_file("yorlproc"), {"--queue"}, env_, board_.host(".run"));
  ASSERT_GT(runner, 0);
  running_.push_back(runner);
  // The runner is stopped when DOS says so.
  std::thread stopper([&] {
    for (int i = 0; i < 600 && !board_.exists("PCB/WORK/STOP.TXT"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(runner, SIGTERM);
  });
  const std::string cmd = "cd " + board_.root() +
                          " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 90 " + dosbox +
                          " -conf .dosbox.conf >.dosbox.log 2>&1";
  const int rc = std::system(cmd.c_str());
  stopper.join();
  waitpid(runner, nullptr, 0);
  running_.clear();
  if (rc != 0 && !board_.exists("PCB/WORK/R1P.TXT") && !board_.exists("PCB/WORK/R1.TXT"))
    GTEST_SKIP() << "DOSBox could not start here: " << board_.read(".dosbox.log");
  EXPECT_EQ(board_.read("PCB/WORK/R1P.TXT"), "passed\r\n") << board_.read(".run");
  EXPECT_FALSE(board_.exists("PCB/WORK/R1.TXT"));
  EXPECT_EQ(board_.read("PCB/WORK/UPDESC.1"), "From the DIZ\r\n");
  EXPECT_EQ(board_.read("PCB/WORK/R2.TXT"), "names: member CLOCK$ is a DOS device name\r\n")
      << board_.read(".run");
  EXPECT_EQ(board_.read("PCB/WORK/R2P.TXT"), "");
  EXPECT_EQ(board_.read("PCB/WORK/UPDESC.2"), "caller\r\n");
  EXPECT_EQ(board_.read("PCB/WORK/R3.TXT"), "passed\r\n");
  EXPECT_EQ(board_.read("PCB/WORK/R4.TXT"), "upload test: no answer from the test runner\r\n");
  // The answers were collected.
  for (const auto& e : fs::directory_iterator(board_.host("YORL")))
    EXPECT_NE(e.path().extension(), ".ANS") << e.path();
}

}  // namespace
}  // namespace yorl::test
