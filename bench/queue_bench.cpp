// Benchmark of the upload queue runner (yorlproc --queue --once) on a
// backlog: N queued names, cycling over ten uploads whose entries are in
// the demo board's upload DIR file (the first of each is added, the rest
// are waiting already), for N and 4N lines. The runner's cost per line at
// 4N is printed as a ratio to its cost per line at N, both measured in
// this run with the fixed cost of a run (the settle after taking the
// queue) measured on a one-line queue and taken off: about 1 when a
// backlog costs O(N), about 4 when every line costs as much as the lines
// before it (the record written whole after each line).
//
// Each size is run three times and the best run counts.
//
// Usage: queue_bench [work directory] [N] (default /tmp, 5000).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_clock.h"
#include "mkdemo/demo_board.h"

namespace {

constexpr int kRuns = 3;
constexpr int kUploads = 10;

using yorl::bench::run_timed;

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = argc > 1 ? argv[1] : "/tmp";
  const int n = argc > 2 ? std::atoi(argv[2]) : 5000;
  if (n < 10) {
    std::fprintf(stderr, "queue_bench: N must be 10 or more\n");
    return 2;
  }
  std::string root = base + "/queue_bench.XXXXXX";
  if (::mkdtemp(root.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  yorl::demo::DemoOptions opt;
  opt.host_root = root;
  std::string err;
  if (yorl::demo::make_demo_board(opt, &err) != yorl::demo::kDemoOk) {
    std::fprintf(stderr, "queue_bench: %s\n", err.c_str());
    return 1;
  }
  // Ten uploads in the Main Board's public upload DIR file, as PCBoard
  // writes them.
  std::string dir = read(root + "/PCB/GEN/UPLOAD");
  for (int k = 0; k < kUploads; ++k) {
    const std::string name = "Q" + std::to_string(k) + ".ZIP";
    char line[200];
    std::snprintf(line, sizeof line,
                  "%-12s %8u  12-19-26  Upload %d\r\n                               | "
                  "Uploaded by: Bench\r\n",
                  name.c_str(), 1000u + k, k);
    dir += line;
  }
  write(root + "/PCB/GEN/UPLOAD", dir);
  const std::string pending = read(root + "/YORL/MAIN/PUBDIR.ADB");

  const std::string run = "cd '" + root + "' && YORL_DRIVES='C=" + root +
                          "' YORL_DIR='C:\\YORL' PCBDAT='C:\\PCB\\PCBOARD.DAT' '" YORL_BIN_DIR
                          "/yorlproc' --queue --once >/dev/null 2>&1; true";
  // The best of kRuns runs of a queue of `lines` lines, each on the board
  // as it was.
  auto timed = [&](int lines) {
    std::string queue;
    for (int k = 0; k < lines; ++k)
      queue += "C:\\PCB\\UPLOAD\\MAIN\\Q" + std::to_string(k % kUploads) + ".ZIP\r\n";
    double best = 1e9;
    for (int r = 0; r < kRuns; ++r) {
      write(root + "/YORL/MAIN/PUBDIR.ADB", pending);
      std::remove((root + "/YORL/UPLOADS.RUN").c_str());
      write(root + "/YORL/UPLOADS.QUE", queue);
      best = std::min(best, run_timed(run));
      if (read(root + "/YORL/UPLOADS.RUN").find("\nQ ") != std::string::npos)
        std::fprintf(stderr, "queue_bench: lines are left in the record\n");
    }
    return best;
  };
  const double fixed = timed(1);
  const double small = timed(n);
  const double large = timed(4 * n);
  const double per_small = (small - fixed) / (n - 1);
  const double per_large = (large - fixed) / (4 * n - 1);
  std::printf("one line: %.3f s (the run's fixed cost)\n", fixed);
  std::printf("%d lines: %.3f s, %.1f us a line\n", n, small, per_small * 1e6);
  std::printf("%d lines: %.3f s, %.1f us a line\n", 4 * n, large, per_large * 1e6);
  std::printf("cost of a line at %d lines / at %d lines: %.2f (O(N): about 1)\n", 4 * n, n,
              per_large / per_small);
  if (std::system(("rm -rf '" + root + "'").c_str()) != 0)
    std::fprintf(stderr, "queue_bench: could not remove %s\n", root.c_str());
  return 0;
}
