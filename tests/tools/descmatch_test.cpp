// The description matcher: names and descriptions taken from the lines of
// the description file (its four heading lines included), matching against
// the loaded table, the rewrite of the file, batches, and the failures.
#include "tools/descmatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/session.h"
#include "db/desc_store.h"
#include "db/file_table.h"
#include "platform/dos_file.h"
#include "platform/heap.h"
#include "support/entry_table.h"
#include "tools/tools_fixture.h"

namespace yorl {
namespace {

using tooltest::crlf;

// The four heading lines the configuration screen writes.
std::string heading() {
  return std::string(27, ' ') + "YORL Description File\n" + std::string(86, '-') + "\n\n" +
         "FILENAME.EXT  DESCRIPTION (Up to 72 Characters -- Truncated otherwise)\n" +
         std::string(12, '=') + "  " + std::string(72, '=') + "\n";
}

// A file line: the name in columns 1-12, two blanks, the description.
std::string line(const std::string& name, const std::string& desc) {
  std::string s = name;
  s.resize(12, ' ');
  return s + "  " + desc + "\n";
}

TEST(DescLineName, Table) {
  struct Case {
    std::string line;
    std::string want;
  } cases[] = {
      {"FOO.ZIP       A game\n", "FOO.ZIP"},
      {"foo.zip       a game\n", "FOO.ZIP"},
      {"FOO.ZIP\n", "FOO.ZIP"},
      {"FOO.ZIP", "FOO.ZIP"},
      {"A.B\n", "A.B"},
      {"FOO      ZIP  A game\n", "FOO.ZIP"},  // no dot: word and extension
      {"FOO ZIP\n", "FOO.ZIP"},
      {"FOO   Z\n", "FOO.Z"},
      {"FOO          ZIP\n", "FOO"},                // the extension lies beyond 9 characters
      {"README        Some text\n", "README.SOM"},  // a file without extension
      {"NOBLANK\n", "NOBLANK"},
      {"AB.C DE.F GHIJ\n", "AB.CDE.FGHI"},  // text within 13 columns stays in the name
      {"FOO.ZIPXXXXXXYYYY\n", "FOO.ZIPXXXXXX"},
      {"  FOO.ZIP     x\n", "FOO.ZIP"},
      {"\n", ""},
      {"", ""},
      {"VERYLONGNAMEOFAFILE   EXT\n", "VERYLONGNAMEO"},
      // The heading lines.
      {std::string(27, ' ') + "YORL Description File\n", ""},
      {std::string(86, '-') + "\n", std::string(13, '-')},
      {"FILENAME.EXT  DESCRIPTION (Up to 72 Characters -- Truncated otherwise)\n", "FILENAME.EXT"},
      {std::string(12, '=') + "  " + std::string(72, '=') + "\n", std::string(12, '=') + "."},
  };
  for (const Case& c : cases) EXPECT_EQ(desc_line_name(c.line), c.want) << "[" << c.line << "]";
}

TEST(DescLineText, Table) {
  const std::string seventy_two(72, 'x');
  struct Case {
    std::string line;
    std::string want;
  } cases[] = {
      {"FOO.ZIP       A game\n", "A game"},
      {"FOO.ZIP       A game   \n", "A game"},
      {"FOO.ZIP           Later start\n", "Later start"},
      {"FOO.ZIP      XStarts in 15\n", "Starts in 15"},  // column 14 is not looked at
      {"FOO.ZIP\n", ""},
      {"FOO.ZIP       \n", ""},
      {"FOO.ZIP" + std::string(65, ' ') + "Z\n", "Z"},           // from column 73
      {"FOO.ZIP" + std::string(70, ' ') + "Far\n", "     Far"},  // 15-72 blank: from 73
      {"FOO.ZIP       " + seventy_two + "CUT\n", seventy_two},
      {"FOO.ZIP       " + std::string(71, 'y') + " z\n", std::string(71, 'y')},
      {"FOO.ZIP       no line feed", "no line feed"},
  };
  for (const Case& c : cases) EXPECT_EQ(desc_line_text(c.line), c.want) << "[" << c.line << "]";
}

class AddDescTest : public tooltest::ToolsTest {
 protected:
  void SetUp() override {
    tooltest::ToolsTest::SetUp();
    set_areas({tooltest::make_area("Games")});
    area[0]->set_num_files(0);
    Current_Area = 0;
    Areanumber = 0;
    Settings.Desc_File = "C:\\DESCS.TXT";
    Settings.Def_Desc = "No description given";
  }
  int entry(const char* name, const char* ext, const char* desc, uint16_t listed = 1,
            uint8_t type = kEntryFile) {
    return test::add_bare_entry(s, name, ext, desc, listed, type);
  }
  std::string text_of(int i) { return test::text_of(s, i); }
  void put_desc_file(const std::string& text) { ASSERT_TRUE(board_.write("DESCS.TXT", text)); }
  std::string desc_file() { return board_.read("DESCS.TXT"); }
};

TEST_F(AddDescTest, MatchesEmptyAndDefaultDescriptionsAndRewritesTheFile) {
  put_desc_file(crlf(heading() + line("foo.zip", "Foo, the Game of the Year") +
                     line("BAR.ZIP", "Never used") + "\n" + line("DEF.ARJ", "Was default") +
                     "   indented remark\n" + line("NEW.LZH", "Found on disk") +
                     line("OTHER.ZIP", "Nobody has it") + line("FOO.ZIP", "Second line")));
  const int foo = entry("FOO", "ZIP", "");
  const int bar = entry("BAR", "ZIP", "Kept as it is");
  const int def = entry("DEF", "ARJ", "No description given");
  const int fresh = entry("NEW", "LZH", nullptr, 0);
  const int text = entry("", "", "", 1, kEntryText);
  const int nodesc = entry("GONE", "ZIP", "");

  EXPECT_EQ(add_desc(s), 3);
  EXPECT_EQ(text_of(foo), "Foo, the Game of the Year");
  EXPECT_EQ(text_of(bar), "Kept as it is");
  EXPECT_EQ(text_of(def), "Was default");
  EXPECT_EQ(text_of(fresh), "Found on disk");
  EXPECT_EQ(file[fresh]->listed, 1);
  EXPECT_EQ(area[0]->num_files(), 1) << "the unlisted entry counts as a file now";
  EXPECT_EQ(text_of(text), "");
  EXPECT_EQ(text_of(nodesc), "");

  // Used lines, empty lines and lines that begin with a blank are gone (the
  // first heading line with them); the second line for FOO.ZIP stays.
  EXPECT_EQ(desc_file(),
            crlf(std::string(86, '-') + "\n" +
                 "FILENAME.EXT  DESCRIPTION (Up to 72 Characters -- Truncated otherwise)\n" +
                 std::string(12, '=') + "  " + std::string(72, '=') + "\n" +
                 line("BAR.ZIP", "Never used") + line("OTHER.ZIP", "Nobody has it") +
                 line("FOO.ZIP", "Second line")));
}

TEST_F(AddDescTest, NothingAddedLeavesTheFileByteForByte) {
  const std::string before =
      crlf(heading() + line("OTHER.ZIP", "Nobody has it") + "\n   indented\n") + "tail no eol";
  put_desc_file(before);
  entry("FOO", "ZIP", "");
  entry("BAR", "ZIP", "Kept");
  EXPECT_EQ(add_desc(s), 0);
  EXPECT_EQ(desc_file(), before);
}

TEST_F(AddDescTest, HeadingLineNamesFilenameExt) {
  put_desc_file(crlf(heading()));
  const int i = entry("FILENAME", "EXT", "");
  EXPECT_EQ(add_desc(s), 1);
  EXPECT_EQ(text_of(i), "DESCRIPTION (Up to 72 Characters -- Truncated\notherwise)");
}

TEST_F(AddDescTest, LongDescriptionIsCutAt72AndWrappedAt45) {
  const std::string desc =
      "An adventure in the caves below the old harbour town with many puzzles and more beyond";
  put_desc_file(crlf(line("CAVE.ZIP", desc)));
  const int i = entry("CAVE", "ZIP", "");
  EXPECT_EQ(add_desc(s), 1);
  EXPECT_EQ(text_of(i),
            "An adventure in the caves below the old\n"
            "harbour town with many puzzles a");  // the 72nd character ends it
  EXPECT_EQ(desc_file(), "");
}

TEST_F(AddDescTest, ShortUsedLineDoesNotTouchTheNextOne) {
  // "A.B" has fewer characters than the mark; the mark must not run into the
  // line feed and the next line.
  put_desc_file(crlf("A.B\n" + line("KEEP.ZIP", "Stays")));
  const int i = entry("A", "B", "");
  EXPECT_EQ(add_desc(s), 1);
  EXPECT_EQ(text_of(i), "");
  EXPECT_EQ(file[i]->listed, 1);
  EXPECT_EQ(desc_file(), crlf(line("KEEP.ZIP", "Stays")));
}

TEST_F(AddDescTest, FileWithLineFeedsOnly) {
  put_desc_file(line("FOO.ZIP", "Unix made") + line("BAR.ZIP", "Left"));
  const int i = entry("FOO", "ZIP", "");
  EXPECT_EQ(add_desc(s), 1);
  EXPECT_EQ(text_of(i), "Unix made");
  // The lines kept keep their own line ends.
  EXPECT_EQ(desc_file(), line("BAR.ZIP", "Left"));
}

// A NUL is a character of its line: it neither ends the line nor joins it
// to the next, and a Ctrl-Z ends what is matched while the rest is kept.
TEST_F(AddDescTest, NulAndCtrlZ) {
  static const char kNul[] = "ZERO.ZIP      a \0 in it\r\n";
  const std::string nul(kNul, sizeof kNul - 1);
  const std::string rest = "\x1A" + crlf(line("LATE.ZIP", "Behind the end"));
  put_desc_file(nul + crlf(line("BAR.ZIP", "Found")) + rest);
  const int bar = entry("BAR", "ZIP", "");
  const int late = entry("LATE", "ZIP", "");
  EXPECT_EQ(add_desc(s), 1);
  EXPECT_EQ(text_of(bar), "Found");
  EXPECT_EQ(text_of(late), "");
  EXPECT_EQ(desc_file(), nul + rest);
}

TEST_F(AddDescTest, OverlongLineIsOneLine) {
  // The characters after the 199th of a line are not a line of their own.
  std::string longline = line("LONG.ZIP", std::string(183, 'x'));
  longline.pop_back();
  ASSERT_EQ(longline.size(), 197u);
  longline += "  FOO.ZIP       Wrong\n";
  put_desc_file(crlf(longline + line("FOO.ZIP", "Right")));
  const int i = entry("FOO", "ZIP", "");
  EXPECT_EQ(add_desc(s), 1);
  EXPECT_EQ(text_of(i), "Right");
  EXPECT_EQ(desc_file(), crlf(longline));
}

TEST_F(AddDescTest, TwelveHundredLinesInThreeBatches) {
  std::string text;
  for (int n = 0; n < 1200; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.ZIP", n);
    text += line(name, "Number " + std::to_string(n));
  }
  // A second line for F0010 in the third batch.
  text += line("F0010.ZIP", "Late");
  put_desc_file(crlf(text));
  const int a = entry("F0010", "ZIP", "");
  const int b = entry("F0700", "ZIP", "");
  const int c = entry("F1199", "ZIP", "");
  const int d = entry("F0499", "ZIP", "");
  const int e = entry("F0500", "ZIP", "");
  EXPECT_EQ(add_desc(s), 5);
  EXPECT_EQ(text_of(a), "Number 10");
  EXPECT_EQ(text_of(b), "Number 700");
  EXPECT_EQ(text_of(c), "Number 1199");
  EXPECT_EQ(text_of(d), "Number 499");
  EXPECT_EQ(text_of(e), "Number 500");
  const std::string after = desc_file();
  EXPECT_EQ(after.find("F0700.ZIP"), std::string::npos);
  EXPECT_EQ(after.find("F0010.ZIP     Number"), std::string::npos);
  EXPECT_NE(after.find(crlf(line("F0010.ZIP", "Late"))), std::string::npos);
  EXPECT_NE(after.find(crlf(line("F0011.ZIP", "Number 11"))), std::string::npos);
  size_t removed = 0;
  for (int n : {10, 700, 1199, 499, 500}) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.ZIP", n);
    removed += crlf(line(name, "Number " + std::to_string(n))).size();
  }
  EXPECT_EQ(after.size(), crlf(text).size() - removed);
}

TEST_F(AddDescTest, MissingFile) {
  const int i = entry("FOO", "ZIP", "");
  EXPECT_EQ(add_desc(s), -1);
  EXPECT_EQ(text_of(i), "");
  Settings.Desc_File.clear();
  EXPECT_EQ(add_desc(s), -1);
}

TEST_F(AddDescTest, NoBufferMemory) {
  const std::string before = crlf(line("FOO.ZIP", "A game"));
  put_desc_file(before);
  const int i = entry("FOO", "ZIP", "");
  platform::set_heap_budget(platform::far_in_use() + kDescBufferBytes - 1);
  EXPECT_EQ(add_desc(s), -2);
  platform::set_heap_budget(0);
  EXPECT_EQ(text_of(i), "");
  EXPECT_EQ(desc_file(), before);
}

TEST_F(AddDescTest, NoRoomForTheTextKeepsTheLine) {
  const std::string before = crlf(line("FOO.ZIP", "A game with a description"));
  put_desc_file(before);
  const int i = entry("FOO", "ZIP", "", 0);
  // Room for the buffer, none for the text.
  platform::set_heap_budget(platform::far_in_use() + kDescBufferBytes);
  EXPECT_EQ(add_desc(s), 0);
  platform::set_heap_budget(0);
  EXPECT_EQ(text_of(i), "");
  EXPECT_EQ(file[i]->listed, 0);
  EXPECT_EQ(desc_file(), before);
}

TEST_F(AddDescTest, RewriteFailureKeepsTheMarkedFile) {
  put_desc_file(crlf(line("FOO.ZIP", "A game") + line("BAR.ZIP", "Other")));
  const int i = entry("FOO", "ZIP", "");
  platform::safe_writer_fail_after(0);
  EXPECT_EQ(add_desc(s), 1);
  platform::safe_writer_fail_after(-1);
  EXPECT_EQ(text_of(i), "A game");
  EXPECT_EQ(desc_file(), crlf("**********    A game\n" + line("BAR.ZIP", "Other")));
  // A later run does not hand the used line out again.
  file[i]->desc_len = 0;
  desc_put(s, i, "");
  EXPECT_EQ(add_desc(s), 0);
  EXPECT_EQ(text_of(i), "");
}

TEST_F(AddDescTest, ProgressBoxIsRestored) {
  std::vector<std::string> before;
  for (int row = 10; row <= 15; ++row)
    before.push_back(test::screen_row(row) + test::screen_attr_row(row));
  put_desc_file(crlf(line("FOO.ZIP", "A game")));
  entry("FOO", "ZIP", "");
  EXPECT_EQ(add_desc(s), 1);
  for (int row = 10; row <= 15; ++row)
    EXPECT_EQ(test::screen_row(row) + test::screen_attr_row(row), before[row - 10]) << row;
}

}  // namespace
}  // namespace yorl
