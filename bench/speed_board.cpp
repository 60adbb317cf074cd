// speed_board: writes the boards the archive and contents benchmarks run
// yorl on (scripts/bench_diz.sh, scripts/bench_contents.sh). Each is the
// demo generator's board of one conference, whose regular areas are then
// given databases and download files of their own:
//
//   speed_board diz DIR [--files N]
//       one area of N ZIP archives (default 3000), each holding a
//       FILE_ID.DIZ of a few lines and a small README, listed with empty
//       descriptions, as uploads are before the DIZ import;
//   speed_board contents DIR [--areas A] [--files N] [--every K]
//       A areas (default 100) of N files (default 3000) of 4-64 KB of
//       random bytes, and every K-th file (default 50) of the first area
//       copied into every other area under another name.
//
// Exit status: 0 written, 1 writing failed, 2 bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/area_record.h"
#include "mkdemo/demo_board.h"
#include "mkdemo/demo_formats.h"
#include "platform/dos_path.h"

namespace {

namespace fs = std::filesystem;
using yorl::demo::ZipMember;

int usage() {
  std::fprintf(stderr,
               "usage: speed_board diz DIR [--files N]\n"
               "       speed_board contents DIR [--areas A] [--files N] [--every K]\n");
  return 2;
}

bool write_file(const std::string& host, const std::string& bytes) {
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The host directory of an area's first download path.
std::string area_dir(const std::vector<yorl::arealist>& areas, int a) {
  std::string host;
  if (yorl::platform::dos_to_host(areas[static_cast<size_t>(a)].path(1), &host) !=
      yorl::platform::kPathOk)
    return {};
  fs::create_directories(host);
  return host;
}

// An area database of file entries with empty descriptions.
class Database {
 public:
  void add(const std::string& name, const std::string& ext, uint32_t size) {
    unsigned char line[yorl::kAdbLineSize];
    yorl::adb_put_header(line, seq_, name, ext, size, yorl::demo::dos_date(2026, 12, 1));
    bytes_.append(reinterpret_cast<const char*>(line), sizeof line);
    yorl::adb_put_description(line, seq_, 0, "");
    bytes_.append(reinterpret_cast<const char*>(line), sizeof line);
    ++seq_;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  uint16_t seq_ = 0;
};

std::string db_path(const std::string& root, int a) {
  char name[32];
  std::snprintf(name, sizeof name, "DIR%04d.ADB", a);
  return root + "/YORL/MAIN/" + name;
}

int make_diz(const std::string& root, const std::vector<yorl::arealist>& areas, int files) {
  const std::string dir = area_dir(areas, 0);
  if (dir.empty()) return 1;
  const uint16_t date = yorl::demo::dos_date(2026, 12, 1), time = yorl::demo::dos_time(12, 0, 0);
  Database db;
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "UP%06d", i);
    const std::string diz = std::string("Upload number ") + std::to_string(i) +
                            "\r\nA program of the speed board\r\nwith three lines\r\n";
    const std::string zip =
        yorl::demo::zip_stored({ZipMember{"FILE_ID.DIZ", diz, date, time},
                                ZipMember{"README.TXT", std::string(2000, 'r'), date, time}});
    if (!write_file(dir + "/" + name + ".ZIP", zip)) return 1;
    db.add(name, "ZIP", static_cast<uint32_t>(zip.size()));
  }
  return write_file(db_path(root, 0), db.bytes()) ? 0 : 1;
}

int make_contents(const std::string& root, const std::vector<yorl::arealist>& areas, int count,
                  int files, int every) {
  std::mt19937_64 rng(2026);
  std::vector<Database> dbs(static_cast<size_t>(count));
  std::vector<std::string> dirs;
  for (int a = 0; a < count; ++a) {
    dirs.push_back(area_dir(areas, a));
    if (dirs.back().empty()) return 1;
  }
  std::string buf;
  for (int a = 0; a < count; ++a) {
    for (int i = 0; i < files; ++i) {
      const size_t size = 4096 + static_cast<size_t>(rng() % (65536 - 4096 + 1));
      buf.resize(size);
      for (size_t k = 0; k < size; k += 8) {
        const uint64_t r = rng();
        std::memcpy(&buf[k], &r, size - k < 8 ? size - k : 8);
      }
      char name[32];  // 8.3 names: at most 999 areas of 9999 files
      std::snprintf(name, sizeof name, "F%03d%04d", a, i);
      if (!write_file(dirs[static_cast<size_t>(a)] + "/" + name + ".BIN", buf)) return 1;
      dbs[static_cast<size_t>(a)].add(name, "BIN", static_cast<uint32_t>(size));
      if (a == 0 && i % every == 0) {
        for (int b = 1; b < count; ++b) {
          char copy[32];
          std::snprintf(copy, sizeof copy, "C%03d%04d", b, i);
          if (!write_file(dirs[static_cast<size_t>(b)] + "/" + copy + ".BIN", buf)) return 1;
          dbs[static_cast<size_t>(b)].add(copy, "BIN", static_cast<uint32_t>(size));
        }
      }
    }
  }
  for (int a = 0; a < count; ++a)
    if (!write_file(db_path(root, a), dbs[static_cast<size_t>(a)].bytes())) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string kind = argv[1];
  if (kind != "diz" && kind != "contents") return usage();
  int areas = kind == "diz" ? 1 : 100, files = 3000, every = 50;
  for (int i = 3; i < argc; ++i) {
    int* target = nullptr;
    if (std::strcmp(argv[i], "--areas") == 0 && kind == "contents") target = &areas;
    if (std::strcmp(argv[i], "--files") == 0) target = &files;
    if (std::strcmp(argv[i], "--every") == 0 && kind == "contents") target = &every;
    if (target == nullptr || i + 1 >= argc) return usage();
    *target = std::atoi(argv[++i]);
  }
  if (areas < 1 || areas > 498 || files < 1 || files > 9999 || every < 1) return usage();

  yorl::demo::DemoOptions opt;
  std::error_code ec;
  opt.host_root = fs::absolute(argv[2], ec).lexically_normal().string();
  opt.force = true;
  opt.areas = areas + 2 < 3 ? 3 : areas + 2;
  std::string err;
  if (yorl::demo::make_demo_board(opt, &err) != yorl::demo::kDemoOk) {
    std::fprintf(stderr, "speed_board: %s\n", err.c_str());
    return 1;
  }
  // The demo's own download files and databases of these areas go.
  std::ifstream in(opt.host_root + "/YORL/MAIN/AREAS.LST", std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<yorl::arealist> list;
  yorl::decode_area_list({reinterpret_cast<const uint8_t*>(image.data()), image.size()}, &list);
  if (static_cast<int>(list.size()) < areas) {
    std::fprintf(stderr, "speed_board: the area list has %zu areas\n", list.size());
    return 1;
  }
  for (int a = 0; a < areas; ++a) {
    const std::string dir = area_dir(list, a);
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  }
  const int r = kind == "diz" ? make_diz(opt.host_root, list, files)
                              : make_contents(opt.host_root, list, areas, files, every);
  if (r != 0) std::fprintf(stderr, "speed_board: writing the board failed\n");
  return r;
}
