// Benchmark of the listing output: a conference of 500 areas with 3000
// entries each (about 1.5 million entries), every area marked for a new DIR
// file. Times GenPCB_Files and makelist, each as a ratio to what plain tools
// take in the same run, in the same directory, to read all the area
// databases (cat to /dev/null) and write a file of the output's size
// (head -c N /dev/zero), and prints the peak memory of the process
// (getrusage ru_maxrss).
//
// Every figure is the best of three runs, so a moment of load on the machine
// does not decide the ratio. The listing files are written through the safe
// replacement, which syncs each file to disk; on a disk file system the
// plain tools' file is synced too (sync FILE), so both sides pay for
// durability. On tmpfs (the default /dev/shm) a sync costs nothing and both
// sides do the same work: read, format, write.
//
// Usage: listing_bench [work directory] (default: /dev/shm when present,
// else /tmp). The databases are built there and removed afterwards.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "board/session.h"
#include "config/conf_config.h"
#include "config/conferences.h"
#include "core/adb_line.h"
#include "core/area_record.h"
#include "listing/file_list.h"
#include "listing/pcb_files.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/headless_backend.h"

namespace {

constexpr int kAreas = 500;
constexpr int kEntries = 3000;
constexpr int kRuns = 3;
constexpr long kTmpfsMagic = 0x01021994;

using yorl::bench::now_s;
using yorl::bench::run_timed;

long file_size(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

uint16_t dos_date(int y, int m, int d) {
  return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace yorl;
  std::string base = argc > 1 ? argv[1] : (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  char tmpl[256];
  std::snprintf(tmpl, sizeof tmpl, "%s/listing_bench.XXXXXX", base.c_str());
  if (::mkdtemp(tmpl) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string root = tmpl;
  ::mkdir((root + "/YORL").c_str(), 0755);
  ::mkdir((root + "/YORL/MAIN").c_str(), 0755);
  ::mkdir((root + "/PCB").c_str(), 0755);
  platform::set_drive_map({platform::Mount{'C', root}});
  platform::console_open_with(platform::headless_backend_from_script(std::string()));
  std::snprintf(YORL_Dir, sizeof YORL_Dir, "C:\\YORL");

  auto* conf = new conflist();
  conf->conf_dir_file = "C:\\PCB\\DIR";
  conf->dir_lst = "C:\\PCB\\DIR.LST";
  conf->dlpath_lst = "C:\\PCB\\DLPATH.LST";
  Conf[0] = conf;
  Number_Confs = 1;
  Conference = 0;
  std::snprintf(BBS_Name, sizeof BBS_Name, "Benchmark BBS");
  std::snprintf(ConfListingName, sizeof ConfListingName, "C:\\PCB\\LISTING.TXT");
  dirinfo[0][0] = 3;
  dirinfo[0][1] = 2;
  dirinfo[1][0] = static_cast<uint8_t>(-36);
  dirinfo[1][1] = 3;
  dirinfo[2][0] = 1;
  dirinfo[2][1] = 8;

  // The conference: the databases on disk, the area list in memory and as
  // AREAS.LST (makelist reads it from disk).
  std::vector<uint8_t> list_image;
  std::string db;
  db.reserve(static_cast<size_t>(kEntries) * 3 * kAdbLineSize);
  unsigned char line[kAdbLineSize];
  for (int a = 0; a < kAreas; ++a) {
    db.clear();
    for (int e = 0; e < kEntries; ++e) {
      char name[9];
      std::snprintf(name, sizeof name, "F%03i%04i", a % 1000, e);
      const uint16_t seq = static_cast<uint16_t>(e);
      adb_put_header(line, seq, name, "ZIP", 1000u + static_cast<uint32_t>(e) * 37u,
                     dos_date(1990 + e % 30, 1 + e % 12, 1 + e % 28));
      db.append(reinterpret_cast<char*>(line), kAdbLineSize);
      adb_put_description(line, seq, 0, "A description line of a typical length here");
      db.append(reinterpret_cast<char*>(line), kAdbLineSize);
      adb_put_description(line, seq, 1, "and a second line");
      db.append(reinterpret_cast<char*>(line), kAdbLineSize);
    }
    char path[300];
    std::snprintf(path, sizeof path, "%s/YORL/MAIN/DIR%04i.ADB", root.c_str(), a);
    FILE* f = std::fopen(path, "wb");
    std::fwrite(db.data(), 1, db.size(), f);
    std::fclose(f);
    auto* rec = new arealist();
    char text[40];
    std::snprintf(text, sizeof text,
                  a == kAreas - 2   ? "Public Uploads"
                  : a == kAreas - 1 ? "Private Uploads"
                                    : "Area %i",
                  a + 1);
    rec->set_text(AreaField::kName, text);
    std::snprintf(text, sizeof text, "C:\\FILES\\A%i", a);
    rec->set_text(AreaField::kPath1, text);
    std::snprintf(text, sizeof text, "C:\\PCB\\DIR%i", a);
    rec->set_text(AreaField::kDirFile, text);
    rec->set_num_files(kEntries);
    rec->set_update_flag(kAreaNeedsDirFile);
    area[a] = rec;
    list_image.insert(list_image.end(), rec->bytes.begin(), rec->bytes.end());
  }
  Number_Areas = kAreas;
  {
    FILE* f = std::fopen((root + "/YORL/MAIN/AREAS.LST").c_str(), "wb");
    std::fwrite(list_image.data(), 1, list_image.size(), f);
    std::fclose(f);
  }
  struct statfs fs;
  const bool tmpfs = ::statfs(root.c_str(), &fs) == 0 && fs.f_type == kTmpfsMagic;
  const std::string cat = "cat " + root + "/YORL/MAIN/*.ADB > /dev/null";
  run_timed(cat);  // the databases are in the page cache for every run alike
  auto write_plain = [&](long bytes) {
    const std::string out = root + "/HEAD.OUT";
    std::string cmd = "head -c " + std::to_string(bytes) + " /dev/zero > " + out;
    if (!tmpfs) cmd += " && sync " + out;
    return run_timed(cmd);
  };

  double t_gen = 1e30, t_list = 1e30, t_cat = 1e30, t_head_gen = 1e30, t_head_list = 1e30;
  long gen_bytes = 0, list_bytes = 0;
  int left = 0;
  for (int run = 0; run < kRuns; ++run) {
    for (int a = 0; a < kAreas; ++a) area[a]->set_update_flag(kAreaNeedsDirFile);
    conf->lists_changed = 1;
    const double t_gen0 = now_s();
    GenPCB_Files(program_session());
    t_gen = std::min(t_gen, now_s() - t_gen0);
    gen_bytes = 0;
    for (int a = 0; a < kAreas; ++a) gen_bytes += file_size(root + "/PCB/DIR" + std::to_string(a));
    gen_bytes += file_size(root + "/PCB/DIR") + file_size(root + "/PCB/DIR.LST") +
                 file_size(root + "/PCB/DLPATH.LST");
    left = 0;
    for (int a = 0; a < kAreas; ++a) left += area[a]->update_flag() != 0;

    const double t_list0 = now_s();
    makelist(program_session(), 0);
    t_list = std::min(t_list, now_s() - t_list0);
    list_bytes = file_size(root + "/PCB/LISTING.TXT");

    t_cat = std::min(t_cat, run_timed(cat));
    t_head_gen = std::min(t_head_gen, write_plain(gen_bytes));
    t_head_list = std::min(t_head_list, write_plain(list_bytes));
  }
  struct rusage ru;
  ::getrusage(RUSAGE_SELF, &ru);

  std::printf("listing benchmark: %i areas x %i entries in %s (%s), best of %i runs\n", kAreas,
              kEntries, base.c_str(),
              tmpfs ? "tmpfs: syncs cost nothing" : "disk: the plain tools' file synced too",
              kRuns);
  std::printf("  GenPCB_Files: %.3f s, %ld bytes written, %i areas left marked\n", t_gen, gen_bytes,
              left);
  std::printf("  makelist:     %.3f s, %ld bytes written\n", t_list, list_bytes);
  std::printf(
      "  plain tools:  cat %.3f s, head -c (DIR files) %.3f s, head -c (listing) %.3f s%s\n", t_cat,
      t_head_gen, t_head_list, tmpfs ? "" : " (each with sync)");
  std::printf("  ratio GenPCB_Files / (cat + head): %.2f (target 2 or less)\n",
              t_gen / (t_cat + t_head_gen));
  std::printf("  ratio makelist / (cat + head):     %.2f (target 2 or less)\n",
              t_list / (t_cat + t_head_list));
  std::printf("  peak memory: %.1f MB (limit 64 MB)\n", ru.ru_maxrss / 1024.0);
  run_timed("rm -rf " + root);
  return 0;
}
