// Loading (with the disk reconcile) and saving an area of 3000 entries with
// three-line descriptions, against reading and writing the same bytes with
// plain reads and writes in the same run, with the same durability steps as
// the safe save (fsync before and after the rename). Prints the times and
// the ratio.
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/session.h"
#include "core/adb_line.h"
#include "core/area_record.h"
#include "db/area_db.h"
#include "db/file_table.h"
#include "platform/dos_path.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

constexpr int kEntries = 3000;
constexpr int kRuns = 11;

std::string make_database() {
  std::string out;
  unsigned char lines[yorl::kAdbGroupBytes];
  for (int k = 0; k < kEntries; ++k) {
    yorl::AdbEntry e;
    e.type = yorl::kAdbHeader;
    char name[16];
    std::snprintf(name, sizeof name, "F%07d", k);
    e.name = name;
    e.ext = "ZIP";
    e.size = 1000u + static_cast<unsigned>(k);
    e.date = static_cast<uint16_t>((14 << 9) | (3 << 5) | 15);
    e.text = "The first line of the description of " + e.name +
             "\nA second line, somewhat shorter\nAnd a third one";
    yorl::AdbEncoded enc = yorl::adb_encode(e, static_cast<uint16_t>(k), lines);
    out.append(reinterpret_cast<const char*>(lines),
               static_cast<size_t>(enc.count) * yorl::kAdbLineSize);
  }
  return out;
}

bool write_host(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && ok;
}

// The baseline: read the database with plain reads and write the bytes to a
// new file with plain writes, renamed over the old one. With sync it also
// takes the steps that make a replacement durable, as the safe save always
// does (fsync of the file before the rename, fsync of the directory after
// it), so the two sides do the same disk work.
double plain_round(const std::string& path, const std::string& dir, bool sync) {
  auto t0 = Clock::now();
  std::string data;
  int fd = ::open(path.c_str(), O_RDONLY);
  char buf[8192];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) data.append(buf, static_cast<size_t>(n));
  ::close(fd);
  std::string tmp = path + ".tmp";
  fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (size_t at = 0; at < data.size(); at += 8192) {
    size_t len = std::min<size_t>(8192, data.size() - at);
    if (::write(fd, data.data() + at, len) != static_cast<ssize_t>(len)) std::abort();
  }
  if (sync) ::fsync(fd);
  ::close(fd);
  ::rename(tmp.c_str(), path.c_str());
  if (sync) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dfd);
    ::close(dfd);
  }
  return seconds_since(t0);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/yorlbenchXXXXXX";
  if (::mkdtemp(tmpl) == nullptr) return 1;
  const std::string root = tmpl;
  ::mkdir((root + "/YORL").c_str(), 0755);
  ::mkdir((root + "/YORL/MAIN").c_str(), 0755);
  ::mkdir((root + "/DL").c_str(), 0755);
  yorl::platform::set_drive_map({yorl::platform::Mount{'C', root}});
  yorl::Session& s = yorl::program_session();
  std::snprintf(s.YORL_Dir, sizeof s.YORL_Dir, "C:\\YORL");

  const std::string db_dir = root + "/YORL/MAIN";
  const std::string db_host = db_dir + "/DIR0000.ADB";
  const std::string db = make_database();
  if (!write_host(db_host, db)) return 1;
  for (int k = 0; k < kEntries; ++k) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/DL/F%07d.ZIP", root.c_str(), k);
    int fd = ::open(name, O_WRONLY | O_CREAT, 0644);
    if (fd < 0 || ::ftruncate(fd, 2000 + k) != 0) return 1;
    ::close(fd);
  }

  s.area[0] = new yorl::arealist();
  yorl::blankarea(s.area[0], yorl::SortDefaults{});
  s.area[0]->set_text(yorl::AreaField::kName, "Bench");
  s.area[0]->set_text(yorl::AreaField::kPath1, "C:\\DL");
  s.area[0]->set_sort(0, 0, 5, 0);
  s.Number_Areas = 1;

  std::vector<double> ours, plain, plain_sync;
  for (int run = 0; run < kRuns; ++run) {
    auto t0 = Clock::now();
    int n = yorl::readfilelist(s, 0, 1);
    if (n != kEntries) {
      std::fprintf(stderr, "load gave %d\n", n);
      return 1;
    }
    yorl::savefilelist(s, 0);
    ours.push_back(seconds_since(t0));
    plain.push_back(plain_round(db_host, db_dir, false));
    plain_sync.push_back(plain_round(db_host, db_dir, true));
  }
  // Where the time goes: the load without the disk scan, the save alone.
  std::vector<double> load0, save;
  for (int run = 0; run < kRuns; ++run) {
    auto t0 = Clock::now();
    yorl::readfilelist(s, 0, 0);
    load0.push_back(seconds_since(t0));
    yorl::freefilelist(s);
    yorl::readfilelist(s, 0, 1);
    t0 = Clock::now();
    yorl::savefilelist(s, 0);
    save.push_back(seconds_since(t0));
  }
  double o = median(ours), p = median(plain), ps = median(plain_sync);
  std::printf("area database, %d entries, %zu bytes, %d disk files (median of %d runs)\n", kEntries,
              db.size(), kEntries, kRuns);
  std::printf("  load (mode 1) + save:             %8.3f ms\n", o * 1e3);
  std::printf("    of which load without disk scan: %8.3f ms, save: %.3f ms\n", median(load0) * 1e3,
              median(save) * 1e3);
  // The target (10 or less) is against the baseline that does the same disk
  // work; without the syncs the figure is only for reference, since the
  // safe save always syncs.
  std::printf(
      "  plain read + write + fsync + rename + directory fsync: %8.3f ms   ratio %.2f"
      " (target 10 or less)\n",
      ps * 1e3, o / ps);
  std::printf("  plain read + write + rename, no fsync (reference):    %8.3f ms\n", p * 1e3);

  ::nftw(
      root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); },
      16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
