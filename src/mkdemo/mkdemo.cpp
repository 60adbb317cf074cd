// mkdemo: writes the demo board (PCBoard's set-up, download files and YORL's
// database) into a host directory that stands for drive C:.
//
//   mkdemo [--force] [--areas N [--entries M]] DIR
//
// Exit status: 0 written, 1 a board is already there (without --force) or
// writing failed, 2 bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "mkdemo/demo_board.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: mkdemo [--force] [--areas N [--entries M]] DIR\n"
               "  writes the demo board into DIR, which becomes drive C: (C:\\PCB, C:\\YORL)\n"
               "  --force    replace a board that is already there\n"
               "  --areas N  one conference of N areas (3-500, upload areas included)\n"
               "  --entries M  M generated file entries in every area (1-3000; only the\n"
               "             first area's files are on disk), for the benchmarks\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  yorl::demo::DemoOptions opt;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--force") == 0) {
      opt.force = true;
    } else if (std::strcmp(argv[i], "--areas") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || n < 3 || n > 500) return usage();
      opt.areas = static_cast<int>(n);
    } else if (std::strcmp(argv[i], "--entries") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || n < 1 || n > 3000) return usage();
      opt.entries = static_cast<int>(n);
    } else if (argv[i][0] == '-' || !dir.empty()) {
      return usage();
    } else {
      dir = argv[i];
    }
  }
  if (dir.empty()) return usage();
  std::error_code ec;
  opt.host_root = std::filesystem::absolute(dir, ec).lexically_normal().string();
  if (ec) return usage();
  std::string err;
  const int r = yorl::demo::make_demo_board(opt, &err);
  if (r != yorl::demo::kDemoOk) {
    std::fprintf(stderr, "mkdemo: %s\n", err.c_str());
    return r == yorl::demo::kDemoBadOptions ? 2 : 1;
  }
  return 0;
}
