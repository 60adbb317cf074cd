// The table editor menu: moving between the single fields and the table
// rows with wrap-around, ENTER and typed letters running a row's column
// routines, a click that stops them, mouse selection and editing, and the
// results of F10 and ESC.
#include "ui/tablemenu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "forms_test_util.h"
#include "ui/keys.h"

namespace yorl {
namespace {

// Drives setmenu with scripted keys and checks which callbacks it makes, in what order, and what
// it returns. settings() builds a table of ten rows and three columns whose callbacks append to
// the shared calls list. The column and field routines take their keys from the same script as the
// menu, so a script has to supply keys for both. Because calls is global, it must be cleared
// before a run whose order is compared.
std::vector<std::string> calls;

// Each routine reads one key, records "<routine>:<row>:<key>" and returns
// the key.
int16_t record(const char* who, int row) {
  // The key comes off the script after the one that started the routine: in ENTER "abc", ENTER
  // starts the row and c0, c1 and c2 take a, b and c. Handing it back lets setmenu decide what
  // follows, so the 512 of a click in c0 keeps c1 and c2 from running.
  const int16_t key = getkey();
  calls.push_back(std::string(who) + ":" + std::to_string(row) + ":" + std::to_string(key));
  return key;
}
int16_t col0(int16_t row) { return record("c0", row); }
int16_t col1(int16_t row) { return record("c1", row); }
int16_t col2(int16_t row) { return record("c2", row); }
int16_t field0() { return record("f0", -1); }
int16_t display(int16_t) {
  calls.push_back("display");
  return 0;
}

set_menu_settings settings(bool with_field) {
  set_menu_settings s{};
  std::snprintf(s.title, sizeof s.title, "%s", "Table");
  std::snprintf(s.keys, sizeof s.keys, "%s", "F10=Save  ESC=CANCEL");
  s.left = 6;
  s.top = 6;
  s.right = 75;
  s.bottom = 22;
  // Table row n lies on screen row 9 + n, so a click at y 12 selects row 3.
  s.firstrow = 9;
  s.boxcolour = 0x3E;
  s.labelcolour = 0x3F;
  s.hilitecolour = 0x1E;
  // An x of -1 marks a slot without a single field. With slot 0 absent too, UP from row 0 wraps
  // straight to row 9.
  s.fieldx[0] = with_field ? 9 : -1;
  s.fieldy[0] = 7;
  s.fieldwidth[0] = 30;
  s.fieldedit[0] = field0;
  s.fieldx[1] = -1;
  s.rows = 10;
  s.cols = 3;
  // The columns cover x 9-12, 13-27 and 28-71, so a click at x 30 belongs to column 2 and one at x
  // 10 to column 0.
  s.colx[0] = 9;
  s.colx[1] = 13;
  s.colx[2] = 28;
  s.colwidth[0] = 4;
  s.colwidth[1] = 15;
  s.colwidth[2] = 44;
  s.display = display;
  s.coledit[0] = col0;
  s.coledit[1] = col1;
  s.coledit[2] = col2;
  return s;
}

struct Case {
  const char* name;
  bool with_field;
  const char* script;
  int16_t result;
  std::vector<std::string> calls;
};

TEST(Setmenu, NavigationAndEditing) {
  const Case cases[] = {
      {"F10 saves", false, "F10", 1, {"display"}},
      {"ESC cancels", false, "ESC", 0, {"display"}},
      {"ENTER edits the row's columns in order",
       false,
       "ENTER ENTER TAB ESC ESC",
       0,
       {"display", "c0:0:13", "c1:0:9", "c2:0:27"}},
      {"UP from the first row goes to row 9 without single fields",
       false,
       "UP ENTER \"abc\" F10",
       1,
       {"display", "c0:9:97", "c1:9:98", "c2:9:99"}},
      {"DOWN from row 9 wraps to row 0",
       false,
       "UP DOWN ENTER \"abc\" ESC",
       0,
       {"display", "c0:0:97", "c1:0:98", "c2:0:99"}},
      {"DOWN moves one row",
       false,
       "DOWN DOWN ENTER \"abc\" ESC",
       0,
       {"display", "c0:2:97", "c1:2:98", "c2:2:99"}},
      {"a typed letter reaches the first column as input",
       false,
       "\"x\" \"bc\" ESC",
       0,
       {"display", "c0:0:120", "c1:0:98", "c2:0:99"}},
      {"a typed digit too",
       false,
       "\"7\" \"bc\" ESC",
       0,
       {"display", "c0:0:55", "c1:0:98", "c2:0:99"}},
      {"other keys start the row without being passed on",
       false,
       "\".\" \"abc\" ESC",
       0,
       {"display", "c0:0:97", "c1:0:98", "c2:0:99"}},
      {"a click ends the row and selects the clicked row",
       false,
       "ENTER MOUSE-LEFT 20 12 ENTER \"abc\" ESC",
       0,
       {"display", "c0:0:512", "c0:3:97", "c1:3:98", "c2:3:99"}},
      {"a second click edits the column under it",
       false,
       "MOUSE-LEFT 30 11 MOUSE-LEFT 30 11 ESC",
       0,
       {"display", "c2:2:27"}},
      {"a second click on the first column",
       false,
       "MOUSE-LEFT 10 13 MOUSE-LEFT 10 13 ESC",
       0,
       {"display", "c0:4:27"}},
      {"a click outside the table does nothing",
       false,
       "MOUSE-LEFT 3 3 ENTER \"abc\" ESC",
       0,
       {"display", "c0:0:97", "c1:0:98", "c2:0:99"}},
      {"with single field 0 editing starts on it",
       true,
       "ENTER ESC ESC",
       0,
       {"display", "f0:-1:27"}},
      {"UP from the first row goes to the single field",
       true,
       "DOWN UP ENTER ESC ESC",
       0,
       {"display", "f0:-1:27"}},
      {"UP from the single field goes to row 9",
       true,
       "UP ENTER \"abc\" ESC",
       0,
       {"display", "c0:9:97", "c1:9:98", "c2:9:99"}},
      {"DOWN from row 9 goes to the single field",
       true,
       "UP DOWN ENTER ESC ESC",
       0,
       {"display", "f0:-1:27"}},
      {"a click on the single field, then again; the key that ends it acts next",
       true,
       "DOWN MOUSE-LEFT 12 7 MOUSE-LEFT 12 7 TAB ESC ESC",
       0,
       {"display", "f0:-1:9", "f0:-1:27"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    formtest::Screen screen(c.script);
    // The dots make a leftover piece of the box show up in the text comparison after setmenu
    // returns; on a blank screen, blank cells left behind would go unnoticed.
    for (int r = 1; r <= 25; ++r) formtest::put(1, r, std::string(80, '.'), 0x07);
    const auto before = platform::con_dump_text();
    auto s = settings(c.with_field);
    EXPECT_EQ(c.result, setmenu(&s));
    EXPECT_EQ(c.calls, calls);
    EXPECT_EQ(before, platform::con_dump_text()) << "the box is removed";
  }
}

TEST(Setmenu, HighlightsTheCurrentRow) {
  calls.clear();
  formtest::Screen screen("DOWN SNAP ESC");
  auto s = settings(false);
  setmenu(&s);
  const auto snaps = screen.snaps();
  ASSERT_EQ(1u, snaps.size());
  // Row 1 of the table (screen row 10) from column 8 (left + 2) over
  // 28 + 44 - 9 + 1 = 64 cells; row 0 is back in the box colour.
  std::string bar;
  // The attribute dump holds two hex digits per cell, so 64 cells make 128 characters.
  for (int i = 0; i < 64; ++i) bar += "1e";
  // The dump counts rows from 0, so attr[9] is screen row 10, and column 8 starts at (8 - 1) * 2 =
  // 14. The bar ends at column 71, the last cell of column 2; the next check finds the box colour
  // in column 72.
  EXPECT_EQ(bar, snaps[0].attr[9].substr(14, 128));
  EXPECT_EQ("3e", snaps[0].attr[9].substr(14 + 128, 2));
  EXPECT_EQ("3e3e", snaps[0].attr[8].substr(14, 4));
}

}  // namespace
}  // namespace yorl
