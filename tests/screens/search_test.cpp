// The text search: the conference search over area names, descriptions,
// paths and entries with its report file's exact text, the search within
// the loaded area (first hit, next hit, another area), empty and cancelled
// input, ESC between areas, and the input box on screen.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "db/area_db.h"
#include "db/entry_name.h"
#include "screens/search_screen.h"
#include "tools/tools_fixture.h"

namespace yorl::tooltest {
namespace {

class SearchTest : public ToolsTest {
 protected:
  // A conference with hits of every kind for "zip".
  void zip_board() {
    set_areas({make_area("Zip Utilities", "Packers and unpackers", "C:\\FILES\\UTIL"),
               make_area("Text Files", "Guides, lists and the PKZIP manual", "C:\\FILES\\ZIPS"),
               make_area("Pictures", "Nothing here", "C:\\FILES\\GIF")});
    write_db(0, Db().file("FOO", "ZIP", 0, {"PKZIP 2.04g archive"})
                    .file("README", "TXT", 0, {"Read this first"})
                    .text("Files packed with zip below"));
    write_db(1, Db().file("GUIDE", "TXT", 0, {"A long guide to the BBS world", "and to Zip"}));
    // Area 3 has no database: its fields are still searched (no hit here).
  }
};

// File numbers are positions in the sorted table (the comment line sorts
// first).
TEST_F(SearchTest, ConferenceSearchReportExactText) {
  open("\"ZiP\" ENTER");
  zip_board();
  const uint16_t newest = dos_date(2026, 12, 1);
  area[0]->set_newest_date(newest);
  EXPECT_EQ(search(s, -2), 7);
  EXPECT_STREQ(Search_Text, "zip");
  const std::string want = crlf(
      "@ /title=\"Matches found for:  zip\"\n\n"
      "Area #1 Name:  Zip Utilities\n"
      "Area #1, File #1 Description:\n    zip below\n"
      "Area #1, File #2 Filename:  FOO.ZIP\n"
      "Area #1, File #2 Description:\n    ZIP 2.04g archive\n"
      "Area #2 Description:  ZIP manual\n"
      "Area #2 Path:  c:\\files\\zips\n"
      "Area #2, File #1 Description:\n    Zip\n");
  EXPECT_EQ(report(), want);
  // Nothing stays loaded, and the areas' newest dates are not disturbed by
  // loading them without the disk scan.
  EXPECT_EQ(Number_Files, 0);
  EXPECT_EQ(Current_Area, -1);
  EXPECT_EQ(area[0]->newest_date(), newest);
}

// Hits are numbered by the place the area's sort gives the entry, whatever
// the sort: each case's report is checked against the area loaded and
// sorted as the File Manager shows it. The cases cover few hits and many
// (more than the search counts places for), entries equal under the sort
// (same extension), comment lines, a description sort and no sort; the
// entries' texts and names leave the hits in every part of the order.
TEST_F(SearchTest, HitsAreNumberedByTheirSortedPlaceUnderEverySort) {
  struct Case {
    const char* what;
    int key1, order1, key2, order2;
    const char* text;
  };
  const Case cases[] = {
      {"name, one hit", 0, 0, 1, 0, "kiwi"},
      {"date falling, two hits", 2, 1, 0, 0, "fig"},
      {"size, then unsorted", 3, 0, 5, 0, "melon"},
      {"extension twice: ties", 1, 0, 1, 0, "pear"},
      {"name, every entry", 0, 1, 1, 0, "fruit"},
      {"description", 4, 0, 0, 0, "fig"},
      {"unsorted", 5, 0, 5, 0, "fruit"},
  };
  const char* const kNames[] = {"PEAR", "APPLE", "KIWI",  "FIG",     "MELON", "PLUM",
                                "DATE", "LIME",  "PEACH", "FIGTREE", "GRAPE", "MANGO"};
  const char* const kExts[] = {"ZIP", "TXT", "ZIP", "ARJ", "TXT", "ZIP",
                               "ARJ", "ZIP", "TXT", "ZIP", "ARJ", "TXT"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_tables();
    arealist rec = make_area("Fruit");
    rec.set_sort(c.key1, c.order1, c.key2, c.order2);
    set_areas({rec});
    Db db;
    db.text("The fruit list");
    for (int k = 0; k < 12; ++k) {
      db.file(kNames[k], kExts[k], 100u + static_cast<uint32_t>((k * 37) % 11) * 10,
              dos_date(1990 + (k * 5) % 12, 1 + k % 12, 1 + k),
              {std::string("A fruit: ") + kNames[k] + (k % 4 == 0 ? " and a pear" : "")});
    }
    write_db(0, db);
    // What the File Manager shows: the area loaded and sorted.
    ASSERT_GE(readfilelist(s, 0, 0), 0);
    std::vector<std::string> want_lines;
    std::strcpy(Search_Text, c.text);
    for (int i = 0; i < Number_Files; ++i) {
      std::string name = entry_dos_name(file[i]);
      std::string lower_name = name;
      for (char& ch : lower_name) ch = static_cast<char>(std::tolower(ch));
      if (lower_name.find(c.text) != std::string::npos)
        want_lines.push_back("Area #1, File #" + std::to_string(i + 1) + " Filename:  " + name);
    }
    freefilelist(s);
    Current_Area = -1;
    open(std::string("\"") + c.text + "\" ENTER");
    ASSERT_GT(search(s, -2), 0);
    const std::string rep = report();
    for (const std::string& line : want_lines)
      EXPECT_NE(rep.find(line + "\r\n"), std::string::npos) << line << "\n" << rep;
    // Every hit of an entry is numbered as its name hit would be: the
    // numbers of the description lines follow the sorted order too.
    int last = 0;
    for (size_t at = rep.find("File #"); at != std::string::npos; at = rep.find("File #", at + 1)) {
      const int number = std::atoi(rep.c_str() + at + 6);
      EXPECT_GE(number, last) << rep;
      last = number;
    }
  }
}

TEST_F(SearchTest, DescriptionHitIsShownFromTheHitOnOneLine) {
  open("\"world\" ENTER");
  zip_board();
  EXPECT_EQ(search(s, -2), 1);
  EXPECT_EQ(report(), crlf("@ /title=\"Matches found for:  world\"\n\n"
                           "Area #2, File #1 Description:\n    world and to Zip\n"));
}

TEST_F(SearchTest, LongHitsAreCut) {
  open("\"x\" ENTER");
  const std::string desc(60, 'x');
  set_areas({make_area("Q", desc)});
  write_db(0, Db().file("Q", "Q", 0, {std::string(45, 'x'), std::string(45, 'x')}));
  EXPECT_EQ(search(s, -2), 2);
  EXPECT_EQ(report(), crlf("@ /title=\"Matches found for:  x\"\n\n"
                           "Area #1 Description:  " +
                           std::string(50, 'x') +
                           "\n"
                           "Area #1, File #1 Description:\n    " +
                           std::string(45, 'x') + " " + std::string(24, 'x') + "\n"));
}

TEST_F(SearchTest, NoHitShowsThePopupAndNoReport) {
  open("\"nowhere\" ENTER");
  zip_board();
  EXPECT_EQ(search(s, -2), 0);
  EXPECT_EQ(report(), crlf("@ /title=\"Matches found for:  nowhere\"\n\n"));
}

TEST_F(SearchTest, EmptyOrCancelledTextSearchesNothing) {
  zip_board();
  std::strcpy(Search_Text, "old");
  open("ESC");
  EXPECT_EQ(search(s, -1), -2);
  EXPECT_STREQ(Search_Text, "old");  // ESC keeps the text typed before
  open("ENTER");
  EXPECT_EQ(search(s, -2), -2);
  EXPECT_STREQ(Search_Text, "");
  // Search-next before any text was typed.
  EXPECT_EQ(search(s, 0), -2);
}

TEST_F(SearchTest, ReportThatCannotBeCreated) {
  open("\"zip\" ENTER");
  zip_board();
  std::filesystem::create_directory(board_.host("YORL.TMP"));
  EXPECT_EQ(search(s, -2), -1);
  EXPECT_STREQ(Search_Text, "");  // nothing was asked
}

// ESC typed during the search ends it after the area being read; the hits
// so far are reported.
TEST_F(SearchTest, EscapeEndsTheSearchAfterTheArea) {
  open("\"zip\" ENTER ESC");
  zip_board();
  EXPECT_EQ(search(s, -2), 4);
  const std::string r = report();
  EXPECT_NE(r.find("Area #1, File #2 Description"), std::string::npos) << r;
  EXPECT_EQ(r.find("Area #2"), std::string::npos) << r;
}

// The loaded area, as the File Manager searches it: the first hit, the next
// from the cursor, none after the last, and another area from its start.
TEST_F(SearchTest, LoadedAreaSearchFindsFirstAndNextHits) {
  set_areas({make_area("One"), make_area("Two")});
  write_db(0, Db().file("ALPHA", "TXT", 0, {"no"})
                  .file("BETA", "ZIP", 0, {"zip file"})
                  .file("DELTA", "TXT", 0, {"unzip it"})
                  .file("GAMMA", "TXT", 0, {"plain"}));
  write_db(1, Db().file("ZETA", "ZIP"));
  ASSERT_EQ(readfilelist(s, 0, 0), 4);
  open("SNAP \"Zip\" ENTER");
  EXPECT_EQ(search(s, -1), 1);
  EXPECT_TRUE(test::snap_matches_golden(1, "tools", "search_input"));
  struct Next {
    int start, want;
  };
  for (const Next& n : std::vector<Next>{{2, 2}, {3, -1}, {4, -1}, {0, 1}})
    EXPECT_EQ(search(s, n.start), n.want) << "search-next from entry " << n.start;
  // Another area: from its first entry, whatever the start.
  ASSERT_EQ(readfilelist(s, 1, 0), 1);
  EXPECT_EQ(search(s, 5), 0);
  EXPECT_EQ(search(s, 1), -1);
}

TEST_F(SearchTest, CheckFileCountsEveryHitOfAnEntry) {
  set_areas({make_area("One")});
  write_db(0, Db().file("ZIPPY", "ZIP", 0, {"zip"}).percent("zip header").file("NONE", "TXT"));
  std::strcpy(Search_Text, "zip");
  ASSERT_EQ(readfilelist(s, 0, 0), 3);
  // Name and description of the first entry, the percent line's text.
  EXPECT_EQ(check_file(s, 0, Number_Files, -2), 3);
  std::strcpy(Search_Text, ".");
  // Every entry's name holds the dot, comment lines' "." too.
  EXPECT_EQ(check_file(s, 0, Number_Files, -2), 3);
  EXPECT_EQ(check_file(s, 0, Number_Files, -1), 0);
}

}  // namespace
}  // namespace yorl::tooltest
