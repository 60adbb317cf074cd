// Tests of the area database line format: exact bytes of every line type,
// round trips, the grouping rule and corrupt input.
#include "core/adb_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace yorl {
namespace {

using Bytes = std::vector<unsigned char>;

// A 50-byte line from its non-zero bytes.
Bytes line_of(std::initializer_list<std::pair<int, std::string>> parts) {
  // Every byte not named in the parts stays zero, so comparing a whole line with the result also
  // checks the padding after each text and the bytes no field uses.
  Bytes b(kAdbLineSize, 0);
  for (const auto& [at, s] : parts) {
    // There is no range check: the offset plus the length of a part must stay within 50. A part
    // given as a plain literal ends at its first NUL, so a part with a zero byte inside or in
    // front needs an explicit length.
    for (size_t i = 0; i < s.size(); ++i) b[at + i] = static_cast<unsigned char>(s[i]);
  }
  return b;
}

// The length is passed on, so NUL bytes inside a field stay in the string. Comparisons made
// through this can therefore check the terminators too.
std::string bytes_str(const unsigned char* p, size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

// Readable failure output for entries.
void PrintTo(const AdbEntry& e, std::ostream* os) {
  *os << "{type " << e.type << ", name [" << e.name << "], ext [" << e.ext << "], size " << e.size
      << ", date " << e.date << ", text [" << e.text << "]}";
}

namespace {

// Runs the encoder on a buffer big enough for the largest group, then cuts it to the lines
// reported. The caller gets exactly count * 50 bytes, or an empty vector when the entry makes no
// lines.
Bytes encode(const AdbEntry& e, uint16_t seq, AdbEncoded* r = nullptr) {
  // The filler is not zero on purpose: a byte the encoder forgot to write would show up as 0xEE
  // against the zero-filled lines of line_of.
  Bytes buf(kAdbGroupBytes, 0xEE);
  AdbEncoded res = adb_encode(e, seq, buf.data());
  buf.resize(static_cast<size_t>(res.count) * kAdbLineSize);
  if (r != nullptr) *r = res;
  return buf;
}

// The description is one string whose lines are separated by newlines; encoding turns each of them
// into a description line of its own after the header line.
AdbEntry file_entry(std::string name, std::string ext, uint32_t size, uint16_t date,
                    std::string desc) {
  AdbEntry e;
  e.type = kAdbHeader;
  e.name = std::move(name);
  e.ext = std::move(ext);
  e.size = size;
  e.date = date;
  e.text = std::move(desc);
  return e;
}

// Serves both percent and text entries. Name, extension, size and date keep their defaults, and
// the comparisons with decoded entries rely on decoding leaving them that way too.
AdbEntry comment(int type, std::string text) {
  AdbEntry e;
  e.type = type;
  e.text = std::move(text);
  return e;
}

// Pins the layout of a file entry. Numbers are stored low byte first, so sequence 0x1234 becomes
// 34 12 at bytes 1 and 2, size 0x01020304 becomes 04 03 02 01 at byte 16, and date 0x166F becomes
// 6F 16 at byte 20.
TEST(AdbLine, HeaderAndDescriptionBytes) {
  AdbEntry e = file_entry("FOO", "ZIP", 0x01020304, 0x166F, "First line\nSecond\nThird");
  AdbEncoded r;
  Bytes got = encode(e, 0x1234, &r);
  EXPECT_EQ(r.type, 0);
  ASSERT_EQ(r.count, 4);
  EXPECT_FALSE(r.clipped);
  Bytes want = line_of({{0, std::string("\x00\x34\x12", 3)},
                        {3, "FOO"},
                        {12, "ZIP"},
                        {16, "\x04\x03\x02\x01"},
                        {20, "\x6F\x16"}});
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 50), want);
  const char* texts[] = {"First line", "Second", "Third"};
  for (int k = 0; k < 3; ++k) {
    // A description line repeats the sequence number of its header, holds its own line number from
    // 0 at byte 3 and has its text from byte 4. The number is built as a one-character string
    // because k = 0 is a NUL.
    Bytes d =
        line_of({{0, "\x01\x34\x12"}, {3, std::string(1, static_cast<char>(k))}, {4, texts[k]}});
    EXPECT_EQ(Bytes(got.begin() + 50 * (k + 1), got.begin() + 50 * (k + 2)), d) << "line " << k;
  }
}

// A file entry without a description still takes two lines, 100 bytes: the header and a
// description line number 0 with no text. Reading back must give an empty text, not one with a
// newline in it.
TEST(AdbLine, EmptyDescriptionIsOneEmptyLine) {
  Bytes got = encode(file_entry("README", "", 10, 1, ""), 7);
  ASSERT_EQ(got.size(), 100u);
  EXPECT_EQ(Bytes(got.begin() + 50, got.end()), line_of({{0, "\x01\x07"}}));
  AdbEntry back;
  EXPECT_EQ(adb_decode(got.data(), 2, &back), kAdbReadHeader);
  EXPECT_EQ(back.text, "");
  EXPECT_EQ(back.name, "README");
  EXPECT_EQ(back.ext, "");
}

TEST(AdbLine, FullWidthNameAndExtension) {
  // The 13 bytes from offset 3 are the 9-byte name field, bytes 3 to 11, and the 4-byte extension
  // field, bytes 12 to 15.
  Bytes got = encode(file_entry("ABCDEFGH", "XYZ", 0, 0, "d"), 0);
  // Name fills 8 of its 9 bytes, extension 3 of 4: each keeps its NUL.
  EXPECT_EQ(bytes_str(got.data() + 3, 13), std::string("ABCDEFGH\0XYZ\0", 13));
}

// The leading percent sign is not stored, since the line type already says it; decoding puts it
// back. A percent line has no line number, so its text starts at byte 3 and not at byte 4.
TEST(AdbLine, PercentLineBytes) {
  Bytes got = encode(comment(kAdbPercent, "%ABC"), 0x0102);
  EXPECT_EQ(got, line_of({{0, "\x02\x02\x01"}, {3, "ABC"}}));
  AdbEntry back;
  EXPECT_EQ(adb_decode(got.data(), 1, &back), kAdbReadPercent);
  EXPECT_EQ(back, comment(kAdbPercent, "%ABC"));
}

// 47 characters from byte 3 reach the last byte of the 50-byte line, which leaves no room for a
// NUL. The reader has to stop at the end of the line and must not search on for a terminator.
TEST(AdbLine, PercentTextFillsAll47Bytes) {
  std::string t(47, 'p');
  Bytes got = encode(comment(kAdbPercent, "%" + t), 3);
  EXPECT_EQ(bytes_str(got.data() + 3, 47), t);
  AdbEntry back;
  adb_decode(got.data(), 1, &back);
  EXPECT_EQ(back.text, "%" + t);
}

// A text entry takes two lines however short it is. Byte 3 holds the number of the half, 0 or 1,
// and each half has room for 39 characters from byte 4, so 30 characters leave the second half
// empty.
TEST(AdbLine, TextLineOf30CharactersHasEmptySecondHalf) {
  std::string t(30, 'x');
  Bytes got = encode(comment(kAdbText, t), 5);
  ASSERT_EQ(got.size(), 100u);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 50), line_of({{0, "\x03\x05"}, {4, t}}));
  EXPECT_EQ(Bytes(got.begin() + 50, got.end()), line_of({{0, "\x03\x05"}, {3, "\x01"}}));
}

TEST(AdbLine, TextLineOf78CharactersSplitsAt39) {
  std::string t;
  // The characters run from '0' to 'Z' and repeat only after 43, so all within the first half
  // differ. The halves meet between 'V' at index 38 and 'W' at index 39, and a split one place off
  // would be noticed.
  for (int i = 0; i < 78; ++i) t += static_cast<char>('0' + i % 43);
  Bytes got = encode(comment(kAdbText, t), 5);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 50), line_of({{0, "\x03\x05"}, {4, t.substr(0, 39)}}));
  EXPECT_EQ(Bytes(got.begin() + 50, got.end()),
            line_of({{0, "\x03\x05"}, {3, "\x01"}, {4, t.substr(39)}}));
  AdbEntry back;
  // Text entries have no result code of their own: decoding returns kAdbReadOther, and the caller
  // has to look at the type of the entry to tell that it is a text.
  EXPECT_EQ(adb_decode(got.data(), 2, &back), kAdbReadOther);
  EXPECT_EQ(back.text, t);
  EXPECT_EQ(back.type, kAdbText);
}

TEST(AdbLine, RoundTrips) {
  // 45 characters are the most the encoder stores in one description line: they fill bytes 4 to 48
  // and leave byte 49 for the NUL.
  std::string d45(45, 'd');
  std::string joined49;
  // 49 description lines and the header make 50, the largest group there is, so this is the
  // longest description that is stored without a cut.
  for (int i = 0; i < 49; ++i) joined49 += (i ? "\n" : "") + std::to_string(i);
  const AdbEntry cases[] = {
      file_entry("FOO", "ZIP", 12345, 0x166F, ""),
      file_entry("A", "", 0, 0, "one"),
      file_entry("FOO", "ZIP", 4294967295u, 0xFFFF, "l1\nl2\nl3"),
      file_entry("X", "Y", 1, 2, "\n\n"),  // three empty lines
      file_entry("X", "Y", 1, 2, d45 + "\n" + d45),
      file_entry("\x80\xFF", "\xB0", 1, 2, "\xC9\xCD\xBB"),  // CP437 bytes
      file_entry("MANY", "TXT", 9, 9, joined49),
      comment(kAdbPercent, "%"),
      comment(kAdbPercent, "%ABC"),
      comment(kAdbPercent, "%" + std::string(47, 'q')),
      comment(kAdbText, ""),
      comment(kAdbText, std::string(30, 't')),
      comment(kAdbText, std::string(39, 't')),
      comment(kAdbText, std::string(40, 't')),
      comment(kAdbText, std::string(78, 't')),
  };
  for (const AdbEntry& e : cases) {
    // The values sit at the edges of the two bytes: 255 fills the low one, 256 has a low byte of 0
    // and needs the high one, and 65535 fills both.
    for (uint16_t seq : {0, 1, 255, 256, 65535}) {
      AdbEncoded r;
      Bytes got = encode(e, seq, &r);
      EXPECT_FALSE(r.clipped) << e.text;
      // Each line carries the sequence number, not just the first one. The grouping depends on it,
      // which is why adb_group_length must then find exactly the lines just written.
      for (int n = 0; n < r.count; ++n) {
        EXPECT_EQ(adb_line_seq(got.data() + 50 * n), seq) << e.text;
      }
      EXPECT_EQ(adb_group_length(got.data(), r.count), r.count) << e.text;
      AdbEntry back;
      int res = adb_decode(got.data(), r.count, &back);
      // For headers and percent lines the result equals the type of the entry; text entries are
      // the exception and come back as kAdbReadOther.
      EXPECT_EQ(res, e.type == kAdbText ? kAdbReadOther : e.type) << e.text;
      EXPECT_EQ(back, e) << "type " << e.type << " text [" << e.text << "] seq " << seq;
    }
  }
}

TEST(AdbLine, OverlongFieldsAreCutAndReported) {
  struct Case {
    AdbEntry in;
    AdbEntry out;  // what reads back
  };
  std::string d50(50, 'd');
  std::string lines60;
  for (int i = 0; i < 60; ++i) lines60 += (i ? "\n" : "") + std::to_string(i);
  // Cutting in front of "\n49" keeps the lines "0" to "48". These are the 49 description lines
  // that fit into a group beside its header.
  std::string lines49 = lines60.substr(0, lines60.find("\n49"));
  const Case cases[] = {
      {file_entry("LONGFILENAME", "TEXT", 1, 1, ""), file_entry("LONGFILE", "TEX", 1, 1, "")},
      {file_entry("A", "B", 1, 1, d50 + "\nx"),
       file_entry("A", "B", 1, 1, d50.substr(0, 45) + "\nx")},
      {file_entry("A", "B", 1, 1, lines60), file_entry("A", "B", 1, 1, lines49)},
      {comment(kAdbPercent, "%" + std::string(60, 'p')),
       comment(kAdbPercent, "%" + std::string(47, 'p'))},
      {comment(kAdbText, std::string(90, 't')), comment(kAdbText, std::string(78, 't'))},
  };
  for (const Case& c : cases) {
    AdbEncoded r;
    Bytes got = encode(c.in, 1, &r);
    // Dropping whole description lines counts as clipping just as cutting a field does: the
    // 60-line case has no single field that is too long.
    EXPECT_TRUE(r.clipped) << c.in.name << " [" << c.in.text << "]";
    EXPECT_LE(r.count, kAdbMaxGroupLines);
    AdbEntry back;
    adb_decode(got.data(), r.count, &back);
    EXPECT_EQ(back, c.out) << c.in.name << " [" << c.in.text << "]";
  }
}

// The encoder drops a percent sign only when the text starts with one. Such an entry does not come
// back as it was, because decoding always puts a percent sign in front: "ABC" is read as "%ABC".
TEST(AdbLine, PercentTextWithoutPercentSignIsKeptWhole) {
  Bytes got = encode(comment(kAdbPercent, "ABC"), 0);
  EXPECT_EQ(got, line_of({{0, "\x02"}, {3, "ABC"}}));
}

TEST(AdbLine, TextStopsAtNul) {
  // The explicit length of 6 keeps the NUL inside the string. The newline after it must not start
  // a second description line, so the result is a header and one line, 100 bytes.
  Bytes got = encode(file_entry("A", "B", 0, 0, std::string("ab\0\ncd", 6)), 0);
  ASSERT_EQ(got.size(), 100u);  // what follows the NUL is not part of the text
  EXPECT_EQ(bytes_str(got.data() + 54, 3), std::string("ab\0", 3));
}

TEST(AdbLine, OtherEntryTypesMakeNoLines) {
  // Type 1 belongs to description lines, which come into being only as part of a file entry, so an
  // entry that claims this type produces nothing, just like the unknown types. The count of 0
  // makes encode return an empty vector.
  for (int type : {1, 4, -1, 7}) {
    AdbEncoded r;
    Bytes got = encode(comment(type, "x"), 0, &r);
    EXPECT_EQ(r.type, -1) << type;
    EXPECT_EQ(r.count, 0) << type;
  }
}

// ---- Decoding corrupt or unusual groups ----------------------------------

Bytes concat(std::initializer_list<Bytes> lines) {
  Bytes out;
  for (const Bytes& l : lines) out.insert(out.end(), l.begin(), l.end());
  return out;
}

// Each row gives a damaged or odd group one fixed result, so a reader never depends on the lines
// being well formed. Lines built without a byte 0 are headers, because the header type is 0, and
// their sequence number is 0.
TEST(AdbLine, DecodeDefinedResults) {
  struct Case {
    const char* what;
    Bytes lines;
    int result;
    AdbEntry want;
  };
  // Nine characters fill the whole name field and run straight into the extension. Reading must
  // stop after 8, and after 3 for "EXTX", although no NUL is there.
  std::string nine(9, 'N');
  // The rows differ in what a later line does to earlier ones. A header or a percent line starts
  // the entry afresh, a description after a text line replaces the text but keeps the type, and a
  // second text half counts only after a full first half of 39 characters.
  const Case cases[] = {
      {"name and extension without NUL", concat({line_of({{3, nine + "EXTX"}})}), kAdbReadHeader,
       file_entry("NNNNNNNN", "EXT", 0, 0, "")},
      {"description field without NUL",
       concat({line_of({{3, "F"}}), line_of({{0, "\x01"}, {4, std::string(46, 'z')}})}),
       kAdbReadHeader, file_entry("F", "", 0, 0, std::string(46, 'z'))},
      {"unknown line types are ignored",
       concat({line_of({{3, "F"}}), line_of({{0, "\x09"}, {4, "junk"}}),
               line_of({{0, "\xFF"}, {4, "junk"}}), line_of({{0, "\x01"}, {4, "ok"}})}),
       kAdbReadHeader, file_entry("F", "", 0, 0, "ok")},
      {"description lines alone",
       concat({line_of({{0, "\x01"}, {4, "a"}}), line_of({{0, "\x01"}, {4, "b"}})}), kAdbReadOther,
       file_entry("", "", 0, 0, "a\nb")},
      {"second text half alone", concat({line_of({{0, "\x03"}, {3, "\x01"}, {4, "x"}})}),
       kAdbReadOther, file_entry("", "", 0, 0, "")},
      {"text half 2", concat({line_of({{0, "\x03"}, {3, "\x02"}, {4, "x"}})}), kAdbReadOther,
       file_entry("", "", 0, 0, "")},
      {"short first half hides the second",
       concat({line_of({{0, "\x03"}, {4, "ab"}}), line_of({{0, "\x03"}, {3, "\x01"}, {4, "cd"}})}),
       kAdbReadOther, comment(kAdbText, "ab")},
      {"description after a text line replaces its text",
       concat({line_of({{0, "\x03"}, {4, "t"}}), line_of({{0, "\x03"}, {3, "\x01"}}),
               line_of({{0, "\x01"}, {4, "d"}})}),
       kAdbReadOther, comment(kAdbText, "d")},
      {"a header not first restarts the description",
       concat({line_of({{0, "\x01"}, {4, "old"}}), line_of({{3, "F"}, {12, "E"}}),
               line_of({{0, "\x01"}, {4, "new"}})}),
       kAdbReadHeader, file_entry("F", "E", 0, 0, "new")},
      {"percent after a header", concat({line_of({{3, "F"}}), line_of({{0, "\x02"}, {3, "P"}})}),
       kAdbReadPercent, comment(kAdbPercent, "%P")},
      {"no lines", Bytes{}, kAdbReadOther, file_entry("", "", 0, 0, "")},
  };
  for (const Case& c : cases) {
    AdbEntry got;
    got.name = "stale";  // decoding starts from a cleared entry
    int r = adb_decode(c.lines.data(), static_cast<int>(c.lines.size() / 50), &got);
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(got, c.want) << c.what;
  }
}

// The field accessors read what adb_decode reads, in place.
TEST(AdbLine, FieldAccessors) {
  // The size bytes 34 12 00 80 read as 0x80001234. With the top bit set, the value shows that the
  // size is unsigned; the explicit length is needed for the zero byte inside.
  const Bytes header = line_of(
      {{3, "DISKMAP"}, {12, "ZIP"}, {16, std::string("\x34\x12\x00\x80", 4)}, {20, "\x6e\x1e"}});
  EXPECT_EQ(adb_header_name(header.data()), "DISKMAP");
  EXPECT_EQ(adb_header_ext(header.data()), "ZIP");
  EXPECT_EQ(adb_header_size(header.data()), 0x80001234u);
  EXPECT_EQ(adb_header_date(header.data()), 0x1e6e);
  // Fields without their NUL: 8 and 3 characters, all 46 of a description.
  const Bytes full = line_of({{3, std::string(9, 'N') + "EXTX"}});
  EXPECT_EQ(adb_header_name(full.data()), "NNNNNNNN");
  EXPECT_EQ(adb_header_ext(full.data()), "EXT");
  const Bytes desc = line_of({{0, "\x01"}, {3, "\x07"}, {4, std::string(46, 'z')}});
  EXPECT_EQ(adb_line_number(desc.data()), 7);
  EXPECT_EQ(adb_description_text(desc.data()), std::string(46, 'z'));
  const Bytes pct = line_of({{0, "\x02"}, {3, std::string(47, 'p')}});
  EXPECT_EQ(adb_percent_text(pct.data()), std::string(47, 'p'));
  // The 'x' lies at byte 43, just behind the 39 characters of a text half, and must not be read as
  // part of it.
  const Bytes half = line_of({{0, "\x03"}, {3, "\x01"}, {4, std::string(39, 'h') + "x"}});
  EXPECT_EQ(adb_line_number(half.data()), 1);
  EXPECT_EQ(adb_text_half(half.data()), std::string(39, 'h'));
}

// The two forms differ only when the extension is empty: the DOS name keeps its dot, "README.",
// while the file name drops it. An entry with neither name nor extension gives "." and an empty
// string.
TEST(AdbLine, EntryNames) {
  struct Case {
    const char *name, *ext, *dos, *file;
  } cases[] = {
      {"DISKMAP", "ZIP", "DISKMAP.ZIP", "DISKMAP.ZIP"},
      {"README", "", "README.", "README"},
      {"", "", ".", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(adb_dos_name(c.name, c.ext), c.dos) << c.name;
    EXPECT_EQ(adb_file_name(c.name, c.ext), c.file) << c.name;
    // The overload that fills a string must replace what the string held. The old content is
    // longer than any of the results, so a leftover tail would be seen.
    std::string reused = "a longer name before";
    adb_dos_name(c.name, c.ext, &reused);
    EXPECT_EQ(reused, c.dos) << c.name;
    // 13 bytes hold the longest name: 8 characters, the dot, 3 characters and the NUL. The filler
    // shows that the function writes the NUL itself, and the returned length does not count it.
    char buf[13];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(adb_dos_name(c.name, c.ext, buf), std::strlen(c.dos)) << c.name;
    EXPECT_STREQ(buf, c.dos) << c.name;
  }
}

// ---- Grouping ------------------------------------------------------------

struct G {
  // Counted in lines, not bytes: the group starts at byte first * 50 of the image.
  size_t first;
  int count;
  // Set when the first line of the group has type 4. A type 4 line further inside a group does not
  // set it.
  bool skip;
  // Marks the group that continues a run already cut at 50 lines, not the full group before it.
  bool overflow;
  bool operator==(const G&) const = default;
};

std::vector<G> groups_of(const Bytes& image) {
  std::vector<G> out;
  for (const AdbGroup& g : adb_split_groups(image.data(), image.size())) {
    out.push_back({g.first, g.count, g.skip, g.overflow});
  }
  return out;
}

// Groups are compared as text so that a failure prints them, for example "(0,2,skip)(2,3)" for a
// skipped group of two lines followed by a group of three.
std::string show(const std::vector<G>& gs) {
  std::string s;
  for (const G& g : gs) {
    s += "(" + std::to_string(g.first) + "," + std::to_string(g.count) + (g.skip ? ",skip" : "") +
         (g.overflow ? ",overflow" : "") + ")";
  }
  return s;
}

Bytes lines(const AdbEntry& e, uint16_t seq) { return encode(e, seq); }

// Makes a bare line of any type, including types the encoder refuses. A negative type wraps to a
// byte, -3 becoming 0xFD.
Bytes typed(int type, uint16_t seq) {
  Bytes b(kAdbLineSize, 0);
  b[0] = static_cast<unsigned char>(type);
  b[1] = seq & 0xFF;
  b[2] = seq >> 8;
  return b;
}

TEST(AdbGroup, Rule) {
  AdbEntry f = file_entry("F", "E", 1, 1, "a\nb");  // 3 lines
  AdbEntry p = comment(kAdbPercent, "%x");          // 1 line
  AdbEntry t = comment(kAdbText, "text");           // 2 lines
  struct Case {
    const char* what;
    Bytes image;
    std::vector<G> want;
  };
  // Lines join when the low bytes of their sequence numbers agree, and a header always starts a
  // new group. Numbers 0, 256 and 512 all have the low byte 0, so 3 + 1 + 2 lines become one group
  // of 6, while the header numbered 768 stands apart despite the same low byte.
  const Case cases[] = {
      {"saved entries 0, 1, 2",
       concat({lines(f, 0), lines(p, 1), lines(t, 2)}),
       {{0, 3, false, false}, {3, 1, false, false}, {4, 2, false, false}}},
      {"equal low bytes join unless a header starts the next",
       concat({lines(f, 0), lines(p, 256), lines(t, 512), lines(f, 768)}),
       {{0, 6, false, false}, {6, 3, false, false}}},
      {"percent lines with equal sequence numbers join",
       concat({lines(p, 5), lines(p, 5)}),
       {{0, 2, false, false}}},
      {"type 4 group skipped",
       concat({typed(4, 9), typed(1, 9), lines(f, 10)}),
       {{0, 2, true, false}, {2, 3, false, false}}},
      {"type 4 inside a group joins it",
       concat({lines(f, 1), typed(4, 1)}),
       {{0, 4, false, false}}},
      {"bad type bytes join by sequence",
       concat({typed(-3, 2), typed(100, 2), typed(0, 2)}),
       {{0, 2, false, false}, {2, 1, false, false}}},
      {"empty file", Bytes{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(groups_of(c.image)), show(c.want)) << c.what;
  }
}

TEST(AdbGroup, IncompleteLastLineIsIgnored) {
  AdbEntry f = file_entry("F", "E", 1, 1, "a");
  Bytes image = concat({lines(f, 0), lines(f, 1)});
  // The tail is the start of a line with sequence number 1, the number of the last group. If it
  // were counted as a line, that group would grow from 2 lines to 3.
  for (size_t extra : {1u, 25u, 49u}) {
    Bytes img = image;
    Bytes tail = typed(1, 1);
    img.insert(img.end(), tail.begin(), tail.begin() + extra);
    EXPECT_EQ(show(groups_of(img)), show({{0, 2, false, false}, {2, 2, false, false}})) << extra;
  }
  // A file shorter than one line holds nothing.
  Bytes piece(30, 1);
  EXPECT_TRUE(groups_of(piece).empty());
}

TEST(AdbGroup, RunOf60LinesIsCutAt50) {
  Bytes image = typed(0, 3);
  // With the header line this makes a run of 60 lines with one sequence number, which is split
  // into 50 and 10.
  for (int i = 0; i < 59; ++i) {
    Bytes d = typed(1, 3);
    image.insert(image.end(), d.begin(), d.end());
  }
  Bytes next = lines(file_entry("N", "", 0, 0, ""), 4);
  image.insert(image.end(), next.begin(), next.end());
  EXPECT_EQ(show(groups_of(image)),
            show({{0, 50, false, false}, {50, 10, false, true}, {60, 2, false, false}}));
  // A group of exactly 50 lines followed by a new entry is not an overflow.
  Bytes exact(image.begin(), image.begin() + 50 * 50);
  exact.insert(exact.end(), next.begin(), next.end());
  EXPECT_EQ(show(groups_of(exact)), show({{0, 50, false, false}, {50, 2, false, false}}));
}

// The second argument limits how far the function looks. With 0 lines available it must return 0
// without reading the first line.
TEST(AdbGroup, GroupLengthStopsAtAvailable) {
  Bytes image = concat({typed(0, 1), typed(1, 1), typed(1, 1)});
  EXPECT_EQ(adb_group_length(image.data(), 3), 3);
  EXPECT_EQ(adb_group_length(image.data(), 2), 2);
  EXPECT_EQ(adb_group_length(image.data(), 0), 0);
}

TEST(AdbGroup, UploadLinesAppendedAfterTheDatabase) {
  // An area saved with one entry (sequence 0) and an upload file whose first
  // entry is a text line with sequence 0: the text joins the entry above.
  Bytes db = lines(file_entry("A", "ZIP", 1, 1, "desc"), 0);
  Bytes up =
      concat({lines(comment(kAdbText, "note"), 0), lines(file_entry("B", "ZIP", 2, 2, "x"), 100)});
  Bytes image = concat({db, up});
  EXPECT_EQ(show(groups_of(image)), show({{0, 4, false, false}, {4, 2, false, false}}));
}

TEST(AdbGroupKey, IgnoresOnlyTheSequenceNumbers) {
  // The arrays are not initialised, so equal keys also need the put functions to leave no chance
  // bytes in the parts of a line that the key covers.
  unsigned char a[2 * kAdbLineSize], b[2 * kAdbLineSize];
  adb_put_header(a, 7, "FOO", "ZIP", 10, 0x206F);
  adb_put_description(a + kAdbLineSize, 7, 0, "text");
  // 300 is 0x012C, so it differs from 7 in both bytes of the sequence number, and the key has to
  // leave out both.
  adb_put_header(b, 300, "FOO", "ZIP", 10, 0x206F);
  adb_put_description(b + kAdbLineSize, 300, 0, "text");
  EXPECT_EQ(adb_group_key(a, 2), adb_group_key(b, 2));
  EXPECT_EQ(adb_group_key(a, 2).size(), 100u);
  // The sequence bytes are set to zero and not removed, so the key keeps the full 50 bytes for
  // each line.
  EXPECT_EQ(adb_group_key(a, 2)[1], 0);
  adb_put_description(b + kAdbLineSize, 300, 0, "texT");
  EXPECT_NE(adb_group_key(a, 2), adb_group_key(b, 2));
  EXPECT_NE(adb_group_key(a, 1), adb_group_key(a, 2));
}

}  // namespace
}  // namespace yorl
