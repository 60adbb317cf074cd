// End-to-end runs of the upload queue (yorlproc --queue) and of yorl's
// intake of PCBoard's upload DIR file entries, on the demo board: the queue
// lines DOS batch files write, a DIR entry that comes late, a doubled line,
// two runners, kill -9 at any moment, an upload moved to another area, and
// a hundred uploads while yorl merges the upload area again and again. A
// real DOS peer (DOSBox, when it can start here) appends to the queue while
// the runner follows it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

#include "gtest/gtest.h"
#include "support/e2e.h"
#include "support/pty_program.h"

extern char** environ;

namespace yorl::test {
namespace {

constexpr int kLine = 50;
// The demo board's main board: seven areas, the public upload area is 5.
constexpr const char* kUploadDir = "PCB/GEN/UPLOAD";
constexpr const char* kPending = "YORL/MAIN/PUBDIR.ADB";
constexpr const char* kUploadDb = "YORL/MAIN/DIR0005.ADB";
constexpr const char* kQueue = "YORL/UPLOADS.QUE";
// yorl: open the public upload area (the merge), leave it and the program.
constexpr const char* kOpenUploads = "END UP ENTER ESC ESC";
// The same with a change (the first entry unlisted, the cursor back on it,
// and listed again), so
// the area is saved and its DIR file, PCBoard's upload DIR file, written
// again when the program ends.
constexpr const char* kRewriteUploads = "END UP ENTER \"l\" UP \"l\" ESC SNAP \"y\" ESC";
// The status of yorl's normal end.
constexpr int kYorlEnd = 1;

std::string dos_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// An upload's entry as PCBoard appends it: the entry line and an
// "Uploaded by:" continuation.
std::string pcb_entry(const std::string& name, const std::string& who = "Ann Caller") {
  char buf[200];
  std::snprintf(buf, sizeof buf, "%-12s %8u  %-8s  %s", name.c_str(), 1234u, "12-19-26",
                ("Upload " + name).c_str());
  return dos_lines({buf, std::string(31, ' ') + "| Uploaded by: " + who});
}

// Occurrences of a file name in the headers of a database image.
size_t headers_named(const std::string& db, const std::string& base, const std::string& ext) {
  size_t n = 0;
  for (size_t at = 0; at + kLine <= db.size(); at += kLine) {
    if (db[at] != 0) continue;
    if (db.compare(at + 3, base.size() + 1, base + std::string(1, '\0')) == 0 &&
        db.compare(at + 12, ext.size() + 1, ext + std::string(1, '\0')) == 0)
      ++n;
  }
  return n;
}

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult r = make_demo(board_);
    ASSERT_EQ(r.status, 0) << r.err;
    pending_before_ = board_.read(kPending);
  }
  void TearDown() override {
    for (pid_t pid : running_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  std::map<std::string, std::string> env() const {
    return {{"PCBDAT", "C:\\PCB\\PCBOARD.DAT"},
            {"YORL_DIR", "C:\\YORL"},
            {"YORL_RETRY_MS", "1"},
            {"YORL_CONSOLE", "headless"},
            {"YORL_DRIVES", "C=" + board_.root()},
            {"YORL_CLOCK", "2026-12-19 10:30:00"},
            {"PATH", "/usr/bin:/bin"}};
  }
  RunResult proc(const std::vector<std::string>& args) {
    RunOptions o;
    o.args = args;
    o.env = env();
    return run_program(board_, "yorlproc", o);
  }
  RunResult yorl(const std::string& keys, const std::vector<std::string>& args = {}) {
    RunOptions o;
    o.keys = keys;
    o.args = args;
    o.cwd = board_.host("YORL");
    o.env = env();
    o.env["YORL_POPUP_LOG"] = board_.host(".popups");
    return run_program(board_, "yorl", o);
  }
  // Starts a queue runner that follows the queue; its output goes to the
  // host file `log`.
  pid_t start_runner(const std::vector<std::string>& extra = {}, const std::string& log = ".run") {
    std::vector<std::string> args = {"--queue"};
    args.insert(args.end(), extra.begin(), extra.end());
    const pid_t pid = spawn_file(program_file("yorlproc"), args, env(), board_.host(log), "",
                                 /*append=*/true);
    if (pid > 0) running_.push_back(pid);
    return pid;
  }
  // Ends a runner: SIGTERM (clean) or SIGKILL. Its exit status, or 128 + signal.
  int stop_runner(pid_t pid, int sig = SIGTERM) {
    kill(pid, sig);
    int st = 0;
    waitpid(pid, &st, 0);
    std::erase(running_, pid);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  void append(const std::string& rel, const std::string& bytes) {
    ASSERT_TRUE(board_.write(rel, board_.read(rel) + bytes));
  }
  // Waits until `done` holds, up to `seconds`.
  template <typename F>
  bool wait_for(F done, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }
  // Nothing of the queue waits any more.
  bool queue_empty() const {
    return !board_.exists(kQueue) && !board_.exists("YORL/UPLOADS.WRK") &&
           board_.read("YORL/UPLOADS.RUN").find("\nQ ") == std::string::npos;
  }
  // The uploads the runner added (what the demo board had pending aside).
  std::string added() const { return board_.read(kPending).substr(pending_before_.size()); }

  TempBoard board_;
  std::string pending_before_;
  std::vector<pid_t> running_;
};

// ---- Queue lines ----------------------------------------------------------------

TEST_F(QueueTest, EveryFormOfQueueLineIsTakenOnceAndTheQueueGoes) {
  append(kUploadDir, pcb_entry("CRLF.ZIP") + pcb_entry("LF.ZIP") + pcb_entry("BLANK.ZIP") +
                         pcb_entry("DOUBLE.ZIP") + pcb_entry("LAST.ZIP"));
  // CR LF as ECHO writes it, a bare LF, a trailing blank, a doubled line,
  // and a last line without any line end.
  ASSERT_TRUE(
      board_.write(kQueue,
                   "C:\\PCB\\UPLOAD\\MAIN\\CRLF.ZIP\r\nC:\\PCB\\UPLOAD\\MAIN\\LF.ZIP\n"
                   "C:\\PCB\\UPLOAD\\MAIN\\BLANK.ZIP \r\nC:\\PCB\\UPLOAD\\MAIN\\DOUBLE.ZIP\r\n"
                   "C:\\PCB\\UPLOAD\\MAIN\\DOUBLE.ZIP\r\nC:\\PCB\\UPLOAD\\MAIN\\LAST.ZIP"));
  RunResult r = proc({"--queue", "--once"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  const std::string lines = added();
  for (const char* name : {"CRLF", "LF", "BLANK", "DOUBLE", "LAST"})
    EXPECT_EQ(headers_named(lines, name, "ZIP"), 1u) << name << "\n" << r.out;
  EXPECT_EQ(lines.size() % kLine, 0u);
  EXPECT_NE(r.out.find("2026-12-19 10:30:00 C:\\PCB\\UPLOAD\\MAIN\\CRLF.ZIP added to "
                       "C:\\YORL\\MAIN\\PUBDIR.ADB\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("DOUBLE.ZIP already waiting in C:\\YORL\\MAIN\\PUBDIR.ADB"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(queue_empty()) << board_.read("YORL/UPLOADS.RUN");
  // Nothing more to do: a second run adds nothing, and says nothing.
  const std::string before = board_.read(kPending);
  RunResult again = proc({"--queue", "--once"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(board_.read(kPending), before);
}

// A run from cron with nothing queued prints nothing (--verbose says it
// ran); a queue line's control bytes reach the log and standard error as
// escapes, never raw.
TEST_F(QueueTest, IdleRunsAreQuietAndQueueLinesAreShownSafely) {
  RunResult idle = proc({"--queue", "--once"});
  EXPECT_EQ(idle.status, 0) << idle.err;
  EXPECT_EQ(idle.out, "");
  EXPECT_EQ(idle.err, "");
  RunResult verbose = proc({"--queue", "--once", "--verbose"});
  EXPECT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_EQ(verbose.out, "2026-12-19 10:30:00 C:\\YORL\\UPLOADS.QUE processing the queue\n");

  ASSERT_TRUE(board_.write(kQueue, "C:\\PCB\\UPLOAD\\X\x1b]0;owned\x07.ZIP\r\n"));
  RunResult r = proc({"--queue", "--once", "--retry-seconds", "0"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.out, "C:\\PCB\\UPLOAD\\X^[]0;owned^G.ZIP failed: ")) << r.out;
  EXPECT_TRUE(has(r.err, "yorlproc: C:\\PCB\\UPLOAD\\X^[]0;owned^G.ZIP: ")) << r.err;
  EXPECT_FALSE(has(r.out + r.err, "\x1b")) << r.out << r.err;
  // The line is queued again as it was, for the sysop to look at.
  EXPECT_EQ(board_.read("YORL/UPLOADS.BAD"), "C:\\PCB\\UPLOAD\\X\x1b]0;owned\x07.ZIP\r\n");
}

TEST_F(QueueTest, UsageAndSetUpErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {{"--queue", "--retry-seconds", "soon"}, 2, "--retry-seconds needs a number"},
      {{"--queue", "--queue-file"}, 2, "--queue-file needs a file"},
      {{"--queue", "--frobnicate"}, 2, "unknown option \"--frobnicate\""},
      {{"--queue", "--queue-file", "/elsewhere/Q.QUE"}, 2, "lies outside every drive"},
      {{"--once"}, 2, "--once"},
  };
  for (const Case& c : cases) {
    RunResult r = proc(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back();
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args.back() << ": " << r.err;
  }
  // Without PCBoard's conferences nothing is taken from the queue.
  ASSERT_TRUE(board_.write(kQueue, "FOO.ZIP\r\n"));
  RunOptions o;
  o.args = {"--queue", "--once"};
  o.env = env();
  o.env["PCBDAT"] = "C:\\PCB\\MISSING.DAT";
  RunResult r = run_program(board_, "yorlproc", o);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(board_.exists(kQueue));
}

// A queue file named elsewhere, as a host path; its companions stand beside it.
TEST_F(QueueTest, QueueFileNamedOnTheCommandLine) {
  append(kUploadDir, pcb_entry("NODE2.ZIP"));
  ASSERT_TRUE(board_.write("PCB/NODE2.QUE", "C:\\PCB\\UPLOAD\\MAIN\\NODE2.ZIP\r\n"));
  RunResult r = proc({"--queue", "--once", "--queue-file=" + board_.host("PCB/NODE2.QUE")});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(headers_named(added(), "NODE2", "ZIP"), 1u);
  EXPECT_FALSE(board_.exists("PCB/NODE2.QUE"));
  EXPECT_TRUE(board_.exists("PCB/NODE2.LCK"));
}

// ---- Retries, failures, the lock, SIGTERM -----------------------------------------

TEST_F(QueueTest, LateDirEntryIsRetriedAndAMissingOneFails) {
  const pid_t pid = start_runner({"--retry-seconds", "4"});
  ASSERT_GT(pid, 0);
  // PCBTEST.BAT queues the name; PCBoard writes the entry only after it
  // returns (here: two seconds later). GONE.ZIP never gets one.
  append(kQueue, "C:\\PCB\\UPLOAD\\MAIN\\LATE.ZIP\r\nC:\\PCB\\UPLOAD\\MAIN\\GONE.ZIP\r\n");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  append(kUploadDir, pcb_entry("LATE.ZIP"));
  EXPECT_TRUE(wait_for([&] { return headers_named(added(), "LATE", "ZIP") == 1; }));
  EXPECT_TRUE(wait_for([&] { return board_.exists("YORL/UPLOADS.BAD"); }));
  EXPECT_TRUE(wait_for([&] { return queue_empty(); }));
  // A second runner finds the lock taken.
  RunResult second = proc({"--queue", "--once"});
  EXPECT_EQ(second.status, 3);
  EXPECT_NE(second.err.find("another queue runner holds C:\\YORL\\UPLOADS.LCK"), std::string::npos)
      << second.err;
  EXPECT_EQ(stop_runner(pid), 1);  // GONE.ZIP failed
  EXPECT_EQ(board_.read("YORL/UPLOADS.BAD"), "C:\\PCB\\UPLOAD\\MAIN\\GONE.ZIP\r\n");
  const std::string log = board_.read(".run");
  EXPECT_NE(log.find("LATE.ZIP waiting: LATE.ZIP not found in upload DIR files"), std::string::npos)
      << log;
  EXPECT_NE(log.find("LATE.ZIP added to C:\\YORL\\MAIN\\PUBDIR.ADB"), std::string::npos) << log;
  EXPECT_NE(log.find("yorlproc: C:\\PCB\\UPLOAD\\MAIN\\GONE.ZIP: GONE.ZIP not found in upload DIR "
                     "files after 4 s"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("C:\\YORL\\UPLOADS.QUE stopped"), std::string::npos) << log;
  EXPECT_EQ(headers_named(added(), "GONE", "ZIP"), 0u);
}

// --once tries a name not found yet once, keeps it, and a later run takes it.
TEST_F(QueueTest, OnceKeepsANameNotFoundYetForTheNextRun) {
  append(kQueue, "C:\\PCB\\UPLOAD\\MAIN\\CRON.ZIP\r\n");
  RunResult r = proc({"--queue", "--once"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("1 uploads not found yet"), std::string::npos) << r.out;
  EXPECT_EQ(added(), "");
  append(kUploadDir, pcb_entry("CRON.ZIP"));
  r = proc({"--queue", "--once"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(headers_named(added(), "CRON", "ZIP"), 1u);
  EXPECT_TRUE(queue_empty());
}

// The record notes each line done with a short line appended ("D k", the
// k-th Q line), not by writing itself whole again; a run killed in the
// middle of such an append leaves a last line without its line end, which
// the next run does not read (the line is tried again, and added once) and
// writes away before it appends. Once nothing waits, the record is whole
// again, with no Q line.
TEST_F(QueueTest, RecordNotesLinesDoneByAppending) {
  append(kUploadDir, pcb_entry("ONE.ZIP") + pcb_entry("THREE.ZIP"));
  append(kQueue, dos_lines({"C:\\PCB\\UPLOAD\\MAIN\\ONE.ZIP", "C:\\PCB\\UPLOAD\\MAIN\\TWO.ZIP",
                            "C:\\PCB\\UPLOAD\\MAIN\\THREE.ZIP"}));
  RunResult r = proc({"--queue", "--once"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> lines;
  const std::string record = board_.read("YORL/UPLOADS.RUN");
  for (size_t at = 0, crlf; (crlf = record.find("\r\n", at)) != std::string::npos; at = crlf + 2)
    lines.push_back(record.substr(at, crlf - at));
  ASSERT_EQ(lines.size(), 6u) << record;
  EXPECT_EQ(lines[0][0], ';');
  const char* queued[] = {"ONE", "TWO", "THREE"};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lines[1 + k].substr(0, 2), "Q ") << lines[1 + k];
    EXPECT_TRUE(
        lines[1 + k].ends_with(std::string(" C:\\PCB\\UPLOAD\\MAIN\\") + queued[k] + ".ZIP"))
        << lines[1 + k];
  }
  EXPECT_EQ(lines[4], "D 1");
  EXPECT_EQ(lines[5], "D 3");
  EXPECT_EQ(record.size(), record.find("D 3") + 5) << "ends in its line end";

  // Killed while appending "D 2": the torn line is not read.
  append("YORL/UPLOADS.RUN", "D 2");
  append(kUploadDir, pcb_entry("TWO.ZIP"));
  r = proc({"--queue", "--once"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("1 uploads taken earlier"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("TWO.ZIP added to"), std::string::npos) << r.out;
  for (const char* name : queued) EXPECT_EQ(headers_named(added(), name, "ZIP"), 1u) << name;
  EXPECT_TRUE(queue_empty());
  EXPECT_EQ(board_.read("YORL/UPLOADS.RUN"),
            "; yorlproc --queue: uploads taken from the queue and not yet processed\r\n");
}

// A kill between the delete of UPLOADS.WRK and the record's next write
// leaves the record noting the queue it took (its size and hash). A later
// queue of the very same bytes is a queue of its own: here the same name
// queued again for a new upload of it (the first one's entry has left
// PCBoard's upload DIR file, as when the sysop moved it on). It is taken
// and processed, never deleted unread as the one taken before.
TEST_F(QueueTest, AQueueLikeTheOneTakenBeforeAKillIsTakenToo) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  const std::string line = "C:\\PCB\\UPLOAD\\MAIN\\AGAIN.ZIP\r\n";
  auto traced = [&](const TempBoard& b, std::vector<std::string> strace_args) {
    RunOptions o;
    o.env = env();
    o.env["YORL_DRIVES"] = "C=" + b.root();
    o.env["ASAN_OPTIONS"] = "detect_leaks=0";
    o.args = {"-f", "-qq"};
    o.args.insert(o.args.end(), strace_args.begin(), strace_args.end());
    o.args.insert(o.args.end(), {program_file("yorlproc"), "--queue", "--once"});
    return run_file(b, "/usr/bin/strace", o);
  };
  // Where to stop: at the first rename after the delete of UPLOADS.WRK, by
  // its system call (which of the family this machine's library uses) and
  // its number among the calls of that name, from a run on another board.
  std::string call;
  int nth = 0;
  {
    TempBoard probe;
    ASSERT_EQ(make_demo(probe).status, 0);
    ASSERT_TRUE(probe.write(kQueue, line));
    traced(probe, {"-o", probe.host("trace.txt"), "-e", "trace=/^rename,/^unlink"});
    std::map<std::string, int> seen;
    bool deleted = false;
    const std::string trace = probe.read("trace.txt");
    for (size_t at = 0, lf; call.empty() && (lf = trace.find('\n', at)) != std::string::npos;
         at = lf + 1) {
      const std::string l = trace.substr(at, lf - at);
      const size_t name = l.find_first_not_of("0123456789 ");
      const size_t open = l.find('(');
      if (name == std::string::npos || open == std::string::npos || open < name) continue;
      const std::string c = l.substr(name, open - name);
      const int n = ++seen[c];
      if (c.rfind("unlink", 0) == 0 && has(l, "UPLOADS.WRK")) deleted = true;
      if (deleted && c.rfind("rename", 0) == 0) {
        call = c;
        nth = n;
      }
    }
    ASSERT_FALSE(call.empty()) << trace;
  }
  const std::string dir0 = board_.read(kUploadDir);
  append(kUploadDir, pcb_entry("AGAIN.ZIP", "First Caller"));
  append(kQueue, line);
  RunResult r = traced(board_, {"-o", "/dev/null", "-e", "trace=" + call, "-e",
                                "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(nth)});
  ASSERT_EQ(r.status, 128 + SIGKILL) << r.out << r.err;
  ASSERT_FALSE(board_.exists("YORL/UPLOADS.WRK"));
  ASSERT_TRUE(has(board_.read("YORL/UPLOADS.RUN"), "\r\nW ")) << board_.read("YORL/UPLOADS.RUN");
  // The next run processes the line taken.
  r = proc({"--queue", "--once"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(headers_named(added(), "AGAIN", "ZIP"), 1u) << r.out;

  ASSERT_TRUE(board_.write(kUploadDir, dir0 + pcb_entry("AGAIN.ZIP", "Second Caller")));
  append(kQueue, line);
  r = proc({"--queue", "--once"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "AGAIN.ZIP added to C:\\YORL\\MAIN\\PUBDIR.ADB")) << r.out;
  EXPECT_EQ(headers_named(added(), "AGAIN", "ZIP"), 2u);
  EXPECT_TRUE(has(added(), "Second Caller"));
  EXPECT_TRUE(queue_empty()) << board_.read("YORL/UPLOADS.RUN");
}

// An entry that cannot be written (a full disk) fails a --once run with 1:
// the line waits in the record and the next run, with room again, adds it.
TEST_F(QueueTest, OnceFailsWhenAnEntryCannotBeWritten) {
  append(kUploadDir, pcb_entry("FULL.ZIP"));
  // Taken by an earlier run, so nothing is written before the entry.
  ASSERT_TRUE(board_.write("YORL/UPLOADS.RUN", "; record\r\nQ " +
                                                   std::to_string(std::time(nullptr)) +
                                                   " C:\\PCB\\UPLOAD\\MAIN\\FULL.ZIP\r\n"));
  RunOptions o;
  o.args = {"--queue", "--once"};
  o.env = env();
  o.env["YORL_DISK_FULL_AFTER"] = "0";
  RunResult r = run_program(board_, "yorlproc", o);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("FULL.ZIP waiting: couldn't write C:\\YORL\\MAIN\\PUBDIR.ADB: The disk is "
                       "full."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("1 uploads could not be written, tried again by the next run"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(added(), "");
  EXPECT_FALSE(queue_empty());
  r = proc({"--queue", "--once"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(headers_named(added(), "FULL", "ZIP"), 1u);
  EXPECT_TRUE(queue_empty());
}

// Two runners started at once: one holds the lock, the other ends with 3,
// and every upload is processed once.
TEST_F(QueueTest, TwoRunnersAtOnce) {
  std::string dir, queue;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "TWO" + std::to_string(i) + ".ZIP";
    dir += pcb_entry(name);
    queue += "C:\\PCB\\UPLOAD\\MAIN\\" + name + "\r\n";
  }
  append(kUploadDir, dir);
  append(kQueue, queue);
  const pid_t a = start_runner({}, ".a");
  const pid_t b = start_runner({}, ".b");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_TRUE(wait_for([&] { return queue_empty(); }));
  int st_b = 0;
  // One of them ends by itself, at once.
  const bool b_ended = wait_for([&] { return waitpid(b, &st_b, WNOHANG) == b; }, 5);
  int st_a = 0;
  if (!b_ended) {
    ASSERT_EQ(waitpid(a, &st_a, WNOHANG), a);
    std::erase(running_, a);
    EXPECT_EQ(WEXITSTATUS(st_a), 3);
    EXPECT_EQ(stop_runner(b), 0);
  } else {
    std::erase(running_, b);
    EXPECT_EQ(WEXITSTATUS(st_b), 3);
    EXPECT_EQ(stop_runner(a), 0);
  }
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(headers_named(added(), "TWO" + std::to_string(i), "ZIP"), 1u) << i;
}

// kill -9 of the runner at random moments while uploads are queued: after a
// last run every upload stands in the upload area exactly once.
TEST_F(QueueTest, KillNineAtAnyMomentLosesAndDoublesNothing) {
  std::mt19937 rng(20261219);
  std::vector<std::string> names;
  int kills = 0;
  for (int round = 0; round < 12; ++round) {
    std::string dir, queue;
    for (int i = 0; i < 6; ++i) {
      const std::string name = "K" + std::to_string(round) + "N" + std::to_string(i) + ".ZIP";
      names.push_back(name);
      dir += pcb_entry(name);
      queue += "C:\\PCB\\UPLOAD\\MAIN\\" + name + "\r\n";
    }
    append(kUploadDir, dir);
    append(kQueue, queue);
    const pid_t pid = start_runner();
    ASSERT_GT(pid, 0);
    // The settle after the rename takes a second: kill before, in and after
    // the processing.
    std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 1600));
    if (stop_runner(pid, SIGKILL) == 128 + SIGKILL) ++kills;
  }
  EXPECT_GE(kills, 10);
  RunResult r = proc({"--queue", "--once"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(queue_empty()) << board_.read("YORL/UPLOADS.RUN");
  ASSERT_EQ(yorl(kOpenUploads).status, kYorlEnd);
  const std::string db = board_.read(kUploadDb);
  for (const std::string& n : names)
    EXPECT_EQ(headers_named(db, n.substr(0, n.find('.')), "ZIP"), 1u) << n;
  EXPECT_FALSE(board_.exists("YORL/UPLOADS.BAD"));
}

// ---- The upload DIR file's own entries ---------------------------------------------

// An upload whose run was missed stands only in PCBoard's upload DIR file:
// rewriting that file keeps it (it is taken into the upload area first),
// and one that waits in the upload file is not doubled.
TEST_F(QueueTest, EntryOnlyInTheUploadDirFileSurvivesARewrite) {
  append(kUploadDir, pcb_entry("MISSED.ZIP", "Bo Missed") + pcb_entry("QUEUED.ZIP"));
  ASSERT_EQ(proc({"QUEUED.ZIP", "UPLOAD"}).status, 0);
  ASSERT_EQ(yorl(kRewriteUploads).status, kYorlEnd);
  const std::string db = board_.read(kUploadDb);
  EXPECT_EQ(headers_named(db, "MISSED", "ZIP"), 1u);
  EXPECT_EQ(headers_named(db, "QUEUED", "ZIP"), 1u);
  const std::string dir = board_.read(kUploadDir);
  EXPECT_EQ(count_of(dir, "MISSED.ZIP "), 1u) << dir;
  EXPECT_EQ(count_of(dir, "| Uploaded by: Bo Missed\r\n"), 1u) << dir;
  EXPECT_EQ(count_of(dir, "QUEUED.ZIP "), 1u) << dir;
  // A run for it now finds it in the upload area.
  RunResult r = proc({"MISSED.ZIP", "UPLOAD"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "YORLPROC:  MISSED.ZIP is in the upload area already\n");
  EXPECT_FALSE(board_.exists(kPending));
}

// An upload arrives while a yorl has the upload area open in its File
// Manager: PCBoard appends its entry to the upload DIR file and the queue
// runner puts it in the upload file. The sysop then changes another upload
// and saves, and leaves: the upload DIR file lists the new upload once
// (it waits in the upload file, not in the database the File Manager
// saved), and again after yorl --generate; the next load takes it in once.
TEST_F(QueueTest, UploadArrivingWhileTheAreaIsOpenStaysListed) {
  std::vector<std::string> env_list;
  for (const auto& [name, value] : env()) env_list.push_back(name + "=" + value);
  env_list.push_back("TERM=xterm-256color");
  env_list.push_back("LANG=C.UTF-8");
  env_list.push_back("HOME=" + board_.root());
  env_list.push_back("ESCDELAY=25");
  env_list.erase(std::remove(env_list.begin(), env_list.end(), "YORL_CONSOLE=headless"),
                 env_list.end());
  PtyProgram yorl_tty(program_file("yorl"), {}, env_list, board_.host("YORL"), 80, 25);
  ASSERT_TRUE(yorl_tty.ok());
  ASSERT_TRUE(yorl_tty.wait_for("General Utilities")) << yorl_tty.out();
  yorl_tty.type("\x1b[F");  // END: the private upload area
  yorl_tty.type("\x1b[A");  // UP: the public one
  yorl_tty.type("\r");
  ASSERT_TRUE(yorl_tty.wait_for("Uploaded by: Marta Kowalski")) << yorl_tty.out();

  ASSERT_TRUE(board_.write("PCB/UPLOAD/MAIN/ARRIVED.ZIP", std::string(1234, 'z')));
  append(kUploadDir, pcb_entry("ARRIVED.ZIP"));
  ASSERT_TRUE(board_.write(kQueue, "C:\\PCB\\UPLOAD\\MAIN\\ARRIVED.ZIP\r\n"));
  RunResult runner = proc({"--queue", "--once"});
  ASSERT_EQ(runner.status, 0) << runner.out << runner.err;
  // The File Manager took the demo's waiting uploads in: only this one waits.
  ASSERT_EQ(headers_named(board_.read(kPending), "ARRIVED", "ZIP"), 1u) << runner.out;

  // The first upload unlisted and listed again, saved, and yorl left.
  yorl_tty.type("l");
  yorl_tty.type("\x1b[A");
  yorl_tty.type("l");
  yorl_tty.type("\x1b");
  ASSERT_TRUE(yorl_tty.wait_for("Save Changes?")) << yorl_tty.out();
  yorl_tty.type("y");
  ASSERT_TRUE(yorl_tty.wait_for("General Utilities")) << yorl_tty.out();
  yorl_tty.type("\x1b");
  EXPECT_EQ(yorl_tty.wait_exit(), kYorlEnd) << yorl_tty.out();
  EXPECT_EQ(headers_named(board_.read(kUploadDb), "ARRIVED", "ZIP"), 0u);
  std::string dir = board_.read(kUploadDir);
  EXPECT_EQ(count_of(dir, "ARRIVED.ZIP "), 1u) << dir;
  EXPECT_EQ(count_of(dir, "DIRSORT2.ZIP "), 1u) << dir;

  RunResult g = yorl("", {"--generate"});
  EXPECT_EQ(g.status, 0) << g.err;
  dir = board_.read(kUploadDir);
  EXPECT_EQ(count_of(dir, "ARRIVED.ZIP "), 1u) << dir;

  ASSERT_EQ(yorl(kRewriteUploads).status, kYorlEnd);
  EXPECT_EQ(headers_named(board_.read(kUploadDb), "ARRIVED", "ZIP"), 1u);
  dir = board_.read(kUploadDir);
  EXPECT_EQ(count_of(dir, "ARRIVED.ZIP "), 1u) << dir;
}

// A Ctrl-Z left at the end of PCBoard's upload DIR file (by an editor, a
// DOS COPY) ends the text for a DOS reader, but PCBoard appends its uploads
// after it: yorlproc finds an upload there, and yorl reads the file whole,
// the entries after the mark too, before it writes the file again, which
// then lists every one of them once, without the mark.
TEST_F(QueueTest, UploadsAfterAnEndOfFileMarkAreTakenIn) {
  append(kUploadDir, "\x1a" + pcb_entry("AFTER.ZIP") + pcb_entry("MISSED.ZIP", "Bo Missed") +
                         "\x1a\x1a" + pcb_entry("LAST.ZIP", "Al Last"));
  RunResult r = proc({"AFTER.ZIP", "UPLOAD"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(headers_named(added(), "AFTER", "ZIP"), 1u);
  ASSERT_EQ(yorl(kRewriteUploads).status, kYorlEnd);
  const std::string db = board_.read(kUploadDb);
  for (const char* name : {"AFTER", "MISSED", "LAST"})
    EXPECT_EQ(headers_named(db, name, "ZIP"), 1u) << name;
  const std::string dir = board_.read(kUploadDir);
  for (const char* name : {"AFTER.ZIP ", "MISSED.ZIP ", "LAST.ZIP "})
    EXPECT_EQ(count_of(dir, name), 1u) << name << "\n" << dir;
  EXPECT_EQ(dir.find('\x1a'), std::string::npos) << dir;
  EXPECT_FALSE(has(board_.read(".popups"), "Left Alone")) << board_.read(".popups");
}

// An upload moved out of the upload area (here to area 2) is not brought
// back when the upload DIR file is written again; one PCBoard appended
// since is. When the file's start no longer matches what yorl wrote, only
// names that no area holds come in, with a message.
TEST_F(QueueTest, MovedUploadStaysOutAndAChangedStartIsReported) {
  append(kUploadDir, pcb_entry("MOVED.ZIP"));
  ASSERT_EQ(proc({"MOVED.ZIP", "UPLOAD"}).status, 0);
  ASSERT_EQ(yorl(kRewriteUploads).status, kYorlEnd);
  std::string db = board_.read(kUploadDb);
  ASSERT_EQ(headers_named(db, "MOVED", "ZIP"), 1u);
  // The move, as the File Manager makes it: the entry's lines leave the
  // upload area's database and join area 2's.
  size_t at = 0;
  for (; at < db.size(); at += kLine)
    if (db[at] == 0 && db.compare(at + 3, 6, std::string("MOVED\0", 6)) == 0) break;
  ASSERT_LT(at, db.size());
  size_t end = at + kLine;
  while (end < db.size() && db[end] != 0 && db[end + 1] == db[at + 1]) end += kLine;
  append("YORL/MAIN/DIR0002.ADB", db.substr(at, end - at));
  db.erase(at, end - at);
  ASSERT_TRUE(board_.write(kUploadDb, db));
  // PCBoard appends another upload whose run is missed; then the upload
  // area's DIR file is written again.
  append(kUploadDir, pcb_entry("LATER.ZIP"));
  RunResult r = yorl(kRewriteUploads);
  EXPECT_EQ(r.status, kYorlEnd) << r.err;
  std::string dir = board_.read(kUploadDir);
  EXPECT_EQ(count_of(dir, "MOVED.ZIP "), 0u) << dir;
  EXPECT_EQ(count_of(dir, "LATER.ZIP "), 1u) << dir;
  EXPECT_EQ(headers_named(board_.read(kUploadDb), "LATER", "ZIP"), 1u);

  // Someone edits the file's first line and PCBoard appends two uploads,
  // one named like the moved one.
  dir.insert(0, "Edited by hand\r\n");
  dir += pcb_entry("MOVED.ZIP") + pcb_entry("FRESH.ZIP");
  ASSERT_TRUE(board_.write(kUploadDir, dir));
  ASSERT_TRUE(board_.write(".popups", ""));
  ASSERT_EQ(yorl(kRewriteUploads).status, kYorlEnd);
  db = board_.read(kUploadDb);
  EXPECT_EQ(headers_named(db, "FRESH", "ZIP"), 1u);
  EXPECT_EQ(headers_named(db, "MOVED", "ZIP"), 0u);
  EXPECT_EQ(headers_named(db, "LATER", "ZIP"), 1u);
  const std::string popups = board_.read(".popups");
  EXPECT_NE(popups.find("Upload DIR File | C:\\PCB\\GEN\\UPLOAD | does not start as YORL last "
                        "wrote it. | 1 entry of it that no area holds | was added to the "
                        "upload area."),
            std::string::npos)
      << popups;
  // The edited file itself is left for the sysop to decide on.
  EXPECT_NE(popups.find("PCBoard File Left Alone | C:\\PCB\\GEN\\UPLOAD"), std::string::npos)
      << popups;
}

// A hundred uploads queued (PCBoard's order: the queue line, then the DIR
// entry) while yorl opens and leaves the upload area again and again, which
// merges the upload file and writes the upload DIR file each time: at the
// end every upload stands in the area and in PCBoard's listing exactly once.
TEST_F(QueueTest, HundredUploadsWhileYorlMergesTheUploadArea) {
  constexpr int kUploads = 100;
  const pid_t pid = start_runner();
  ASSERT_GT(pid, 0);
  std::atomic<bool> done{false};
  std::thread pcboard([&] {
    for (int i = 0; i < kUploads; ++i) {
      const std::string name = "H" + std::to_string(i) + ".ZIP";
      // Appends as DOS does: open, write at the end, close.
      FILE* q = std::fopen(board_.host(kQueue).c_str(), "ab");
      std::fputs(("C:\\PCB\\UPLOAD\\MAIN\\" + name + "\r\n").c_str(), q);
      std::fclose(q);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      FILE* d = std::fopen(board_.host(kUploadDir).c_str(), "ab");
      std::fputs(pcb_entry(name).c_str(), d);
      std::fclose(d);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    done = true;
  });
  int runs = 0;
  while (!done) {
    RunResult r = yorl(kRewriteUploads);
    EXPECT_EQ(r.status, kYorlEnd) << r.err;
    ++runs;
  }
  pcboard.join();
  EXPECT_GE(runs, 2);
  EXPECT_TRUE(wait_for([&] { return queue_empty(); }, 30)) << board_.read(".run");
  EXPECT_EQ(stop_runner(pid), 0) << board_.read(".run");
  ASSERT_EQ(yorl(kRewriteUploads).status, kYorlEnd);
  const std::string db = board_.read(kUploadDb);
  const std::string dir = board_.read(kUploadDir);
  for (int i = 0; i < kUploads; ++i) {
    const std::string base = "H" + std::to_string(i);
    EXPECT_EQ(headers_named(db, base, "ZIP"), 1u) << base;
    EXPECT_EQ(count_of(dir, "\n" + base + ".ZIP "), 1u) << base;
  }
  EXPECT_FALSE(board_.exists("YORL/UPLOADS.BAD")) << board_.read(".run");
}

// ---- A real DOS peer -------------------------------------------------------------------

// DOSBox runs PCBTEST.BAT for three uploads, each followed by the entry
// PCBoard appends, while the runner on the host follows the queue.
TEST_F(QueueTest, DosBoxPcbTestBatFeedsTheRunner) {
  const char* dosbox = "/usr/bin/dosbox";
  if (access(dosbox, X_OK) != 0) GTEST_SKIP() << "DOSBox is not installed (" << dosbox << ")";
  ASSERT_TRUE(board_.write("PCB/PCBTEST.BAT", "@ECHO OFF\r\nECHO %1>>C:\\YORL\\UPLOADS.QUE\r\n"));
  std::string autoexec = "mount c " + board_.root() + "\r\nc:\r\n";
  for (int i = 1; i <= 3; ++i) {
    const std::string name = "DOS" + std::to_string(i) + ".ZIP";
    ASSERT_TRUE(board_.write("PCB/ENTRY" + std::to_string(i) + ".TXT", pcb_entry(name)));
    autoexec += "CALL C:\\PCB\\PCBTEST.BAT C:\\PCB\\UPLOAD\\MAIN\\" + name + " UPLOAD\r\n";
    autoexec += "TYPE C:\\PCB\\ENTRY" + std::to_string(i) + ".TXT>>C:\\PCB\\GEN\\UPLOAD\r\n";
  }
  autoexec += "exit\r\n";
  ASSERT_TRUE(board_.write(".dosbox.conf",
                           "[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n"
                           "[speaker]\npcspeaker=false\n[autoexec]\n" +
                               autoexec));
  const pid_t pid = start_runner();
  ASSERT_GT(pid, 0);
  const std::string cmd = "cd " + board_.root() +
                          " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 40 " + dosbox +
                          " -conf .dosbox.conf >.dosbox.log 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    stop_runner(pid);
    GTEST_SKIP() << "DOSBox could not start here: " << board_.read(".dosbox.log");
  }
  EXPECT_TRUE(wait_for([&] { return headers_named(added(), "DOS3", "ZIP") == 1; }))
      << board_.read(".run");
  EXPECT_TRUE(wait_for([&] { return queue_empty(); }));
  EXPECT_EQ(stop_runner(pid), 0);
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(headers_named(added(), "DOS" + std::to_string(i), "ZIP"), 1u) << i;
}

}  // namespace
}  // namespace yorl::test
