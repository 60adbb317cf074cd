// Benchmark of primer on a board of 500 areas with 3000 entries each (three
// description lines an entry, about 1.5 million entries in 300 MB of DIR
// files): the time primer takes to build the database from PCBoard's files,
// as a ratio to what `cat` of the same DIR files into one file followed by
// `sync` takes in the same run, in the same directory. primer writes the
// databases and flushes them to disk, so both sides pay for durability.
//
// Each side is run three times and the best run counts, so a moment of load
// on the machine does not decide the ratio; the page cache is warm for both
// (the board is written just before).
//
// Usage: primer_bench [work directory] (default /tmp). The board is built
// there and removed afterwards (kept, and its folder printed, when
// PRIMER_BENCH_KEEP is set).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "core/dir_line.h"

namespace {

// A shell command of the set-up or the clean-up; a failure is said (the
// figures after it would mean nothing).
void shell(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0)
    std::fprintf(stderr, "primer_bench: failed: %s\n", cmd.c_str());
}

constexpr int kAreas = 500;  // the upload areas included
constexpr int kEntries = 3000;
constexpr int kRuns = 3;

using yorl::bench::now_s;
using yorl::bench::run_timed;

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

uint16_t dos_date(int y, int m, int d) {
  return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = argc > 1 ? argv[1] : "/tmp";
  std::string root = base + "/primer_bench.XXXXXX";
  if (::mkdtemp(root.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string gen = root + "/PCB/GEN";
  shell("mkdir -p '" + gen + "' '" + root + "/YORL' '" + root + "/PCB/DL'");

  // PCBOARD.DAT, CNAMES, DIR.LST, DLPATH.LST, a menu and the DIR files.
  std::vector<std::string> dat(100);
  dat[1] = "Sysop";
  dat[30] = "C:\\PCB\\CNAMES";
  dat[93] = "Bench BBS";
  write(root + "/PCB/PCBOARD.DAT", crlf_lines(dat));
  std::vector<std::string> cn(33);
  cn[0] = "Main Board";
  cn[14] = "C:\\PCB\\GEN\\UPLOAD";
  cn[15] = "C:\\PCB\\DL\\UP\\";
  cn[17] = "C:\\PCB\\GEN\\PRIVATE";
  cn[18] = "C:\\PCB\\DL\\PRIV\\";
  cn[29] = "C:\\PCB\\GEN\\DIR";
  cn[30] = "C:\\PCB\\GEN\\DIR.LST";
  cn[32] = "C:\\PCB\\GEN\\DLPATH.LST";
  write(root + "/PCB/CNAMES", crlf_lines(cn));
  std::string dirlst, dlpath, menu;
  std::string dir_files;  // the DIR files, for the baseline's cat
  size_t total = 0;
  for (int a = 1; a <= kAreas; ++a) {
    char name[40], dl[40], dir[40];
    std::snprintf(name, sizeof name, "Files Area %03d", a);
    std::snprintf(dl, sizeof dl, "C:\\PCB\\DL\\A%03d\\", a);
    std::snprintf(dir, sizeof dir, "DIR%d", a);
    std::string path = "C:\\PCB\\GEN\\" + std::string(dir);
    const bool upload = a > kAreas - 2;
    if (upload) path = a == kAreas ? "C:\\PCB\\GEN\\PRIVATE" : "C:\\PCB\\GEN\\UPLOAD";
    if (!upload) {
      std::string rec(96, ' ');
      rec.replace(0, path.size(), path);
      rec.replace(30, std::string(dl).size(), dl);
      rec.replace(60, std::string(name).size(), name);
      rec[95] = 1;
      dirlst += rec;
      dlpath += std::string(dl) + "\r\n";
      menu += std::to_string(a) + "-" + name + "\r\n";
    }
    std::string text = "\r\n      " + std::string(name) + "\r\n\r\n";
    for (int e = 0; e < kEntries; ++e) {
      char file[16];
      std::snprintf(file, sizeof file, "F%04d%03d", a % 10000, e % 1000);
      std::string line;
      yorl::append_dir_entry_line(line, file,
                                  e < 1000   ? "ZIP"
                                  : e < 2000 ? "ARJ"
                                             : "TXT",
                                  1000u + static_cast<uint32_t>(e) * 37u,
                                  dos_date(1990 + e % 20, 1 + e % 12, 1 + e % 28),
                                  "A description line of moderate length here");
      text += line + "\r\n";
      for (int k = 0; k < 2; ++k) {
        line.clear();
        yorl::append_dir_desc_line(line, "and a continuation line with more words", true);
        text += line + "\r\n";
      }
    }
    const std::string file_name = upload ? (a == kAreas ? "PRIVATE" : "UPLOAD") : dir;
    write(gen + "/" + file_name, text);
    dir_files += " '" + gen + "/" + file_name + "'";
    total += text.size();
  }
  write(gen + "/DIR.LST", dirlst);
  write(gen + "/DLPATH.LST", dlpath);
  write(gen + "/DIR", menu);

  const std::string env = "env -i PATH=/usr/bin:/bin YORL_DRIVES='C=" + root +
                          "' YORL_DIR='C:\\YORL' PCBDAT='C:\\PCB\\PCBOARD.DAT' ";
  const std::string primer = std::string(YORL_BIN_DIR) + "/primer";
  double best_primer = 1e9, best_cat = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    shell("rm -rf '" + root + "/YORL/MAIN' '" + root + "/YORL/WRITTEN.LST' '" + root +
          "/cat.out'; sync");
    best_cat =
        std::min(best_cat, run_timed("cat" + dir_files + " > '" + root + "/cat.out' && sync"));
    shell("rm -f '" + root + "/cat.out'; sync");
    best_primer = std::min(best_primer, run_timed("cd '" + root + "/YORL' && " + env + "'" +
                                                  primer + "' > /dev/null"));
  }
  std::printf("primer on %d areas x %d entries (%.0f MB of DIR files): %.2f s\n", kAreas, kEntries,
              static_cast<double>(total) / 1e6, best_primer);
  std::printf("cat of the DIR files into a file + sync:                %.2f s\n", best_cat);
  std::printf("ratio primer / (cat + sync): %.2f (target: at most 3)\n", best_primer / best_cat);
  if (std::getenv("PRIMER_BENCH_KEEP") == nullptr)
    shell("rm -rf '" + root + "'");
  else
    std::printf("board kept in %s\n", root.c_str());
  return 0;
}
