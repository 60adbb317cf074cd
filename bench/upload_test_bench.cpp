// Benchmark of the upload test: yorlproc --test on a 10 MB ZIP (40 members
// of 480 KB that deflate to a little over half, every byte of which is
// inflated and checked) on the
// demo board, with a file of the same size and other contents in a download
// folder so the duplicate check takes the upload's SHA-256 as well, as a
// ratio to `bsdtar -tf FILE >/dev/null` plus `sha256sum FILE` run in the
// same run (the target is at most 1.5). The virus scanner is left aside
// (YORL_SCAN_COMMAND is /bin/true). Each side runs five times and the best
// run counts; the page cache is warm for both.
//
// With DOSBox installed it also measures the answer a board under DOSBox
// gets: YORLTEST.COM queues three test requests one after the other while
// the queue runner (yorlproc --queue) is idle, and the time DOSBox takes for
// them, less that of the same DOSBox run without them, is given per request
// (the target is at most 2 s).
//
// Usage: upload_test_bench [work directory] (default /tmp). The board is
// built there and removed afterwards.
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "bench_clock.h"

namespace {

// A shell command of the set-up or the clean-up; a failure is said.
void shell(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0)
    std::fprintf(stderr, "upload_test_bench: failed: %s\n", cmd.c_str());
}

constexpr int kRuns = 5;
constexpr int kMembers = 40;
constexpr int kMemberBytes = 480 * 1024;

using yorl::bench::run_timed;

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string dosbox_conf(const std::string& root, const std::string& commands) {
  return "[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n[speaker]\n"
         "pcspeaker=false\n[autoexec]\nmount c " +
         root + "\nc:\ncd \\PCB\n" + commands + "exit\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = argc > 1 ? argv[1] : "/tmp";
  std::string root = base + "/upload_test_bench.XXXXXX";
  if (::mkdtemp(root.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string bin = YORL_BIN_DIR;
  if (std::system(("'" + bin + "/../tools/mkdemo' --force '" + root + "' >/dev/null").c_str()) !=
      0) {
    std::fprintf(stderr, "mkdemo failed\n");
    return 1;
  }
  // The archive.
  const std::string work = root + "/work";
  shell("mkdir -p '" + work + "'");
  std::mt19937 rng(29);
  for (int m = 0; m < kMembers; ++m) {
    std::string data(kMemberBytes, '\0');
    // Sixteen letters at random: deflated to a little over half.
    for (char& c : data) c = static_cast<char>('A' + rng() % 16);
    write(work + "/PART" + std::to_string(m) + ".BIN", data);
  }
  const std::string zip = root + "/PCB/UPLOAD/MAIN/BIG.ZIP";
  if (std::system(("cd '" + work + "' && zip -q -9 '" + zip + "' *.BIN").c_str()) != 0) {
    std::fprintf(stderr, "zip failed (Debian package zip)\n");
    return 1;
  }
  std::string other = read(zip);
  other[other.size() / 2] = static_cast<char>(other[other.size() / 2] ^ 1);
  write(root + "/PCB/DL/UTIL/SAMESIZE.ZIP", other);

  const std::string env = "YORL_DRIVES='C=" + root +
                          "' YORL_DIR='C:\\YORL' PCBDAT='C:\\PCB\\PCBOARD.DAT' "
                          "YORL_SCAN_COMMAND=/bin/true ";
  const std::string test = "cd '" + root + "/PCB' && " + env + "'" + bin +
                           "/yorlproc' --test 'C:\\PCB\\UPLOAD\\MAIN\\BIG.ZIP' >/dev/null";
  const std::string baseline =
      "bsdtar -tf '" + zip + "' >/dev/null && sha256sum '" + zip + "' >/dev/null";
  if (!have("bsdtar"))
    std::fprintf(stderr, "bsdtar is missing (Debian package libarchive-tools)\n");
  // What inflating every member costs on one core, for the reading of the
  // ratio: the test cannot take less, spread over the cores it has.
  const std::string inflate = "bsdtar -xOf '" + zip + "' >/dev/null";
  double best_test = 1e9, best_base = 1e9, best_inflate = 1e9;
  for (int r = 0; r < kRuns; ++r) {
    best_base = std::min(best_base, run_timed(baseline));
    best_test = std::min(best_test, run_timed(test));
    best_inflate = std::min(best_inflate, run_timed(inflate));
  }
  const double mb = static_cast<double>(read(zip).size()) / 1e6;
  std::printf("yorlproc --test on a %.1f MB ZIP (scanner aside): %.3f s\n", mb, best_test);
  std::printf("bsdtar -tf + sha256sum of it:                      %.3f s\n", best_base);
  std::printf("ratio yorlproc --test / (bsdtar -tf + sha256sum): %.2f (target: at most 1.5)\n",
              best_test / best_base);
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int cores = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  std::printf(
      "(bsdtar -xOf, inflating every member on one core: %.3f s, ratio %.2f; the test\n"
      " reads a large ZIP in up to 4 parts at once, one a core: %d cores here)\n",
      best_inflate, best_inflate / best_base, cores);

  if (have("dosbox") && access((bin + "/YORLTEST.COM").c_str(), R_OK) == 0) {
    shell("cp '" + bin + "/YORLTEST.COM' '" + root + "/YORL/'");
    write(root + "/PCB/UPLOAD/MAIN/SMALL.ZIP", read(root + "/PCB/DL/UTIL/LISTFIX.ZIP") + "");
    std::string requests;
    for (int i = 0; i < 3; ++i)
      requests += "C:\\YORL\\YORLTEST.COM C:\\PCB\\UPLOAD\\MAIN\\SMALL.ZIP /W:30 --no-dupes\n";
    write(root + "/empty.conf", dosbox_conf(root, ""));
    write(root + "/tests.conf", dosbox_conf(root, requests));
    const pid_t runner = fork();
    if (runner == 0) {
      const std::string cmd = env + "exec '" + bin + "/yorlproc' --queue >'" + root + "/run.log'";
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::sleep(1);  // the runner idle, following the queue
    const std::string dosbox = "cd '" + root +
                               "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 "
                               "dosbox -conf ";
    double best_empty = 1e9, best_tests = 1e9;
    for (int r = 0; r < 3; ++r) {
      best_empty = std::min(best_empty, run_timed(dosbox + "empty.conf >/dev/null 2>&1"));
      best_tests = std::min(best_tests, run_timed(dosbox + "tests.conf >/dev/null 2>&1"));
    }
    kill(runner, SIGTERM);
    waitpid(runner, nullptr, 0);
    const double per = (best_tests - best_empty) / 3;
    std::printf("DOSBox: YORLTEST.COM's answer from the idle runner: %.2f s a request\n", per);
    std::printf("        (DOSBox's start and exit alone: %.2f s)\n", best_empty);
    std::printf("ratio to the target of 2 s: %.2f (target: at most 1)\n", per / 2.0);
  } else {
    std::printf("DOSBox or YORLTEST.COM is missing: the DOSBox answer is not measured\n");
  }
  shell("rm -rf '" + root + "'");
  return 0;
}
