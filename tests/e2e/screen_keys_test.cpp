// Every key of the Area Manager and of the File Manager, and every item of
// their functions menus, run through the real program on the demo board:
// each must reach its command, which shows on the screen (or in the popup
// log) right after the key. The keys are written out here from the screens'
// key lists as the sysop's documentation gives them, not taken from the
// program's key tables, so a key dropped from a table (or a command that
// does nothing) fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace yorl {
namespace {

namespace fs = std::filesystem;

using test::RunOptions;
using test::RunResult;
using test::TempBoard;

// One key: what the screen needs first, the key, what runs after it before
// the screen is taken, and what must (and must not) be seen then.
struct KeyCase {
  const char* key;     // key-script tokens of the key (a click with its cell)
  const char* before;  // tokens that prepare the case, after entering the screen
  const char* after;   // tokens between the key and the screen taken (WAIT)
  const char* want;    // text in the screen taken or in the popup log
  const char* gone;    // text not in the screen taken ("" = no check)
};

// The screens taken by a run (the text rows after each "=== snap" line, with
// the line itself, which gives the cursor), and the popup log.
struct Seen {
  std::vector<std::string> frames;
  std::string popups;
  int status = -1;
};

std::vector<std::string> frames_of(const std::string& dump) {
  std::vector<std::string> out;
  for (size_t at = dump.find("=== snap "); at != std::string::npos;) {
    const size_t attr = dump.find("=== attr", at);
    out.push_back(dump.substr(at, attr == std::string::npos ? std::string::npos : attr - at));
    at = dump.find("=== snap ", at + 1);
  }
  return out;
}

class ScreenKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    demo_ = new TempBoard();
    const RunResult r = test::make_demo(*demo_);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }

  // Runs yorl on a fresh copy of the demo board with the key script.
  static Seen run(const std::string& keys) {
    TempBoard board;
    fs::copy(demo_->root(), board.root(), fs::copy_options::recursive);
    RunOptions o;
    o.keys = keys;
    o.cwd = board.host("YORL");
    o.env["YORL_DIR"] = "C:\\YORL";
    o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    o.env["YORL_POPUP_LOG"] = board.host(".popups");
    const RunResult r = test::run_program(board, "yorl", o);
    Seen s;
    s.frames = frames_of(r.dump);
    s.popups = board.read(".popups");
    s.status = r.status;
    return s;
  }

  // Runs the case: `enter` reaches the screen, then the case's keys (the
  // key itself given by `key`), SNAP. The program must not crash; the first
  // screen taken after the key must show `want` (or the popup log must hold
  // it) and must not show `gone`. Without a SNAP (the program ended) the
  // last screen counts.
  static void expect_case(const std::string& what, const std::string& enter, const KeyCase& c,
                          const std::string& key) {
    const std::string keys = enter + " " + c.before + " " + key + " " + c.after + " SNAP";
    const Seen s = run(keys);
    EXPECT_TRUE(s.status == 1 || s.status == 99) << what << ": status " << s.status;
    ASSERT_FALSE(s.frames.empty()) << what << ": no screen taken (" << keys << ")";
    const std::string& frame = s.frames.front();
    EXPECT_TRUE(frame.find(c.want) != std::string::npos ||
                s.popups.find(c.want) != std::string::npos)
        << what << " (" << keys << "): \"" << c.want << "\" not seen in\n"
        << frame << s.popups;
    if (*c.gone) {
      EXPECT_EQ(frame.find(c.gone), std::string::npos) << what << "\n" << frame;
    }
  }

  // The functions menu item at `place` (1 = first): the menu is opened with
  // CTRL-F1 and the item chosen with DOWN and ENTER.
  static std::string menu_item(int place) {
    std::string keys = "CTRL-F1";
    for (int i = 1; i < place; ++i) keys += " DOWN";
    return keys + " ENTER";
  }

  // The functions menu opened by `keys` lists the items in this order.
  static void expect_menu(const std::string& keys, const std::vector<const char*>& items) {
    const Seen menu = run(keys);
    ASSERT_FALSE(menu.frames.empty());
    size_t at = 0;
    for (const char* item : items) {
      at = menu.frames[0].find(item, at);
      EXPECT_NE(at, std::string::npos) << item << "\n" << menu.frames[0];
      if (at == std::string::npos) at = 0;
    }
  }

  static TempBoard* demo_;
};

TempBoard* ScreenKeys::demo_ = nullptr;

// ---- The Area Manager -------------------------------------------------------
// On the demo board's main board: area 1 General Utilities (C:\PCB\DL\UTIL)
// highlighted, area 2 Text Files & Guides (C:\PCB\DL\TEXT) below it, the
// private upload area (C:\PCB\UPLOAD\MAINP) last.

constexpr KeyCase kEnter = {"ENTER", "", "", "File Manager -- Area:  General Utilities", ""};
constexpr KeyCase kSearch = {"F6", "", "", "[ Search Utility ]", ""};
constexpr KeyCase kEdit = {"F2", "", "", "[ Edit Area # 1 ]", ""};
constexpr KeyCase kAdd = {"F3", "", "", "[ Add Area # 1 ]", ""};
constexpr KeyCase kDelete = {"F4", "", "", "Ok to Delete Area?", ""};
constexpr KeyCase kMove = {"F5", "", "", "Move cursor to new position:", ""};
constexpr KeyCase kFileList = {"F7", "", "", "[ Generating Listing ]", ""};
constexpr KeyCase kConference = {"F8", "", "", "[ Select New Conference ]", ""};
constexpr KeyCase kDuplicates = {"F9", "", "", "[ Select Match Method ]", ""};
constexpr KeyCase kConfigure = {"F10", "", "", "[ YORL Configuration Menu ]", ""};
constexpr KeyCase kAmMenu = {"CTRL-F1", "", "", "[ Area Manager Functions ]", ""};
constexpr KeyCase kSetAllAreas = {"ALT-F2", "", "", "[ Reset All Area Attributes ]", ""};
constexpr KeyCase kDizImport = {"ALT-F3", "", "", "DIZ Import", ""};
constexpr KeyCase kNewFileScan = {"ALT-F9", "", "", "[ New File Search ]", ""};
constexpr KeyCase kAmHelp = {"F1", "", "", "[ Help -- The Area Manager ]", ""};
// ESC ends the program: its last screen is the banner.
constexpr KeyCase kExit = {"ESC", "", "", "YORL -- Version", ""};

TEST_F(ScreenKeys, AreaManagerKeys) {
  const KeyCase cases[] = {
      kEnter,
      kExit,
      {"ALT-S", "", "", "[ Search Utility ]", ""},
      kSearch,
      kEdit,
      kAdd,
      {"INS", "", "", "[ Add Area # 1 ]", ""},
      kDelete,
      {"DEL", "", "", "Ok to Delete Area?", ""},
      kMove,
      kFileList,
      kConference,
      kDuplicates,
      kConfigure,
      {"HOME", "DOWN", "", "Path: C:\\PCB\\DL\\UTIL", ""},
      {"UP", "DOWN", "", "Path: C:\\PCB\\DL\\UTIL", ""},
      {"PGUP", "DOWN", "", "Path: C:\\PCB\\DL\\UTIL", ""},
      {"END", "", "", "Path: C:\\PCB\\UPLOAD\\MAINP", ""},
      {"DOWN", "", "", "Path: C:\\PCB\\DL\\TEXT", ""},
      {"PGDN", "", "", "Path: C:\\PCB\\UPLOAD\\MAINP", ""},
      kAmMenu,
      {"MOUSE-MIDDLE 40 12", "", "", "[ Area Manager Functions ]", ""},
      kSetAllAreas,
      kDizImport,
      {"F11", "", "", "DIZ Import", ""},
      {"ALT-F7", "", "", "[ Exclude Area Keywords ]", ""},
      kNewFileScan,
      // A click on area 2 highlights it; a second click there opens it.
      {"MOUSE-LEFT 10 6", "", "", "Path: C:\\PCB\\DL\\TEXT", ""},
      {"MOUSE-LEFT 10 6", "MOUSE-LEFT 10 6", "", "File Manager -- Area:  Text Files & Guides", ""},
      kAmHelp,
  };
  for (const KeyCase& c : cases) expect_case(std::string("Area Manager ") + c.key, "", c, c.key);
}

TEST_F(ScreenKeys, AreaManagerFunctionsMenu) {
  const struct {
    const char* item;
    KeyCase pushes;
  } items[] = {
      {"F1     Area Manager Help", kAmHelp},
      {"F2     Edit Highlighted Area", kEdit},
      {"F3     Add Area Below", kAdd},
      {"F4     Delete Highlighted Area", kDelete},
      {"F5     Move Area", kMove},
      {"F6     Search for Text", kSearch},
      {"F7     Generate File List", kFileList},
      {"F8     Select New Conference", kConference},
      {"F9     Duplicate File Finder", kDuplicates},
      {"F10    Configure Conference/YORL", kConfigure},
      {"ALT_F2 Set All Areas", kSetAllAreas},
      {"ALT_F9 New File Duplicate Scan", kNewFileScan},
      {"ESC    Exit YORL", kExit},
      {"ENTER  Use File Manager", kEnter},
  };
  std::vector<const char*> texts;
  for (const auto& it : items) texts.push_back(it.item);
  expect_menu("CTRL-F1 SNAP ESC ESC", texts);
  int place = 1;
  for (const auto& it : items)
    expect_case(std::string("Area Manager menu: ") + it.item, "", it.pushes, menu_item(place++));
}

// ---- The File Manager --------------------------------------------------------
// On area 1, General Utilities: a % line, a text line, then DISKMAP.ZIP (599
// bytes, the cursor on it), LISTFIX.ZIP (736) and UNDEL30.ZIP (404).

constexpr char kOnDiskmap[] = "ENTER DOWN DOWN";
// The information line without an entry under the cursor.
constexpr char kNoEntry[] = "Size:             Date:           Path:";
// The comment line that INS puts before DISKMAP.
const std::string kNewLine = "│" + std::string(78, ' ') + "│\n│            LD    DISKMAP";

constexpr KeyCase kFmHelp = {"F1", "", "", "[ Help -- The File Manager ]", ""};
constexpr KeyCase kView = {"F2", "", "", "[ Browse File:", ""};
constexpr KeyCase kToggle = {"F3", "", "", "│             D    DISKMAP  ZIP", ""};
constexpr KeyCase kDuplicate = {"F9", "", "", "[ Select Match Method ]", ""};
// The delete command runs: DISKMAP leaves the listing.
constexpr KeyCase kProcess = {"F10", "\"*\"", "WAIT", "LISTFIX  ZIP", "DISKMAP  ZIP"};
// F3 unlisted DISKMAP; ALT-F3 on it unlists the entries below it.
constexpr KeyCase kSetListing = {"ALT-F3", "F3 UP", "", "│             D    LISTFIX  ZIP", ""};
constexpr KeyCase kGifFormat = {"ALT-F8", "", "", "[ GIF Resolution Configuration ]", ""};
constexpr KeyCase kSearchText = {"ALT-S", "", "", "[ Search Utility ]", ""};
constexpr KeyCase kSearchNext = {"ALT-N", "ALT-S \"undel\" ENTER HOME", "", "Size:       404", ""};
constexpr KeyCase kLeave = {"ESC", "", "", "[ Area Manager ]", "File Manager --"};
// The editor starts on the description.
constexpr KeyCase kEditDescription = {"ENTER", "", "", "cursor 34,8 on", ""};
constexpr KeyCase kFmMenu = {"CTRL-F1", "", "", "[ File Manager Functions ]", ""};

TEST_F(ScreenKeys, FileManagerKeys) {
  const std::string marked_delete = "│ *          LD    DISKMAP";
  const KeyCase cases[] = {
      {"UP", "", "", kNoEntry, ""},
      {"DOWN", "", "", "Size:       736", ""},
      {"PGUP", "", "", kNoEntry, ""},
      {"PGDN", "", "", kNoEntry, ""},
      {"HOME", "", "", kNoEntry, ""},
      {"END", "", "", "Size:       404", ""},
      kEditDescription,
      {"RIGHT", "", "", "cursor 34,8 on", ""},
      // LEFT starts on the name, shown as one field.
      {"LEFT", "", "", "cursor 20,8 on", ""},
      kView,
      kToggle,
      {"\"L\"", "", "", "│             D    DISKMAP  ZIP", ""},
      {"\"l\"", "", "", "│             D    DISKMAP  ZIP", ""},
      kSetListing,
      {"F4", "", "", marked_delete.c_str(), ""},
      {"DEL", "", "", marked_delete.c_str(), ""},
      {"\"*\"", "", "", marked_delete.c_str(), ""},
      {"\"D\"", "", "", marked_delete.c_str(), ""},
      {"\"d\"", "", "", marked_delete.c_str(), ""},
      {"F5", "", "", "[ Move DISKMAP.ZIP to ... ]", ""},
      {"F6", "", "", "[ Copy DISKMAP.ZIP to ... ]", ""},
      kDuplicate,
      kProcess,
      kGifFormat,
      {"ALT-F7", "", "", "DIZ Import", ""},
      {"F11", "", "", "DIZ Import", ""},
      {"INS", "", "", kNewLine.c_str(), ""},
      {"ALT-I", "", "", kNewLine.c_str(), ""},
      kSearchText,
      kSearchNext,
      // SPACE clears DISKMAP's command and moves on to LISTFIX.
      {"SPACE", "\"*\" UP", "", "Size:       736", "│ *"},
      {"\"F\"", "", "", "│ ♦          LD    DISKMAP", ""},
      {"\"f\"", "", "", "│ ♦          LD    DISKMAP", ""},
      // On LISTFIX: "=" takes DISKMAP's command, "-" gives it to the rest.
      {"\"=\"", "\"*\"", "", "│ *          LD    LISTFIX", ""},
      {"\"-\"", "\"*\"", "", "│ *          LD    UNDEL30", ""},
      kFmMenu,
      {"MOUSE-MIDDLE 40 12", "", "", "[ File Manager Functions ]", ""},
      // A click on LISTFIX moves the bar there; a second one edits it.
      {"MOUSE-LEFT 40 12", "", "", "Size:       736", ""},
      {"MOUSE-LEFT 40 12", "MOUSE-LEFT 40 12", "", "cursor 34,12 on", ""},
      kLeave,
      // Any other key starts a shorthand command.
      {"\"x\"", "", "", "│ +          LD    DISKMAP", ""},
      {"ALT-F2", "", "", "[ Reset All File Attributes ]", ""},
      kFmHelp,
  };
  for (const KeyCase& c : cases)
    expect_case(std::string("File Manager ") + c.key, kOnDiskmap, c, c.key);

  // The tools that work on the area's entries, on the areas that have work
  // for them: the description file names the unlisted upload TIDES96.TXT,
  // and the pictures get their resolutions.
  expect_case("File Manager F7", "DOWN DOWN DOWN DOWN DOWN ENTER",
              {"F7", "", "", "Tide table for the bay", ""}, "F7");
  expect_case("File Manager F8", "DOWN DOWN ENTER", {"F8", "", "", "800x600x256", ""}, "F8");

  // F12 redraws: the screen is the one before (no shorthand command).
  const Seen s = run(std::string(kOnDiskmap) + " SNAP F12 SNAP");
  ASSERT_GE(s.frames.size(), 2u);
  EXPECT_EQ(s.frames[1].substr(s.frames[1].find('\n')), s.frames[0].substr(s.frames[0].find('\n')));
}

TEST_F(ScreenKeys, FileManagerFunctionsMenu) {
  const struct {
    const char* item;
    const char* enter;
    KeyCase pushes;
  } items[] = {
      {"F1     File Manager Help", kOnDiskmap, kFmHelp},
      {"F2     View File", kOnDiskmap, kView},
      {"F3     Toggle Listing Status", kOnDiskmap, kToggle},
      {"F7     Description Matcher",
       "DOWN DOWN DOWN DOWN DOWN ENTER",
       {"F7", "", "", "Tide table for the bay", ""}},
      {"F8     Add GIF Resolutions", "DOWN DOWN ENTER", {"F8", "", "", "800x600x256", ""}},
      {"F9     Scan For Duplicate of File", kOnDiskmap, kDuplicate},
      {"F10    Process Commands", kOnDiskmap, kProcess},
      {"ALT_F3 Set Listing Status", kOnDiskmap, kSetListing},
      {"ALT_F8 Set GIF Resolution Format", kOnDiskmap, kGifFormat},
      {"INSERT Insert Comment Line", kOnDiskmap, {"INS", "", "", kNewLine.c_str(), ""}},
      {"ALT-S  Search for Text", kOnDiskmap, kSearchText},
      {"ALT-N  Search Next", kOnDiskmap, kSearchNext},
      {"ESC    Return to Area Manager", kOnDiskmap, kLeave},
      {"ENTER  Edit Description", kOnDiskmap, kEditDescription},
  };
  std::vector<const char*> texts;
  for (const auto& it : items) texts.push_back(it.item);
  expect_menu(std::string(kOnDiskmap) + " CTRL-F1 SNAP ESC ESC ESC", texts);
  int place = 1;
  for (const auto& it : items)
    expect_case(std::string("File Manager menu: ") + it.item, it.enter, it.pushes,
                menu_item(place++));
}

}  // namespace
}  // namespace yorl
