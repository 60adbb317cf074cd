// The DIR file line writer: every kind of database line in both modes as
// exact bytes, the streaming pass across block boundaries, the files named
// by percent lines in the plain listing, and real PCBoard DIR file entries
// rebuilt line for line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/dates.h"
#include "listing/dir_lines.h"
#include "listing_fixture.h"
#include "support/popup_log.h"
#include "support/real_fixtures.h"

namespace yorl::listtest {
namespace {

const std::string k31(31, ' ');

TEST(DirLines, FileLineColumns) {
  struct Case {
    const char* what;
    std::string name, ext;
    uint32_t size;
    uint16_t date;
    std::string desc;
    std::string want;
  };
  const Case cases[] = {
      {"no extension, no dot", "README", "", 1234, dos_date(1991, 3, 3), "First line",
       "README" + std::string(7, ' ') + "    1234" + "  " + "03-03-91" + "  " + "First line"},
      {"full 8.3 name", "TOOLSHOP", "ZIP", 1053423, dos_date(1995, 12, 24), "Complete",
       "TOOLSHOP.ZIP  1053423  12-24-95  Complete"},
      {"nine-digit size fills 14-22, date still at 24", "BIG", "ISO", 123456789,
       dos_date(1999, 1, 2), "x", "BIG.ISO      123456789 01-02-99  x"},
      {"a ten-digit size is written in kilobytes, the date still at 24", "HUGE", "DAT", 4000000000u,
       dos_date(1999, 1, 2), "", "HUGE.DAT     3906250K  01-02-99  "},
      {"empty description keeps 33 columns", "A", "B", 0, dos_date(1980, 1, 1), "",
       "A.B                 0  01-01-80  "},
      {"years from 2000 on in two digits", "NEW", "TXT", 5, dos_date(2026, 12, 19), "d",
       "NEW.TXT             5  12-19-26  d"},
      {"description cut at 45", "X", "", 1, dos_date(1991, 1, 1), std::string(50, 'd'),
       "X                   1  01-01-91  " + std::string(45, 'd')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dir_file_line(c.name, c.ext, c.size, c.date, c.desc), c.want) << c.what;
  }
  // The column of the date never moves.
  EXPECT_EQ(dir_file_line("BIG", "ISO", 123456789, dos_date(1999, 1, 2), "").find("01-02"), 23u);
}

TEST(DirLines, ContinuationWithAndWithoutBar) {
  EXPECT_EQ(dir_desc_line("Second line", 1), k31 + "| Second line");
  EXPECT_EQ(dir_desc_line("Second line", 0), k31 + "  Second line");
  // An empty line is the bar alone, as PCBoard writes it; a plain listing
  // keeps its columns.
  EXPECT_EQ(dir_desc_line("", 1), k31 + "|");
  EXPECT_EQ(dir_desc_line("", 0), k31 + "  ");
}

// The converter over a whole image at once and one line at a time gives the
// same text.
std::string convert(const std::string& bytes, int pcbmode, size_t step) {
  std::string out;
  DirLineConverter conv(
      pcbmode, [&out](std::string& s) { out += s; },
      [&out](std::string_view name) { out += "<" + std::string(name) + ">"; });
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t total = bytes.size() / kAdbLineSize;
  size_t pos = 0;
  while (pos < total) {
    const size_t avail = std::min(step, total - pos);
    const bool at_end = pos + avail == total;
    size_t used = conv.feed(p + pos * kAdbLineSize, avail, at_end);
    if (used == 0 && !at_end)
      used = conv.feed(p + pos * kAdbLineSize, avail + 1, pos + avail + 1 == total);
    pos += used;
  }
  conv.finish();
  return out;
}

TEST(DirLines, EveryLineKind) {
  const std::string t78 = std::string(39, 'a') + std::string(39, 'b');
  Db db;
  db.file("README", "", 1234, dos_date(1991, 3, 3), {"First line", "Second line"})
      .percent("Comment line")
      .text("A text line of thirty chars...")
      .text(t78)
      .raw(4, 9)
      .file("LAST", "ZIP", 7, dos_date(1991, 3, 3), {""});
  const std::string head = "README" + std::string(7, ' ') + "    1234  03-03-91  First line\n";
  const std::string pcb = head + k31 + "| Second line\n" + "%Comment line\n" +
                          "A text line of thirty chars...\n" + t78 + "\n" +
                          "LAST.ZIP            7  03-03-91  \n";
  const std::string plain = head + k31 + "  Second line\n" + "<Comment line>" +
                            "A text line of thirty chars...\n" + t78 + "\n" +
                            "LAST.ZIP            7  03-03-91  \n";
  for (size_t step : {1000u, 1u, 2u, 3u}) {
    EXPECT_EQ(convert(db.bytes(), 1, step), pcb) << "step " << step;
    EXPECT_EQ(convert(db.bytes(), 0, step), plain) << "step " << step;
  }
}

TEST(DirLines, DamagedLines) {
  // A header without a description line after it gets an empty description
  // and the next line is written on its own; a second text half without
  // its first and an unknown type give nothing.
  Db db;
  db.raw(0, 0).percent("P").raw(3, 2).raw(7, 3).raw(0, 4);
  const std::string empty_file = ".                   0  00-00-80  \n";
  EXPECT_EQ(convert(db.bytes(), 1, 1000), empty_file + "%P\n" + "\n" + empty_file);
  // A half 1 alone (byte 3 = 1) is skipped.
  Db half;
  half.raw(3, 0);
  std::string b = half.bytes();
  b[3] = 1;
  EXPECT_EQ(convert(b, 1, 1000), "");
}

class MakedirTest : public ListingTest {};

TEST_F(MakedirTest, ExactBytesWithCrLfAndShortPieceIgnored) {
  set_areas({make_area("Games")});
  Db db;
  db.file("README", "", 1234, dos_date(1991, 3, 3), {"First line", "Second line"});
  std::string bytes = db.bytes() + std::string(20, 'x');  // a short piece at the end
  ASSERT_TRUE(board_.write(db_rel(0), bytes));
  int16_t r = 1;
  EXPECT_EQ(makedir_bytes(0, 1, &r),
            "README       "
            "    1234  03-03-91  First line\r\n" +
                k31 + "| Second line\r\n");
  EXPECT_EQ(r, 0);
}

TEST_F(MakedirTest, MissingDatabaseIsMinusOneAndWritesNothing) {
  set_areas({make_area("Games")});
  int16_t r = 0;
  EXPECT_EQ(makedir_bytes(0, 1, &r), "");
  EXPECT_EQ(r, -1);
}

TEST_F(MakedirTest, LongAreaStreamsAcrossBlocks) {
  set_areas({make_area("Games")});
  Db db;
  std::string want;
  for (int i = 0; i < 3000; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "F%07i", i);
    db.file(name, "ZIP", static_cast<uint32_t>(i), dos_date(1991, 3, 3), {"one", "two"});
    want += dir_file_line(name, "ZIP", static_cast<uint32_t>(i), dos_date(1991, 3, 3), "one") +
            "\r\n" + k31 + "| two\r\n";
  }
  write_db(0, db);
  EXPECT_EQ(makedir_bytes(0, 1), want);
}

TEST_F(MakedirTest, PercentLinesCopyTheNamedFileInPlainMode) {
  set_areas({make_area("Games")});
  // CR becomes a blank; the copy stops at a Ctrl-Z (or a zero byte), gets
  // no line break of its own and goes through the text output.
  ASSERT_TRUE(board_.write("PCB/NOTE1.TXT", "Line one\r\nLine two\r\n\x1AHidden"));
  ASSERT_TRUE(board_.write("PCB/NOTE2.TXT", std::string("Zero\nstop", 9) + '\0' + "after"));
  Db db;
  db.percent("C:\\PCB\\NOTE1.TXT")
      .file("A", "B", 1, dos_date(1991, 1, 1), {"x"})
      .percent("C:\\PCB\\NOTE2.TXT")
      .percent("C:\\PCB\\MISSING.TXT")
      .text("end");
  write_db(0, db);
  test::PopupLog log;
  EXPECT_EQ(makedir_bytes(0, 0),
            "Line one \r\nLine two \r\n"
            "A.B                 1  01-01-91  x\r\n"
            "Zero\r\nstop"
            "end\r\n");
  // The file that could not be read is named, with the cause.
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "Error Reading File | YORL could not read the file that a % line | "
                             "of the listing names: | C:\\PCB\\MISSING.TXT | The file or its "
                             "folder does not exist. | Its text is left out of the file list."});
  // PCBoard mode writes the lines themselves.
  EXPECT_EQ(makedir_bytes(0, 1),
            "%C:\\PCB\\NOTE1.TXT\r\nA.B                 1  01-01-91  x\r\n"
            "%C:\\PCB\\NOTE2.TXT\r\n%C:\\PCB\\MISSING.TXT\r\nend\r\n");
}

// Real DIR file entries of a PCBoard board, read back into database lines
// and written again: each line comes out as PCBoard wrote it, byte for byte
// (an empty continuation line is the bar alone).
TEST_F(MakedirTest, RealDirFileEntriesRoundTrip) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  std::ifstream in(test::real_fixtures_dir() + "/tsbbs/DLDIR1", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The entries start after the header and its ruler.
  size_t first = 0;
  while (first < lines.size() && lines[first].rfind("====", 0) != 0) ++first;
  ASSERT_LT(first + 2, lines.size());
  Db db;
  std::string want;
  std::string name, ext, first_desc;
  std::vector<std::string> desc;
  uint32_t size = 0;
  uint16_t date = 0;
  bool open_entry = false;
  int entries = 0;
  auto close_entry = [&] {
    if (open_entry) db.file(name, ext, size, date, desc);
    open_entry = false;
  };
  for (size_t i = first + 2; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.size() >= 33 && l[0] != ' ' && l[22] == ' ' && l[25] == '-' && l[28] == '-') {
      close_entry();
      std::string file = l.substr(0, 12);
      while (!file.empty() && file.back() == ' ') file.pop_back();
      const size_t dot = file.find('.');
      name = file.substr(0, dot);
      ext = dot == std::string::npos ? "" : file.substr(dot + 1);
      size = static_cast<uint32_t>(std::stoul(l.substr(13, 9)));
      date = code_date(l.substr(23, 8).c_str());
      desc = {l.size() > 33 ? l.substr(33) : ""};
      open_entry = true;
      ++entries;
    } else if (open_entry && l.size() >= 32 && l.compare(0, 32, k31 + "|") == 0) {
      desc.push_back(l.size() > 33 ? l.substr(33) : "");
    } else {
      break;  // the sample's entries end here
    }
    want += l + "\r\n";
  }
  close_entry();
  ASSERT_GT(entries, 10);
  set_areas({make_area("Tools")});
  write_db(0, db);
  EXPECT_EQ(makedir_bytes(0, 1), want);
}

}  // namespace
}  // namespace yorl::listtest
