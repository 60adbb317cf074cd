// The chooser: number and letter search, END and HOME, scrolling past the
// right-hand column, the starting cursor, mouse selection, and the screen
// and help stack it leaves as it found them.
#include "ui/chooser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "forms_test_util.h"
#include "ui/help.h"
#include "ui/screen.h"

namespace yorl {
namespace {

// Test data for choose(): a heap array of fixed-size text items, each made of a number, a blank
// and a name. The object owns the array and data() only lends it out, so an Items must outlive the
// choose() call that reads it.
struct Items {
  std::unique_ptr<chooseritem[]> storage;
  int n;
  // The first half of each pair in names is a zero-based index, so {4, "1st Uploads"} renames the
  // item numbered 5. Items without a pair are called "Area" plus their number, and if an index
  // occurs twice the later pair wins.
  explicit Items(int count, const std::vector<std::pair<int, std::string>>& names = {})
      : storage(new chooseritem[static_cast<size_t>(count)]), n(count) {
    for (int i = 0; i < count; ++i) {
      std::string name = "Area " + std::to_string(i + 1);
      // Inside this loop n is the pair and hides the member n, the item count.
      for (const auto& n : names) {
        if (n.first == i) name = n.second;
      }
      char num[8];
      // The number is right-aligned in three places and followed by a blank, so a name starts at
      // the fifth character. The remainder keeps it to three digits: item 1000 would read "  0".
      std::snprintf(num, sizeof num, "%3i ", (i + 1) % 1000);
      const std::string item = std::string(num) + name.substr(0, 20);
      // Four characters of number, at most 20 of name and the closing NUL make 25 bytes at most;
      // the + 1 copies that NUL. An element of chooseritem must have room for them, as nothing
      // here checks it.
      std::memcpy(storage[static_cast<size_t>(i)], item.c_str(), item.size() + 1);
    }
  }
  const chooseritem* data() const { return storage.get(); }
  int16_t count() const { return static_cast<int16_t>(n); }
};

// The numbers the list shows, column 0 then column 1, read from a snap.
std::vector<int> shown_numbers(const formtest::Snap& s) {
  std::vector<int> out;
  for (int col : {14, 42}) {
    for (int r = 9; r <= 18; ++r) {
      const std::string num = formtest::ascii_at(s.text[static_cast<size_t>(r - 1)], col, 3);
      if (num != "   ") out.push_back(std::atoi(num.c_str()));
    }
  }
  return out;
}

// Both ends are included: range(10, 19) has ten numbers. It is empty if from is above to.
std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// Joins the parts in the order given without sorting, which matters because the result is compared
// element by element with the screen.
std::vector<int> concat(std::vector<std::vector<int>> parts) {
  std::vector<int> v;
  for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// Both expected lists hold exactly 20 numbers, one full page. In the second case item 5 matches by
// its name and takes a slot, so the page ends at 107 instead of 108.
TEST(Choose, DigitSearchInA120ItemList) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> names;
    std::vector<int> shown;
  } cases[] = {
      {"1 shows 1, 10-19 and 100-108", {}, concat({{1}, range(10, 19), range(100, 108)})},
      {"an earlier item named with the digit comes in list order",
       {{4, "1st Uploads"}},
       concat({{1, 5}, range(10, 19), range(100, 107)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Items items(120, c.names);
    formtest::Screen screen("\"1\" SNAP ESC");
    EXPECT_EQ(-1, choose("Choose Area", items.data(), items.count(), 0));
    const auto snaps = screen.snaps();
    ASSERT_EQ(1u, snaps.size());
    EXPECT_EQ(c.shown, shown_numbers(snaps[0]));
    // The search text typed so far is shown on screen row 7 from column 28.
    EXPECT_EQ("1", formtest::ascii_at(snaps[0].text[6], 28, 1));
  }
}

// current is a zero-based index while result is a one-based item number: current 5 with ENTER
// gives 6. A result of -1 means ESC, and 0 means ENTER with nothing listed.
struct KeyCase {
  const char* name;
  int count;
  int16_t current;
  const char* script;
  int16_t result;
  std::vector<std::vector<int>> shown;  // per SNAP in the script
};

// A page is two columns of ten. After DOWN and END on 35 items the page starts at 21 and the
// cursor is still on the second row, giving 22. A click at column 45, row 12 hits the fourth row
// of the right column, which starts at 11, giving 14.
TEST(Choose, KeysAndResults) {
  const KeyCase cases[] = {
      {"ENTER takes the first item", 35, 0, "ENTER", 1, {}},
      {"ESC cancels", 35, 0, "DOWN ESC", -1, {}},
      {"END on 35 items shows 21-35; HOME goes back to 1",
       35,
       0,
       "END SNAP HOME SNAP ENTER",
       1,
       {range(21, 35), range(1, 20)}},
      {"END keeps the cursor's place", 35, 0, "DOWN END ENTER", 22, {}},
      {"RIGHT from the right column with both full scrolls by 10",
       120,
       0,
       "RIGHT SNAP RIGHT SNAP ENTER",
       21,
       {range(1, 20), range(11, 30)}},
      {"LEFT from the left column scrolls back by 10",
       120,
       0,
       "RIGHT RIGHT LEFT LEFT ENTER",
       1,
       {}},
      {"PGDN moves 20 items on", 120, 0, "PGDN ENTER", 21, {}},
      {"PGDN at the end stops at the last full page",
       35,
       0,
       "PGDN PGDN SNAP ENTER",
       21,
       {range(21, 35)}},
      {"PGUP at the top stays", 120, 0, "PGUP ENTER", 1, {}},
      {"UP from row 0 goes to the column's last row", 35, 0, "UP ENTER", 10, {}},
      {"DOWN past the last row wraps to row 0", 35, 0, "UP DOWN ENTER", 1, {}},
      {"RIGHT into a short right column", 15, 0, "DOWN RIGHT ENTER", 12, {}},
      {"a short list has no right column to move to", 5, 0, "RIGHT ENTER", 1, {}},
      {"the cursor starts on current in the left column", 120, 5, "ENTER", 6, {}},
      {"the cursor starts on current in the right column", 120, 15, "ENTER", 16, {}},
      {"a later current scrolls it into the right column",
       120,
       25,
       "SNAP ENTER",
       26,
       {range(11, 30)}},
      {"digit search then DOWN", 120, 0, "\"1\" DOWN ENTER", 10, {}},
      {"two digits", 120, 0, "\"11\" SNAP ENTER", 11, {concat({{11}, range(110, 119)})}},
      {"BACKSPACE takes the search back",
       120,
       0,
       "\"11\" BACKSPACE BACKSPACE SNAP ENTER",
       1,
       {range(1, 20)}},
      {"typing resets the cursor to the first item", 120, 0, "DOWN DOWN \"2\" ENTER", 2, {}},
      {"ENTER on an empty list reads 0", 120, 0, "\"ZZZ\" ENTER", 0, {}},
      {"a click selects, a second click on the same place chooses",
       35,
       0,
       "MOUSE-LEFT 45 12 MOUSE-LEFT 45 12",
       14,
       {}},
      {"a click on the left column", 35, 0, "MOUSE-LEFT 20 10 ENTER", 2, {}},
      {"a click outside the list does nothing", 35, 0, "MOUSE-LEFT 5 5 ENTER", 1, {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Items items(c.count);
    formtest::Screen screen(c.script);
    EXPECT_EQ(c.result, choose("Choose Area", items.data(), items.count(), c.current));
    const auto snaps = screen.snaps();
    // This must stop the test on a mismatch, because the loop below indexes c.shown by snap
    // number. Cases with an empty shown list therefore must not SNAP.
    ASSERT_EQ(c.shown.size(), snaps.size());
    for (size_t i = 0; i < snaps.size(); ++i) EXPECT_EQ(c.shown[i], shown_numbers(snaps[i])) << i;
  }
}

TEST(Choose, LetterSearchIgnoresCase) {
  Items items(6, {{0, "Games"},
                  {1, "graphics"},
                  {2, "Utilities"},
                  {3, "GIF Pictures"},
                  {4, "Text"},
                  {5, "gRoup mail"}});
  {
    formtest::Screen screen("\"g\" SNAP \"R\" SNAP ESC");
    EXPECT_EQ(-1, choose("Choose Area", items.data(), items.count(), 0));
    const auto snaps = screen.snaps();
    ASSERT_EQ(2u, snaps.size());
    // The numbers stay those of the full list; filtering does not renumber the items.
    EXPECT_EQ((std::vector<int>{1, 2, 4, 6}), shown_numbers(snaps[0]));
    EXPECT_EQ((std::vector<int>{2, 6}), shown_numbers(snaps[1]));
    EXPECT_EQ("GR", formtest::ascii_at(snaps[1].text[6], 28, 2));
  }
  {
    formtest::Screen screen("\"gi\" ENTER");
    // "gi" leaves one item on the page, yet the result is 4, its place in the full list, not 1.
    EXPECT_EQ(4, choose("Choose Area", items.data(), items.count(), 0));
  }
}

TEST(Choose, LeavesTheScreenAndTheHelpStackAsItFoundThem) {
  Items items(35);
  formtest::Screen screen("SNAP ESC");
  // Every cell gets a dot in a known attribute before the dumps are taken, so a cell that choose()
  // fails to restore differs in text or colour.
  for (int r = 1; r <= 25; ++r) formtest::put(1, r, std::string(80, '.'), 0x07);
  const auto before = platform::con_dump_text();
  const auto before_attr = platform::con_dump_attr();
  const int16_t help = Help;
  EXPECT_EQ(-1, choose("Choose Area", items.data(), items.count(), 0));
  EXPECT_EQ(before, platform::con_dump_text());
  EXPECT_EQ(before_attr, platform::con_dump_attr());
  EXPECT_EQ(help, Help);
  EXPECT_EQ(0, cursor_set.visible);
}

TEST(Choose, GoldenWindow) {
  Items items(35);
  formtest::Screen screen("RIGHT DOWN SNAP ESC");
  choose("Select Destination Area", items.data(), items.count(), 0);
  const auto snaps = screen.snaps();
  // Guards snaps[0] below, which would be out of range if the script took no snap.
  ASSERT_EQ(1u, snaps.size());
  formtest::expect_golden(snaps[0], "chooser");
}

TEST(Uppercase, CopiesIntoAStaticBuffer) {
  // The first result is checked before uppercase() runs again, since the next call reuses the
  // buffer that a points to.
  const char* a = uppercase("Mixed Case 12x");
  EXPECT_STREQ("MIXED CASE 12X", a);
  EXPECT_STREQ("", uppercase(""));
  // Input longer than the buffer is cut: 300 characters come back as 255.
  const std::string longtext(300, 'a');
  EXPECT_EQ(255u, std::string(uppercase(longtext.c_str())).size());
}

}  // namespace
}  // namespace yorl
