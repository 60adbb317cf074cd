// PCBOARD.DAT and CNAMES parsing: the real PCBoard 15 set-up file, damaged
// and short variants derived from it, and CNAMES blocks built here.
#include "core/pcboard_dat.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "support/real_fixtures.h"

namespace yorl {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Copies the characters one for one, zero bytes included, so a test string may hold any byte value
// that a damaged file could hold.
Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes read_host(const fs::path& p) { return bytes_of(test::read_file(p)); }

// fs::canonical throws when the path does not exist, so a test calls this only after its skip
// check for the real fixtures.
fs::path fixture_dir() { return fs::canonical(fs::path(test::real_fixtures_dir()) / "pcb15"); }

// Puts a CR before each LF, so the input must have bare LF endings; a text already in CR LF form
// would come out with two CRs a line. One byte is added per line: the real file's 1784 bytes and
// 349 lines give 2133.
Bytes with_crlf(const Bytes& lf) {
  Bytes out;
  for (uint8_t c : lf) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

TEST(PcboardDat, RealFile) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  Bytes raw = read_host(fixture_dir() / "PCBOARD.DAT");
  // The count pins the stored form of the fixture. A copy whose line ends had been converted would
  // stop the test here, before with_crlf doubled its CRs.
  ASSERT_EQ(raw.size(), 1784u);
  // As stored (LF only) and as PCBoard wrote it (CR LF, 2133 bytes, which a
  // text-mode read still takes whole within its 2000 bytes).
  for (const Bytes& b : {raw, with_crlf(raw)}) {
    // A fresh result for each form, so that values left from the LF pass cannot make the CR LF
    // pass succeed.
    PcbDat d;
    EXPECT_EQ(parse_pcboard_dat(b, &d), 349) << b.size();
    EXPECT_EQ(pcboard_dat_line(d, 1), "*** PCBoard Version 14.5 & 15.0 data file ***");
    EXPECT_EQ(d.sysop, "David");
    EXPECT_EQ(d.cnames_path, "D:\\PCB\\MAIN\\LCLCNAME");
    // The board name is 31 bytes: the CP437 guillemet at the start is kept
    // as its byte, the closing one falls past the 30-byte width.
    EXPECT_EQ(pcboard_dat_line(d, 94), "\xAE Salt Air Private BBS System \xAF");
    EXPECT_EQ(d.bbs_name, "\xAE Salt Air Private BBS System ");
    EXPECT_EQ(pcboard_dat_line(d, 108), "2");  // highest conference number
    EXPECT_EQ(pcboard_dat_line(d, 154), "D:\\PCBD:\\PCBFILER.DEF");
    // Line numbers start at 1 and the last is 349, so 350 and 0 are the nearest numbers outside
    // the file on either side. Both give an empty string.
    EXPECT_EQ(pcboard_dat_line(d, 350), "");
    EXPECT_EQ(pcboard_dat_line(d, 0), "");
  }
}

TEST(PcboardDat, ThinReaderThroughTheDriveMap) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  // The reader takes DOS paths, so drive F is pointed at the fixture folder of the host.
  platform::set_drive_map({{'F', fixture_dir().string()}});
  PcbDat d;
  EXPECT_EQ(read_pcboard_dat("F:\\PCBOARD.DAT", &d), 0);
  EXPECT_EQ(d.sysop, "David");
  EXPECT_EQ(d.cnames_path, "D:\\PCB\\MAIN\\LCLCNAME");
  EXPECT_EQ(d.bbs_name, "\xAE Salt Air Private BBS System ");
  EXPECT_LT(read_pcboard_dat("F:\\MISSING.DAT", &d), 0);
  // Q is not in the map given above, so this fails on the drive, where the call before it fails on
  // the file name.
  EXPECT_LT(read_pcboard_dat("Q:\\PCBOARD.DAT", &d), 0);
}

TEST(PcboardDat, DamagedAndShortFiles) {
  std::string lines31;
  for (int i = 1; i <= 30; ++i) lines31 += "line " + std::to_string(i) + "\n";
  struct Case {
    std::string name;
    std::string text;
    std::string sysop, cnames, bbs;
  };
  // The zero byte case gives its length, 9, because a plain literal would end at the zero and the
  // rest of the line would never reach the parser.
  const Case cases[] = {
      {"empty", "", "", "", ""},
      {"one line", "header", "", "", ""},
      {"no final line feed", "h\nSYSOP", "SYSOP", "", ""},
      {"long sysop cut at 20", "h\n" + std::string(40, 'S') + "\n", std::string(20, 'S'), "", ""},
      {"trailing blanks kept", "h\nDavid   \n", "David   ", "", ""},
      {"zero byte ends the value", std::string("h\nDa\0vid\n", 9), "Da", "", ""},
      {"ctrl-z ends the text", "h\nDavid\x1A" + lines31, "David", "", ""},
      {"lone CR stays", "h\nA\rB\r\n", "A\rB", "", ""},
      {"cnames on line 31", lines31 + "C:\\PCB\\CNAMES\r\n", "line 2", "C:\\PCB\\CNAMES", ""},
      {"cnames cut at 50", lines31 + std::string(60, 'c') + "\n", "line 2", std::string(50, 'c'),
       ""},
  };
  for (const Case& c : cases) {
    PcbDat d;
    parse_pcboard_dat(bytes_of(c.text), &d);
    EXPECT_EQ(d.sysop, c.sysop) << c.name;
    EXPECT_EQ(d.cnames_path, c.cnames) << c.name;
    EXPECT_EQ(d.bbs_name, c.bbs) << c.name;
  }
}

TEST(PcboardDat, OnlyTheFirst2000BytesCount) {
  // 100 lines of 30 characters: 64 whole lines and 16 bytes of the 65th.
  std::string text;
  for (int i = 1; i <= 100; ++i) {
    std::string l = "L" + std::to_string(i);
    // Cuts or fills to exactly 30 characters, so each line takes 31 bytes with its LF whatever the
    // length of its number.
    l.resize(30, '.');
    text += l + "\n";
  }
  PcbDat d;
  EXPECT_EQ(parse_pcboard_dat(bytes_of(text), &d), 65);
  // The 64 whole lines take 64 * 31 = 1984 bytes, which leaves 16 of the 2000: "L65" and 13 of its
  // dots. The cut line still counts, hence 65 and not 64.
  EXPECT_EQ(pcboard_dat_line(d, 65), std::string("L65").append(13, '.'));
  EXPECT_EQ(d.bbs_name, "");  // line 94 is beyond the bytes read
  EXPECT_EQ(d.cnames_path, std::string("L31").append(27, '.'));
  // CR LF endings do not count against the 2000 bytes.
  PcbDat crlf;
  EXPECT_EQ(parse_pcboard_dat(with_crlf(bytes_of(text)), &crlf), 65);
}

TEST(PcboardDat, GarbageNeverFails) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(3);
  for (int round = 0; round < 50; ++round) {
    // Sizes run from 0 to 4999, so rounds can fall on both sides of the 2000-byte limit.
    Bytes b(rng() % 5000);
    for (auto& c : b) c = static_cast<uint8_t>(rng() % 4 == 0 ? '\n' : rng());
    PcbDat d;
    int n = parse_pcboard_dat(b, &d);
    EXPECT_GE(n, 0);
    EXPECT_LE(d.sysop.size(), 20u);
    EXPECT_LE(d.cnames_path.size(), 50u);
    EXPECT_LE(d.bbs_name.size(), 30u);
    size_t total = 0;
    // The stored lines carry no line feeds, so their sum can only be at or below the bytes taken
    // in.
    for (const auto& l : d.lines) total += l.size();
    EXPECT_LE(total, 2000u);
  }
}

// One CNAMES block: the lines this system reads filled in, the others "0".
struct Block {
  std::string name = "Main Board";
  std::string pub_sort = "2";
  std::string pub_dir_file = "C:\\PCB\\MAIN\\UPLOAD";
  std::string pub_dir = "C:\\PCB\\UPLOAD\\";
  std::string priv_sort = "4";
  std::string priv_dir_file = "C:\\PCB\\MAIN\\PRIVUPLD";
  std::string priv_dir = "C:\\PCB\\PRIVUPLD\\";
  std::string conf_dir = "C:\\PCB\\MAIN\\DIR";
  std::string dir_lst = "C:\\PCB\\MAIN\\DIR.LST";
  std::string dlpath = "C:\\PCB\\MAIN\\DLPATH.LST";

  // Every line ends with eol, the last one too, so blocks can be joined by plain concatenation and
  // each next one starts on a line of its own.
  std::string text(const char* eol = "\r\n") const {
    // A block is 33 lines. The indexes below count from 0, so l[13] is the 14th line of the block.
    std::vector<std::string> l(33, "0");
    l[0] = name;
    l[13] = pub_sort;
    l[14] = pub_dir_file;
    l[15] = pub_dir;
    l[16] = priv_sort;
    l[17] = priv_dir_file;
    l[18] = priv_dir;
    l[29] = conf_dir;
    l[30] = dir_lst;
    l[31] = "";  // an empty line must not shift the lines after it
    l[32] = dlpath;
    std::string out;
    for (const auto& s : l) out += s + eol;
    return out;
  }
};

TEST(Cnames, ThreeBlocksGiveThreeConferences) {
  Block b0, b1, b2;
  b1.name = "Games";
  b1.pub_sort = "0";
  b2.name = "A very long conference name";
  b2.pub_dir = std::string(40, 'U');
  // A blank before the digit and a letter after it: the number read must still be 3.
  b2.priv_sort = " 3x";
  // The width applies to long paths as well: of the 40 letters 34 are kept, and the blanks after
  // them are never reached.
  b2.dlpath = std::string(40, 'P') + "   ";
  for (const char* eol : {"\r\n", "\n"}) {
    std::string text = b0.text(eol) + b1.text(eol) + b2.text(eol);
    std::vector<conflist> confs;
    CnamesInfo info;
    ASSERT_EQ(parse_cnames(bytes_of(text), &confs, &info), 3);
    // 3 blocks of 33 lines. The empty line in each block is counted like the others.
    EXPECT_EQ(info.lines, 99);
    EXPECT_EQ(info.ignored_lines, 0);
    EXPECT_FALSE(info.unterminated);
    const conflist& c0 = confs[0];
    EXPECT_EQ(c0.name, "Main Board");
    EXPECT_EQ(c0.pub_sort, 2);
    EXPECT_EQ(c0.pub_dir_file, "C:\\PCB\\MAIN\\UPLOAD");
    EXPECT_EQ(c0.pub_upload_dir, "C:\\PCB\\UPLOAD\\");
    EXPECT_EQ(c0.priv_sort, 4);
    EXPECT_EQ(c0.priv_dir_file, "C:\\PCB\\MAIN\\PRIVUPLD");
    EXPECT_EQ(c0.priv_upload_dir, "C:\\PCB\\PRIVUPLD\\");
    EXPECT_EQ(c0.conf_dir_file, "C:\\PCB\\MAIN\\DIR");
    EXPECT_EQ(c0.dir_lst, "C:\\PCB\\MAIN\\DIR.LST");
    EXPECT_EQ(c0.dlpath_lst, "C:\\PCB\\MAIN\\DLPATH.LST");
    // No line of the block supplies these two fields; they must come out cleared.
    EXPECT_EQ(c0.lists_changed, 0);
    EXPECT_EQ(c0.index_name, "");
    EXPECT_EQ(confs[1].name, "Games");
    EXPECT_EQ(confs[1].pub_sort, 0);
    EXPECT_EQ(confs[2].name, "A very long con");  // cut to 15
    EXPECT_EQ(confs[2].pub_upload_dir, std::string(30, 'U'));
    EXPECT_EQ(confs[2].priv_sort, 3);
    EXPECT_EQ(confs[2].dlpath_lst, std::string(34, 'P'));
  }
}

TEST(Cnames, IncompleteBlocksAreNotConferences) {
  Block b;
  std::string two = b.text() + b.text();
  struct Case {
    std::string name;
    std::string text;
    int confs;
    int ignored;
    bool unterminated;
  };
  // Drops the CR LF of the 33rd line. Without its line feed that line does not complete the block,
  // so the other 32 are reported as ignored and the unfinished one only through the unterminated
  // flag.
  std::string last_without_lf = b.text();
  last_without_lf.resize(last_without_lf.size() - 2);
  const Case cases[] = {
      {"empty", "", 0, 0, false},
      {"partial block of whole lines", two + "x\r\ny\r\n", 2, 2, false},
      {"partial block without final line feed", two + "x\r\ny", 2, 1, true},
      {"33rd line without line feed", two + last_without_lf, 2, 32, true},
      {"no line feed at all", "just text", 0, 0, true},
  };
  for (const Case& c : cases) {
    // Starts with seven entries, so the size check below shows that old contents are replaced and
    // not added to, even when the result is no conference at all.
    std::vector<conflist> confs(7);
    CnamesInfo info;
    EXPECT_EQ(parse_cnames(bytes_of(c.text), &confs, &info), c.confs) << c.name;
    EXPECT_EQ(confs.size(), static_cast<size_t>(c.confs)) << c.name;
    EXPECT_EQ(info.ignored_lines, c.ignored) << c.name;
    EXPECT_EQ(info.unterminated, c.unterminated) << c.name;
  }
}

TEST(Cnames, LongLinesDoNotShiftTheBlocks) {
  Block b0, b1;
  b0.name = std::string(300, 'N');  // far longer than 80 bytes a line
  b1.name = "Second";
  std::vector<conflist> confs;
  ASSERT_EQ(parse_cnames(bytes_of(b0.text() + b1.text()), &confs), 2);
  EXPECT_EQ(confs[0].name, std::string(15, 'N'));
  EXPECT_EQ(confs[1].name, "Second");
}

TEST(Cnames, AtMost500Conferences) {
  std::string one = Block().text("\n");
  std::string text;
  for (int i = 0; i < 502; ++i) text += one;
  std::vector<conflist> confs;
  CnamesInfo info;
  EXPECT_EQ(parse_cnames(bytes_of(text), &confs, &info), 500);
  // The two blocks past the limit are 2 * 33 = 66 whole lines, and they are reported as ignored.
  EXPECT_EQ(info.ignored_lines, 66);
}

TEST(Cnames, Numbers) {
  struct Case {
    std::string line;
    int want;
  };
  // Leading digits count and the result is kept to one byte: 300 gives 300 - 256 = 44, and the
  // eleven-digit number gives 255, its low byte. A minus sign or any other non-digit at the start
  // gives 0.
  const Case cases[] = {{"0", 0},   {"4", 4},  {"  3", 3},  {"12abc", 12}, {"", 0},
                        {"abc", 0}, {"-1", 0}, {"300", 44}, {"\xFF", 0},   {"99999999999", 255}};
  for (const Case& c : cases) EXPECT_EQ(cnames_number(c.line), c.want) << "[" << c.line << "]";
}

TEST(Cnames, ShortBlockReadsMissingLinesAsEmpty) {
  std::vector<std::string> lines = {"Only a name   "};
  conflist c;
  // An old value that the parser must clear, although the block has no line for it.
  c.index_name = "stale";
  EXPECT_EQ(parse_cnames_block(lines, &c), 0);
  EXPECT_EQ(c.name, "Only a name");
  EXPECT_EQ(c.pub_upload_dir, "");
  EXPECT_EQ(c.dlpath_lst, "");
  EXPECT_EQ(c.index_name, "");
}

TEST(Cnames, GarbageNeverFails) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20; ++round) {
    Bytes b(rng() % 20000);
    // About one byte in eight is a line feed, so lines average some eight bytes and most rounds
    // are long enough to form whole blocks of 33 lines, which gives the width checks something to
    // test.
    for (auto& c : b) c = static_cast<uint8_t>(rng() % 8 == 0 ? '\n' : rng());
    std::vector<conflist> confs;
    int n = parse_cnames(b, &confs);
    ASSERT_GE(n, 0);
    for (const conflist& c : confs) {
      EXPECT_LE(c.name.size(), 15u);
      EXPECT_LE(c.pub_upload_dir.size(), 30u);
      EXPECT_LE(c.dlpath_lst.size(), 34u);
    }
  }
}

TEST(Cnames, ThinReader) {
  // The process number in the name keeps test runs going on at the same time out of each other's
  // folder.
  fs::path dir = fs::temp_directory_path() / ("yorl_cnames_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    Block b;
    b.name = "From File";
    // Binary mode keeps the CR LF endings as built. The stream lives only in this inner scope, so
    // the file is flushed and closed before read_cnames opens it.
    std::ofstream out(dir / "CNAMES", std::ios::binary);
    out << b.text() << b.text();
  }
  platform::set_drive_map({{'C', dir.string()}});
  std::vector<conflist> confs;
  EXPECT_EQ(read_cnames("C:\\CNAMES", &confs), 2);
  EXPECT_EQ(confs[0].name, "From File");
  EXPECT_LT(read_cnames("C:\\NOPE", &confs), 0);
  fs::remove_all(dir);
}

TEST(ConfReadMessages, Texts) {
  EXPECT_STREQ(kConfReadMessages[kConfPcbDatMissing].popup,
               "File not found,,YORL couldn't find the PCBOARD.DAT file.,Please set the PCBDAT "
               "environmental,variable in your AUTOEXEC.BAT file.,  (Example:  "
               "PCBDAT=C:\\PCB\\PCBOARD.DAT,");
  EXPECT_EQ(kConfReadMessages[kConfPcbDatMissing].popup_ms, 5000);
  // The event numbers index the table directly, so each one below kConfEventCount needs a text and
  // a time above zero.
  for (int e = 0; e < kConfEventCount; ++e) {
    EXPECT_NE(kConfReadMessages[e].popup, nullptr) << e;
    EXPECT_GT(kConfReadMessages[e].popup_ms, 0) << e;
  }
}

}  // namespace
}  // namespace yorl
