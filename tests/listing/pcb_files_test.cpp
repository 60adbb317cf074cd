// PCBoard's listing files of a conference: DLPATH.LST with indexing off and
// on, DIR.LST records, the conference DIR file from the DIR format and its
// header, the area DIR files with their update flags and the retry list,
// the places of the upload areas, and the open retries. Real DIR.LST and
// DLPATH.LST files of a PCBoard board are rebuilt byte for byte.
#include "listing/pcb_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "core/area_lock.h"
#include "core/dir_line.h"
#include "core/pending_file.h"
#include "core/sort_order.h"
#include "db/area_db.h"
#include "listing/dir_format.h"
#include "listing_fixture.h"
#include "platform/clock.h"
#include "support/popup_log.h"
#include "support/real_fixtures.h"

namespace yorl::listtest {
namespace {

std::string fixture(const std::string& rel) { return test::real_fixture(rel); }

void set_record(int i, int width, int type, const std::string& text = "") {
  std::memset(dirinfo[i], 0, sizeof dirinfo[i]);
  dirinfo[i][0] = static_cast<uint8_t>(static_cast<int8_t>(width));
  dirinfo[i][1] = static_cast<uint8_t>(type);
  std::memcpy(&dirinfo[i][2], text.data(), std::min<size_t>(text.size(), 47));
}

// Holds the deny-write lock on a file, as another node writing it would.
struct Lock {
  platform::DosFile f;
  explicit Lock(const std::string& dos_path) {
    EXPECT_EQ(f.open(dos_path, platform::kOpenUpdate, false, platform::kDenyWrite), 0);
  }
};

class PcbFilesTest : public ListingTest {
 protected:
  // `n` areas flagged for their DIR files (more than one batch), each DIR
  // file holding "old <i>" as YORL wrote it; returns the new contents.
  std::vector<std::string> many_flagged_areas(int n) {
    std::vector<arealist> areas;
    for (int i = 0; i < n; ++i) {
      arealist a = make_area("A" + std::to_string(i), "", "C:\\X", dir_dos(i));
      a.set_update_flag(kAreaNeedsDirFile);
      areas.push_back(a);
    }
    set_areas(areas);
    std::vector<std::string> fresh;
    for (int i = 0; i < n; ++i) {
      write_db(i, Db().file("F" + std::to_string(i), "", static_cast<uint32_t>(i),
                            dos_date(1991, 1, 1), {"first line", "second line"}));
      EXPECT_TRUE(write_as_yorl(dir_rel(i), "old " + std::to_string(i)));
      std::string bytes;
      makedir_to(s, Conference, static_cast<int16_t>(i), 1, true,
                 [&bytes](std::string& chunk) { bytes += chunk; });
      fresh.push_back(bytes);
    }
    return fresh;
  }
  static std::string dir_dos(int i) { return "C:\\PCB\\DIR" + std::to_string(i); }
  static std::string dir_rel(int i) { return "PCB/DIR" + std::to_string(i); }
  // The temporary files left in PCBoard's folder.
  std::vector<std::string> temporaries() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(board_.host("PCB")))
      if (e.path().filename().string().rfind(".~", 0) == 0)
        out.push_back(e.path().filename().string());
    return out;
  }
};

TEST_F(PcbFilesTest, DlpathWithIndexingOff) {
  arealist a = make_area("One", "", "C:\\DL1");
  a.set_text(AreaField::kPath3, "D:\\CD\\ONE");
  arealist b = make_area("Two", "", "C:\\DL2");
  b.set_text(AreaField::kPath2, "C:\\DL2B");
  set_areas({a, b});
  std::snprintf(dlpathlist[0], 30, "C:\\EXTRA");
  dlpathlist[1][0] = '\x80';  // not in use
  std::snprintf(dlpathlist[3], 30, "D:\\MORE");
  conf().index_name = "C:\\PCB\\INDEX";
  EXPECT_EQ(dlpath_text(s, conf()),
            "C:\\DL1\\\nD:\\CD\\ONE\\\nC:\\DL2\\\nC:\\DL2B\\\nC:\\EXTRA\\\nD:\\MORE\\\n");
  conf().lists_changed = 1;
  EXPECT_EQ(GenPCB_Files(s), 0);
  EXPECT_EQ(
      board_.read("PCB/DLPATH.LST"),
      "C:\\DL1\\\r\nD:\\CD\\ONE\\\r\nC:\\DL2\\\r\nC:\\DL2B\\\r\nC:\\EXTRA\\\r\nD:\\MORE\\\r\n");
  EXPECT_EQ(conf().lists_changed, 0);
}

TEST_F(PcbFilesTest, DlpathWithIndexingOn) {
  set_areas({make_area("One", "", "C:\\DL1")});
  std::snprintf(dlpathlist[2], 30, "C:\\EXTRA");
  conf().use_indexing = 1;
  conf().index_name = "C:\\PCB\\DLINDEX";
  conf().lists_changed = 1;
  EXPECT_EQ(GenPCB_Files(s), 0);
  EXPECT_EQ(board_.read("PCB/DLPATH.LST"), "C:\\EXTRA\\\r\n%C:\\PCB\\DLINDEX\r\n");
}

TEST_F(PcbFilesTest, DirLstRecords) {
  const std::string path30 = "C:\\" + std::string(27, 'P');
  arealist a = make_area("Games", "", "C:\\GAMES", "C:\\PCB\\DIR1");
  a.set_sort(kSortFilename, kSortAscending, 0, 0);
  arealist b = make_area("Long path", "", path30, "C:\\PCB\\DIR2");
  b.set_sort(kSortDate, kSortDescending, 0, 0);
  set_areas({a, b});
  conf().lists_changed = 1;
  ASSERT_EQ(GenPCB_Files(s), 0);
  const std::string lst = board_.read("PCB/DIR.LST");
  auto field = [](const std::string& s, size_t w) { return s + std::string(w - s.size(), ' '); };
  const std::string want = field("C:\\PCB\\DIR1", 30) + field("C:\\GAMES\\", 30) +
                           field("Games", 35) + "\x01" + field("C:\\PCB\\DIR2", 30) + path30 +
                           field("Long path", 35) + "\x04";
  EXPECT_EQ(lst, want);  // the upload areas have no records
}

TEST_F(PcbFilesTest, SortByteTable) {
  // PCBoard's sort types: 1 name ascending, 2 date ascending, 3 name
  // descending, 4 date descending, 0 no sort; and back.
  const int want[6][2] = {{1, 3}, {0, 0}, {2, 4}, {0, 0}, {0, 0}, {0, 0}};
  for (int key = 0; key < 6; ++key)
    for (int order = 0; order < 2; ++order)
      EXPECT_EQ(dirlst_sort_byte(key, order), want[key][order]) << key << "," << order;
  EXPECT_EQ(dirlst_sort_byte(9, 0), 0);
  arealist a = make_area("Ext", "", "C:\\X", "C:\\D");
  a.set_sort(kSortExtension, kSortAscending, 0, 0);
  EXPECT_EQ(dirlst_record(a)[95], 0);  // binary, not a blank
  a.set_sort(kSortFilename, kSortAscending, 0, 0);
  EXPECT_EQ(dirlst_record(a)[95], 1);
  const int back[6][2] = {{kSortNone, 0},     {kSortFilename, 0}, {kSortDate, 0},
                          {kSortFilename, 1}, {kSortDate, 1},     {kSortNone, 0}};
  for (int b : {0, 1, 2, 3, 4, 5, 32}) {
    int key = -1, order = -1;
    dirlst_sort_settings(static_cast<uint8_t>(b), &key, &order);
    const int i = b < 5 ? b : 5;
    EXPECT_EQ(key, back[i][0]) << b;
    EXPECT_EQ(order, back[i][1]) << b;
    if (b > 0 && b < 5) {
      EXPECT_EQ(dirlst_sort_byte(key, order), b);
    }
  }
}

// The real DIR.LST of a PCBoard board, read back and rebuilt: every record
// comes out byte for byte, its binary sort byte included.
TEST_F(PcbFilesTest, RealDirLstRebuilt) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  const std::string real = fixture("tsbbs/DIR.LST");
  ASSERT_EQ(real.size() % 96, 0u);
  ASSERT_GT(real.size(), 0u);
  auto trim = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  for (size_t off = 0; off < real.size(); off += 96) {
    const std::string rec = real.substr(off, 96);
    const DirLstEntry e = parse_dirlst_record(rec);
    EXPECT_EQ(e.path + "\\", trim(rec.substr(30, 30)));
    arealist a = make_area(e.name, "", e.path, e.dir_file);
    int key = 0, order = 0;
    dirlst_sort_settings(e.sort, &key, &order);
    a.set_sort(key, order, kSortNone, 0);
    const auto got = dirlst_record(a);
    EXPECT_EQ(std::string(got.begin(), got.end()), rec) << "record " << off / 96;
  }
}

// The real DLPATH.LST of a board, rebuilt from area paths (three an area).
TEST_F(PcbFilesTest, RealDlpathRebuilt) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  const std::string real = fixture("tsbbs/DLPATH.LST");
  std::vector<std::string> paths;
  std::istringstream in(real);
  for (std::string l; std::getline(in, l);) paths.push_back(l.substr(0, l.size() - 1));
  std::vector<arealist> areas;
  for (size_t i = 0; i < paths.size(); i += 3) {
    arealist a = make_area("Area");
    a.set_text(AreaField::kPath1, paths[i]);
    if (i + 1 < paths.size()) a.set_text(AreaField::kPath2, paths[i + 1]);
    if (i + 2 < paths.size()) a.set_text(AreaField::kPath3, paths[i + 2]);
    areas.push_back(a);
  }
  set_areas(areas);
  conf().lists_changed = 1;
  ASSERT_EQ(GenPCB_Files(s), 0);
  EXPECT_EQ(board_.read("PCB/DLPATH.LST"), crlf(real));
}

TEST_F(PcbFilesTest, UnchangedListsAreLeftAlone) {
  set_areas({make_area("Games", "", "C:\\GAMES", "C:\\PCB\\DIR1")});
  ASSERT_TRUE(write_as_yorl("PCB/DLPATH.LST", "old dlpath"));
  ASSERT_TRUE(write_as_yorl("PCB/DIR.LST", "old dir.lst"));
  ASSERT_TRUE(write_as_yorl("PCB/DIR", "old menu"));
  set_record(0, -10, kDirAreaName);
  conf().lists_changed = 0;
  EXPECT_EQ(GenPCB_Files(s), 0);
  EXPECT_EQ(board_.read("PCB/DLPATH.LST"), "old dlpath");
  EXPECT_EQ(board_.read("PCB/DIR.LST"), "old dir.lst");
  EXPECT_EQ(board_.read("PCB/DIR"), "\r\nGames     Public Upl");
}

TEST_F(PcbFilesTest, ExcludeDlpathWritesTheRest) {
  set_areas({make_area("Games", "", "C:\\GAMES", "C:\\PCB\\DIR1")});
  Exclude_DLPATH = 1;
  conf().lists_changed = 1;
  EXPECT_EQ(GenPCB_Files(s), 0);
  EXPECT_FALSE(board_.exists("PCB/DLPATH.LST"));
  EXPECT_EQ(board_.read("PCB/DIR.LST").size(), 96u);
  EXPECT_EQ(conf().lists_changed, 0);
}

struct DirCase {
  const char* what;
  std::vector<std::vector<int>> records;  // width, type
  std::string want;                       // for areas 1-4 named A..., area 5 Games
};

TEST_F(PcbFilesTest, ConferenceDirFileFormats) {
  auto sp = [](int n) { return std::string(n, ' '); };
  const DirCase cases[] = {
      {"number 3, name 20",
       {{3, kDirAreaNumber}, {20, kDirAreaName}},
       "  1" + sp(17) + "One\n  2" + sp(15) + "Games\n  3" + sp(6) + "Public Uploads\n"},
      {"number 3, name -20: no line break",
       {{3, kDirAreaNumber}, {-20, kDirAreaName}},
       "  1One" + sp(17) + "  2Games" + sp(15) + "  3Public Uploads" + sp(6)},
      {"newline records",
       {{2, kDirAreaNumber}, {1, kDirNewline}, {-3, kDirAreaName}, {0, kDirNewline}},
       " 1\nOne 2\nGam 3\nPub"},  // the widths add up to 0: no line break of its own
      {"a newline of width 0 gives nothing", {{0, kDirNewline}}, ""},
      {"a wide newline is padded like text",
       {{-1, kDirAreaNumber}, {3, kDirNewline}, {-3, kDirNewline}},
       "1  \n\n  2  \n\n  3  \n\n  "},
  };
  for (const auto& c : cases) {
    clear_tables();
    auto* cf = new conflist();
    cf->conf_dir_file = "C:\\PCB\\DIR";
    Conf[0] = cf;
    Number_Confs = 1;
    set_areas({make_area("One"), make_area("Games")});
    std::memset(dirinfo, 0, sizeof dirinfo);
    for (size_t i = 0; i < c.records.size(); ++i) set_record(i, c.records[i][0], c.records[i][1]);
    EXPECT_EQ(gendir(s), 0);
    EXPECT_EQ(board_.read("PCB/DIR"), crlf("\n" + c.want)) << c.what;
  }
}

TEST_F(PcbFilesTest, AreaFiveGamesExamples) {
  std::vector<arealist> areas;
  for (int i = 1; i <= 4; ++i) areas.push_back(make_area("Area " + std::to_string(i)));
  areas.push_back(make_area("Games"));
  set_areas(areas);
  set_record(0, 3, kDirAreaNumber);
  set_record(1, 20, kDirAreaName);
  ASSERT_EQ(gendir(s), 0);
  std::string menu = board_.read("PCB/DIR");
  EXPECT_NE(menu.find("\r\n  5" + std::string(15, ' ') + "Games\r\n"), std::string::npos);
  set_record(1, -20, kDirAreaName);
  ASSERT_EQ(gendir(s), 0);
  menu = board_.read("PCB/DIR");
  EXPECT_NE(menu.find("  5Games" + std::string(15, ' ') + "  6Public Uploads"), std::string::npos);
}

// The real conference DIR file of a PCBoard board: its area lines in plain
// rows (the number right-aligned in 6, 5 blanks, the name left-aligned in
// 36, the file count in 9, the bytes in 17) come out of a DIR format of five
// records byte for byte, for areas with the same numbers, names and counts.
// (Its other rows are filled with dots, which no DIR format makes.)
TEST_F(PcbFilesTest, RealConferenceDirFileLines) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  const std::string real = fixture("tsbbs/DIR");
  std::vector<std::string> lines;
  std::istringstream in(real);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  auto trim = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
  };
  auto number = [](const std::string& s) {
    std::string digits;
    for (char ch : s)
      if (ch >= '0' && ch <= '9') digits += ch;
    return std::stol(digits);
  };
  std::map<int, std::string> want;  // area number -> its line
  std::vector<arealist> areas(80, make_area("Unused"));
  for (const auto& l : lines) {
    if (l.size() != 73 || l.find('\xFA') != std::string::npos || l.compare(0, 4, "    ") != 0 ||
        l[5] < '0' || l[5] > '9')
      continue;
    const int n = static_cast<int>(number(l.substr(0, 6)));
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 80);
    arealist& a = areas[n - 1];
    a.set_text(AreaField::kName, trim(l.substr(11, 36)));
    a.set_num_files(static_cast<int16_t>(number(l.substr(47, 9))));
    a.set_total_bytes(static_cast<int32_t>(number(l.substr(56, 17))));
    want[n] = l;
  }
  ASSERT_GE(want.size(), 15u);
  set_areas(areas);
  set_record(0, 6, kDirAreaNumber);
  set_record(1, 5, kDirText);
  set_record(2, -36, kDirAreaName);
  set_record(3, 9, kDirNumberFiles);
  set_record(4, 17, kDirTotalBytes);
  ASSERT_EQ(gendir(s), 0);
  std::vector<std::string> got;
  std::istringstream out(board_.read("PCB/DIR"));
  for (std::string l; std::getline(out, l);) got.push_back(l);
  ASSERT_EQ(got.size(), 1u + 81u);  // the empty header line, then the areas
  for (const auto& [n, line] : want) EXPECT_EQ(got[n], line + "\r") << "area " << n;
}

TEST_F(PcbFilesTest, FieldTypes) {
  arealist a = make_area("Games", "Arcade and board games");
  a.set_num_files(-2);  // 65534 files: the count is read as unsigned
  a.set_total_bytes(12345678);
  a.set_newest_date(dos_date(1991, 3, 3));
  set_areas({a});
  set_record(0, -5, kDirText, "ab");
  set_record(1, 4, kDirText, "truncated");
  set_record(2, 8, kDirNumberFiles);
  set_record(3, 12, kDirTotalBytes);
  set_record(4, -9, kDirLastDate);
  set_record(5, 6, kDirAreaDescription);
  set_record(6, 5, kDirNone);
  set_record(7, 5, 9);  // unknown type
  set_record(8, 1, kDirNewline);
  ASSERT_EQ(gendir(s), 0);
  const std::string menu = board_.read("PCB/DIR");
  const std::string want =
      "\r\nab   trun  65,534  12,345,678"
      "03/03/91 "
      "Arcade\r\n\r\n";
  EXPECT_EQ(menu.substr(0, want.size()), want);
}

// From 2000 on the year has two digits, as PCBoard writes it, in a field of
// 9 and of 8 alike; a year from 2080 on keeps three where the field holds
// them and two where it does not (never cut to another year).
TEST_F(PcbFilesTest, LastDateFromTwoThousandOn) {
  arealist a = make_area("Games", "Arcade and board games");
  arealist b = make_area("Later", "Dates two digits cannot tell");
  a.set_newest_date(dos_date(2026, 12, 20));
  b.set_newest_date(dos_date(2081, 3, 4));
  set_areas({a, b});
  set_record(0, 9, kDirLastDate);
  set_record(1, 1, kDirText, "|");
  set_record(2, 8, kDirLastDate);
  set_record(3, 1, kDirNewline);
  ASSERT_EQ(gendir(s), 0);
  const std::string menu = board_.read("PCB/DIR");
  const std::string want = "\r\n 12/20/26|12/20/26\r\n\r\n03/04/181|03/04/81";
  EXPECT_EQ(menu.substr(0, want.size()), want) << menu;
}

TEST_F(PcbFilesTest, HeaderFileWithCrLfAndCtrlZ) {
  set_areas({make_area("Games")});
  set_record(0, -5, kDirAreaName);
  set_record(1, 1, kDirNewline);
  ASSERT_TRUE(board_.write("PCB/HEADER.TXT", "Line one\r\nLine two\r\n\x1Atrailing junk"));
  std::snprintf(ConfDirHeader, sizeof ConfDirHeader, "C:\\PCB\\HEADER.TXT");
  ASSERT_EQ(gendir(s), 0);
  // The widths add up to -4: the Newline record ends each line.
  EXPECT_EQ(board_.read("PCB/DIR"), "Line one \r\nLine two \r\nGames\r\nPubli\r\n");
  // A header that does not exist gives no header at all.
  std::snprintf(ConfDirHeader, sizeof ConfDirHeader, "C:\\PCB\\NONE.TXT");
  ASSERT_EQ(gendir(s), 0);
  EXPECT_EQ(board_.read("PCB/DIR"), "Games\r\nPubli\r\n");
}

TEST_F(PcbFilesTest, ZeroWidthFormatGivesOnlyTheHeader) {
  set_areas({make_area("Games")});
  // A board without a menu gets none while no header or format is set, and
  // no warning of a file of no length.
  test::PopupLog log;
  ASSERT_EQ(gendir(s), 0);
  EXPECT_FALSE(board_.exists("PCB/DIR"));
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
  // A menu that is there is written: one line break.
  ASSERT_TRUE(write_as_yorl("PCB/DIR", "old menu\r\n"));
  ASSERT_EQ(gendir(s), 0);
  EXPECT_EQ(board_.read("PCB/DIR"), "\r\n");
  std::snprintf(ConfDirHeader, sizeof ConfDirHeader, "C:\\PCB\\NONE.TXT");
  ASSERT_EQ(gendir(s), 0);
  EXPECT_EQ(board_.read("PCB/DIR"), "");
}

TEST_F(PcbFilesTest, UploadAreasPlaces) {
  set_areas({make_area("Games", "", "C:\\GAMES", "C:\\PCB\\DIR1")});
  set_record(0, -20, kDirAreaName);
  set_record(1, 1, kDirNewline);
  conf().lists_changed = 1;
  ASSERT_EQ(GenPCB_Files(s), 0);
  EXPECT_EQ(board_.read("PCB/DLPATH.LST"), "C:\\GAMES\\\r\n");
  EXPECT_EQ(board_.read("PCB/DIR.LST").size(), 96u);
  EXPECT_EQ(board_.read("PCB/DIR"), "\r\nGames               \r\nPublic Uploads      \r\n");
}

TEST_F(PcbFilesTest, UpdateDirFilesWritesMarkedAreas) {
  arealist a = make_area("Games", "", "C:\\GAMES", "C:\\PCB\\DIR1");
  a.set_update_flag(kAreaNeedsDirFile);
  arealist b = make_area("Util", "", "C:\\UTIL", "C:\\PCB\\DIR2");
  b.set_update_flag(kAreaUpToDate);
  arealist c = make_area("NoDb", "", "C:\\NODB", "C:\\PCB\\DIR3");
  c.set_update_flag(kAreaNeedsDirFile);
  set_areas({a, b, c});
  area[3]->set_update_flag(kAreaNeedsDirFile);  // the public upload area
  write_db(0, Db().file("README", "", 1234, dos_date(1991, 3, 3), {"Hello"}));
  write_db(1, Db().file("OTHER", "", 1, dos_date(1991, 3, 3), {"x"}));
  write_db(3, Db().file("NEW", "ZIP", 99, dos_date(1991, 3, 3), {"Upload"}));
  ASSERT_TRUE(board_.write("PCB/DIR3", "old contents"));
  ASSERT_TRUE(board_.write("PCB/UPLOAD", "what PCBoard appended"));
  EXPECT_EQ(UpdateDIRFiles(s), 0);
  EXPECT_EQ(board_.read("PCB/DIR1"), "README           1234  03-03-91  Hello\r\n");
  EXPECT_FALSE(board_.exists("PCB/DIR2"));
  // The database could not be opened: the DIR file stays as it was (it is
  // not emptied), the flag 0.
  EXPECT_EQ(board_.read("PCB/DIR3"), "old contents");
  EXPECT_EQ(board_.read("PCB/UPLOAD"), "NEW.ZIP            99  03-03-91  Upload\r\n");
  EXPECT_EQ(area[0]->update_flag(), 0);
  EXPECT_EQ(area[2]->update_flag(), 0);
  EXPECT_EQ(area[3]->update_flag(), 0);
  // The screen under the popup is restored.
  EXPECT_EQ(test::screen_row(12), std::string(80, ' '));
}

TEST_F(PcbFilesTest, LockedDirFileGoesOnTheRetryList) {
  std::vector<arealist> areas;
  for (int i = 0; i < 3; ++i) {
    arealist a =
        make_area("A" + std::to_string(i), "", "C:\\X", "C:\\PCB\\DIR" + std::to_string(i));
    a.set_update_flag(kAreaNeedsDirFile);
    areas.push_back(a);
  }
  set_areas(areas);
  for (int i = 0; i < 3; ++i) write_db(i, Db().file("F", "", i, dos_date(1991, 1, 1), {"d"}));
  ASSERT_TRUE(board_.write("PCB/DIR1", "old"));
  // Still locked: retried until the list of 30 is full, then reported; the
  // file is left as it was and the area stays marked.
  {
    Lock lock("C:\\PCB\\DIR1");
    int attempts = 0;
    set_listing_retry_hook([&](const std::string& p, int) {
      EXPECT_EQ(p, "C:\\PCB\\DIR1");
      ++attempts;
    });
    EXPECT_EQ(UpdateDIRFiles(s), 0);
    EXPECT_EQ(attempts, 31);  // the first pass and 30 places of the list
  }
  EXPECT_EQ(board_.read("PCB/DIR1"), "old");
  EXPECT_EQ(area[1]->update_flag(), -1);
  EXPECT_EQ(area[0]->update_flag(), 0);
  EXPECT_EQ(area[2]->update_flag(), 0);
  // Released during the retry pass: written, but the flag stays -1, so the
  // file is written again at the next update.
  auto lock = std::make_unique<Lock>("C:\\PCB\\DIR1");
  set_listing_retry_hook([&](const std::string&, int) { lock.reset(); });
  EXPECT_EQ(UpdateDIRFiles(s), 0);
  EXPECT_EQ(board_.read("PCB/DIR1"), "F                   1  01-01-91  d\r\n");
  EXPECT_EQ(area[1]->update_flag(), -1);
  // The next update writes it once more at its first attempt and clears the
  // flag; the one after leaves it alone.
  set_listing_retry_hook(nullptr);
  ASSERT_TRUE(write_as_yorl("PCB/DIR1", "stale"));
  EXPECT_EQ(UpdateDIRFiles(s), 0);
  EXPECT_EQ(board_.read("PCB/DIR1"), "F                   1  01-01-91  d\r\n");
  EXPECT_EQ(area[1]->update_flag(), 0);
  ASSERT_TRUE(board_.write("PCB/DIR1", "kept"));
  EXPECT_EQ(UpdateDIRFiles(s), 0);
  EXPECT_EQ(board_.read("PCB/DIR1"), "kept");
}

TEST_F(PcbFilesTest, DlpathOpenFailsFiveTimes) {
  set_areas({make_area("Games", "", "C:\\GAMES", "C:\\PCB\\DIR1")});
  area[0]->set_update_flag(kAreaNeedsDirFile);
  ASSERT_TRUE(write_as_yorl("PCB/DLPATH.LST", "old"));
  Lock lock("C:\\PCB\\DLPATH.LST");
  int attempts = 0;
  set_listing_retry_hook([&](const std::string&, int) { ++attempts; });
  conf().lists_changed = 1;
  EXPECT_EQ(GenPCB_Files(s), -1);
  EXPECT_EQ(attempts, 5);
  EXPECT_EQ(conf().lists_changed, 1);
  EXPECT_FALSE(board_.exists("PCB/DIR.LST"));
  EXPECT_FALSE(board_.exists("PCB/DIR"));
  EXPECT_FALSE(board_.exists("PCB/DIR1"));
  EXPECT_EQ(board_.read("PCB/DLPATH.LST"), "old");
}

TEST_F(PcbFilesTest, DirLstRetriedWhileShared) {
  set_areas({make_area("Games", "", "C:\\GAMES", "C:\\PCB\\DIR1")});
  ASSERT_TRUE(board_.write("PCB/DIR.LST", "old"));
  auto lock = std::make_unique<Lock>("C:\\PCB\\DIR.LST");
  int attempts = 0;
  set_listing_retry_hook([&](const std::string& p, int n) {
    EXPECT_EQ(p, "C:\\PCB\\DIR.LST");
    attempts = n;
    if (n == 12) lock.reset();  // far past any fixed count
  });
  conf().lists_changed = 1;
  EXPECT_EQ(GenPCB_Files(s), 0);
  EXPECT_EQ(attempts, 12);
  EXPECT_EQ(board_.read("PCB/DIR.LST").size(), 96u);
  EXPECT_EQ(conf().lists_changed, 0);
}

TEST_F(PcbFilesTest, PathThatCanNeverOpenDoesNotHang) {
  set_areas({make_area("Games")});
  set_record(0, 5, kDirAreaName);  // a menu to write
  conf().dir_lst = "C:\\NOSUCH\\DIR.LST";
  conf().conf_dir_file = "C:\\NOSUCH\\DIR";
  int attempts = 0;
  set_listing_retry_hook([&](const std::string&, int) { ++attempts; });
  conf().lists_changed = 1;
  EXPECT_EQ(GenPCB_Files(s), 0);
  EXPECT_EQ(attempts, 10);             // five for each file
  EXPECT_EQ(conf().lists_changed, 1);  // DIR.LST still to be written
}

// A cause no wait can cure ends the retries at once, with a popup that
// names the file and the cause.
TEST_F(PcbFilesTest, DlpathThatIsReadOnlyIsNotRetried) {
  set_areas({make_area("Games", "", "C:\\GAMES", "C:\\PCB\\DIR1")});
  test::PopupLog log;
  int attempts = 0;
  set_listing_retry_hook([&](const std::string&, int) { ++attempts; });
  conf().lists_changed = 1;
  ASSERT_TRUE(write_as_yorl("PCB/DLPATH.LST", "old"));
  ::chmod(board_.host("PCB/DLPATH.LST").c_str(), 0444);
  EXPECT_EQ(GenPCB_Files(s), -1);
  ::chmod(board_.host("PCB/DLPATH.LST").c_str(), 0644);
  set_listing_retry_hook(nullptr);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(board_.read("PCB/DLPATH.LST"), "old");
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "Error Writing File | YORL could not write | C:\\PCB\\DLPATH.LST | "
                             "The file is read-only. | PCBoard keeps the old file."});
}

TEST_F(PcbFilesTest, FullDiskKeepsTheOldFileAndTheFlag) {
  arealist a = make_area("Games", "", "C:\\GAMES", "C:\\PCB\\DIR1");
  a.set_update_flag(kAreaNeedsDirFile);
  set_areas({a});
  write_db(0, Db().file("F", "", 1, dos_date(1991, 1, 1), {"d"}));
  ASSERT_TRUE(board_.write("PCB/DIR1", "old"));
  platform::safe_writer_fail_after(0);
  EXPECT_EQ(UpdateDIRFiles(s), 0);
  platform::safe_writer_fail_after(-1);
  EXPECT_EQ(board_.read("PCB/DIR1"), "old");
  EXPECT_EQ(area[0]->update_flag(), -1);
}

// The disk fills while a batch's temporary files stand beside the old
// files: the files written whole before that replace theirs, every other
// keeps its old contents and its flag and is named with the cause, and no
// temporary file is left. The record was saved before the files (with the
// marks of the first batch), so the next run, with room again, writes the
// rest and finds the first ten as YORL wrote them; the second batch, whose
// marks found no room, was not begun.
TEST_F(PcbFilesTest, DiskFullInABatchKeepsEveryFileOldOrNew) {
  const int kAreas = static_cast<int>(platform::SafeBatch::kMaxFiles) + 8;
  const int kFirstBatch = static_cast<int>(platform::SafeBatch::kMaxFiles);
  const std::vector<std::string> fresh = many_flagged_areas(kAreas);
  // The record as the first batch saves it, marks and all: its size.
  const std::string written_rel = "YORL/WRITTEN.LST";
  const std::string old_written = board_.read(written_rel);
  {
    WrittenList marks;
    ASSERT_EQ(marks.load(YORL_Dir), 0);
    for (int i = 0; i < kFirstBatch; ++i)
      marks.set_next(dir_dos(i), fresh[i].size(), content_hash(fresh[i]));
    ASSERT_EQ(marks.save(), 0);
  }
  const long long record_size = static_cast<long long>(board_.read(written_rel).size());
  ASSERT_TRUE(board_.write(written_rel, old_written));
  test::PopupLog log;
  // Room for the record and ten of the new files.
  platform::disk_full_after(record_size + static_cast<long long>(fresh[0].size()) * 10 + 5);
  EXPECT_EQ(UpdateDIRFiles(s), 0);
  platform::disk_full_after(-1);
  int written = 0;
  std::vector<std::string> want_popups;
  for (int i = 0; i < kAreas; ++i) {
    const std::string now = board_.read(dir_rel(i));
    ASSERT_TRUE(now == fresh[i] || now == "old " + std::to_string(i)) << dir_rel(i) << ": " << now;
    const bool is_new = now == fresh[i];
    written += is_new ? 1 : 0;
    EXPECT_EQ(area[i]->update_flag(), is_new ? kAreaUpToDate : kAreaNeedsDirFile) << i;
    if (!is_new && i < kFirstBatch)
      want_popups.push_back("Error Writing File | YORL could not write | " + dir_dos(i) +
                            " | The disk is full. | PCBoard keeps the old file.");
  }
  want_popups.push_back(
      "Error Writing File | YORL could not write | C:\\YORL\\WRITTEN.LST | "
      "The disk is full. | PCBoard keeps the old file.");
  EXPECT_EQ(written, 10);
  std::vector<std::string> got;
  for (const std::string& l : log.lines())
    if (l.rfind("Error Writing File", 0) == 0) got.push_back(l);
  EXPECT_EQ(got, want_popups);
  EXPECT_EQ(temporaries(), std::vector<std::string>{});

  // With room again: every file is written, none was changed outside YORL.
  EXPECT_EQ(UpdateDIRFiles(s), 0);
  for (int i = 0; i < kAreas; ++i) {
    EXPECT_EQ(board_.read(dir_rel(i)), fresh[i]) << dir_rel(i);
    EXPECT_EQ(area[i]->update_flag(), kAreaUpToDate) << i;
  }
  EXPECT_TRUE(pcb_files_left_alone().empty());
}

// Killed at any moment of a batched update: every DIR file is the old one
// or the new one, whole, and WRITTEN.LST never names contents that are not
// there (it is saved after the renames).
TEST_F(PcbFilesTest, KilledUpdateLeavesEveryFileOldOrNew) {
  const int kAreas = static_cast<int>(platform::SafeBatch::kMaxFiles) + 8;
  const std::vector<std::string> fresh = many_flagged_areas(kAreas);
  const std::string written_rel = "YORL/WRITTEN.LST";
  const std::string old_written = board_.read(written_rel);
  std::vector<std::string> old_files;
  for (int i = 0; i < kAreas; ++i) old_files.push_back(board_.read(dir_rel(i)));
  // How long an update takes here.
  long long t0 = platform::monotonic_ms();
  {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(UpdateDIRFiles(s) == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  }
  const long long update_us = (platform::monotonic_ms() - t0 + 1) * 1000;
  bool killed_once = false;
  const int kRuns = 30;
  for (int run = 0; run < kRuns; ++run) {
    for (int i = 0; i < kAreas; ++i) ASSERT_TRUE(board_.write(dir_rel(i), old_files[i]));
    ASSERT_TRUE(board_.write(written_rel, old_written));
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(UpdateDIRFiles(s) == 0 ? 0 : 1);
    std::this_thread::sleep_for(std::chrono::microseconds(update_us * run / (kRuns - 5)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) killed_once = true;
    WrittenList record;
    ASSERT_EQ(record.load(YORL_Dir), 0);
    for (int i = 0; i < kAreas; ++i) {
      const std::string now = board_.read(dir_rel(i));
      ASSERT_TRUE(now == fresh[i] || now == old_files[i])
          << "run " << run << ": " << dir_rel(i) << " is neither: " << now;
      const WrittenRecord* rec = record.find(dir_dos(i));
      ASSERT_NE(rec, nullptr);
      // The record names the old contents or the ones that stand there.
      if (rec->hash != content_hash(old_files[i])) {
        EXPECT_EQ(rec->hash, content_hash(now)) << "run " << run << ": " << dir_rel(i);
      }
    }
  }
  EXPECT_TRUE(killed_once);
}

// Areas that name one DIR file share it: it is written once, from all of
// them in area order, whichever of them is flagged, so an edit of each
// reaches it and nothing stands there twice; every one of them is then up
// to date. An area naming another file is written by itself.
TEST_F(PcbFilesTest, AreasSharingADirFileAreWrittenTogether) {
  std::vector<arealist> areas;
  for (const char* dir : {"C:\\PCB\\SHARED", "C:\\PCB\\OWN", "c:\\pcb\\shared"}) {
    arealist a = make_area(std::string("A") + dir, "", "C:\\X", dir);
    areas.push_back(a);
  }
  set_areas(areas);
  write_db(0, Db().file("FIRST", "ZIP", 1, dos_date(1991, 1, 1), {"one"}));
  write_db(1, Db().file("OWN", "ZIP", 3, dos_date(1991, 1, 1), {"own"}));
  write_db(2, Db().file("SECOND", "ZIP", 2, dos_date(1991, 1, 1), {"two"}));
  const std::string both =
      "FIRST.ZIP           1  01-01-91  one\r\nSECOND.ZIP          2  01-01-91  two\r\n";
  struct Case {
    const char* what;
    std::vector<int> flagged;
  } cases[] = {{"the first flagged", {0}}, {"the second flagged", {2}}, {"both", {0, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_as_yorl("PCB/SHARED", "old"));
    for (int a = 0; a < 3; ++a) area[a]->set_update_flag(kAreaUpToDate);
    for (int a : c.flagged) area[a]->set_update_flag(kAreaNeedsDirFile);
    EXPECT_EQ(UpdateDIRFiles(s), 0);
    EXPECT_EQ(board_.read("PCB/SHARED"), both);
    EXPECT_FALSE(board_.exists("PCB/OWN"));
    for (int a = 0; a < 3; ++a) EXPECT_EQ(area[a]->update_flag(), kAreaUpToDate) << a;
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
  }
  // The safety net keeps one record of the file: what was written.
  WrittenList record;
  ASSERT_EQ(record.load(YORL_Dir), 0);
  ASSERT_NE(record.find("C:\\PCB\\SHARED"), nullptr);
  EXPECT_EQ(record.find("C:\\PCB\\SHARED")->hash, content_hash(both));
}

// A file YORL replaces keeps its line ends and a final Ctrl-Z: a DIR file
// and the conference DIR menu (DLPATH.LST below), the first time and every
// time after (WRITTEN.LST records the layout). An upload DIR file gets no
// Ctrl-Z: PCBoard appends its entries after one, where a reader no longer
// looks. A file YORL creates gets CR LF.
TEST_F(PcbFilesTest, ReplacedFilesKeepTheirLayout) {
  arealist a = make_area("Games", "", "C:\\GAMES", "C:\\PCB\\DIR1");
  arealist b = make_area("Utils", "", "C:\\UTIL", "C:\\PCB\\DIR2");
  set_areas({a, b});
  set_record(0, -5, kDirAreaName);
  set_record(1, 1, kDirNewline);
  write_db(0, Db().file("GAME", "ZIP", 1, dos_date(1991, 1, 1), {"a game", ""}));
  write_db(1, Db().file("UTIL", "ZIP", 2, dos_date(1991, 1, 1), {"a tool"}));
  write_db(2, Db().file("NEW", "ZIP", 3, dos_date(1991, 1, 1), {"upload"}));
  const std::string game =
      "GAME.ZIP            1  01-01-91  a game\n" + std::string(31, ' ') + "|\n";
  const std::string util = "UTIL.ZIP            2  01-01-91  a tool\r\n";
  struct Case {
    const char* what;
    const char* rel;
    std::string before;  // "" no file
    bool as_yorl;
    std::string after;
  } cases[] = {
      {"LF DIR file of the sysop's editor", "PCB/DIR1", "OLD.ZIP  1  01-01-91  x\n", false, game},
      {"CR LF DIR file with a final Ctrl-Z", "PCB/DIR2", "old\r\n\x1a", false, util + "\x1a"},
      {"LF menu with a Ctrl-Z", "PCB/DIR", "\nGames\nUtils\nPubli\n\x1a", false,
       "\nGames\nUtils\nPubli\n\x1a"},
      {"upload DIR file ending in a Ctrl-Z", "PCB/UPLOAD", "old\r\n\x1a", true,
       "NEW.ZIP             3  01-01-91  upload\r\n"},
  };
  for (const Case& c : cases) {
    if (c.as_yorl) {
      ASSERT_TRUE(write_as_yorl(c.rel, c.before)) << c.what;
    } else {
      ASSERT_TRUE(board_.write(c.rel, c.before)) << c.what;
    }
  }
  for (int i = 0; i < 3; ++i) area[i]->set_update_flag(kAreaNeedsDirFile);
  for (int round = 0; round < 2; ++round) {
    // Written again from YORL's own record, the layout stays.
    for (int i = 0; i < 3; ++i) area[i]->set_update_flag(kAreaNeedsDirFile);
    ASSERT_EQ(gendir(s), 0);
    ASSERT_EQ(UpdateDIRFiles(s), 0);
    for (const Case& c : cases) EXPECT_EQ(board_.read(c.rel), c.after) << c.what << ", " << round;
  }
  WrittenList record;
  ASSERT_EQ(record.load(YORL_Dir), 0);
  ASSERT_NE(record.find("C:\\PCB\\DIR"), nullptr);
  EXPECT_EQ(record.find("C:\\PCB\\DIR")->layout, (FileLayout{true, true}));
  // A file that is not there is made as DOS makes it.
  ASSERT_TRUE(std::filesystem::remove(board_.host("PCB/DIR1")));
  area[0]->set_update_flag(kAreaNeedsDirFile);
  ASSERT_EQ(UpdateDIRFiles(s), 0);
  EXPECT_EQ(board_.read("PCB/DIR1"),
            "GAME.ZIP            1  01-01-91  a game\r\n" + std::string(31, ' ') + "|\r\n");
}

// A DIR file read as primer reads it (core/dir_line.h), its entries put in
// the area's database and the file written back by the writer: what the
// board had comes back byte for byte; only a line too long for the
// database changes, cut at a blank.
TEST_F(PcbFilesTest, WritesBackWhatWasRead) {
  const std::string k31(31, ' ');
  const std::string e1 = "ARCHIVE.ZIP     12345  03-04-93  Archive tool";
  struct Case {
    const char* what;
    std::string dir;
    std::string want;  // "" the same bytes
  } cases[] = {
      {"an empty continuation: the bar alone", e1 + "\r\n" + k31 + "|\r\n", ""},
      {"a name without extension, no dot", "README           1234  03-03-91  Read me\r\n", ""},
      {"a tab in a description", e1 + "\r\n" + k31 + "| a\ttab\r\n", ""},
      {"bare LF line ends", "Heading\n" + e1 + "\n" + k31 + "| more\n", ""},
      {"CR LF and a final Ctrl-Z", "Heading\r\n" + e1 + "\r\n\x1a", ""},
      {"LF and a final Ctrl-Z", e1 + "\n\x1a", ""},
      {"comment lines between the entries",
       e1 + "\r\n--- more ---\r\n%C:\\NOTE\r\n" + e1 + "\r\nThe end.\r\n", ""},
      {"blanks that end a description line", e1 + "   \r\n" + k31 + "| text  \r\n", ""},
      {"an overlong description cut at a blank",
       "L.ZIP               1  01-01-95  Probably the best shareware software ever written\r\n",
       "L.ZIP               1  01-01-95  Probably the best shareware software ever\r\n" + k31 +
           "| written\r\n"},
  };
  set_areas({make_area("Files", "", "C:\\X", "C:\\PCB\\DIR1")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DirReader reader;
    read_dir_file(c.dir, &reader);
    std::string db;
    unsigned char lines[kAdbGroupBytes];
    for (size_t k = 0; k < reader.items().size(); ++k) {
      const AdbEncoded enc = adb_encode(reader.items()[k].entry, static_cast<uint16_t>(k), lines);
      db.append(reinterpret_cast<const char*>(lines),
                static_cast<size_t>(enc.count) * kAdbLineSize);
    }
    ASSERT_TRUE(board_.write(db_rel(0), db));
    ASSERT_TRUE(board_.write("PCB/DIR1", c.dir));
    WrittenList record;
    ASSERT_EQ(record.load(YORL_Dir), 0);
    record.set("C:\\PCB\\DIR1", c.dir, kWrittenImported);
    ASSERT_EQ(record.save(), 0);
    area[0]->set_update_flag(kAreaNeedsDirFile);
    ASSERT_EQ(UpdateDIRFiles(s), 0);
    EXPECT_EQ(board_.read("PCB/DIR1"), c.want.empty() ? c.dir : c.want);
  }
}

// DLPATH.LST keeps the order it has: a path stays on its line (whatever
// the case it was written in), a path no area names any more goes, and a
// new one follows at the end. Its LF line ends stay too.
TEST_F(PcbFilesTest, DlpathKeepsItsOrder) {
  struct Case {
    const char* what;
    std::string current, fresh, want;
  } cases[] = {
      {"nothing there", "", "C:\\A\\\nC:\\B\\\n", "C:\\A\\\nC:\\B\\\n"},
      {"reverse order kept", "C:\\B\\\r\nC:\\A\\\r\n", "C:\\A\\\nC:\\B\\\n", "C:\\B\\\nC:\\A\\\n"},
      {"a gone path removed, a new one last", "C:\\B\\\r\nC:\\OLD\\\r\nC:\\A\\\r\n",
       "C:\\A\\\nC:\\NEW\\\nC:\\B\\\n", "C:\\B\\\nC:\\A\\\nC:\\NEW\\\n"},
      {"case and the backslash do not count", "c:\\b\r\nC:\\A\\\r\n", "C:\\A\\\nC:\\B\\\n",
       "C:\\B\\\nC:\\A\\\n"},
      {"a path listed twice keeps both places", "C:\\D\\\nC:\\A\\\nC:\\D\\\n",
       "C:\\D\\\nC:\\D\\\nC:\\A\\\n", "C:\\D\\\nC:\\A\\\nC:\\D\\\n"},
      {"twice before, once now", "C:\\D\\\nC:\\A\\\nC:\\D\\\n", "C:\\A\\\nC:\\D\\\n",
       "C:\\D\\\nC:\\A\\\n"},
      {"the index line", "%C:\\IDX\r\nC:\\A\\\r\n", "C:\\A\\\n%C:\\IDX\n", "%C:\\IDX\nC:\\A\\\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(dlpath_in_order(c.current, c.fresh), c.want) << c.what;

  // Through the writer: one area's name edited, the file keeps its order
  // and its LF line ends.
  arealist a = make_area("One", "", "C:\\DL1");
  arealist b = make_area("Two", "", "C:\\DL2");
  set_areas({a, b});
  ASSERT_TRUE(board_.write("PCB/DLPATH.LST", "C:\\DL2\\\nC:\\DL1\\\n"));
  area[0]->set_text(AreaField::kName, "One, renamed");
  conf().lists_changed = 1;
  ASSERT_EQ(GenPCB_Files(s), 0);
  EXPECT_EQ(board_.read("PCB/DLPATH.LST"), "C:\\DL2\\\nC:\\DL1\\\n");
}

// The files of the board as they stand (relative path -> bytes), to put
// them back between runs.
std::map<std::string, std::string> board_files(const test::TempBoard& board) {
  std::map<std::string, std::string> out;
  for (const auto& [rel, state] : test::snapshot(board)) out[rel] = state.bytes;
  return out;
}
void put_back(const test::TempBoard& board, const std::map<std::string, std::string>& files) {
  for (const auto& [rel, state] : test::snapshot(board))
    if (files.count(rel) == 0) std::filesystem::remove(board.host(rel));
  for (const auto& [rel, bytes] : files) ASSERT_TRUE(board.write(rel, bytes)) << rel;
}

// A kill right after each rename of a whole listing run (the lists, the
// menu, two batches of DIR files, an upload DIR file): the next run writes
// every file as it would have, and finds none changed outside YORL, since
// the record of each new file was saved before it was put in place.
TEST_F(PcbFilesTest, KillAfterEachRenameLeavesTheNextRunWriting) {
  const int kAreas = static_cast<int>(platform::SafeBatch::kMaxFiles) + 8;
  const std::vector<std::string> fresh = many_flagged_areas(kAreas);
  set_record(0, -20, kDirAreaName);
  set_record(1, 1, kDirNewline);
  const int upload = Number_Areas - 2;
  write_db(upload, Db().file("UP", "ZIP", 7, dos_date(1991, 1, 1), {"an upload"}));
  ASSERT_TRUE(write_as_yorl("PCB/UPLOAD", "old upload\r\n"));
  area[upload]->set_update_flag(kAreaNeedsDirFile);
  ASSERT_TRUE(write_as_yorl("PCB/DIR", "old menu\r\n"));
  ASSERT_TRUE(write_as_yorl("PCB/DIR.LST", "old list"));
  ASSERT_TRUE(write_as_yorl("PCB/DLPATH.LST", "C:\\X\\\r\n"));
  conf().lists_changed = 1;
  // What an uninterrupted run writes.
  const auto before = board_files(board_);
  {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(GenPCB_Files(s) == 0 && pcb_files_left_alone().empty() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::map<std::string, std::string> want;
  for (const std::string rel : {"PCB/DIR", "PCB/DIR.LST", "PCB/DLPATH.LST", "PCB/UPLOAD"})
    want[rel] = board_.read(rel);
  for (int i = 0; i < kAreas; ++i) want[dir_rel(i)] = fresh[i];

  int kills = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("killed after rename " + std::to_string(n));
    put_back(board_, before);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      platform::safe_writer_stop_after_renames(n);
      ::_exit(GenPCB_Files(s) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (killed) ++kills;
    // The next run, in another process as a later yorl would be.
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(GenPCB_Files(s) == 0 && pcb_files_left_alone().empty() ? 0 : 1);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a file was left alone";
    for (const auto& [rel, bytes] : want) ASSERT_EQ(board_.read(rel), bytes) << rel;
    if (!killed) break;
  }
  // Every file's rename and WRITTEN.LST's saves.
  EXPECT_GT(kills, kAreas + 4);
}

// The fast path of the safety net: a file whose size, time and inode are
// those recorded is taken as YORL wrote it without reading; any of the
// three changed leads to its contents, so a file changed outside YORL with
// the same size is still caught, and one touched or copied back with the
// same bytes is still YORL's own.
TEST_F(PcbFilesTest, SameSizeButAnotherTimeOrInodeIsStillCaught) {
  arealist a = make_area("Games", "", "C:\\GAMES", "C:\\PCB\\DIR1");
  set_areas({a});
  write_db(0, Db().file("GAME", "ZIP", 1, dos_date(1991, 1, 1), {"a game"}));
  const std::string host = board_.host("PCB/DIR1");
  const std::string mine = "GAME.ZIP            1  01-01-91  a game\r\n";
  std::string other = mine;
  other.replace(other.find("a game"), 6, "A GAME");
  struct stat recorded {};
  struct Case {
    const char* what;
    std::function<void()> change;
    bool caught;
  } cases[] = {
      {"untouched", [] {}, false},
      {"touched, the same bytes",
       [&] {
         struct timespec t[2] = {{0, UTIME_OMIT}, {recorded.st_mtim.tv_sec + 5, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), t, 0), 0);
       },
       false},
      {"the same bytes in a new file of the old time",
       [&] {
         ASSERT_TRUE(board_.write("PCB/DIR1.NEW", mine));
         struct timespec t[2] = {{0, UTIME_OMIT}, recorded.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, board_.host("PCB/DIR1.NEW").c_str(), t, 0), 0);
         ASSERT_EQ(::rename(board_.host("PCB/DIR1.NEW").c_str(), host.c_str()), 0);
       },
       false},
      {"rewritten in place, the same size, another time",
       [&] {
         std::fstream f(host, std::ios::in | std::ios::out | std::ios::binary);
         f.write(other.data(), static_cast<std::streamsize>(other.size()));
         f.close();
         struct timespec t[2] = {{0, UTIME_OMIT}, {recorded.st_mtim.tv_sec + 5, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), t, 0), 0);
       },
       true},
      {"replaced by a file of the same size and the old time",
       [&] {
         ASSERT_TRUE(board_.write("PCB/DIR1.NEW", other));
         struct timespec t[2] = {{0, UTIME_OMIT}, recorded.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, board_.host("PCB/DIR1.NEW").c_str(), t, 0), 0);
         ASSERT_EQ(::rename(board_.host("PCB/DIR1.NEW").c_str(), host.c_str()), 0);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(host);
    clear_pcb_files_left_alone();
    area[0]->set_update_flag(kAreaNeedsDirFile);
    ASSERT_EQ(UpdateDIRFiles(s), 0);
    ASSERT_EQ(board_.read("PCB/DIR1"), mine);
    // The record names the file's time and inode.
    WrittenList record;
    ASSERT_EQ(record.load(YORL_Dir), 0);
    ASSERT_EQ(::stat(host.c_str(), &recorded), 0);
    const WrittenRecord* rec = record.find("C:\\PCB\\DIR1");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->inode, recorded.st_ino);
    EXPECT_EQ(rec->mtime_ns, recorded.st_mtim.tv_sec * 1000000000LL + recorded.st_mtim.tv_nsec);
    EXPECT_TRUE(rec->next_hash.empty());
    c.change();
    const std::string changed = board_.read("PCB/DIR1");
    area[0]->set_update_flag(kAreaNeedsDirFile);
    ASSERT_EQ(UpdateDIRFiles(s), 0);
    if (c.caught) {
      EXPECT_EQ(pcb_files_left_alone(), std::vector<std::string>{"C:\\PCB\\DIR1"});
      EXPECT_EQ(board_.read("PCB/DIR1"), changed);
      EXPECT_EQ(area[0]->update_flag(), kAreaNeedsDirFile);
    } else {
      EXPECT_TRUE(pcb_files_left_alone().empty());
      EXPECT_EQ(board_.read("PCB/DIR1"), mine);
      EXPECT_EQ(area[0]->update_flag(), kAreaUpToDate);
    }
  }
}

// An area's DIR file lists the entries waiting for it (the pending file
// of the shell tools, the upload file of an upload area) where the merge
// will put them, without merging them: the DIR file written with them
// waiting is the one written after the merge, and the waiting files and
// the database stay as they were.
TEST_F(PcbFilesTest, WaitingEntriesAreListedWhereTheMergeWillPutThem) {
  auto pending = [](std::vector<std::pair<std::string, bool>> names) {
    std::vector<PendingEntry> entries;
    for (const auto& [name, replace] : names) {
      PendingEntry p;
      p.entry.name = name;
      p.entry.ext = "ZIP";
      p.entry.size = 10;
      p.entry.date = dos_date(1995, 1, 1);
      p.entry.text = "new " + name;
      p.replace = replace;
      entries.push_back(p);
    }
    return pending_lines(entries, 0);
  };
  const std::string db_da =
      Db().file("DELTA", "ZIP", 4, dos_date(1991, 1, 1), {"delta"})
          .percent("a comment")
          .file("ALPHA", "ZIP", 1, dos_date(1991, 1, 1), {"alpha", "two lines"})
          .bytes();
  struct Case {
    const char* what;
    bool sorted;     // by file name, else both keys None
    bool upload;     // the public upload area, else area 0
    std::string db;  // "" none
    std::string pending, upload_file;
    std::vector<std::string> listed;  // the files of the DIR file, in order
  } cases[] = {
      {"unsorted: after the database's entries",
       false,
       false,
       db_da,
       pending({{"CHARLIE", false}}),
       "",
       {"DELTA", "ALPHA", "CHARLIE"}},
      {"sorted: in sort order",
       true,
       false,
       db_da,
       pending({{"CHARLIE", false}, {"BRAVO", false}}),
       "",
       {"ALPHA", "BRAVO", "CHARLIE", "DELTA"}},
      {"a name the database lists is left out",
       true,
       false,
       db_da,
       pending({{"ALPHA", false}, {"ECHO", false}}),
       "",
       {"ALPHA", "DELTA", "ECHO"}},
      {"a replacement takes the entry's place",
       false,
       false,
       db_da,
       pending({{"DELTA", true}}),
       "",
       {"DELTA", "ALPHA"}},
      {"no database yet",
       true,
       false,
       "",
       pending({{"ECHO", false}, {"BRAVO", false}}),
       "",
       {"BRAVO", "ECHO"}},
      {"an empty pending file: the sort the merge makes",
       true,
       false,
       db_da,
       "",
       "",
       {"ALPHA", "DELTA"}},
      {"uploads waiting, one of them merged already",
       true,
       true,
       db_da,
       "",
       Db().file("ALPHA", "ZIP", 1, dos_date(1991, 1, 1), {"alpha", "two lines"})
           .file("FOXTROT", "ZIP", 6, dos_date(1996, 1, 1), {"an upload"})
           .bytes(),
       {"ALPHA", "DELTA", "FOXTROT"}},
      {"uploads and a pending file",
       false,
       true,
       db_da,
       pending({{"GOLF", false}}),
       Db().file("FOXTROT", "ZIP", 6, dos_date(1996, 1, 1), {"an upload"}).bytes(),
       {"DELTA", "ALPHA", "FOXTROT", "GOLF"}},
  };
  // The files a DIR file lists, in order.
  auto files_in = [](const std::string& dir) {
    std::vector<std::string> out;
    for (size_t at = 0; at < dir.size();) {
      const size_t end = dir.find('\n', at);
      const std::string line = dir.substr(at, end == std::string::npos ? end : end - at);
      if (!line.empty() && line[0] != ' ' && line[0] != '%')
        out.push_back(line.substr(0, line.find('.')));
      at = end == std::string::npos ? dir.size() : end + 1;
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_tables();
    Conf[0] = new conflist();
    conf().conf_dir_file = "";
    Number_Confs = 1;
    arealist a = make_area("Games", "", "C:\\GAMES", "C:\\PCB\\DIR1");
    if (!c.sorted) a.set_sort(kSortNone, 0, kSortNone, 0);
    set_areas({a});
    if (c.upload) area[1]->set_sort(c.sorted ? 0 : kSortNone, 0, kSortNone, 0);
    const int n = c.upload ? 1 : 0;
    std::filesystem::remove_all(board_.host("YORL/MAIN"));
    board_.mkdirs("YORL/MAIN");
    if (!c.db.empty()) {
      ASSERT_TRUE(board_.write(db_rel(n), c.db));
    }
    if (!c.upload || !c.pending.empty()) {
      ASSERT_TRUE(board_.write("YORL/MAIN/DIR000" + std::to_string(n) + ".NEW", c.pending));
    }
    if (c.upload) {
      ASSERT_TRUE(board_.write("YORL/MAIN/PUBDIR.ADB", c.upload_file));
    }
    const std::string dir_rel = c.upload ? "PCB/UPLOAD" : "PCB/DIR1";
    ASSERT_TRUE(write_as_yorl(dir_rel, "old\r\n"));
    const auto waiting_before = board_files(board_);

    area[n]->set_update_flag(kAreaNeedsDirFile);
    ASSERT_EQ(UpdateDIRFiles(s), 0);
    const std::string listed = board_.read(dir_rel);
    EXPECT_EQ(files_in(listed), c.listed) << listed;
    // Nothing was merged.
    for (const auto& [rel, bytes] : waiting_before)
      if (rel.rfind("YORL/MAIN/", 0) == 0) {
        EXPECT_EQ(board_.read(rel), bytes) << rel;
      }

    // The merge of the next load, then the DIR file again.
    ASSERT_GE(readfilelist(s, n, 1), 0);
    ASSERT_EQ(savefilelist(s, n), 0);
    EXPECT_FALSE(board_.exists("YORL/MAIN/PUBDIR.ADB"));
    area[n]->set_update_flag(kAreaNeedsDirFile);
    ASSERT_EQ(UpdateDIRFiles(s), 0);
    EXPECT_EQ(listed, board_.read(dir_rel));
    EXPECT_TRUE(pcb_files_left_alone().empty());
  }
}

// An area that another yorl edits keeps its pending file when the
// conference's files are written (that yorl's save would undo a merge), and
// its DIR file lists the entries waiting all the same.
TEST_F(PcbFilesTest, AreaEditedElsewhereIsListedWithItsPendingEntries) {
  set_areas({make_area("Games", "", "C:\\GAMES", "C:\\PCB\\DIR1")});
  const std::string db = Db().file("ALPHA", "ZIP", 1, dos_date(1991, 1, 1), {"alpha"}).bytes();
  ASSERT_TRUE(board_.write(db_rel(0), db));
  PendingEntry p;
  p.entry.name = "BRAVO";
  p.entry.ext = "ZIP";
  p.entry.size = 2;
  p.entry.date = dos_date(1991, 1, 1);
  p.entry.text = "bravo";
  const std::string pending = pending_lines({p}, 0);
  ASSERT_TRUE(board_.write("YORL/MAIN/DIR0000.NEW", pending));
  ASSERT_TRUE(write_as_yorl("PCB/DIR1", "ALPHA.ZIP           1  01-01-91  alpha\r\n"));
  const int fd = ::open(board_.host("YORL/MAIN/AREAS.LCK").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  lk.l_start = kAreaEditLockBase + 0;
  lk.l_len = 1;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lk), 0);
  EXPECT_EQ(GenPCB_Files(s), 0);
  ::close(fd);
  EXPECT_EQ(board_.read("PCB/DIR1"),
            "ALPHA.ZIP           1  01-01-91  alpha\r\nBRAVO.ZIP           2  01-01-91  bravo\r\n");
  EXPECT_EQ(board_.read(db_rel(0)), db);
  EXPECT_EQ(board_.read("YORL/MAIN/DIR0000.NEW"), pending);
  EXPECT_EQ(area[0]->update_flag(), kAreaUpToDate);
}

}  // namespace
}  // namespace yorl::listtest
