// Benchmark of yorl-files remove naming many files: on an area of 3000
// entries (the demo board with --entries 3000), the removal of 1000 names
// against that of 100 names, in the same run. The work is one pass over the
// area and one write of the pending file, so ten times the names may cost
// at most ten times as much (the start-up and the area's reading are the
// same for both); a run that looks up each name in the whole area again
// comes out near a hundred. Each side runs five times on a fresh copy of
// the databases and the best run counts.
//
// Usage: files_remove_bench [work directory] (default /tmp). The board is
// built there and removed afterwards.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "bench_clock.h"

namespace {

void shell(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0)
    std::fprintf(stderr, "files_remove_bench: failed: %s\n", cmd.c_str());
}

constexpr int kRuns = 5;

// The file names area 1 lists, each once (the demo board lists some
// names twice).
std::vector<std::string> listed_names(const std::string& env, const std::string& files) {
  std::set<std::string> out;
  FILE* p = ::popen((env + files + " list --area 1").c_str(), "r");
  if (p == nullptr) return {};
  char line[512];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    if (line[0] == ' ' || line[0] == '%' || line[0] == '\n') continue;
    out.emplace(line, std::find(line, line + sizeof line, ' '));
  }
  ::pclose(p);
  return {out.begin(), out.end()};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = argc > 1 ? argv[1] : "/tmp";
  std::string root = base + "/files_remove_bench.XXXXXX";
  if (::mkdtemp(root.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  shell("'" + std::string(YORL_BIN_DIR) + "/../tools/mkdemo' --force --areas 3 --entries 3000 '" +
        root + "' >/dev/null");
  const std::string env = "cd '" + root +
                          "/YORL' && env -i PATH=/usr/bin:/bin YORL_DRIVES='C=" + root +
                          "' YORL_DIR='C:\\YORL' PCBDAT='C:\\PCB\\PCBOARD.DAT' ";
  const std::string files = std::string(YORL_BIN_DIR) + "/yorl-files";
  const std::vector<std::string> names = listed_names(env, files);
  if (names.size() < 1000) {
    std::fprintf(stderr, "files_remove_bench: area 1 lists %zu names, not 1000\n", names.size());
    shell("rm -rf '" + root + "'");
    return 1;
  }
  shell("cp -a '" + root + "/YORL/MAIN' '" + root + "/MAIN.KEEP'");
  auto best_of = [&](size_t count) {
    std::string cmd = env + files + " remove 1";
    for (size_t k = 0; k < count; ++k) cmd += " " + names[k * (names.size() / count)];
    cmd += " >/dev/null";
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
      shell("rm -rf '" + root + "/YORL/MAIN' && cp -a '" + root + "/MAIN.KEEP' '" + root +
            "/YORL/MAIN'");
      best = std::min(best, yorl::bench::run_timed(cmd));
    }
    return best;
  };
  const double few = best_of(100);
  const double many = best_of(1000);
  std::printf("yorl-files remove, 3000 entries: 100 names %.3f s, 1000 names %.3f s\n", few, many);
  std::printf("ratio 1000 names / 100 names: %.2f (target: at most 10)\n", many / few);
  shell("rm -rf '" + root + "'");
  return 0;
}
