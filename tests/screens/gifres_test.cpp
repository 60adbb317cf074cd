// GIF resolution tagging: header decoding (GIF87a/GIF89a, damaged and
// truncated headers), the format's placeholders, the tag decision, the
// 45-column rewrap, the run over a loaded area, and the format screen.
#include "tools/gifres.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/session.h"
#include "db/desc_store.h"
#include "db/file_table.h"
#include "platform/heap.h"
#include "screens/gifres_form.h"
#include "support/entry_table.h"
#include "tools/tools_fixture.h"
#include "ui/help.h"

namespace yorl {
namespace {

// The first bytes of a GIF file: signature and version, logical screen
// width and height (little-endian), packed flags, background, aspect, then
// filler up to `total` bytes.
std::string gif(const std::string& sig, int w, int h, int flags, size_t total = 20) {
  // The signature is padded or cut to six bytes so that the width starts at offset 6 whatever the
  // caller passes; the flags byte then lies at offset 10.
  std::string b = sig;
  b.resize(6, ' ');
  // Each size goes out low byte first: 640 is 0x0280, so it becomes 0x80, 0x02. The two zeros
  // after the flags are the background and aspect bytes.
  for (int v : {w & 0xFF, (w >> 8) & 0xFF, h & 0xFF, (h >> 8) & 0xFF, flags, 0, 0})
    b += static_cast<char>(v);
  while (b.size() < total) b += static_cast<char>(0x2C);
  // This also shortens: a total of 11 ends just after the flags byte, and 10 or less loses it,
  // which is how the truncated headers are made.
  b.resize(total);
  return b;
}

// Hands over the exact length of the string, so a short one tests the decoder's own length check.
int header(const std::string& bytes, GifInfo* info) {
  return gif_header_info(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), info);
}

// An exponent of zero or below gives 1, even for base 0, while a negative base keeps its sign for
// odd exponents (-2 cubed is -8).
TEST(Ipow, Table) {
  struct Case {
    int32_t base, exp, want;
  } cases[] = {{2, 0, 1}, {2, 1, 2},  {2, 8, 256}, {10, 3, 1000},
               {0, 0, 1}, {3, -1, 1}, {-2, 3, -8}};
  for (const Case& c : cases) EXPECT_EQ(ipow(c.base, c.exp), c.want) << c.base << "^" << c.exp;
}

// The colour count is 2 to the power of the low three flag bits plus one: 0xF7 has 7 there and
// gives 256, 0x83 has 3 and gives 16. The top bit does not have to be set, as 0x00 still gives 2
// and 0x01 gives 4.
TEST(GifHeader, ResolutionsAndColourDepths) {
  struct Case {
    std::string bytes;
    uint32_t w, h, c;
  } cases[] = {
      {gif("GIF87a", 640, 480, 0xF7), 640, 480, 256},
      {gif("GIF89a", 320, 200, 0x83), 320, 200, 16},
      {gif("GIF89a", 1024, 768, 0x00), 1024, 768, 2},  // table size 0: 2 colours
      {gif("GIF87a", 800, 600, 0x80 | 0x70 | 0x05), 800, 600, 64},
      {gif("GIF89a", 65535, 1, 0xF8), 65535, 1, 2},  // only the low 3 bits count
      {gif("GIF89a", 0x1234, 0x0102, 0x01), 0x1234, 0x0102, 4},
      {gif("GIF99z", 16, 16, 0x02), 16, 16, 8},            // the version is not looked at
      {gif("GIF87a", 640, 480, 0xF7, 11), 640, 480, 256},  // just the flags byte
  };
  for (const Case& c : cases) {
    GifInfo info;
    ASSERT_EQ(header(c.bytes, &info), 0) << c.bytes.substr(0, 6) << " " << c.w;
    EXPECT_EQ(info.width, c.w) << c.bytes.substr(0, 6) << " " << c.w;
    EXPECT_EQ(info.height, c.h) << c.w;
    EXPECT_EQ(info.colours, c.c) << c.w;
  }
}

// Eleven bytes are the least a header needs, and the three letters must be upper case. A failure
// must also leave the caller's GifInfo as it was.
TEST(GifHeader, DamagedOrTruncatedGivesMinusOne) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"signature only", "GIF89a"},
      {"cut before the flags", gif("GIF89a", 640, 480, 0xF7, 10)},
      {"not a GIF", gif("PK\x03\x04zz", 640, 480, 0xF7)},
      {"lower-case signature", gif("gif89a", 640, 480, 0xF7)},
      {"JPEG", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00", 15)},
  };
  for (const Case& c : cases) {
    GifInfo info;
    // A marker no case would decode to, so a partial write before the failure would show.
    info.width = 7;
    EXPECT_EQ(header(c.bytes, &info), -1) << c.what;
    EXPECT_EQ(info.width, 7u) << c.what << ": the result is left alone";
  }
  GifInfo info;
  // A null buffer is refused even though the length claims 20 bytes.
  EXPECT_EQ(gif_header_info(nullptr, 20, &info), -1);
}

// A single letter in braces is a placeholder, in either case. A letter other than W, H, C and D
// repeats the value of the placeholder before it, so "{W}x{H} {q}{q}" ends in 480480; with none
// before it, it stands for width, height and colours joined by "x".
TEST(GifFormat, Placeholders) {
  const GifInfo pic{640, 480, 256};
  struct Case {
    const char* format;
    const char* desc;
    const char* want;
  } cases[] = {
      {"{W}x{H}x{C} - {D}", "Sunset", "640x480x256 - Sunset"},
      {"{w}x{h}x{c} - {d}", "Sunset", "640x480x256 - Sunset"},
      {"{D} ({W}x{H})", "Sunset", "Sunset (640x480)"},
      {"{W}", "Sunset", "640"},
      {"{H}/{C}", "", "480/256"},
      {"Res: {W}x{H}", "x", "Res: 640x480"},
      {"{X} {D}", "Sunset", "640x480x256 Sunset"},  // other letter first: all three
      {"{H} {Q}", "", "480 480"},                   // other letter: the one before
      {"{D} {Z}", "Sky", "Sky Sky"},
      {"{W}x{H} {q}{q}", "", "640x480 480480"},
      {"{W} {", "", "640 {"},        // an open brace at the end is text
      {"{1} {W}", "", "{1} 640"},    // no letter: text
      {"{WH} {W}", "", "{WH} 640"},  // two letters: text
      {"{}{W}", "", "{}640"},
      {"plain", "Sunset", "plain"},
      {"", "Sunset", ""},
      {"{D}", "two\nlines", "two\nlines"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gif_format_text(c.format, pic, c.desc), c.want) << c.format << " | " << c.desc;
}

// The decision rests on one value. A format starting with W, H or C needs a tag unless the
// description begins with that number, as plain text: "6400 pixels" counts as beginning with 640.
// A format starting with {D} takes the next placeholder instead and looks for its number anywhere
// in the description, falling back to the width. Any other start, or an unclosed brace, gives 0.
TEST(GifFormat, TagDecision) {
  const GifInfo pic{640, 480, 256};
  struct Case {
    const char* format;
    const char* desc;
    int want;
  } cases[] = {
      {"{W}x{H}x{C} - {D}", "Sunset", 1},
      {"{W}x{H}x{C} - {D}", "640x480x256 - Sunset", 0},
      {"{W}x{H}x{C} - {D}", "6400 pixels", 0},  // begins with 640
      {"{W}x{H}x{C} - {D}", "Sunset 640x480", 1},
      {"{w}x{h}", "640 wide", 0},
      {"{H}x{W}", "480 high", 0},
      {"{H}x{W}", "640x480", 1},
      {"{C} colours", "256 colours", 0},
      {"{C} colours", "16 colours", 1},
      {"{D} ({W}x{H})", "Sunset (640x480)", 0},
      {"{D} ({W}x{H})", "Sunset", 1},
      {"{D} ({W}x{H})", "wide 640", 0},  // the width anywhere
      {"{D} {H}", "tall 480", 0},
      {"{D} {H}", "wide 640", 1},
      {"{D} {C}", "256", 0},
      {"{D}", "640", 0},  // nothing after {D}: the width
      {"{D}", "Sunset", 1},
      {"{D} {X}", "640", 0},
      {"Res: {W}x{H}", "Sunset", 0},  // not a placeholder first: never
      {"", "Sunset", 0},
      {"{X}{W}", "Sunset", 0},
      {"{W", "Sunset", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gif_needs_tag(c.format, pic, c.desc), c.want) << c.format << " | " << c.desc;
}

// Line ends turn into blanks and runs of blanks shrink to one, or two after a full stop. A line
// then breaks at the last blank at or before the index equal to the width: in "aaaa bbbb cccc" the
// second blank has index 9, so width 9 keeps both words together and width 8 falls back to the
// blank at 4. Blanks at a break or at the end are dropped, and width 0 changes nothing.
TEST(ResReflow, Table) {
  struct Case {
    std::string in;
    int width;
    std::string want;
  } cases[] = {
      {"short", 45, "short"},
      {"", 45, ""},
      {"one\ntwo", 45, "one two"},
      {"a  b   c", 45, "a b c"},
      {"End.   Next", 45, "End.  Next"},
      {"aaaa bbbb cccc", 9, "aaaa bbbb\ncccc"},  // the blank at the width itself
      {"aaaa bbbb cccc", 10, "aaaa bbbb\ncccc"},
      {"aaaa bbbb cccc", 8, "aaaa\nbbbb\ncccc"},
      {"abcdefghijkl", 5, "abcde\nfghij\nkl"},  // no blank: the word is broken
      {"ab abcdefghijkl", 5, "ab\nabcde\nfghij\nkl"},
      {"tail ", 45, "tail"},
      {"x.  yyyy", 3, "x.\nyyy\ny"},
      {"keep", 0, "keep"},
  };
  for (const Case& c : cases) {
    // Reflowing works in place, so each case gets its own copy.
    std::string s = c.in;
    EXPECT_EQ(res_reflow(s, c.width), 0);
    EXPECT_EQ(s, c.want) << "[" << c.in << "] width " << c.width;
  }
}

// The tag adds 14 characters, making 84. The first line stops at 42, since "picture" would take it
// to 50; the remaining 41 fit on the second.
TEST(ResReflow, SeventyCharactersTaggedInto45ColumnLines) {
  const std::string desc = "A very long description of a picture taken at the harbour on a windy d";
  ASSERT_EQ(desc.size(), 70u);
  std::string s = gif_format_text("{W}x{H}x{C} - {D}", GifInfo{640, 480, 256}, desc);
  res_reflow(s, 45);
  EXPECT_EQ(s,
            "640x480x256 - A very long description of a\n"
            "picture taken at the harbour on a windy d");
  // Walks the result line by line, the last one having no line end, to check the width limit apart
  // from the exact text.
  size_t start = 0;
  while (start <= s.size()) {
    const size_t end = s.find('\n', start);
    const size_t len = (end == std::string::npos ? s.size() : end) - start;
    EXPECT_LE(len, 45u) << s.substr(start, len);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// The run over a loaded area whose files lie in C:\GIFS.
class AddResTest : public tooltest::ToolsTest {
 protected:
  // The area has to exist before its count can be set. The count starts at 0 and adding bare
  // entries does not raise it, so a later 1 comes from the run itself.
  void SetUp() override {
    tooltest::ToolsTest::SetUp();
    board_.mkdirs("GIFS");
    set_areas({tooltest::make_area("Pictures", "", "C:\\GIFS")});
    area[0]->set_num_files(0);
    Current_Area = 0;
    Areanumber = 0;
    Settings.Gifformat = "{W}x{H}x{C} - {D}";
  }
  // Appends an entry; desc nullptr leaves it without text.
  int entry(const char* name, const char* ext, const char* desc, uint16_t listed = 1) {
    return test::add_bare_entry(s, name, ext, desc, listed);
  }
  std::string text_of(int i) { return test::text_of(s, i); }
  // ASSERT_TRUE needs a function returning void; a failure here leaves only this helper, and the
  // test is marked as failed.
  void put_file(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(board_.write("GIFS/" + name, bytes));
  }
};

// Two of the seven entries qualify. LOWER.gif and SUNSET.TXT hold valid headers, so it is the
// extension that rules them out; SHORT.GIF has 9 bytes, below the 11 needed, and FAKE.GIF has the
// wrong signature.
TEST_F(AddResTest, TagsOnceAndLeavesTheRestAlone) {
  put_file("SUNSET.GIF", gif("GIF87a", 640, 480, 0xF7));
  put_file("MONO.GIF", gif("GIF89a", 1024, 768, 0x80));
  put_file("LOWER.gif", gif("GIF89a", 320, 200, 0x83));
  put_file("SHORT.GIF", gif("GIF89a", 320, 200, 0x83, 9));
  put_file("FAKE.GIF", std::string("PK\x03\x04", 4) + std::string(30, 'z'));
  put_file("SUNSET.TXT", gif("GIF87a", 640, 480, 0xF7));
  const int sunset = entry("SUNSET", "GIF", "Sunset");
  const int mono = entry("MONO", "GIF", nullptr, 0);  // found on disk only
  const int lower = entry("LOWER", "gif", "lower case");
  const int missing = entry("GONE", "GIF", "no file");
  const int shortf = entry("SHORT", "GIF", "cut");
  const int fake = entry("FAKE", "GIF", "zip");
  const int txt = entry("SUNSET", "TXT", "text");

  EXPECT_EQ(add_res(s, 0), 2);
  EXPECT_EQ(text_of(sunset), "640x480x256 - Sunset");
  // With no description the format yields "1024x768x2 - ", and the rewrap drops the blank at the
  // end.
  EXPECT_EQ(text_of(mono), "1024x768x2 -");
  EXPECT_EQ(file[mono]->listed, 1);
  EXPECT_EQ(area[0]->num_files(), 1) << "the unlisted file counts now";
  EXPECT_EQ(text_of(lower), "lower case");
  EXPECT_EQ(text_of(missing), "no file");
  EXPECT_EQ(text_of(shortf), "cut");
  EXPECT_EQ(text_of(fake), "zip");
  EXPECT_EQ(text_of(txt), "text");

  // Again: the descriptions begin with the width now.
  EXPECT_EQ(add_res(s, 0), 0);
  EXPECT_EQ(text_of(sunset), "640x480x256 - Sunset");
}

// With {D} first the width is searched for anywhere, so "Harbour 800 wide" passes as tagged
// already and only A.GIF is counted.
TEST_F(AddResTest, DescriptionFirstFormat) {
  Settings.Gifformat = "{D} ({W}x{H})";
  put_file("A.GIF", gif("GIF89a", 800, 600, 0xF7));
  put_file("B.GIF", gif("GIF89a", 800, 600, 0xF7));
  const int a = entry("A", "GIF", "Harbour");
  const int b = entry("B", "GIF", "Harbour 800 wide");
  EXPECT_EQ(add_res(s, 0), 1);
  EXPECT_EQ(text_of(a), "Harbour (800x600)");
  EXPECT_EQ(text_of(b), "Harbour 800 wide");
}

// The old line break becomes a blank before the new ones are placed; otherwise the first line
// would still end after "picture".
TEST_F(AddResTest, LongDescriptionIsRewrapped) {
  put_file("LONG.GIF", gif("GIF87a", 640, 480, 0xF7));
  const int i = entry("LONG", "GIF",
                      "A very long description of a picture\ntaken at the harbour on a windy d");
  EXPECT_EQ(add_res(s, 0), 1);
  EXPECT_EQ(text_of(i),
            "640x480x256 - A very long description of a\n"
            "picture taken at the harbour on a windy d");
}

// Placeholders further on do not help: the format must start with one for a file to be tagged.
TEST_F(AddResTest, PlainTextFormatTagsNothing) {
  Settings.Gifformat = "Res: {W}x{H}";
  put_file("SUNSET.GIF", gif("GIF87a", 640, 480, 0xF7));
  const int i = entry("SUNSET", "GIF", "Sunset");
  EXPECT_EQ(add_res(s, 0), 0);
  EXPECT_EQ(text_of(i), "Sunset");
}

TEST_F(AddResTest, EntryInTheSecondDownloadPath) {
  area[0]->set_text(AreaField::kPath2, "C:\\MORE\\");
  board_.mkdirs("MORE");
  ASSERT_TRUE(board_.write("MORE/SKY.GIF", gif("GIF89a", 100, 50, 0x81)));
  const int i = entry("SKY", "GIF", "");
  // Paths count from 0, so 1 selects the second one. It is given with a closing backslash, unlike
  // the first, and both forms must lead to the file.
  file[i]->path = 1;
  EXPECT_EQ(add_res(s, 0), 1);
  EXPECT_EQ(text_of(i), "100x50x4 -");
}

TEST_F(AddResTest, NoRoomKeepsTheDescriptionButCounts) {
  put_file("SUNSET.GIF", gif("GIF87a", 640, 480, 0xF7));
  const int i = entry("SUNSET", "GIF", "Sunset", 0);
  // Setting the budget to what is already in use makes further allocations fail, so the new text
  // cannot be stored. The entry is still counted and marked as listed; the return value is
  // therefore not the number of texts changed.
  platform::set_heap_budget(platform::far_in_use());
  EXPECT_EQ(add_res(s, 0), 1);
  platform::set_heap_budget(0);
  EXPECT_EQ(text_of(i), "Sunset");
  EXPECT_EQ(file[i]->listed, 1);
}

// Both characters and attributes of rows 10 to 15 are compared, as a box put back with the wrong
// colours would pass a check of the text alone.
TEST_F(AddResTest, ProgressBoxIsRestored) {
  std::vector<std::string> before;
  for (int row = 10; row <= 15; ++row)
    before.push_back(test::screen_row(row) + test::screen_attr_row(row));
  put_file("SUNSET.GIF", gif("GIF87a", 640, 480, 0xF7));
  entry("SUNSET", "GIF", "Sunset");
  EXPECT_EQ(add_res(s, 0), 1);
  for (int row = 10; row <= 15; ++row)
    EXPECT_EQ(test::screen_row(row) + test::screen_attr_row(row), before[row - 10]) << row;
}

class SetResTest : public test::ScreenTest {
 protected:
  Session& s = program_session();

 protected:
  // The format is set afresh before each test because set_res writes its result into the settings.
  void SetUp() override {
    test::ScreenTest::SetUp();
    Settings.Gifformat = "{W}x{H}x{C} - {D}";
  }
};

// CTRL-DEL empties the field first, so the typed format replaces the old one. The return value is
// 0 after F10 and after ESC alike, so the outcome shows only in Settings.Gifformat.
TEST_F(SetResTest, ScreenAndF10KeepsTheEdit) {
  open("SNAP CTRL-DEL \"{D} ({W}x{H})\" SNAP F10");
  EXPECT_EQ(set_res(s), 0);
  EXPECT_TRUE(test::snap_matches_golden(1, "tools", "setres_screen"));
  EXPECT_TRUE(test::snap_matches_golden(2, "tools", "setres_typed"));
  EXPECT_EQ(Settings.Gifformat, "{D} ({W}x{H})");
  EXPECT_EQ(test::screen_row(13), std::string(80, ' ')) << "the screen is put back";
}

// If ENTER closed the screen, "{W}" would be kept; the old format coming back shows that ESC was
// still read by the same edit.
TEST_F(SetResTest, EnterKeepsEditingEscPutsTheOldFormatBack) {
  open("CTRL-DEL \"{W}\" ENTER ESC");
  EXPECT_EQ(set_res(s), 0);
  EXPECT_EQ(Settings.Gifformat, "{W}x{H}x{C} - {D}");
}

// The typed text is 18 characters up to the blank after {D} plus seven digits, so just the 7 is
// lost.
TEST_F(SetResTest, TwentyFiveCharactersAreCutTo24) {
  open("CTRL-DEL \"{W}x{H}x{C} - {D} 1234567\" F10");
  EXPECT_EQ(set_res(s), 0);
  EXPECT_EQ(Settings.Gifformat, "{W}x{H}x{C} - {D} 123456");
  EXPECT_EQ(Settings.Gifformat.size(), 24u);
}

TEST_F(SetResTest, HelpTopicIsPoppedAgain) {
  // Puts a known topic on top, so a topic left behind by set_res would show in the number and the
  // name. The pophelp at the end removes this one again.
  pushhelp("fileman.hlp");
  const int16_t before = Help;
  open("F10");
  set_res(s);
  EXPECT_EQ(Help, before);
  EXPECT_STREQ(help_topic(Help), "fileman.hlp");
  pophelp();
}

}  // namespace
}  // namespace yorl
