// The real programs under faults on the demo board: an upload append cut
// short by a full disk (a small tmpfs when the test runs as root, else the
// disk-full seam), an upload file or database left with an incomplete line,
// upload merges that fail or are killed at any moment, the description file
// with NUL, Ctrl-Z, lone CR and tab lines through the matcher's rewrite, the
// popups of failed saves on a folder that cannot be written, F5 on the upload
// areas and host files without a DOS name. Popup texts are read from the
// popup log.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/adb_line.h"
#include "gtest/gtest.h"
#include "support/e2e.h"

namespace yorl::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kLine = kAdbLineSize;

// An entry line of PCBoard's DIR layout and a continuation line.
std::string dir_entry(const std::string& name, unsigned size, const std::string& desc) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%-12s %8u  03-15-96  %s\r\n", name.c_str(), size, desc.c_str());
  return buf;
}
std::string dir_cont(const std::string& text) {
  return std::string(31, ' ') + "| " + text + "\r\n";
}

// The lines yorlproc writes for an entry of a header and description lines.
std::string entry_lines(uint16_t seq, const std::string& name, const std::string& ext,
                        uint32_t size, const std::vector<std::string>& desc) {
  std::string out((1 + desc.size()) * kLine, '\0');
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  adb_put_header(p, seq, name, ext, size, 0x206F);  // 03-15-96
  for (size_t k = 0; k < desc.size(); ++k)
    adb_put_description(p + (k + 1) * kLine, seq, static_cast<int>(k), desc[k]);
  return out;
}

// True when every whole line has a type the format knows and the length is
// on the line grid.
::testing::AssertionResult well_formed(const std::string& db) {
  if (db.size() % kLine != 0)
    return ::testing::AssertionFailure() << "length " << db.size() << " is off the line grid";
  for (size_t at = 0; at < db.size(); at += kLine) {
    const int type = static_cast<signed char>(db[at]);
    if (type < 0 || type > 4) return ::testing::AssertionFailure() << "line type " << type;
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
    out.push_back(text.substr(start, lf - start));
  return out;
}

class FaultRun : public ::testing::Test {
 protected:
  static constexpr const char* kUploads = "YORL/MAIN/PUBDIR.ADB";
  static constexpr const char* kUploadDb = "YORL/MAIN/DIR0005.ADB";
  // Keys that open the public upload area (the second to last) and leave.
  static constexpr const char* kOpenUploads = "END UP ENTER ESC ESC";

  void SetUp() override {
    RunResult r = make_demo(board_);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  RunOptions options(const std::string& keys) const {
    RunOptions o;
    o.keys = keys;
    o.cwd = board_.host("YORL");
    o.env["YORL_DIR"] = "C:\\YORL";
    o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    o.env["YORL_POPUP_LOG"] = board_.host("popups.log");
    return o;
  }
  RunResult yorl(const std::string& keys, std::map<std::string, std::string> env = {}) {
    RunOptions o = options(keys);
    for (auto& [k, v] : env) o.env[k] = v;
    return run_program(board_, "yorl", o);
  }
  // yorl run as a sysop meets the permissions of files and folders: root,
  // who may write any of them, without the right to override them.
  RunResult yorl_as_sysop(const std::string& keys) {
    RunOptions o = options(keys);
    if (::geteuid() != 0) return run_program(board_, "yorl", o);
    o.args = {"--bounding-set=-dac_override,-dac_read_search", "--", program_file("yorl")};
    return run_file(board_, "/usr/bin/setpriv", o);
  }
  RunResult yorlproc(const std::string& name, std::map<std::string, std::string> env = {}) {
    RunOptions o = options("");
    o.args = {"C:\\PCB\\UPLOAD\\MAIN\\" + name, "UPLOAD"};
    for (auto& [k, v] : env) o.env[k] = v;
    return run_program(board_, "yorlproc", o);
  }
  // Adds entries to the Main Board's public upload DIR file, as PCBoard does.
  void pcboard_logs(const std::string& text) {
    ASSERT_TRUE(board_.write("PCB/GEN/UPLOAD", board_.read("PCB/GEN/UPLOAD") + text));
  }
  std::vector<std::string> popups() {
    std::vector<std::string> out = lines_of(board_.read("popups.log"));
    board_.write("popups.log", "");
    return out;
  }
  // The popups of a run that tell of a fault (the start-up and shutdown
  // notes and the save question left out).
  std::vector<std::string> fault_popups() {
    std::vector<std::string> out;
    for (const std::string& l : popups())
      if (l.rfind("YORL Startup", 0) != 0 && l.rfind("YORL Shutdown", 0) != 0 &&
          l.rfind("File Manager Startup", 0) != 0 && l.rfind("File Manager Shutdown", 0) != 0 &&
          l.find("Listing Modified.") == std::string::npos)
        out.push_back(l);
    return out;
  }

  TempBoard board_;
};

// A small tmpfs mounted over a folder of the board (its files copied in),
// filled up but for a little room; unmounted (files copied back out first)
// when the object goes.
class FullDisk {
 public:
  explicit FullDisk(const std::string& host_dir) : dir_(host_dir) {
    if (::geteuid() != 0) return;
    const fs::path keep = dir_.string() + ".keep";
    fs::rename(dir_, keep);
    fs::create_directory(dir_);
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=256k") != 0) {
      fs::remove(dir_);
      fs::rename(keep, dir_);
      return;
    }
    mounted_ = true;
    for (const auto& e : fs::directory_iterator(keep))
      fs::copy(e.path(), dir_ / e.path().filename());
    fs::remove_all(keep);
  }
  ~FullDisk() {
    if (!mounted_) return;
    room();
    const fs::path keep = dir_.string() + ".keep";
    fs::create_directory(keep);
    for (const auto& e : fs::directory_iterator(dir_))
      fs::copy(e.path(), keep / e.path().filename());
    ::umount2(dir_.c_str(), MNT_DETACH);
    fs::remove(dir_);
    fs::rename(keep, dir_);
  }
  bool mounted() const { return mounted_; }
  // Takes every page that is left.
  void fill() {
    int fd = ::open((dir_ / ".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::string page(4096, 'x');
    while (::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {
    }
    ::close(fd);
  }
  // Gives the room back.
  void room() { fs::remove(dir_ / ".filler"); }

 private:
  fs::path dir_;
  bool mounted_ = false;
};

// The upload file of 4000 bytes (80 lines: the demo's waiting upload and 19
// more of four lines) ends 96 bytes before a page of the file system.
std::string uploads_of_4000_bytes(const std::string& pending) {
  std::string up = pending;
  for (int k = 0; up.size() < 4000; ++k)
    up += entry_lines(static_cast<uint16_t>(up.size()), "WAIT" + std::to_string(k), "ZIP",
                      1000u + k, {"waiting upload", "line two", "line three"});
  return up;
}

// A full disk cuts the append short (4000 bytes, then 96 more of the 200):
// yorlproc cuts the file back under its lock and exits with 11, naming the
// cause; the next upload lands on the line grid, and the merge brings every
// entry into the upload area with no damaged line.
class FaultRunFullDisk : public FaultRun, public ::testing::WithParamInterface<bool> {};

TEST_P(FaultRunFullDisk, AppendCutShortLeavesNothingBehind) {
  const bool on_tmpfs = GetParam();
  {
    const std::string up = uploads_of_4000_bytes(board_.read(kUploads));
    ASSERT_EQ(up.size(), 4000u);
    ASSERT_TRUE(board_.write(kUploads, up));
    pcboard_logs(dir_entry("NEWTOOL.ZIP", 4242, "A new tool") + dir_cont("second line") +
                 dir_cont("third line"));
    std::map<std::string, std::string> full;
    FullDisk disk(board_.host("YORL/MAIN"));
    if (on_tmpfs) {
      if (!disk.mounted()) GTEST_SKIP() << "no tmpfs (not root): the disk-full seam stands in";
      disk.fill();
    } else {
      full["YORL_DISK_FULL_AFTER"] = "96";
    }
    RunResult r = yorlproc("NEWTOOL.ZIP", full);
    EXPECT_EQ(r.status, 11) << r.out;
    EXPECT_EQ(r.out,
              "Couldn't write C:\\YORL\\MAIN\\PUBDIR.ADB\n"
              "YORLPROC:  The disk is full. The entry was not added.\n");
    EXPECT_EQ(board_.read(kUploads), up) << "the torn bytes were cut off";

    disk.room();
    r = yorlproc("NEWTOOL.ZIP");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string newtool =
        entry_lines(4000, "NEWTOOL", "ZIP", 4242, {"A new tool", "second line", "third line"});
    ASSERT_EQ(board_.read(kUploads).size(), 4200u);
    EXPECT_EQ(board_.read(kUploads).substr(4000, 50), newtool.substr(0, 50));

    const std::string db_before = board_.read(kUploadDb);
    yorl(kOpenUploads);
    EXPECT_FALSE(board_.exists(kUploads));
    const std::string db = board_.read(kUploadDb);
    EXPECT_TRUE(well_formed(db));
    EXPECT_EQ(db.size(), db_before.size() + 4200);
    EXPECT_EQ(count_of(db, std::string("NEWTOOL\0\0ZIP", 12)), 1u);
    EXPECT_EQ(count_of(db, std::string("WAIT18\0", 7)), 1u);
    EXPECT_EQ(fault_popups(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(TmpfsOrSeam, FaultRunFullDisk, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Tmpfs" : "Seam"; });

// A run killed in the middle of its append leaves an incomplete last line:
// the next yorlproc cuts it off before it appends, and a merge drops such a
// piece of the upload file or of the database; both say so.
TEST_F(FaultRun, IncompleteLinesAreCutOffAndReported) {
  const std::string pending = board_.read(kUploads);
  ASSERT_EQ(pending.size(), 200u);
  ASSERT_TRUE(board_.write(kUploads, pending + std::string(17, '\x01')));
  pcboard_logs(dir_entry("NEWTOOL.ZIP", 4242, "A new tool"));
  RunResult r = yorlproc("NEWTOOL.ZIP");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "YORLPROC:  C:\\YORL\\MAIN\\PUBDIR.ADB ended in an incomplete line of 17 bytes, which "
            "was cut off\n");
  const std::string appended = pending + entry_lines(200, "NEWTOOL", "ZIP", 4242, {"A new tool"});
  EXPECT_EQ(board_.read(kUploads), appended);

  // Torn again (no later upload), and the database torn too.
  ASSERT_TRUE(board_.write(kUploads, appended + std::string(30, '\x02')));
  const std::string db = board_.read(kUploadDb);
  ASSERT_TRUE(board_.write(kUploadDb, db + std::string(23, '\x07')));
  yorl(kOpenUploads);
  EXPECT_EQ(board_.read(kUploadDb), db + appended);
  EXPECT_FALSE(board_.exists(kUploads));
  EXPECT_EQ(fault_popups(),
            (std::vector<std::string>{
                "Upload Merge | C:\\YORL\\MAIN\\DIR0005.ADB | ended in an incomplete line of 23 "
                "bytes | (a write cut short) | which was dropped.",
                "Upload Merge | C:\\YORL\\MAIN\\PUBDIR.ADB | ended in an incomplete line of 30 "
                "bytes | (a write cut short) | which was dropped."}));
}

// Ten bytes in the middle of the upload file put every line after them off
// the line grid (read on the grid, they gave entries named "." with absurd
// sizes and dates). yorlproc appends after them without cutting the last
// line, which is whole; the merge brings every whole entry into the upload
// area and none made of misread bytes, tells what it skipped and keeps a
// copy of the damaged file in BACKUP.
TEST_F(FaultRun, MisalignedUploadFileGivesItsWholeEntries) {
  const std::string pending = board_.read(kUploads);
  ASSERT_EQ(pending.size(), 200u);
  const std::string second = entry_lines(200, "SECOND", "ZIP", 5000, {"second upload", "line 2"});
  const std::string bad = pending + "0123456789" + second;
  ASSERT_TRUE(board_.write(kUploads, bad));
  pcboard_logs(dir_entry("NEWTOOL.ZIP", 4242, "A new tool"));
  RunResult r = yorlproc("NEWTOOL.ZIP");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  const std::string newtool =
      entry_lines(static_cast<uint16_t>(bad.size()), "NEWTOOL", "ZIP", 4242, {"A new tool"});
  ASSERT_EQ(board_.read(kUploads), bad + newtool);

  const std::string db0 = board_.read(kUploadDb);
  yorl(kOpenUploads);
  EXPECT_FALSE(board_.exists(kUploads));
  EXPECT_EQ(board_.read(kUploadDb), db0 + pending + second + newtool);
  EXPECT_EQ(board_.read("YORL/BACKUP/C/YORL/MAIN/PUBDIR.ADB"), bad + newtool);
  EXPECT_EQ(fault_popups(),
            std::vector<std::string>{
                "Upload Merge | C:\\YORL\\MAIN\\PUBDIR.ADB | held 10 bytes in 1 place that are no "
                "whole | entry line (damaged or shifted): skipped. | Every whole entry in it was "
                "added. | A copy of the file: C:\\YORL\\BACKUP\\C\\YORL\\MAIN\\PUBDIR.ADB"});
}

// Each step of the merge failing in turn: the new database cannot be
// written (the old one and the upload file stay), or the merged upload file
// cannot be removed (the next loads find every entry there already and add
// none); nothing is lost or doubled, and each failure is named.
TEST_F(FaultRun, MergeFailingAtEachStepLosesAndDoublesNothing) {
  const std::string db0 = board_.read(kUploadDb);
  const std::string up0 = board_.read(kUploads);
  yorl(kOpenUploads, {{"YORL_DISK_FULL_AFTER", "0"}});
  EXPECT_EQ(board_.read(kUploadDb), db0);
  EXPECT_EQ(board_.read(kUploads), up0);
  const std::vector<std::string> shown = fault_popups();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0],
            "Upload Merge Error | Couldn't add the new uploads to | C:\\YORL\\MAIN\\DIR0005.ADB | "
            "The disk is full. | The uploads wait in the upload file for the next load.");

  // The upload file is read-only: it can be neither deleted nor emptied.
  ::chmod(board_.host(kUploads).c_str(), 0444);
  const std::string removal =
      "Upload Merge Error | Couldn't remove the merged upload file | "
      "C:\\YORL\\MAIN\\PUBDIR.ADB | The file is read-only. | Its entries are in the area and are "
      "not added again.";
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    yorl_as_sysop(kOpenUploads);
    EXPECT_EQ(board_.read(kUploadDb), db0 + up0);
    EXPECT_EQ(board_.read(kUploads), up0);
    EXPECT_EQ(fault_popups(), std::vector<std::string>{removal});
  }
  ::chmod(board_.host(kUploads).c_str(), 0644);
  yorl(kOpenUploads);
  EXPECT_EQ(board_.read(kUploadDb), db0 + up0);
  EXPECT_FALSE(board_.exists(kUploads));
  EXPECT_EQ(fault_popups(), std::vector<std::string>{});
}

// Starts yorl on the board without waiting for it.
pid_t spawn_yorl(const TempBoard& board, const RunOptions& o) {
  std::map<std::string, std::string> env = {{"PATH", "/usr/bin:/bin"},
                                            {"HOME", board.root()},
                                            {"YORL_CONSOLE", "headless"},
                                            {"YORL_KEYS", board.host(".keys")},
                                            {"YORL_SCREEN_DUMP", "/dev/null"},
                                            {"YORL_DRIVES", "C=" + board.root()},
                                            {"YORL_CLOCK", "2026-12-19 10:30:00"}};
  for (const auto& [k, v] : o.env) env[k] = v;
  return spawn_file(program_file("yorl"), {}, env, "/dev/null", o.cwd);
}

// yorl killed with SIGKILL while it loads the upload area, at spread-out
// moments and right after the new database takes its name: whatever the
// moment, the database is the old or the merged one, an old one always has
// its upload file beside it, and the next load gives exactly the database of
// an uninterrupted merge.
TEST_F(FaultRun, MergeKilledAtAnyMomentNeverMergesTwice) {
  // Many uploads, so the merge is more than an instant of the run.
  std::string up = board_.read(kUploads);
  for (int k = 0; k < 300; ++k)
    up += entry_lines(static_cast<uint16_t>(up.size()), "UP" + std::to_string(k), "ZIP", 10u + k,
                      {"upload " + std::to_string(k), "more"});
  const std::string db0 = board_.read(kUploadDb);
  const std::string host_db = board_.host(kUploadDb);
  ASSERT_TRUE(board_.write(kUploads, up));
  const RunOptions o = options(kOpenUploads);
  ASSERT_TRUE(board_.write(".keys", kOpenUploads));
  auto started = std::chrono::steady_clock::now();
  yorl(kOpenUploads);
  const auto run_us = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - started)
                          .count();
  const std::string merged = board_.read(kUploadDb);
  ASSERT_EQ(merged, db0 + up);
  ASSERT_FALSE(board_.exists(kUploads));

  std::mt19937 rng(12);
  int killed = 0, both_left = 0;
#ifdef __SANITIZE_ADDRESS__
  const int kTrials = 100;  // each run of a sanitized yorl costs several times more
#else
  const int kTrials = 200;
#endif
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    ASSERT_TRUE(board_.write(kUploadDb, db0));
    ASSERT_TRUE(board_.write(kUploads, up));
    const bool at_rename = trial % 2 == 0;
    int in = -1;
    if (at_rename) {
      in = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      ::inotify_add_watch(in, board_.host("YORL/MAIN").c_str(), IN_MOVED_TO);
    }
    pid_t pid = spawn_yorl(board_, o);
    ASSERT_GT(pid, 0);
    if (at_rename) {
      // Kill as soon as a file takes a name in the folder.
      pollfd p{in, POLLIN, 0};
      ::poll(&p, 1, 2000);
      ::kill(pid, SIGKILL);
      ::close(in);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % (run_us + 1)));
      ::kill(pid, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) ++killed;
    const std::string db = board_.read(kUploadDb);
    const bool up_left = board_.exists(kUploads);
    ASSERT_TRUE(db == db0 || db == merged) << "size " << db.size();
    if (db == db0) {
      ASSERT_TRUE(up_left);
    }
    if (up_left) {
      ASSERT_EQ(board_.read(kUploads), up);
    }
    if (db == merged && up_left) ++both_left;
    if (up_left) {
      yorl(kOpenUploads);
      ASSERT_EQ(board_.read(kUploadDb), merged);
      ASSERT_FALSE(board_.exists(kUploads));
    }
  }
  std::printf("%d of %d runs killed; %d left the merged database beside its upload file\n", killed,
              kTrials, both_left);
  EXPECT_GT(killed, kTrials / 2);
  EXPECT_GT(both_left, 0) << "no kill fell between the replacement and the delete";
}

// ---- An append torn by a kill, and the upload run again ------------------------

// A kill in the middle of an append of the upload processor (here the disk
// fills up after `cut` bytes of the entry, and the program is stopped just
// as it would cut them back) leaves the entry's first lines in the upload
// file, maybe a piece of a line after them. Then the same upload is run
// again (PCBoard's retry, the queue runner's next run), with the merge of
// the upload area, other uploads and yorl's rewrite of PCBoard's upload DIR
// file before or after it: in the end the upload area holds the entry
// once, with its whole description.
struct TornCase {
  const char* name;
  size_t cut;     // bytes of the entry's 200 that reached the upload file
  bool by_queue;  // torn (and run again) by the queue runner, else yorlproc
  // What follows the torn append, in order: "retry" the same upload again,
  // "merge" yorl opens the upload area, "other" another upload, "rewrite"
  // yorl opens the upload area and writes its DIR file.
  const char* steps;
};

void PrintTo(const TornCase& c, std::ostream* os) { *os << c.name; }

class FaultRunTorn : public FaultRun, public ::testing::WithParamInterface<TornCase> {
 protected:
  RunOptions traced(const std::vector<std::string>& args, size_t room) const {
    RunOptions o = options("");
    o.env["ASAN_OPTIONS"] = "detect_leaks=0";
    o.env["YORL_DISK_FULL_AFTER"] = std::to_string(room);
    o.args = {"-f",
              "-qq",
              "-o",
              "/dev/null",
              "-e",
              "trace=ftruncate",
              "-e",
              "inject=ftruncate:signal=SIGKILL:when=1",
              program_file("yorlproc")};
    o.args.insert(o.args.end(), args.begin(), args.end());
    return o;
  }
  RunResult queue_once(const std::map<std::string, std::string>& env = {}) {
    RunOptions o = options("");
    o.args = {"--queue", "--once"};
    for (auto& [k, v] : env) o.env[k] = v;
    return run_program(board_, "yorlproc", o);
  }
  // The description lines of each entry named `base`.`ext` in a database.
  std::vector<int> entries_named(const std::string& db, const std::string& base,
                                 const std::string& ext) {
    std::vector<int> out;
    const auto* d = reinterpret_cast<const unsigned char*>(db.data());
    for (const AdbGroup& g : adb_split_groups(d, db.size())) {
      const unsigned char* first = d + g.first * kLine;
      if (adb_line_type(first) != kAdbHeader || adb_header_name(first) != base ||
          adb_header_ext(first) != ext)
        continue;
      AdbEntry e;
      adb_decode(first, g.count, &e);
      out.push_back(1 + static_cast<int>(std::count(e.text.begin(), e.text.end(), '\n')));
    }
    return out;
  }
};

TEST_P(FaultRunTorn, TheUploadAreaHoldsTheEntryOnceAndWhole) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  const TornCase& c = GetParam();
  pcboard_logs(dir_entry("NEWTOOL.ZIP", 4242, "A new tool") + dir_cont("second line") +
               dir_cont("third line"));
  const std::string up0 = board_.read(kUploads);
  const std::string whole = entry_lines(static_cast<uint16_t>(up0.size()), "NEWTOOL", "ZIP", 4242,
                                        {"A new tool", "second line", "third line"});
  ASSERT_EQ(whole.size(), 200u);
  const std::string queued = "C:\\PCB\\UPLOAD\\MAIN\\NEWTOOL.ZIP";
  if (c.by_queue) {
    // Taken by an earlier run, so nothing is written before the entry.
    ASSERT_TRUE(board_.write(
        "YORL/UPLOADS.RUN",
        "; record\r\nQ " + std::to_string(std::time(nullptr)) + " " + queued + "\r\n"));
  }
  const std::vector<std::string> args = c.by_queue ? std::vector<std::string>{"--queue", "--once"}
                                                   : std::vector<std::string>{queued, "UPLOAD"};
  RunResult r = run_file(board_, "/usr/bin/strace", traced(args, c.cut));
  ASSERT_EQ(r.status, 128 + SIGKILL) << r.out << r.err;
  ASSERT_EQ(board_.read(kUploads), up0 + whole.substr(0, c.cut)) << "the append was not torn";

  std::string steps = c.steps;
  for (size_t at = 0; at < steps.size();) {
    size_t end = steps.find(' ', at);
    if (end == std::string::npos) end = steps.size();
    const std::string step = steps.substr(at, end - at);
    at = end + 1;
    SCOPED_TRACE(step);
    if (step == "retry") {
      r = c.by_queue ? queue_once() : yorlproc("NEWTOOL.ZIP");
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      // Run again at once, it finds its torn lines at the file's end.
      if (!c.by_queue && at == step.size() + 1 && c.cut >= 50) {
        EXPECT_TRUE(has(r.out,
                        "C:\\YORL\\MAIN\\PUBDIR.ADB ended in NEWTOOL.ZIP's entry cut "
                        "short (" +
                            std::to_string(c.cut / 50 * 50) +
                            " bytes: a run stopped in the middle of its write), which the "
                            "whole entry replaced"))
            << r.out;
      }
    } else if (step == "other") {
      pcboard_logs(dir_entry("OTHER.ZIP", 777, "Another upload"));
      r = yorlproc("OTHER.ZIP");
      EXPECT_EQ(r.status, 0) << r.out << r.err;
    } else if (step == "merge") {
      yorl(kOpenUploads);
    } else if (step == "rewrite") {
      yorl("END UP ENTER \"l\" UP \"l\" ESC SNAP \"y\" ESC");
    } else {
      FAIL() << "no step " << step;
    }
  }
  yorl(kOpenUploads);
  EXPECT_FALSE(board_.exists(kUploads));
  const std::string db = board_.read(kUploadDb);
  EXPECT_TRUE(well_formed(db));
  EXPECT_EQ(entries_named(db, "NEWTOOL", "ZIP"), std::vector<int>{3});
  if (has(steps, "other")) {
    EXPECT_EQ(entries_named(db, "OTHER", "ZIP"), std::vector<int>{1});
  }
  // PCBoard's listing names it once too.
  if (has(steps, "rewrite")) {
    EXPECT_EQ(count_of(board_.read("PCB/GEN/UPLOAD"), "NEWTOOL.ZIP"), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    KilledAppends, FaultRunTorn,
    ::testing::Values(TornCase{"TwoWholeLinesRetried", 100, false, "retry"},
                      TornCase{"APieceOfALineRetried", 120, false, "retry"},
                      TornCase{"MergedTornThenRetried", 100, false, "merge retry"},
                      TornCase{"APieceMergedThenRetried", 120, false, "merge retry"},
                      TornCase{"AnotherUploadBeforeTheRetry", 100, false, "other retry"},
                      TornCase{"AnotherUploadAndAMergeBeforeTheRetry", 120, false,
                               "other merge retry"},
                      TornCase{"TheDirFileRewrittenBeforeTheRetry", 100, false, "rewrite retry"},
                      TornCase{"HeaderOnlyRetriedTwice", 50, false, "retry retry"},
                      TornCase{"ByTheQueueRunner", 100, true, "retry"},
                      TornCase{"ByTheQueueRunnerMergedBetween", 120, true, "merge retry"}),
    [](const auto& info) { return std::string(info.param.name); });

// The description matcher's rewrite keeps every byte of the lines it does
// not drop: a NUL, a lone CR, a tab, a line feed without CR, and the Ctrl-Z
// with everything after it (which the matcher never reads); it drops the
// used line, the empty line and the lines that begin with a blank.
TEST_F(FaultRun, DescriptionFileRewriteKeepsTheBytesOfEveryLineKept) {
  const std::string heading =
      "                           YORL Description File\r\n" + std::string(86, '-') +
      "\r\n\r\nFILENAME.EXT  DESCRIPTION (Up to 72 Characters -- Truncated otherwise)\r\n" +
      std::string(12, '=') + "  " + std::string(72, '=') + "\r\n";
  const std::string nul_line = std::string("NUL.TXT       has a \0 inside it\r\n", 33);
  const std::string kept = std::string(86, '-') + "\r\n" +
                           "FILENAME.EXT  DESCRIPTION (Up to 72 Characters -- Truncated "
                           "otherwise)\r\n" +
                           std::string(12, '=') + "  " + std::string(72, '=') + "\r\n" + nul_line +
                           "TAB.TXT\tdescribed after a tab\r\n" +
                           "CRONLY.TXT    one\rtwo on the same line\r\n" + "LFONLY.TXT    unix\n";
  const std::string after_end =
      "\x1A"
      "AFTER.TXT     never read\r\n  blank-led after the end\r\n";
  const std::string desc = heading + "TIDES96.TXT   Tide table for the bay, all of 1996\r\n" +
                           nul_line + "TAB.TXT\tdescribed after a tab\r\n" +
                           "CRONLY.TXT    one\rtwo on the same line\r\n" + "   blank-led\r\n" +
                           "LFONLY.TXT    unix\n" + after_end;
  ASSERT_TRUE(board_.write("YORL/DESCS.TXT", desc));
  yorl("END UP ENTER F7 ESC SNAP \"y\" ESC");
  EXPECT_EQ(board_.read("YORL/DESCS.TXT"), kept + after_end);
  EXPECT_NE(board_.read(kUploadDb).find("Tide table for the bay"), std::string::npos);
}

// Saves into folders that cannot be written name the file and the cause,
// and leave every file as it was: the area database and the area list in
// the database folder, then an area's DIR file in PCBoard's folder.
TEST_F(FaultRun, SavesIntoAFolderThatCannotBeWrittenSayWhy) {
  // Unlist DISKMAP.ZIP in General Utilities, save, leave.
  const std::string keys = "ENTER DOWN DOWN \"l\" ESC SNAP \"y\" ESC";
  const std::string db0 = board_.read("YORL/MAIN/DIR0000.ADB");
  ::chmod(board_.host("YORL/MAIN").c_str(), 0555);
  yorl_as_sysop(keys);
  ::chmod(board_.host("YORL/MAIN").c_str(), 0755);
  EXPECT_EQ(board_.read("YORL/MAIN/DIR0000.ADB"), db0);
  EXPECT_EQ(fault_popups(),
            (std::vector<std::string>{
                "Save Error | Couldn't open output DIR file | C:\\YORL\\MAIN\\DIR0000.ADB | The "
                "folder cannot be written. | The changes to this area were not saved.",
                "File Open Error | YORL could not save the configuration | "
                "C:\\YORL\\MAIN\\AREAINFO.DAT | The folder cannot be written. | information for "
                "this conference.",
                "File Creation Error | Error writing AREAS.LST file | C:\\YORL\\MAIN\\AREAS.LST | "
                "The folder cannot be written. | The area list on disk stays as it was."}));

  const std::string dir0 = board_.read("PCB/GEN/DIR1");
  ::chmod(board_.host("PCB/GEN").c_str(), 0555);
  yorl_as_sysop(keys);
  ::chmod(board_.host("PCB/GEN").c_str(), 0755);
  EXPECT_EQ(board_.read("PCB/GEN/DIR1"), dir0);
  EXPECT_EQ(board_.read("YORL/MAIN/DIR0000.ADB").find("DISKMAP"), std::string::npos);
  // The conference's DIR file and the area's, each once, without retries.
  EXPECT_EQ(fault_popups(),
            (std::vector<std::string>{
                "Error Writing File | YORL could not write | C:\\PCB\\GEN\\DIR | The folder "
                "cannot be written. | PCBoard keeps the old file.",
                "Error Writing File | YORL could not write | C:\\PCB\\GEN\\DIR1 | The folder "
                "cannot be written. | PCBoard keeps the old file."}));
}

// F5 on either upload area is refused with a message, and nothing moves.
TEST_F(FaultRun, UploadAreasCannotBeMoved) {
  const std::string list = board_.read("YORL/MAIN/AREAS.LST");
  yorl("END F5 UP F5 ESC");
  EXPECT_EQ(fault_popups(), (std::vector<std::string>{"Move Area | Cannot move an upload area.",
                                                      "Move Area | Cannot move an upload area."}));
  EXPECT_EQ(board_.read("YORL/MAIN/AREAS.LST"), list);
}

// Files of an area's folder without a DOS name are named once each time the
// File Manager loads the area.
TEST_F(FaultRun, FilesWithoutADosNameAreToldAtEachFileManagerLoad) {
  ASSERT_TRUE(board_.write("PCB/DL/UTIL/averyverylongname.zip", "x"));
  ASSERT_TRUE(board_.write("PCB/DL/UTIL/with space.txt", "x"));
  ASSERT_TRUE(board_.write("PCB/DL/UTIL/.hidden-long-name", "x"));
  yorl("ENTER ESC ENTER ESC ESC");
  const std::string notice =
      "File Manager | 2 files in this area's folders have no DOS name: | averyverylongname.zip | "
      "with space.txt | They cannot be listed here and DOS programs | see them under other "
      "names. Give them | DOS names (8.3 letters) to list them.";
  EXPECT_EQ(fault_popups(), (std::vector<std::string>{notice, notice}));
}

}  // namespace
}  // namespace yorl::test
