// Tests of the DIR file line reader: the entries and exact database lines
// made from each kind of DIR file line, the counts of reformatted and
// overlong lines, the entry the upload processor makes of the same lines,
// and the round trip of the real Tool Shop DIR files through the standard
// layout.
#include "core/dir_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/dates.h"
#include "core/upload_entry.h"
#include "support/real_fixtures.h"

namespace yorl {
namespace {

uint16_t date_of(const char* text) { return code_listing_date(text); }

// One entry in a compact form: "F NAME EXT SIZE MM-DD-YY|desc" for files
// (description lines joined by "\n"), "P text" for percent lines, "T text"
// for text lines.
std::string show(const AdbEntry& e) {
  if (e.type == kAdbPercent) return "P " + e.text;
  if (e.type == kAdbText) return "T " + e.text;
  char date[16];
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", (e.date >> 5) & 15, e.date & 31,
                ((e.date >> 9) + 80) % 100);
  return "F " + e.name + " " + e.ext + " " + std::to_string(e.size) + " " + date + "|" + e.text;
}

std::vector<std::string> read_all(std::string_view bytes, DirReadStats* stats = nullptr) {
  DirReader r;
  read_dir_file(bytes, &r);
  std::vector<std::string> out;
  for (const DirItem& item : r.items()) out.push_back(show(item.entry));
  if (stats != nullptr) *stats = r.stats();
  return out;
}

// The entry the upload processor makes of the entry that starts at `pos`.
std::string upload_show(std::string_view bytes, size_t pos = 0) {
  const std::string group = upload_entry_group(bytes, pos, 0);
  AdbEntry e;
  adb_decode(reinterpret_cast<const unsigned char*>(group.data()),
             static_cast<int>(group.size() / kAdbLineSize), &e);
  return show(e);
}

std::string bar(std::string_view text) { return std::string(31, ' ') + "| " + std::string(text); }

struct Case {
  const char* what;
  std::string dir;
  std::vector<std::string> entries;
  int reformatted = 0;
  int not_fitting = 0;
  // The upload processor's entry when the text's first line is the one it
  // found (that line and the lines below it with "|" in column 32): "=" the
  // reader's first entry, "" not looked at.
  std::string upload = "";
};

TEST(DirLineReader, EachKindOfLine) {
  const std::string entry = "TOOLSHOP.EXE  1056425  12-24-95  Complete listing of all Tool Shop";
  const std::string desc45(45, 'x');
  const std::vector<Case> cases = {
      {"entry line with continuations",
       entry + "\r\n" + bar("Download Count: 1194") + "\r\n" + std::string(31, ' ') + "|\r\n",
       {"F TOOLSHOP EXE 1056425 12-24-95|Complete listing of all Tool Shop\nDownload Count: "
        "1194\n"},
       0,
       0,
       "="},
      {"no extension, with a dot (reformatted: written without)",
       "README.          1234  03-03-91  Read me\n",
       {"F README  1234 03-03-91|Read me"},
       1,
       0,
       "="},
      {"no extension, no dot",
       "README           1234  03-03-91  Read me\n",
       {"F README  1234 03-03-91|Read me"},
       0,
       0,
       "="},
      {"year 00-79 is 2000-2079",
       "NEW.ZIP            10  01-02-03  x\n",
       {"F NEW ZIP 10 01-02-03|x"},
       0,
       0,
       "="},
      {"year 00 is 2000, not 2028",
       "Y2K.ZIP         45000  01-05-00  year 00\n",
       {"F Y2K ZIP 45000 01-05-00|year 00"},
       0,
       0,
       "="},
      {"full 8.3 name, widest standard size",
       "ABCDEFGH.TXT 99999999  12-24-95  wide\n",
       {"F ABCDEFGH TXT 99999999 12-24-95|wide"},
       0,
       0,
       "="},
      {"nine-digit size runs to column 22",
       "BIG.ISO      123456789 07-04-99  Big\n",
       {"F BIG ISO 123456789 07-04-99|Big"},
       0,
       0,
       "="},
      // Sizes from 1,000,000,000 bytes on are written in kilobytes.
      {"kilobytes of a large file, as written",
       "DVDIMAGE.ISO 1464844K  01-03-27  DVD image\n",
       {"F DVDIMAGE ISO 1500000256 01-03-27|DVD image"},
       0,
       0,
       "="},
      {"the largest size the database holds",
       "HUGE.ISO     4194304K  01-03-27  x\n",
       {"F HUGE ISO 4294967295 01-03-27|x"},
       0,
       0,
       "="},
      {"kilobytes past what the database holds are text",
       "HUGE.ISO     4194305K  01-03-27  x\n",
       {"T HUGE.ISO     4194305K  01-03-27  x"},
       0,
       0,
       "="},
      {"digits past what the database holds are text",
       "HUGE.ISO    4294967296 01-03-27  x\n",
       {"T HUGE.ISO    4294967296 01-03-27  x"},
       0,
       0,
       "="},
      {"a small size in kilobytes (reformatted)",
       "SMALL.ZIP         12K  01-03-27  x\n",
       {"F SMALL ZIP 12288 01-03-27|x"},
       1,
       0,
       "="},
      {"ten digits that end before column 23 (reformatted)",
       "BIG.ISO     1500000000 01-03-27  x\n",
       {"F BIG ISO 1500000000 01-03-27|x"},
       1,
       0,
       "="},
      {"ten digits running into the date are text",
       "DVDIMAGE.ISO 150000000001-03-27  DVD image\n",
       {"T DVDIMAGE.ISO 150000000001-03-27  DVD image"},
       0,
       0,
       "="},
      {"entry line without a description, ending at the date (reformatted: two blanks more)",
       "EMPTY.TXT           0  05-05-95\n",
       {"F EMPTY TXT 0 05-05-95|"},
       1,
       0,
       "="},
      {"entry line without a description, to column 33",
       "EMPTY.TXT           0  05-05-95  \n",
       {"F EMPTY TXT 0 05-05-95|"},
       0,
       0,
       "="},
      {"an empty continuation is the bar alone",
       "A.ZIP               1  01-01-95  a\n" + std::string(31, ' ') + "|\n" + bar("b") + "\n",
       {"F A ZIP 1 01-01-95|a\n\nb"},
       0,
       0,
       "="},
      {"the bar and a blank (reformatted: the bar alone)",
       "A.ZIP               1  01-01-95  a\n" + bar("") + "\n",
       {"F A ZIP 1 01-01-95|a\n"},
       1,
       0,
       "="},
      {"a tab in a description stays a tab",
       "A.ZIP               1  01-01-95  a\tb\n" + bar("\tindented") + "\n",
       {"F A ZIP 1 01-01-95|a\tb\n\tindented"},
       0,
       0,
       "="},
      {"a tab between the columns (reformatted), the description's kept",
       "A.ZIP\t\t    1  01-01-95  a\tb\n",
       {"F A ZIP 1 01-01-95|a\tb"},
       1,
       0,
       "="},
      {"description keeps leading blanks",
       "A.B                 1  01-01-90     indented\n",
       {"F A B 1 01-01-90|   indented"},
       0,
       0,
       "="},
      {"DOS name characters: % and CP437 letters",
       "50%OFF.ZIP         11  01-01-95  sale\n\x8eRGER.TXT          12  01-01-95  umlaut\n",
       {"F 50%OFF ZIP 11 01-01-95|sale", "F \x8eRGER TXT 12 01-01-95|umlaut"},
       0,
       0,
       "="},
      {"a CR without LF stays in the line",
       "A.ZIP               1  01-01-95  a\rb\r\n",
       {"F A ZIP 1 01-01-95|a\rb"},
       0,
       0,
       "="},
      {"percent line", "%C:\\PCB\\GEN\\HEADER\n", {"P %C:\\PCB\\GEN\\HEADER"}, 0, 0, "="},
      {"header, blank and separator lines are text",
       "\n                The Tool Shop\n============  =======  ========  ====\n",
       {"T ", "T                 The Tool Shop", "T ============  =======  ========  ===="}},
      {"DELETED marker and its continuations stay text",
       "14400BPS.ZIP        0  DELETED   FuNKy FiNGaZ\n" + bar("14400BPS.  ") + "\n",
       {"T 14400BPS.ZIP        0  DELETED   FuNKy FiNGaZ", "T " + bar("14400BPS.  ")},
       0,
       0,
       "T 14400BPS.ZIP        0  DELETED   FuNKy FiNGaZ"},
      {"damaged date is a text line",
       "INANSI.ZIP      96162  0128-93 \n" + bar("its description") + "\n",
       {"T INANSI.ZIP      96162  0128-93 ", "T " + bar("its description")},
       0,
       0,
       "="},
      {"month 13 is a text line",
       "BAD.ZIP          100  13-01-95  x\n",
       {"T BAD.ZIP          100  13-01-95  x"},
       0,
       0,
       "="},
      {"31 blanks after an entry are a text line",
       "A.ZIP               1  01-01-95  a\n" + std::string(31, ' ') + "\n" + bar("b") + "\n",
       {"F A ZIP 1 01-01-95|a", "T " + std::string(31, ' '), "T " + bar("b")},
       0,
       0,
       "="},
      {"a blank line ends the entry",
       "A.ZIP               1  01-01-95  a\n" + bar("b") + "\n\n" + bar("c") + "\n",
       {"F A ZIP 1 01-01-95|a\nb", "T ", "T " + bar("c")},
       0,
       0,
       "="},
      {"lines with | in column 32 that are no continuation end the entry",
       "A.ZIP               1  01-01-95  a\n" + bar("b") + "\n%PERCENT" + std::string(23, ' ') +
           "| percent text\nXtra " + std::string(26, '-') + "| text line\n" + bar("c") + "\n",
       {"F A ZIP 1 01-01-95|a\nb", "P %PERCENT" + std::string(23, ' ') + "| percent text",
        "T Xtra " + std::string(26, '-') + "| text line", "T " + bar("c")},
       0,
       0,
       "="},
      {"bar in column 2 (AGENT1) joins the entry, reformatted",
       "HSUSER.ZIP      83117  08-10-92  Current list\n | Database of all users\n",
       {"F HSUSER ZIP 83117 08-10-92|Current list\nDatabase of all users"},
       1,
       0,
       "F HSUSER ZIP 83117 08-10-92|Current list"},
      {"continuation without bar at column 34, reformatted",
       "A.ZIP               1  01-01-95  a\n" + std::string(33, ' ') + "more\n",
       {"F A ZIP 1 01-01-95|a\nmore"},
       1,
       0,
       "F A ZIP 1 01-01-95|a"},
      {"indented line that is no continuation is text",
       "A.ZIP               1  01-01-95  a\n     Sub heading\n",
       {"F A ZIP 1 01-01-95|a", "T      Sub heading"},
       0,
       0,
       "="},
      {"continuation before any entry is text", bar("orphan") + "\n", {"T " + bar("orphan")}},
      {"continuation after a text line is text",
       "A.ZIP               1  01-01-95  a\nheader\n" + bar("x") + "\n",
       {"F A ZIP 1 01-01-95|a", "T header", "T " + bar("x")},
       0,
       0,
       "="},
      {"tabs are read as columns of 8 (reformatted)",
       "T.ZIP\t\t    5  02-02-92\tTabbed\n",
       {"F T ZIP 5 02-02-92|Tabbed"},
       1,
       0,
       "="},
      {"a word over 45 goes on in the next line, cut at 45",
       "L.ZIP               1  01-01-95  " + desc45 + "yz\n" + bar(desc45 + "w") + "\n",
       {"F L ZIP 1 01-01-95|" + desc45 + "\nyz\n" + desc45 + "\nw"},
       0,
       2,
       "="},
      {"description over 45 goes on in the next line, cut at a blank",
       "L.ZIP               1  01-01-95  Probably the best shareware software ever written\n",
       {"F L ZIP 1 01-01-95|Probably the best shareware software ever\nwritten"},
       0,
       1,
       "="},
      {"a blank just past 45 cuts there",
       "L.ZIP               1  01-01-95  " + desc45 + " and more\n",
       {"F L ZIP 1 01-01-95|" + desc45 + "\nand more"},
       0,
       1,
       "="},
      {"a word longer than a line after a blank fills the line",
       "L.ZIP               1  01-01-95  short " + std::string(50, 'w') + "\n",
       {"F L ZIP 1 01-01-95|short " + std::string(39, 'w') + "\n" + std::string(11, 'w')},
       0,
       1,
       "="},
      {"text line over 78 goes on in the next text line",
       std::string(80, 't') + "\n",
       {"T " + std::string(78, 't'), "T tt"},
       0,
       1,
       // One appended group holds one text line.
       "T " + std::string(78, 't')},
      {"text line over 78 cut at a blank",
       std::string(70, 't') + " closing words here\n",
       {"T " + std::string(70, 't') + " closing", "T words here"},
       0,
       1,
       "T " + std::string(70, 't') + " closing"},
      {"blanks past what a line holds make no further line",
       "B.ZIP               1  01-01-95  " + desc45 + "  \n" + bar(desc45 + "   ") + "\n" +
           std::string(78, 'u') + "  \n",
       {"F B ZIP 1 01-01-95|" + desc45 + "\n" + desc45, "T " + std::string(78, 'u')},
       0,
       0,
       "="},
      {"percent line over 48 is a text line with the same bytes",
       "%" + std::string(60, 'p') + "\n",
       {"T %" + std::string(60, 'p')},
       0,
       0,
       "="},
      {"zero byte becomes a blank", std::string("A\0B\n", 4), {"T A B"}, 0, 1, "="},
      {"missing CR, last line without line end, trailing Ctrl-Z",
       "A.ZIP               1  01-01-95  a\r\n" + bar("b") + "\x1a",
       {"F A ZIP 1 01-01-95|a\nb"},
       0,
       0,
       // The upload's entry was found by a byte search: it reads no Ctrl-Z.
       "F A ZIP 1 01-01-95|a\nb\x1a"},
  };
  for (const Case& c : cases) {
    DirReadStats st;
    EXPECT_EQ(read_all(c.dir, &st), c.entries) << c.what;
    EXPECT_EQ(st.reformatted, c.reformatted) << c.what;
    EXPECT_EQ(st.not_fitting, c.not_fitting) << c.what;
    if (!c.upload.empty()) {
      const std::string& want = c.upload == "=" ? c.entries.at(0) : c.upload;
      EXPECT_EQ(upload_show(c.dir), want) << c.what << " (upload)";
    }
  }
}

TEST(DirLineWriter, LargeSizesKeepEveryColumn) {
  // The date stays in columns 24-31 and the description at 34, with a blank
  // before each, for every size the database holds; a line reads back as
  // the same entry and is written back byte for byte.
  struct Case {
    uint32_t size;
    const char* line;
    uint32_t read_back;
  } cases[] = {
      {0, "ZERO.DAT            0  01-03-27  x", 0},
      {99999999, "ZERO.DAT     99999999  01-03-27  x", 99999999},
      {123456789, "ZERO.DAT     123456789 01-03-27  x", 123456789},
      {999999999, "ZERO.DAT     999999999 01-03-27  x", 999999999},
      {1000000000, "ZERO.DAT      976563K  01-03-27  x", 1000000512},
      {1500000000, "ZERO.DAT     1464844K  01-03-27  x", 1500000256},
      {2147483648u, "ZERO.DAT     2097152K  01-03-27  x", 2147483648u},
      {4294966272u, "ZERO.DAT     4194303K  01-03-27  x", 4294966272u},
      {4294967295u, "ZERO.DAT     4194304K  01-03-27  x", 4294967295u},
  };
  const uint16_t date = date_of("01-03-27");
  for (const Case& c : cases) {
    std::string line;
    append_dir_entry_line(line, "ZERO", "DAT", c.size, date, "x");
    EXPECT_EQ(line, c.line) << c.size;
    EXPECT_EQ(line[12], ' ') << c.size;
    EXPECT_EQ(line.substr(22, 10), " 01-03-27 ") << c.size;
    std::string scratch;
    const DirLine r = classify_dir_line(line, false, &scratch);
    ASSERT_EQ(r.kind, DirLineKind::kEntry) << c.size;
    EXPECT_EQ(r.name, "ZERO") << c.size;
    EXPECT_EQ(r.ext, "DAT") << c.size;
    EXPECT_EQ(r.date, date) << c.size;
    EXPECT_EQ(r.text, "x") << c.size;
    EXPECT_EQ(r.size, c.read_back) << c.size;
    EXPECT_FALSE(r.reformatted) << c.size;
    std::string again;
    append_dir_entry_line(again, r.name, r.ext, r.size, r.date, r.text);
    EXPECT_EQ(again, line) << c.size;
  }
}

// Every line a DIR file written from the database will not hold as it
// stood has a note with its own number (the line itself, not the entry's
// first line) and what became of it.
TEST(DirLineReader, NotesNameEachLineThatChanges) {
  using K = DirNoteKind;
  const std::string entry = "A.ZIP               1  01-01-95  a";
  struct NoteCase {
    const char* what;
    std::string dir;
    std::vector<DirNote> notes;
  } cases[] = {
      {"a standard file: none", "head\n" + entry + "\n" + bar("b") + "\n\n", {}},
      {"a continuation over 45, third line",
       "head\n" + entry + "\n" + bar(std::string(40, 'x') + " yyyyyyyyy") + "\n",
       {{3, K::kSplit}}},
      {"a text line over 78", "head\n" + std::string(79, 'x') + "\n", {{2, K::kSplit}}},
      {"a zero byte", entry + std::string("\0b", 2) + "\n", {{1, K::kZeroByte}}},
      {"blanks past 45",
       entry + "\n" + bar(std::string(45, 'x') + "   ") + "\n",
       {{2, K::kBlanksDropped}}},
      {"blanks past 78", std::string(78, 'x') + "  \n", {{1, K::kBlanksDropped}}},
      {"another layout", entry + "\n | b\n", {{2, K::kLayout}}},
      {"a name with a dot and no extension",
       "README.          1234  03-03-91  x\n",
       {{1, K::kLayout}}},
  };
  for (const NoteCase& c : cases) {
    DirReader r;
    read_dir_file(c.dir, &r);
    EXPECT_EQ(r.notes(), c.notes) << c.what;
  }
  // Description lines past the 49 an entry holds: each a text line.
  std::string many = entry + "\n";
  for (int i = 1; i < 51; ++i) many += bar("line " + std::to_string(i)) + "\n";
  DirReader r;
  read_dir_file(many, &r);
  EXPECT_EQ(r.notes(), (std::vector<DirNote>{{50, K::kAsTextLine}, {51, K::kAsTextLine}}));
}

TEST(DirLineReader, MoreThan49DescriptionLinesGoOnAsTextLines) {
  std::string dir = "MANY.TXT            1  01-01-95  line 0\n";
  for (int i = 1; i < 52; ++i) dir += bar("line " + std::to_string(i)) + "\n";
  dir += "NEXT.TXT            1  01-01-95  next\n";
  DirReader r;
  read_dir_file(dir, &r);
  ASSERT_EQ(r.items().size(), 5u);
  const AdbEntry& many = r.items()[0].entry;
  EXPECT_EQ(std::count(many.text.begin(), many.text.end(), '\n'), kAdbDescLinesMax - 1);
  EXPECT_TRUE(r.items()[0].not_fitting);
  // Lines 49, 50 and 51 stand after it as text lines that write the same bytes.
  EXPECT_EQ(r.items()[1].entry.text, bar("line 49"));
  EXPECT_EQ(r.items()[3].entry.text, bar("line 51"));
  EXPECT_EQ(r.items()[3].line, 52);
  EXPECT_EQ(r.items()[4].entry.name, "NEXT");
  EXPECT_EQ(r.stats().not_fitting, 3);
  // The upload processor appends one group: the entry with its first 49
  // lines.
  EXPECT_EQ(upload_show(dir), show(many));
  EXPECT_EQ(upload_entry_group(dir, 0, 0).size(), static_cast<size_t>(kAdbGroupBytes));
}

// A DIR file read whole past end-of-file marks: every Ctrl-Z with other
// bytes after it goes, the final run stays (read_dir_file stops there),
// and the first mark's line and the lines after it are told.
TEST(DirLineReader, TextPastEndOfFileMarks) {
  struct Case {
    const char* what;
    std::string bytes, want;
    int line, lines_after;
  } cases[] = {
      {"none", "A\r\nB\r\n", "A\r\nB\r\n", 0, 0},
      {"only at the end", "A\r\n\x1a\x1a", "A\r\n\x1a\x1a", 0, 0},
      {"an entry appended right after it",
       "A\r\n\x1a"
       "B\r\n",
       "A\r\nB\r\n", 2, 1},
      {"on a line of its own", "A\r\n\x1a\r\nB\r\n", "A\r\n\r\nB\r\n", 2, 2},
      {"two, and one at the end",
       "\x1a\x1a"
       "A\r\nB\x1a\r\n\x1a",
       "A\r\nB\r\n\x1a", 1, 2},
      {"within a line",
       "AB\x1a"
       "CD",
       "ABCD", 1, 0},
      {"nothing but marks", "\x1a\x1a", "\x1a\x1a", 0, 0},
      {"empty", "", "", 0, 0},
  };
  std::string out = "room kept";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DirEndMarks m = dir_text_past_marks(c.bytes, &out);
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(m.line, c.line);
    EXPECT_EQ(m.lines_after, c.lines_after);
    EXPECT_EQ(m.first, c.line == 0 ? std::string::npos : c.bytes.find('\x1a'));
  }
}

TEST(DirLineReader, ItemsKnowTheirLineAndOffset) {
  const std::string dir = "head\r\nA.ZIP               1  01-01-95  a\r\n" + bar("b") + "\r\nB.ZIP";
  DirReader r;
  read_dir_file(dir, &r);
  ASSERT_EQ(r.items().size(), 3u);
  EXPECT_EQ(r.items()[1].line, 2);
  EXPECT_EQ(r.items()[1].offset, 6u);
  EXPECT_EQ(r.items()[2].line, 4);
  EXPECT_EQ(r.items()[2].entry.text, "B.ZIP");
}

// Exact database lines of an entry line, its continuations and a text
// line, as the reader's entries encode.
TEST(DirLineReader, ExactDatabaseLines) {
  DirReader r;
  read_dir_file("PKZ41.ZIP           0  12-31-99  Pkzip\n" + bar("20%") + "\nDELETED\n", &r);
  ASSERT_EQ(r.items().size(), 2u);
  std::vector<unsigned char> got(kAdbGroupBytes);
  AdbEncoded e = adb_encode(r.items()[0].entry, 7, got.data());
  ASSERT_EQ(e.count, 3);
  std::vector<unsigned char> want(3 * kAdbLineSize, 0);
  want[0] = 0, want[1] = 7;
  std::memcpy(&want[3], "PKZ41", 5);
  std::memcpy(&want[12], "ZIP", 3);
  const uint16_t date = date_of("12-31-99");
  want[20] = date & 0xFF, want[21] = date >> 8;
  want[50] = 1, want[51] = 7, want[53] = 0;
  std::memcpy(&want[54], "Pkzip", 5);
  want[100] = 1, want[101] = 7, want[103] = 1;
  std::memcpy(&want[104], "20%", 3);
  EXPECT_EQ(std::vector<unsigned char>(got.begin(), got.begin() + 150), want);
  e = adb_encode(r.items()[1].entry, 8, got.data());
  ASSERT_EQ(e.count, 2);
  EXPECT_EQ(got[0], 3);
  EXPECT_EQ(got[3], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&got[4])), "DELETED");
  EXPECT_EQ(got[53], 1);
  EXPECT_EQ(got[54], 0);
}

// ---- The real Tool Shop files ------------------------------------------------

std::string fixture(const char* name) { return test::real_fixture(std::string("tsbbs/") + name); }

// The DIR file that the standard layout writes from the entries.
std::string write_back(const std::vector<DirItem>& items) {
  std::string out;
  for (const DirItem& item : items) {
    const AdbEntry& e = item.entry;
    if (e.type == kAdbHeader) {
      size_t lf = e.text.find('\n');
      append_dir_entry_line(out, e.name, e.ext, e.size, e.date, e.text.substr(0, lf));
      while (lf != std::string::npos) {
        size_t next = e.text.find('\n', lf + 1);
        out += '\n';
        append_dir_desc_line(out, e.text.substr(lf + 1, next - lf - 1), true);
        lf = next;
      }
    } else {
      out += e.text;
    }
    out += '\n';
  }
  return out;
}

std::vector<std::string> lines_trimmed(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    out.push_back(line);
  }
  return out;
}

// Inputs the fuzz target found (fuzz/dir_file_fuzz.cpp): a text line too
// long for one database line was cut at 78 characters whatever came next,
// so a piece could start with "%" or look like an entry line; written back
// as a DIR file, it read as a percent line (in a plain listing, a file to
// copy in) or as a file entry of its own. Each piece must read back as the
// text line it was.
TEST(DirLineReader, FuzzFindings) {
  const std::string text70(70, 't');
  std::string entry;
  append_dir_entry_line(entry, "FOO", "ZIP", 123, date_of("01-02-95"), "A file");
  struct Found {
    const char* what;
    std::string dir;
    std::vector<std::string> entries;
  } cases[] = {
      {"a piece that would start with %",
       text70 + "abcdefgh%C:\\PCB\\GEN\\HEAD\n",
       {"T " + text70 + "abcdefgh", "T %C:\\PCB\\GEN\\HEAD" + std::string(33, ' ')}},
      {"a piece that would read as an entry line",
       std::string(78, '=') + entry + "\n",
       {"T " + std::string(77, '='), "T =" + entry}},
      {"a long percent line",
       std::string(88, '%') + "\n",
       {"T " + std::string(78, '%'), "T " + std::string(10, '%') + std::string(39, ' ')}},
  };
  for (const Found& c : cases) {
    SCOPED_TRACE(c.what);
    DirReader r;
    read_dir_file(c.dir, &r);
    std::vector<std::string> got;
    for (const DirItem& item : r.items()) got.push_back(show(item.entry));
    EXPECT_EQ(got, c.entries);
    EXPECT_EQ(read_all(write_back(r.items())), c.entries);
  }
}

TEST(DirLineReader, RealDirFilesComeBackLineForLine) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  struct Real {
    const char* name;
    int entries;
    int reformatted;
    int not_fitting;
  };
  // AGENT1's continuations stand in column 2 and run past 45 characters.
  for (const Real& f :
       {Real{"DLDIR1", 74, 0, 0}, Real{"DLDIR12", -1, 0, 0}, Real{"DLDIR78", 0, 0, 0},
        Real{"PRIVATE", -1, 0, 0}, Real{"AGENT1", 5, 15, 11}}) {
    const std::string bytes = fixture(f.name);
    ASSERT_FALSE(bytes.empty()) << f.name;
    DirReader r;
    read_dir_file(bytes, &r);
    if (f.entries >= 0) {
      EXPECT_EQ(r.stats().entries, f.entries) << f.name;
    }
    EXPECT_EQ(r.stats().reformatted, f.reformatted) << f.name;
    EXPECT_EQ(r.stats().not_fitting, f.not_fitting) << f.name;
    if (f.reformatted == 0) {
      EXPECT_EQ(lines_trimmed(write_back(r.items())), lines_trimmed(bytes)) << f.name;
    }
  }
}

// PCBoard's own layout reads the same either way: every entry of the real
// files (LF as stored and with their CR LF back) converts for an upload into
// exactly the lines the reader's entry encodes to. AGENT1's continuations in
// column 2 are no upload layout, so there the upload entry ends sooner.
TEST(DirLineReader, RealEntriesConvertAlikeForAnUpload) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  int checked = 0;
  for (const char* name : {"DLDIR1", "DLDIR12", "DLDIR78", "PRIVATE"}) {
    const std::string lf = fixture(name);
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& bytes : {lf, crlf}) {
      DirReader r;
      read_dir_file(bytes, &r);
      std::vector<size_t> starts;
      for (const DirItem& item : r.items()) {
        if (item.entry.type != kAdbHeader) continue;
        starts.push_back(item.offset);
        unsigned char lines[kAdbGroupBytes];
        const AdbEncoded e = adb_encode(item.entry, 9, lines);
        EXPECT_EQ(upload_entry_group(bytes, item.offset, 9),
                  std::string(reinterpret_cast<char*>(lines),
                              static_cast<size_t>(e.count) * kAdbLineSize))
            << name << " line " << item.line;
        ++checked;
      }
      EXPECT_EQ(upload_entry_starts(bytes, 0), starts) << name;
    }
  }
  EXPECT_GT(checked, 400);
}

TEST(DirLineReader, RealDamagedAndDeletedLines) {
  YORL_SKIP_WITHOUT_REAL_FIXTURES();
  DirReader r12;
  read_dir_file(fixture("DLDIR12"), &r12);
  const auto& items = r12.items();
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(show(items[items.size() - 3].entry), "T " + std::string(31, ' '));
  EXPECT_EQ(show(items.back().entry), "T INANSI.ZIP      96162  0128-93 ");

  DirReader r78;
  read_dir_file(fixture("DLDIR78"), &r78);
  std::vector<std::string> deleted;
  for (const DirItem& item : r78.items()) {
    if (item.entry.text.find("DELETED") != std::string::npos) deleted.push_back(show(item.entry));
  }
  EXPECT_EQ(deleted, (std::vector<std::string>{
                         "T 14400BPS.ZIP        0  DELETED   FuNKy FiNGaZ PRoDUCTiON PRoUdLY "
                         "PReSENts :",
                         "T PKZ41.ZIP           0  DELETED   Pkzip Version v4.1"}));
  EXPECT_EQ(r78.stats().entries, 0);
}

}  // namespace
}  // namespace yorl
