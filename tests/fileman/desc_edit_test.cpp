// The edit command of one File Manager entry: the description read back from
// the screen into the description store, the name field, renaming the file
// in its download path on a temporary drive, the refused names, comment
// lines, and the store's failures.
#include "fileman/desc_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/db_fixture.h"
#include "platform/console.h"
#include "platform/ems.h"
#include "support/screen_test.h"
#include "ui/editor.h"
#include "ui/fields.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {
namespace {

// Each test puts an entry into the in-memory list, paints a listing on a headless console, feeds
// editdirbbs a key script and checks what came back. The screen is an input here: the editor reads
// the description from the painted cells, so an entry has to be drawn after the console is opened
// and before the editor runs. The checks cover the key that ended the edit, the text, length and
// type in the store, the name, and the files on disk. List, settings and insert mode are shared
// globals, so table tests reset what the previous case may have left.
constexpr int kRow = 8;
// Bright white on blue. Cells the editor repaints for a file on disk become 0x17, so a cell still
// holding this value there was not touched.
constexpr uint8_t kText = 0x1F;

void put(int col, int row, const std::string& s, uint8_t attr) {
  platform::con_direct_write(col, row, s.data(), static_cast<int>(s.size()), attr);
}

class DescEdit : public test::DbTest {
 protected:
  // The two download paths differ on purpose: index 0 has no closing backslash and index 1 has
  // one, so the rename tests cover both ways of joining a path and a file name. The editor state
  // is reset because it outlives a single test.
  void SetUp() override {
    test::DbTest::SetUp();
    reset_editor_state();
    Settings.AllUpper = 1;
    board_.mkdirs("PCB/DL1");
    board_.mkdirs("PCB/DL2");
    add_area("Utilities", "C:\\PCB\\DL1", "C:\\PCB\\DL2\\");
    Current_Area = 0;
  }

  // Draws the listing as the File Manager shows it, with entry i on rows
  // kRow onward (its description split at line feeds), an entry below it,
  // the separator on row 24; returns the number of rows entry i takes.
  int draw(int i) {
    for (int r = 1; r <= 25; ++r) put(1, r, std::string(80, ' '), kText);
    // Column 2 of the list rows starts as a dash; a file entry's own rows and the row below it
    // then overwrite theirs with a blank.
    for (int r = 6; r <= 23; ++r) put(2, r, "-", kText);
    const filelist* f = file[i];
    const std::string text = test::text_of(s, i);
    int rows = 1;
    if (f->type == kEntryFile) {
      // Written from column 2, the 18 characters before the name put it at column 20, where the
      // name field opens, and the extension at column 29. The name may have at most 8 characters:
      // the padding count is unsigned and would wrap for a longer one.
      std::string first = " " + std::string(8, ' ') + "   L     " + f->name +
                          std::string(8 - std::strlen(f->name), ' ') + " " + f->ext;
      put(2, kRow, first, kText);
      size_t p = 0;
      // One pass per description line. The loop leaves from the middle, so rows ends as the number
      // of line feeds plus one: "one\ntwo" takes rows 8 and 9 and gives 2. A closing line feed
      // counts as well, since "one\n" has an empty second row.
      for (int r = kRow;; ++r, ++rows) {
        const size_t lf = text.find('\n', p);
        if (r > kRow) put(2, r, " ", kText);
        put(kDescLeft, r, text.substr(p, lf == std::string::npos ? lf : lf - p), kText);
        if (lf == std::string::npos) break;
        p = lf + 1;
      }
    } else {
      // A comment line has a single row and starts at column 3, without the file columns; only its
      // first 75 characters are painted.
      put(3, kRow, text.substr(0, 75), kText);
    }
    put(2, kRow + rows, std::string(12, ' ') + "L     OTHER    ZIP  other file", kText);
    // Drawn last, so that a description running past row 23 cannot cover the separator.
    put(1, 24, "\xC3" + std::string(78, '\xC4'), kText);
    return rows;
  }

  // Runs one edit from start to end. The console must be open before draw() paints on it, and the
  // row count draw() returns tells the editor how many rows belong to the entry. Mode 1 starts on
  // the name field, mode 2 in the description.
  int16_t edit(const std::string& script, int i, int16_t mode) {
    test::open_headless(script);
    first_output();
    const int rows = draw(i);
    return editdirbbs(static_cast<int16_t>(i), kRow, static_cast<int16_t>(rows), mode);
  }

  std::string name_of(int i) const { return test::label(s, i); }
};

// One scripted edit. The key is the one editdirbbs returns, which is not always the last one
// typed: a LEFT at the start of the block comes back as K_F10.
struct EditCase {
  const char* name;
  std::string desc;  // the entry's description at the start
  int16_t mode;
  const char* script;
  int16_t key;
  std::string want_desc;
  std::string want_name;
};

TEST_F(DescEdit, DescriptionAndNameOfAnEntryNotOnDisk) {
  // Typing overwrites unless INS was pressed, so "T" on "two" gives "Two". In the split case three
  // RIGHTs stop behind "abc", ENTER moves " def" to a new row, the first UP returns to the upper
  // row and the second one leaves the block with K_UP.
  const EditCase cases[] = {
      {"typing into the description, F10", "first line\nsecond", 2, "END \" more\" F10", K_F10,
       "first line more\nsecond", "README.TXT"},
      {"ENTER in the block is a split; UP from the first line ends", "abc def", 2,
       "RIGHT RIGHT RIGHT ENTER UP UP", K_UP, "abc\n def", "README.TXT"},
      {"DOWN from the last line ends and keeps", "one\ntwo", 2, "DOWN \"T\" DOWN", K_DOWN,
       "one\nTwo", "README.TXT"},
      {"ESC stores nothing", "keep me", 2, "\"XXXX\" TAB \"NEW\" ESC", K_ESC, "keep me",
       "README.TXT"},
      {"empty lines inside stay, those at the end go", "a\nb\nc\nd", 2,
       "DOWN END BACKSPACE DOWN DOWN CTRL-Y F10", K_F10, "a\n\nc", "README.TXT"},
      {"trailing blanks of each line go", "a\nb", 2, "END \"   \" F10", K_F10, "a\nb",
       "README.TXT"},
      {"TAB goes to the name; the name is stored", "text", 2,
       "TAB CTRL-BACKSPACE \"NEW.ZIP\" ENTER", K_ENTER, "text", "NEW.ZIP"},
      {"mode 1 starts on the name; a name is upper-cased", "text", 1,
       "CTRL-BACKSPACE \"small.c\" TAB \"T\" F10", K_F10, "Text", "SMALL.C"},
      {"a name without an extension", "text", 1, "CTRL-BACKSPACE \"NOEXT\" ENTER", K_ENTER, "text",
       "NOEXT"},
      {"the edited name survives a visit to the block", "text", 1,
       "CTRL-BACKSPACE \"A.B\" TAB TAB END \"C\" ENTER", K_ENTER, "text", "A.BC"},
      {"a click off the name field ends as F10", "text", 1,
       "CTRL-BACKSPACE \"CLICK.ME\" MOUSE-LEFT 5 20", K_F10, "text", "CLICK.ME"},
      {"UP from the name field", "text", 1, "UP", K_UP, "text", "README.TXT"},
      {"LEFT at the block's start ends as F10", "text", 2, "\"N\" LEFT LEFT", K_F10, "Next",
       "README.TXT"},
      // What the sysop did not change stays as it was stored.
      {"an edit of the first line keeps the closing empty line and the blanks of the next",
       "first\nsecond  \n", 2, "\"F\" F10", K_F10, "First\nsecond  \n", "README.TXT"},
      {"a split above keeps the lines below as they were", "abc def\nkeep  \n", 2,
       "RIGHT RIGHT RIGHT ENTER F10", K_F10, "abc\n def\nkeep  \n", "README.TXT"},
      {"an empty row the block grew by goes, the closing line stays", "one\n", 2, "END ENTER F10",
       K_F10, "one\n", "README.TXT"},
      {"a line deleted above: the lines below keep their blanks", "gone\nstays  \nlast", 2,
       "CTRL-Y F10", K_F10, "stays  \nlast", "README.TXT"},
      {"two closing empty lines stay", "text\n\n", 2, "END \"!\" F10", K_F10, "text!\n\n",
       "README.TXT"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    freefilelist(s);
    const int i =
        test::add_entry(s, kEntryFile, "README", "TXT", 100, test::dos_date(2020, 1, 2), c.desc);
    EXPECT_EQ(c.key, edit(c.script, i, c.mode));
    EXPECT_EQ(c.want_desc, test::text_of(s, i));
    // The stored length counts the line feeds too: "first line more\nsecond" is 15 + 1 + 6 = 22.
    EXPECT_EQ(static_cast<int16_t>(c.want_desc.size()), file[i]->desc_len);
    EXPECT_EQ(c.want_name, name_of(i));
  }
}

TEST_F(DescEdit, TheLineAttributeAndTheBlockColourAfterwards) {
  const int i = test::add_entry(s, kEntryFile, "README", "TXT", 100, 0, "one\ntwo");
  file[i]->ondisk = 1;
  // SNAP comes before F10, so the picture shows the block while it is still being edited; the cell
  // checks further down look at the screen after the return.
  EXPECT_EQ(K_F10, edit("SNAP F10", i, 2));
  // While the description is edited: columns 3-78 of the first row in the
  // line attribute of a file on disk, the block in yellow on magenta.
  const std::string snap = test::script_snap(1);
  ASSERT_FALSE(snap.empty());
  EXPECT_TRUE(test::snap_matches_golden(1, "fileman", "editdirbbs_block"));
  // Afterwards the block has the line attribute.
  for (int r = kRow; r <= kRow + 1; ++r)
    for (int c = kDescLeft; c <= kDescRight; ++c)
      ASSERT_EQ(0x17, test::cell_attr(c, r)) << c << "," << r;
  EXPECT_EQ(0x17, test::cell_attr(3, kRow));
  // The repaint begins at column 3; column 2 keeps the attribute it was drawn with.
  EXPECT_EQ(kText, test::cell_attr(2, kRow));
}

TEST_F(DescEdit, AnEntryMissingOnDiskShowsBrightWhite) {
  const int i = test::add_entry(s, kEntryFile, "README", "TXT", 100, 0, "one");
  // The flag alone selects the colour: this is the setup of the test above with ondisk cleared,
  // and the line ends as 0x1F instead of 0x17.
  file[i]->ondisk = 0;
  EXPECT_EQ(K_F10, edit("F10", i, 2));
  EXPECT_EQ(0x1F, test::cell_attr(40, kRow));
  EXPECT_EQ(0x1F, test::cell_attr(3, kRow));
}

TEST_F(DescEdit, NameFieldShowsTheNameTwelveWide) {
  const int i = test::add_entry(s, kEntryFile, "PROG", "EXE", 100, 0, "text");
  EXPECT_EQ(K_ENTER, edit("SNAP ENTER", i, 1));
  const std::string snap = test::script_snap(1);
  // "PROG.EXE" padded to 12 at column 20, in yellow on magenta.
  EXPECT_NE(std::string::npos, snap.find("L     PROG.EXE      text")) << snap;
  EXPECT_NE(std::string::npos, snap.find("cursor 20,8 on")) << snap;
  EXPECT_EQ("PROG.EXE", name_of(i));
}

TEST_F(DescEdit, AllUpperOffKeepsTheCase) {
  // With the setting off the typed name is stored as it is; SetUp turns it on for the other tests.
  Settings.AllUpper = 0;
  const int i = test::add_entry(s, kEntryFile, "README", "TXT", 100, 0, "text");
  EXPECT_EQ(K_ENTER, edit("CTRL-BACKSPACE \"Mixed.Txt\" ENTER", i, 1));
  EXPECT_EQ("Mixed.Txt", name_of(i));
}

// ---- Renaming on disk -----------------------------------------------------

struct RenameCase {
  const char* name;
  int path;  // the entry's download path index
  const char* typed;
  bool renamed;  // the file got the new name on disk and in the entry
  const char* want_name;
};

TEST_F(DescEdit, RenamesTheFileInItsDownloadPath) {
  const RenameCase cases[] = {
      {"first path", 0, "NEW.TXT", true, "NEW.TXT"},
      {"second path (written with a backslash)", 1, "NEW.TXT", true, "NEW.TXT"},
      {"upper-cased first", 0, "lower.txt", true, "LOWER.TXT"},
      {"a name already there is not overwritten", 0, "OTHER.TXT", false, "README.TXT"},
      {"a path separator is refused", 0, "..\\X.TXT", false, "README.TXT"},
      {"a blank inside is refused", 0, "A B.TXT", false, "README.TXT"},
      {"a wildcard is refused", 0, "*.TXT", false, "README.TXT"},
      {"more than 8 characters before the dot are refused", 0, "TOOLONGNA.E", false, "README.TXT"},
      {"two dots are refused", 0, "A.B.C", false, "README.TXT"},
      {"an empty name is refused", 0, "", false, "README.TXT"},
      {"leading blanks are dropped", 0, "  LEAD.TXT", true, "LEAD.TXT"},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.name);
    freefilelist(s);
    const std::string dir = c.path == 0 ? "PCB/DL1/" : "PCB/DL2/";
    // Both directories are rebuilt for each case. A file renamed by an earlier case would
    // otherwise still be there, could make the next rename collide, and would upset the count of
    // two files at the end.
    std::filesystem::remove_all(board_.host("PCB/DL1"));
    std::filesystem::remove_all(board_.host("PCB/DL2"));
    board_.mkdirs("PCB/DL1");
    board_.mkdirs("PCB/DL2");
    ASSERT_TRUE(board_.write(dir + "README.TXT", "the file"));
    ASSERT_TRUE(board_.write(dir + "OTHER.TXT", "another file"));
    const int i = test::add_entry(s, kEntryFile, "README", "TXT", 8, 0, "desc");
    file[i]->ondisk = 1;
    file[i]->path = static_cast<uint16_t>(c.path);
    // The refused names show a popup that a key closes.
    std::string typed;
    // A backslash is doubled because the name goes inside a quoted string of the key script:
    // ..\X.TXT is written there as ..\\X.TXT.
    for (const char* p = c.typed; *p; ++p) typed += *p == '\\' ? "\\\\" : std::string(1, *p);
    // SNAP and ESC matter only when the name is refused: the popup is then open, gets captured and
    // is closed. After a successful rename the editor has already returned on ENTER and both stay
    // unread. ENTER is the returned key either way, so a caller cannot tell a refusal from it.
    const std::string script = "CTRL-BACKSPACE \"" + typed + "\" ENTER SNAP ESC";
    EXPECT_EQ(K_ENTER, edit(script, i, 1));
    EXPECT_EQ(c.want_name, name_of(i));
    EXPECT_EQ("desc", test::text_of(s, i));
    // The old name has to be gone exactly when the rename went through; a copy left beside the new
    // file would fail here.
    EXPECT_EQ(!c.renamed, board_.exists(dir + "README.TXT"));
    EXPECT_EQ("another file", board_.read(dir + "OTHER.TXT"));
    if (c.renamed) {
      EXPECT_EQ("the file", board_.read(dir + c.want_name));
    } else {
      const std::string snap = test::script_snap(1);
      EXPECT_NE(std::string::npos, snap.find("The entry keeps its old name.")) << snap;
    }
    // Nothing else appeared in either path.
    EXPECT_EQ(2u, list("PCB/DL1").size() + list("PCB/DL2").size());
  }
}

TEST_F(DescEdit, RenameRefusedGolden) {
  ASSERT_TRUE(board_.write("PCB/DL1/README.TXT", "x"));
  ASSERT_TRUE(board_.write("PCB/DL1/OTHER.TXT", "y"));
  const int i = test::add_entry(s, kEntryFile, "README", "TXT", 1, 0, "desc");
  file[i]->ondisk = 1;
  EXPECT_EQ(K_ENTER, edit("CTRL-BACKSPACE \"OTHER.TXT\" ENTER SNAP ESC", i, 1));
  EXPECT_TRUE(test::snap_matches_golden(1, "fileman", "editdirbbs_rename_failed"));
}

TEST_F(DescEdit, AnEntryNotOnDiskChangesOnlyTheDatabase) {
  ASSERT_TRUE(board_.write("PCB/DL1/README.TXT", "x"));
  const int i = test::add_entry(s, kEntryFile, "README", "TXT", 1, 0, "desc");
  // README.TXT does exist in the download path, but the cleared flag decides: the entry gets the
  // new name and the file keeps its old one.
  file[i]->ondisk = 0;
  EXPECT_EQ(K_ENTER, edit("CTRL-BACKSPACE \"NEW.TXT\" ENTER", i, 1));
  EXPECT_EQ("NEW.TXT", name_of(i));
  EXPECT_TRUE(board_.exists("PCB/DL1/README.TXT"));
  EXPECT_FALSE(board_.exists("PCB/DL1/NEW.TXT"));
}

TEST_F(DescEdit, AnUnchangedNameTouchesNothingOnDisk) {
  // The entry claims a file that is not there: without a new name no rename
  // is tried and no popup comes.
  const int i = test::add_entry(s, kEntryFile, "GONE", "ZIP", 1, 0, "desc");
  file[i]->ondisk = 1;
  // TAB moves from the name to the description, where "D" replaces the first letter. The name
  // field was open but not altered, which is what keeps the disk out of it.
  EXPECT_EQ(K_F10, edit("TAB \"D\" F10", i, 1));
  EXPECT_EQ("GONE.ZIP", name_of(i));
  EXPECT_EQ("Desc", test::text_of(s, i));
}

// ---- Long descriptions -------------------------------------------------------

TEST_F(DescEdit, LinesBelowTheListingAreKept) {
  // 20 lines from row 8: rows 8-23 show 16 of them; the last 4 are not on
  // the screen and stay after the edited ones.
  std::string desc;
  for (int k = 0; k < 20; ++k) desc += (k ? "\n" : "") + std::string("line ") + std::to_string(k);
  const int i = test::add_entry(s, kEntryFile, "LONG", "TXT", 1, 0, desc);
  test::open_headless("\"L\" F10");
  first_output();
  draw(i);
  // The row count is the full 20 although only 16 rows fit above the separator. The editor has to
  // limit itself to the visible ones and take the other lines from the store, not from the screen.
  EXPECT_EQ(K_F10, editdirbbs(static_cast<int16_t>(i), kRow, 20, 2));
  EXPECT_EQ("L" + desc.substr(1), test::text_of(s, i));
  // The block must not spill over row 24: its first cell is still the separator's left corner
  // piece.
  EXPECT_EQ('\xC3', static_cast<char>(platform::con_readcell(1, 24).ch));
}

// ---- Comment lines ---------------------------------------------------------

struct CommentCase {
  const char* name;
  int type;
  std::string text;
  std::string script;
  int16_t key;
  std::string want;
  int want_type;
};

TEST_F(DescEdit, CommentLines) {
  const std::string long_text(70, 'x');
  // The type follows the first character: a leading % makes a percent line, and deleting it makes
  // a text line again. Only percent lines have the limit of 47 characters after the %, so 76
  // characters of plain text pass. A refused line stays open in the field, which is why those
  // scripts go on after ENTER.
  const CommentCase cases[] = {
      {"a text line edited", kEntryText, "hello", "END \" world\" ENTER", K_ENTER, "hello world",
       kEntryText},
      {"a leading % makes it a percent line", kEntryText, "hello", "INS \"%\" INS ENTER", K_ENTER,
       "%hello", kEntryPercent},
      {"without the % it is a text line again", kEntryPercent, "%note", "DEL ENTER", K_ENTER,
       "note", kEntryText},
      {"ESC keeps text and type", kEntryText, "hello", "\"%%%\" ESC", K_ESC, "hello", kEntryText},
      {"a longer text than its block is stored whole", kEntryText, "ab",
       "END \"" + long_text + "\" ENTER", K_ENTER, "ab" + long_text, kEntryText},
      {"a text line may be emptied", kEntryText, "gone", "CTRL-BACKSPACE ENTER", K_ENTER, "",
       kEntryText},
      // PCBoard's percent line holds 47 characters after the "%".
      {"a percent line of 47 characters after the %", kEntryText, "",
       "\"%" + std::string(47, 'p') + "\" ENTER", K_ENTER, "%" + std::string(47, 'p'),
       kEntryPercent},
      {"one of 48 is refused and edited on", kEntryText, "",
       "\"%" + std::string(48, 'p') + "\" ENTER END BACKSPACE ENTER", K_ENTER,
       "%" + std::string(47, 'p'), kEntryPercent},
      {"refused twice, then taken", kEntryPercent, "%old",
       "END \"" + std::string(60, 'p') + "\" ENTER ENTER END " +
           [] {
             // "%old" with 60 more characters has 63 after the %, so 63 - 47 = 16 backspaces bring
             // it down to the limit and leave "old" plus 44.
             std::string b;
             for (int k = 0; k < 16; ++k) b += "BACKSPACE ";
             return b;
           }() +
           "ENTER",
       K_ENTER, "%old" + std::string(44, 'p'), kEntryPercent},
      {"refused, then ESC keeps the old line", kEntryPercent, "%old",
       "END \"" + std::string(50, 'p') + "\" ENTER ESC", K_ESC, "%old", kEntryPercent},
      {"a text line of 76 characters is no percent line", kEntryText, "",
       "\"" + std::string(76, 't') + "\" ENTER", K_ENTER, std::string(76, 't'), kEntryText},
      // The field shows 76 characters: a line left as it was keeps its 78,
      // and the blanks that end it.
      {"a text line of 78 characters left as it was", kEntryText, std::string(76, 'a') + "bc",
       "END ENTER", K_ENTER, std::string(76, 'a') + "bc", kEntryText},
      {"the blanks that end an unchanged text line", kEntryText, "note   ", "ENTER", K_ENTER,
       "note   ", kEntryText},
  };
  for (const CommentCase& c : cases) {
    SCOPED_TRACE(c.name);
    freefilelist(s);
    // Insert mode is global and INS toggles it, so each case starts from overwrite; otherwise a
    // script's first INS could switch it off instead of on.
    Insert_Mode = 0;
    const int i = test::add_entry(s, c.type, "", "", 0, 0, c.text);
    EXPECT_EQ(c.key, edit(c.script, i, 2));
    EXPECT_EQ(c.want, test::text_of(s, i));
    EXPECT_EQ(c.want_type, file[i]->type);
  }
  Insert_Mode = 0;
}

TEST_F(DescEdit, ALongPercentLineIsRefusedWithAMessage) {
  const int i = test::add_entry(s, kEntryText, "", "", 0, 0, "");
  std::vector<std::string> waits;
  // The screens shown while the script runs are collected in waits, so the message can be found
  // without a SNAP at the right moment. ENTER is refused, and ESC then leaves the line empty as it
  // was.
  test::open_recorded_headless("\"%" + std::string(50, 'p') + "\" ENTER ESC",
                               platform::kModeColor80, board_.host("snap.txt"), &waits);
  first_output();
  draw(i);
  EXPECT_EQ(K_ESC, editdirbbs(static_cast<int16_t>(i), kRow, 1, 2));
  EXPECT_TRUE(test::any_screen_has(waits, "at most 47 characters"));
  EXPECT_TRUE(test::any_screen_has(waits, "This one has 50: please shorten it."));
  EXPECT_EQ(test::text_of(s, i), "");
}

TEST_F(DescEdit, CommentLineFieldGolden) {
  const int i = test::add_entry(s, kEntryText, "", "", 0, 0, "---- Utilities for your PC ----");
  EXPECT_EQ(K_ENTER, edit("END SNAP ENTER", i, 2));
  EXPECT_TRUE(test::snap_matches_golden(1, "fileman", "editdirbbs_comment"));
}

// ---- Failures of the description store ----------------------------------------

TEST_F(DescEdit, StoreFailureKeepsTheOldDescription) {
  // One EMS page, filled up: the longer text needs a block on a new page,
  // which the manager refuses.
  ASSERT_EQ(platform::ems_configure(1), 1u);
  ASSERT_EQ(EMS_init(s), 0);
  const int i = test::add_entry(s, kEntryFile, "README", "TXT", 1, 0, "old");
  // A block never ends at the page's last unit, so the page is full with
  // unit 959 reached.
  const int full = kEmsUnitCount - 1;
  while (EMS_nextunit < full) {
    const int filler = test::add_entry(s, kEntryText, "", "", 0, 0, "");
    // Worked out after add_entry, so that anything the filler entry took itself is already
    // counted; nothing may be left by then, hence the check for zero. A request is for one unit
    // less than the block is to occupy, and no block exceeds 250 units. The assertion after the
    // loop proves the end was hit exactly.
    const int units = std::min(full - EMS_nextunit, 250);
    if (units > 0) {
      ASSERT_EQ(0, desc_alloc(s, filler, (units - 1) * kEmsUnitBytes));
    }
  }
  ASSERT_EQ(full, EMS_nextunit);
  ASSERT_EQ(1, YORL_Pages);
  // The editor still returns K_F10 when the store refuses the longer text; the failure shows only
  // in the popup and in the unchanged entry. The script closes up to two popups and captures each.
  EXPECT_EQ(K_F10, edit("END \" and a much longer text\" F10 SNAP ESC SNAP ESC", i, 2));
  EXPECT_EQ("old", test::text_of(s, i));
  EXPECT_EQ(3, file[i]->desc_len);
  EXPECT_EQ("README.TXT", name_of(i));
  bool shown = false;
  // The message may be in either capture, so one hit is enough.
  for (int n = 1; n <= 2; ++n)
    shown = shown ||
            test::script_snap(n).find("FILE DESCRIPTION REALLOCATION ERROR") != std::string::npos;
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace yorl
