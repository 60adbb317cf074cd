// The demo board generator (mkdemo): what it writes must be what the
// programs read: PCBoard's set-up, area lists whose upload areas survive a
// load unchanged, databases that match the files on disk, valid ZIP and GIF
// files, and PCBoard DIR files that the upload processor can parse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/area_record.h"
#include "core/pcboard_dat.h"
#include "core/yorl_cfg.h"
#include "mkdemo/demo_formats.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "support/e2e.h"

namespace yorl {
namespace {

using test::TempBoard;

// The span only points into the string and copies nothing. A temporary passed straight in, as in
// bytes_of(board.read(...)), lives until the end of the full expression, so the span must be used
// up in that same call and not stored.
std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Each byte goes through uint8_t first because char may be signed and a byte such as 0xAC would
// otherwise smear ones over the higher bits. The top byte is widened to uint32_t before its shift,
// since shifting it by 24 as an int could reach the sign bit. There is no range check: the caller
// must know that at + 3 lies inside the string.
uint32_t le32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
         static_cast<uint8_t>(s[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// A bitwise CRC-32, independent of the generator's table.
uint32_t slow_crc32(std::string_view data) {
  // Starting from all ones and inverting at the end are both part of the CRC-32 that ZIP stores;
  // without either the values would not match the archive's.
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) {
    c ^= b;
    // 0u - (c & 1) is a mask without a branch: a low bit of 1 gives 0xFFFFFFFF and lets the
    // polynomial through, a low bit of 0 gives 0 and leaves a plain shift.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Generates a new board for each test, so a test may change its files without touching the others.
// Drive C: is mapped to the board's root, which lets dos_stat take the DOS paths found inside the
// generated files. A fatal failure here makes GoogleTest skip the test body.
struct DemoBoard : ::testing::Test {
  void SetUp() override {
    test::RunResult r = test::make_demo(board);
    ASSERT_EQ(r.status, 0) << r.err;
    platform::set_drive_map({{'C', board.root()}});
  }
  TempBoard board;
};

// The order matters: the area list test pairs kConfDirs[c] with the conference at index c of
// CNAMES.
const char* const kConfDirs[] = {"YORL/MAIN", "YORL/CONF0001", "YORL/CONF0002"};

TEST_F(DemoBoard, PcboardDatNamesSysopCnamesAndBoard) {
  const std::string dat = board.read("PCB/PCBOARD.DAT");
  PcbDat parsed;
  EXPECT_GE(parse_pcboard_dat(bytes_of(dat), &parsed), 94);
  EXPECT_EQ(parsed.sysop, "Dana Whitfield");
  EXPECT_EQ(parsed.cnames_path, "C:\\PCB\\CNAMES");
  EXPECT_EQ(parsed.bbs_name, "Harbor Light BBS");
}

TEST_F(DemoBoard, TextFilesEndEveryLineInCrLf) {
  for (const char* rel :
       {"PCB/PCBOARD.DAT", "PCB/CNAMES", "PCB/GEN/DIR1", "PCB/GEN/UPLOAD", "PCB/GEN/DIR",
        "PCB/GEN/DLPATH.LST", "PCB/DL/TEXT/MODEMFAQ.TXT", "YORL/DESCS.TXT"}) {
    const std::string t = board.read(rel);
    // This must stop the test on an empty file, because t.size() - 2 further down would wrap round
    // and substr would throw.
    ASSERT_FALSE(t.empty()) << rel;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\n') {
        ASSERT_TRUE(i > 0 && t[i - 1] == '\r') << rel << " offset " << i;
      }
    }
    EXPECT_EQ(t.substr(t.size() - 2), "\r\n") << rel;
  }
}

TEST_F(DemoBoard, CnamesHoldsThreeConferencesWithTheirUploadSettings) {
  std::vector<conflist> confs;
  CnamesInfo info;
  // The count is asserted rather than expected because the loop below indexes confs from 0 to 2.
  ASSERT_EQ(parse_cnames(bytes_of(board.read("PCB/CNAMES")), &confs, &info), 3);
  EXPECT_EQ(info.ignored_lines, 0);
  EXPECT_FALSE(info.unterminated);
  struct Want {
    const char* name;
    int sort;
    const char* upload_dir;
    const char* dir_lst;
  } want[] = {
      {"Main Board", 0, "C:\\PCB\\UPLOAD\\MAIN\\", "C:\\PCB\\GEN\\DIR.LST"},
      {"Programming", 2, "C:\\PCB\\UPLOAD\\PROG\\", "C:\\PCB\\PROG\\DIR.LST"},
      {"Graphics & Art", 4, "C:\\PCB\\UPLOAD\\ART\\", "C:\\PCB\\ART\\DIR.LST"},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(confs[i].name, want[i].name);
    EXPECT_EQ(confs[i].pub_sort, want[i].sort);
    EXPECT_EQ(confs[i].pub_upload_dir, want[i].upload_dir);
    EXPECT_EQ(confs[i].dir_lst, want[i].dir_lst);
    // Every directory and DIR file CNAMES names is there.
    platform::FindData fd;
    EXPECT_EQ(platform::dos_stat(
                  confs[i].pub_upload_dir.substr(0, confs[i].pub_upload_dir.size() - 1), &fd),
              0);
    EXPECT_EQ(platform::dos_stat(
                  confs[i].priv_upload_dir.substr(0, confs[i].priv_upload_dir.size() - 1), &fd),
              0);
    EXPECT_EQ(platform::dos_stat(confs[i].pub_dir_file, &fd), 0);
    EXPECT_EQ(platform::dos_stat(confs[i].priv_dir_file, &fd), 0);
    EXPECT_EQ(platform::dos_stat(confs[i].conf_dir_file, &fd), 0);
  }
}

TEST_F(DemoBoard, AreaListsEndInUploadAreasThatLoadingLeavesAsTheyAre) {
  std::vector<conflist> confs;
  ASSERT_EQ(parse_cnames(bytes_of(board.read("PCB/CNAMES")), &confs), 3);
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(kConfDirs[c]);
    const std::string img = board.read(std::string(kConfDirs[c]) + "/AREAS.LST");
    std::vector<arealist> list;
    ASSERT_GE(decode_area_list(bytes_of(img), &list), 5);
    EXPECT_EQ(img.size() % kAreaRecordSize, 0u);
    ASSERT_TRUE(upload_areas_present(list));
    // Placement works on a copy, so the list as decoded remains for the comparison. An equal count
    // alone would miss a changed record; comparing the encoded images catches that too.
    std::vector<arealist> loaded = list;
    ASSERT_EQ(place_upload_areas(&loaded, confs[c], SortDefaults{}), static_cast<int>(list.size()));
    EXPECT_EQ(encode_area_list(loaded), encode_area_list(list));
    for (const arealist& a : list) {
      EXPECT_EQ(a.update_flag(), kAreaUpToDate) << a.name();
      EXPECT_FALSE(a.path(1).empty()) << a.name();
    }
  }
}

// Every file entry of every database stands for a file on disk of that size
// and date; the area records count them.
TEST_F(DemoBoard, DatabasesMatchTheFilesOnDisk) {
  // These run over all three conferences and are checked at the end, so the test cannot pass on a
  // board that lacks one of these kinds of entry.
  int percent = 0, text = 0, multi_line = 0;
  for (const char* dir : kConfDirs) {
    std::vector<arealist> list;
    decode_area_list(bytes_of(board.read(std::string(dir) + "/AREAS.LST")), &list);
    for (size_t i = 0; i < list.size(); ++i) {
      char name[32];
      // A database is tied to its area by position in AREAS.LST, counted from 0: the first record
      // belongs to DIR0000.ADB.
      std::snprintf(name, sizeof name, "/DIR%04zu.ADB", i);
      const std::string db = board.read(std::string(dir) + name);
      SCOPED_TRACE(std::string(dir) + name);
      EXPECT_EQ(db.size() % kAdbLineSize, 0u);
      const auto* data = reinterpret_cast<const unsigned char*>(db.data());
      int files = 0;
      int32_t total = 0;
      uint16_t newest = 0;
      for (const AdbGroup& g : adb_split_groups(data, db.size())) {
        ASSERT_FALSE(g.skip);
        ASSERT_FALSE(g.overflow);
        AdbEntry e;
        // g.first counts database lines, not bytes, hence the multiplication by the line size.
        const int kind = adb_decode(data + g.first * kAdbLineSize, g.count, &e);
        if (kind == kAdbReadPercent) {
          ++percent;
          // A percent line names a file PCBoard shows in the listing.
          platform::FindData fd;
          // The leading percent sign is dropped and the rest is taken as a DOS path. Such an
          // entry, like a text entry, adds nothing to the file count, bytes or newest date
          // expected of the area record.
          EXPECT_EQ(platform::dos_stat(e.text.substr(1), &fd), 0) << e.text;
          continue;
        }
        if (e.type == kAdbText) {
          ++text;
          continue;
        }
        ASSERT_EQ(kind, kAdbReadHeader);
        if (e.text.find('\n') != std::string::npos) ++multi_line;
        const std::string file = e.ext.empty() ? e.name : e.name + "." + e.ext;
        bool found = false;
        // Paths are numbered from 1, and empty ones are skipped. The search ends at the first path
        // that holds the file, so size and date are compared with that copy.
        for (int p = 1; p <= 3 && !found; ++p) {
          if (list[i].path(p).empty()) continue;
          platform::FindData fd;
          if (platform::dos_stat(list[i].path(p) + "\\" + file, &fd) != 0) continue;
          found = true;
          EXPECT_EQ(fd.size, e.size) << file;
          EXPECT_EQ(fd.date, e.date) << file;
        }
        EXPECT_TRUE(found) << file;
        ++files;
        total += static_cast<int32_t>(e.size);
        // A packed DOS date has the year in its top bits, then month, then day, so the largest
        // number is the latest date: 3 March 1991 is 0x1663 and 1 January 1996 is 0x2021.
        newest = std::max(newest, e.date);
      }
      // An area without file entries must have zero in these three fields, the values the sums
      // start from.
      EXPECT_EQ(list[i].num_files(), files);
      EXPECT_EQ(list[i].total_bytes(), total);
      EXPECT_EQ(list[i].newest_date(), newest);
    }
  }
  EXPECT_GT(percent, 0);
  EXPECT_GT(text, 0);
  EXPECT_GT(multi_line, 0);
}

// Walks a ZIP archive through its end record and central directory and
// checks each member's local header and CRC.
std::vector<std::string> zip_members(const std::string& zip, std::string* diz) {
  std::vector<std::string> names;
  // The end record is 22 bytes when the archive has no comment, so it is looked for at exactly
  // that distance from the end; an archive comment would make the signature check fail.
  const size_t end = zip.size() - 22;
  // The checks here are EXPECT, not ASSERT, because GoogleTest's ASSERT macros need a function
  // that returns void. The walk therefore goes on after a failed check.
  EXPECT_EQ(le32(zip, end), 0x06054B50u);
  const int count = le16(zip, end + 10);
  size_t cd = le32(zip, end + 16);
  // The central directory must run right up to the end record, with no gap between them.
  EXPECT_EQ(cd + le32(zip, end + 12), end);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(le32(zip, cd), 0x02014B50u);
    const uint32_t crc = le32(zip, cd + 16), size = le32(zip, cd + 20);
    const uint16_t name_len = le16(zip, cd + 28);
    const std::string name = zip.substr(cd + 46, name_len);
    const size_t local = le32(zip, cd + 42);
    EXPECT_EQ(le32(zip, local), 0x04034B50u) << name;
    EXPECT_EQ(le16(zip, local + 8), 0) << name;  // stored
    EXPECT_EQ(le32(zip, local + 14), crc) << name;
    EXPECT_EQ(zip.substr(local + 30, name_len), name);
    // The data follows the 30-byte local header, the name and the local extra field. That field's
    // length is read from the local header because it may differ from the central one. The
    // compressed size serves as the data length since members are stored.
    const std::string data = zip.substr(local + 30 + name_len + le16(zip, local + 28), size);
    EXPECT_EQ(slow_crc32(data), crc) << name;
    if (name == "FILE_ID.DIZ") *diz = data;
    names.push_back(name);
    // A central record is 46 fixed bytes plus name, extra field and comment, so all three lengths
    // are needed to reach the next one.
    cd += 46 + name_len + le16(zip, cd + 30) + le16(zip, cd + 32);
  }
  return names;
}

TEST_F(DemoBoard, ZipArchivesHoldAFileIdDiz) {
  int zips = 0;
  for (const char* rel :
       {"PCB/DL/UTIL/DISKMAP.ZIP", "PCB/DL/UTIL/LISTFIX.ZIP", "PCB/DL/COMM/TERMKIT.ZIP",
        "PCB/DL/PROG/CSRC/HASHLIB.ZIP", "PCB/UPLOAD/MAIN/QCOPY11.ZIP"}) {
    SCOPED_TRACE(rel);
    std::string diz;
    std::vector<std::string> names = zip_members(board.read(rel), &diz);
    // At least two members means the archive holds something besides its description, and makes
    // names[0] valid.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "FILE_ID.DIZ");
    EXPECT_FALSE(diz.empty());
    ++zips;
  }
  EXPECT_EQ(zips, 5);
}

TEST(DemoFormats, ZipOfOneMemberHasExactLayout) {
  const std::string zip = demo::zip_stored({{"A.TXT", "hi", 0x2021, 0x1000}});
  // 30 + 5 + 2 local, 46 + 5 central, 22 end.
  ASSERT_EQ(zip.size(), 110u);
  EXPECT_EQ(le32(zip, 14), slow_crc32("hi"));
  // The literal guards against slow_crc32 and the generator being wrong in the same way.
  EXPECT_EQ(le32(zip, 14), 0xD8932AACu);
  EXPECT_EQ(le16(zip, 10), 0x1000);          // time
  EXPECT_EQ(le16(zip, 12), 0x2021);          // date
  // The end record starts at 110 - 22 = 88, which is also the directory's offset plus its size, 37
  // + 51.
  EXPECT_EQ(le32(zip, 110 - 22 + 16), 37u);  // central directory offset
  EXPECT_EQ(le32(zip, 110 - 22 + 12), 51u);  // its size
}

TEST(DemoFormats, DirEntryColumns) {
  // The size ends in column 20, the date starts in column 23 and the description in column 33,
  // counted from 0. Further lines have their bar in column 31, so their text lines up with the
  // first; an empty one is a bare bar without a trailing space.
  const std::string e = demo::pcb_dir_entry("README", "", 1234, demo::dos_date(1991, 3, 3),
                                            {"First line", "Second line", ""});
  EXPECT_EQ(e, "README           1234  03-03-91  First line\r\n" + std::string(31, ' ') +
                   "| Second line\r\n" + std::string(31, ' ') + "|\r\n");
}

TEST_F(DemoBoard, GifPicturesHaveTheirResolutionsInTheHeader) {
  struct Want {
    const char* rel;
    int w, h, colours;
  } want[] = {
      {"PCB/DL/GIFS/SUNSET.GIF", 320, 200, 256},    {"PCB/DL/GIFS/LIGHTHSE.GIF", 640, 480, 16},
      {"PCB/DL/GIFS/HARBOR.GIF", 800, 600, 256},    {"PCB/DL/GIFS/COASTMAP.GIF", 1024, 768, 16},
      {"PCB/DL/ART/LAND/DUNES.GIF", 640, 400, 256},
  };
  for (const Want& g : want) {
    const std::string gif = board.read(g.rel);
    SCOPED_TRACE(g.rel);
    ASSERT_GT(gif.size(), 20u);
    EXPECT_EQ(gif.substr(0, 6), "GIF87a");
    EXPECT_EQ(le16(gif, 6), g.w);
    EXPECT_EQ(le16(gif, 8), g.h);
    // The low three bits of byte 10 give the colour table size as a power of two: 7 gives 2 << 7 =
    // 256, 3 gives 2 << 3 = 16.
    EXPECT_EQ(2 << (static_cast<uint8_t>(gif[10]) & 7), g.colours);
    EXPECT_EQ(gif.back(), ';');
  }
}

TEST_F(DemoBoard, YorlCfgIsOfTheCurrentLayoutWithViewers) {
  const std::string cfg_img = board.read("YORL/YORL.CFG");
  ASSERT_EQ(cfg_img.size(), static_cast<size_t>(kYorlCfgSize));
  YorlConfig cfg;
  ASSERT_EQ(decode_yorl_cfg(bytes_of(cfg_img), &cfg), kCfgLayoutOk);
  EXPECT_EQ(cfg.Conference, 0);
  EXPECT_EQ(cfg.viewers.extension(0), "TXT");
  EXPECT_EQ(cfg.viewers.command(0), "cat {}");
  EXPECT_EQ(cfg.Desc_File, "C:\\YORL\\DESCS.TXT");
  EXPECT_TRUE(board.exists("YORL/DESCS.TXT"));
}

// The upload DIR file logs every upload in PCBoard's layout, the one still
// waiting in PUBDIR.ADB included; entry lines are what the upload processor
// takes for entry lines.
TEST_F(DemoBoard, UploadDirFileAndPendingUpload) {
  const std::string log = board.read("PCB/GEN/UPLOAD");
  int entries = 0;
  size_t at = 0;
  while (at < log.size()) {
    const size_t eol = log.find("\r\n", at);
    ASSERT_NE(eol, std::string::npos);
    const std::string line = log.substr(at, eol - at);
    at = eol + 2;
    // An empty line does not count as a continuation: line[0] is then the terminating null, and
    // the length check below fails the test.
    if (line[0] == ' ') {
      EXPECT_EQ(line[31], '|') << line;
      continue;
    }
    // 34 characters leave room for at least one character of description in column 33, and make
    // the fixed columns read below valid.
    ASSERT_GE(line.size(), 34u) << line;
    EXPECT_EQ(line[25], '-') << line;
    EXPECT_EQ(line[28], '-') << line;
    EXPECT_TRUE(line[20] >= '0' && line[20] <= '9') << line;
    ++entries;
  }
  EXPECT_EQ(entries, 3);
  EXPECT_NE(log.find("QCOPY11.ZIP"), std::string::npos);

  const std::string pending = board.read("YORL/MAIN/PUBDIR.ADB");
  const auto* data = reinterpret_cast<const unsigned char*>(pending.data());
  std::vector<AdbGroup> groups = adb_split_groups(data, pending.size());
  // With exactly one group, its entry starts at the beginning of the data, so the decoding below
  // needs no offset.
  ASSERT_EQ(groups.size(), 1u);
  AdbEntry e;
  ASSERT_EQ(adb_decode(data, groups[0].count, &e), kAdbReadHeader);
  EXPECT_EQ(e.name, "QCOPY11");
  EXPECT_EQ(adb_line_seq(data), 0);
  platform::FindData fd;
  ASSERT_EQ(platform::dos_stat("C:\\PCB\\UPLOAD\\MAIN\\QCOPY11.ZIP", &fd), 0);
  EXPECT_EQ(fd.size, e.size);
}

TEST(DemoGenerator, RefusesToOverwriteUnlessForced) {
  TempBoard board;
  ASSERT_EQ(test::make_demo(board).status, 0);
  // A file the generator does not write itself: it must survive the refused run, and its absence
  // after --force shows that old contents are cleared and not just written over.
  board.write("YORL/MAIN/MARK.TXT", "left by the sysop");
  const auto before = test::snapshot(board);
  test::RunResult again = test::make_demo(board);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 1) << again.err;
  EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
  EXPECT_TRUE(test::changed_files(before, test::snapshot(board)).empty());

  test::RunResult forced = test::make_demo(board, {"--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_FALSE(board.exists("YORL/MAIN/MARK.TXT"));
  // The same board again, byte for byte.
  TempBoard fresh;
  ASSERT_EQ(test::make_demo(fresh).status, 0);
  auto a = test::snapshot(board), b = test::snapshot(fresh);
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [path, state] : a) {
    // Equal sizes plus every path of one found in the other make the two sets of files the same.
    // The check also comes before b[path], which would otherwise add an empty entry for a missing
    // path.
    ASSERT_TRUE(b.count(path)) << path;
    EXPECT_EQ(state.bytes, b[path].bytes) << path;
  }
}

TEST(DemoGenerator, BadCommandLinesEndWithStatus2) {
  // Together with the bench test below, which asks for 500, the 501 pins the upper limit from both
  // sides. Bad usage ends with 2, apart from the 1 given for a board that already exists.
  const std::vector<std::vector<std::string>> cases = {
      {"--areas", "2"}, {"--areas", "501"}, {"--areas", "x"}, {"--bogus"}};
  for (const auto& args : cases) {
    TempBoard board;
    test::RunResult r = test::make_demo(board, args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_FALSE(board.exists("YORL")) << args[0];
  }
}

TEST(DemoGenerator, BenchBoardHasOneConferenceOfTheAreasAsked) {
  TempBoard board;
  test::RunResult r = test::make_demo(board, {"--areas", "500"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<conflist> confs;
  EXPECT_EQ(parse_cnames(bytes_of(board.read("PCB/CNAMES")), &confs), 1);
  std::vector<arealist> list;
  // The number asked for includes the upload areas, since the list has exactly 500 records and
  // they are among them.
  EXPECT_EQ(decode_area_list(bytes_of(board.read("YORL/MAIN/AREAS.LST")), &list), 500);
  EXPECT_TRUE(upload_areas_present(list));
  EXPECT_TRUE(board.exists("YORL/MAIN/DIR0497.ADB"));
}

}  // namespace
}  // namespace yorl
