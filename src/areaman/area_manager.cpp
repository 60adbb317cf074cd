// The Area Manager screen and its loop.
#include "areaman/area_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "areaman/area_editor.h"
#include "areaman/area_list.h"
#include "areaman/area_reorg.h"
#include "board/session.h"
#include "config/conf_config.h"
#include "config/conferences.h"
#include "core/fields.h"
#include "db/sortfile.h"
#include "listing/area_list.h"
#include "listing/file_list.h"
#include "platform/console.h"
#include "screens/area_reset.h"
#include "screens/choose_conference.h"
#include "screens/conf_config_form.h"
#include "screens/dir_format_form.h"
#include "screens/diz.h"
#include "screens/diz_import_screen.h"
#include "screens/dupfind_screen.h"
#include "screens/init_form.h"
#include "screens/search_screen.h"
#include "tools/diz_import.h"
#include "tools/dupfind.h"
#include "tools/search.h"
#include "ui/forms.h"
#include "ui/help.h"
#include "ui/hilite.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/screen_keys.h"
#include "ui/viewer.h"

namespace yorl {

namespace con = platform;

int16_t Move = -1;
int16_t Move_Code = -1;
int16_t PrevConference = -1;

namespace {

constexpr int kSpareSlot = kMaxAreas;
constexpr int16_t kResortBoxRow = 12;
constexpr char kStatusLabels[] =
    " Sort:        Path:                       Files:       Bytes:    ,   ,    ";
// The byte total on the status row: 12 columns ending in column 75 (the
// labels end one column after it).
constexpr int16_t kBytesEnd = 75;
constexpr size_t kBytesWidth = 12;

AreaManagerState state;

int16_t list_rows() { return static_cast<int16_t>(ScreenHeight - 6); }

// The product name with a blank between letters, then the first five
// characters of the version, each followed by a blank except the last.
std::string title_line() {
  std::string t = "Y O R L   ";
  const size_t n = std::min<size_t>(std::strlen(Version), 5);
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) t += ' ';
    t += Version[i];
  }
  return t;
}

// The commands of the running Area Manager.
const AreaManagerCommands* commands = nullptr;

void resort_areas() { resort(am_session(), kResortBoxRow); }

bool have_area() { return am_session().Conference >= 0 && am_session().Number_Areas > 0; }

int16_t highlighted() { return static_cast<int16_t>(state.top + state.cur); }

// The list rows. While an area is moved, the held record stands in the
// cursor row, the entries before it above and those after it below, each
// row numbered by its screen position.
void draw_rows() {
  Session& s = am_session();
  const int16_t rows = list_rows();
  for (int16_t r = 0; r < rows; ++r) {
    const int p = state.top + r;
    const arealist* rec;
    if (Move < 0 || r < state.cur)
      rec = p < s.Number_Areas ? s.area[p] : nullptr;
    else if (r == state.cur)
      rec = s.area[kSpareSlot];
    else
      rec = p - 1 < s.Number_Areas ? s.area[p - 1] : nullptr;
    listarea(s, rec, static_cast<int16_t>(p), static_cast<int16_t>(r + 5));
  }
}

void functions_menu(int16_t key);

const char* const kConfigItems[] = {
    "Configure YORL",
    "File Viewer Configuration",
    "Set Listing Exclusion Keywords",
    "Configure Conference",
    "Set DIR format",
    "DIZ Configuration",
};
constexpr int16_t kConfigCount = sizeof kConfigItems / sizeof kConfigItems[0];
// The item chosen last, where the highlight starts the next time.
int16_t config_last = 0;

void configuration_menu() {
  Session& s = am_session();
  pushhelp("config.hlp");
  for (;;) {
    int16_t choice;
    {
      SavedRect keep(20, 10, 60, 19);
      winbox(20, 10, 60, 19, "YORL Configuration Menu", "ENTER=Select  ESC=Cancel", col_initborder,
             col_initborder, col_initlabel);
      choice =
          poplist(22, 12, kConfigItems, kConfigCount, config_last, col_initborder, col_inithilite);
    }
    if (choice < 0 || choice >= kConfigCount) break;
    config_last = choice;
    switch (choice) {
      case 0:
        init_yorl(s, 0);
        break;
      case 1:
        setviewers();
        break;
      case 2:
        setkeywords(s);
        break;
      case 3:
        // The conference configuration belongs to the loaded conference.
        if (s.Conference >= 0) extrapath(s);
        break;
      case 4:
        setdir(s);
        break;
      case 5:
        setdiz(s);
        break;
    }
  }
  pophelp();
}

void edit_highlighted() {
  Session& s = am_session();
  const int16_t pos = highlighted();
  if (pos < 0 || pos >= s.Number_Areas || s.area[pos] == nullptr) return;
  pushhelp("popup.hlp");
  pushhelp("editarea.hlp");
  // The form shows the area as another session may have changed it, and the
  // edit is on disk at once, for the sessions that read it next.
  sync_area_list(s, ListSync::kTakeIn);
  edit_area_until_done(s, s.area[pos], pos, "Edit Area # %i");
  mark_lists_changed(s, s.Conference);
  resort_areas();
  sync_area_list(s, ListSync::kWriteQuietly);
  state.redraw = true;
  pophelp();
  pophelp();
}

void mouse_click() {
  Session& s = am_session();
  if (!(MouseY < ScreenHeight - 1 && MouseY > 4 && MouseX > 2 && MouseX < 79)) {
    state.last_click_x = MouseX;
    state.last_click_y = MouseY;
    return;
  }
  // A click below the last area is not taken at all, not even as the
  // position of a first click.
  if (MouseY > s.Number_Areas + 4) return;
  if (MouseX == state.last_click_x && MouseY == state.last_click_y) {
    pushkeybuffer(K_ENTER);
  } else {
    state.cur = static_cast<int16_t>(MouseY - 5);
    state.rehighlight = true;
  }
  state.last_click_x = MouseX;
  state.last_click_y = MouseY;
}

// ---- Move mode ------------------------------------------------------------
// While an area is moved (Move >= 0) the table holds the list without it and
// the record waits in the spare slot; area_reorg renumbers the databases
// when it is dropped.

constexpr char kMoveKeys[] = "Move cursor to new position:  ENTER,F5=Move  ESCAPE=Cancel";

// Marks of the key table: the key works while an area is moved.
constexpr uint8_t kWhileMoving = 1;

void set_lists_changed() { mark_lists_changed(am_session(), am_session().Conference); }

// Puts the held record back at Move (the table as before the pick-up).
void put_back_held() {
  Session& s = am_session();
  for (int i = s.Number_Areas - 1; i > Move; --i) s.area[i] = s.area[i - 1];
  s.area[Move] = s.area[kSpareSlot];
}

void end_move_mode() {
  Session& s = am_session();
  s.area[kSpareSlot] = nullptr;
  writekeys(1, 80, ScreenHeight, AM_keys, col_AMborder, col_AMlabel);
  Move = -1;
  Move_Code = -1;
  state.redraw = true;
  pophelp();
}

// The conference is this session's alone for the renumbering of a move, or
// the sysop is told why not.
bool alone_for_move() {
  Session& s = am_session();
  const int16_t r = take_area_list_alone(s);
  if (r == kAreaListShared)
    error(
        "Move Area,,,Another YORL program has this conference open,(a yorl session in it or "
        "yorl-files,or yorl --generate). Areas are added or,deleted or moved only while one "
        "YORL,has the conference: try again once,it has left it.,",
        4000);
  return r == kListSynced;
}

int16_t pick_up(int16_t position) {
  Session& s = am_session();
  const int n = s.Number_Areas;
  if (position < 0 || position >= n) return kReorgNotDone;
  if (position >= n - 2) {
    error("Move Area,,,Cannot move an upload area.,", 2000);
    return kReorgNotDone;
  }
  // Refused before the move mode starts; the drop asks again.
  if (!alone_for_move()) return kReorgNotDone;
  end_area_list_alone(s, false);
  Move = position;
  Move_Code = -1;
  pushhelp("areamove.hlp");
  writekeys(1, 80, ScreenHeight, kMoveKeys, col_AMborder, col_AMlabel);
  s.area[kSpareSlot] = s.area[position];
  for (int i = position; i < n - 1; ++i) s.area[i] = s.area[i + 1];
  state.redraw = true;
  return kReorgDone;
}

int16_t drop_held(int16_t position) {
  Session& s = am_session();
  const int n = s.Number_Areas;
  int t = position;
  if (t >= n - 2) {
    // The last regular position at the latest.
    t = n - 3;
    state.cur = static_cast<int16_t>(t - state.top);
    if (state.cur < 0) {
      state.top = static_cast<int16_t>(std::max(0, t));
      state.cur = 0;
    }
  }
  // The table as before the pick-up: the list another session wrote
  // meanwhile is merged into it, and the move is made in one step.
  put_back_held();
  if (t < 0) {
    // No regular position to drop on (cannot happen while upload areas are
    // never picked up): the area goes back.
    return kReorgNotDone;
  }
  if (!alone_for_move()) return kReorgNotDone;
  if (move_databases(s, Move, t) != kReorgDone) return kReorgRenameFailed;
  arealist* held = s.area[Move];
  for (int i = Move; i < n - 1; ++i) s.area[i] = s.area[i + 1];
  for (int i = n - 1; i > t; --i) s.area[i] = s.area[i - 1];
  s.area[t] = held;
  end_area_list_alone(s, true);
  set_lists_changed();
  return kReorgDone;
}

// ---- Commands ---------------------------------------------------------------

void use_file_manager(int16_t) {
  Session& s = am_session();
  if (!have_area()) return;
  // The area as the other sessions left it (its paths, DIR file, sort),
  // and its new counts on disk at once: another session that saves the
  // area later counts it later, so the last count wins.
  sync_area_list(s, ListSync::kTakeIn);
  commands->file_manager(highlighted());
  refresh_screen(s);
  resort_areas();
  sync_area_list(s, ListSync::kWriteQuietly);
  state.redraw = true;
}

void exit_yorl(int16_t) { state.exit = true; }

void search_areas(int16_t) {
  Session& s = am_session();
  if (s.Conference < 0) return;
  pushhelp("asearch.hlp");
  search(s, -2);
  pophelp();
}

void edit_area(int16_t) {
  if (have_area()) edit_highlighted();
}

void add_below(int16_t) {
  if (have_area()) add_area(am_session(), highlighted());
}

void delete_highlighted(int16_t) {
  if (have_area()) delete_area(am_session(), highlighted());
}

void move_command(int16_t) {
  if (have_area()) move_area(highlighted());
}

void generate_file_list(int16_t) {
  Session& s = am_session();
  if (s.Conference >= 0) makelist(s, s.Conference);
}

void new_conference(int16_t) { switch_conference(); }

void duplicate_finder(int16_t) {
  Session& s = am_session();
  if (s.Conference >= 0) dupl_finder_command(s);
}

void configure(int16_t) { configuration_menu(); }

void cursor(int16_t key) {
  Session& s = am_session();
  const int16_t top = state.top, cur = state.cur;
  if (am_cursor_key(key, &state.top, &state.cur, s.Number_Areas, list_rows()))
    state.redraw = true;
  else if (state.top != top || state.cur != cur)
    state.rehighlight = true;
}

// ALT-F2: the global area reset. The two upload areas keep the settings
// PCBoard's upload sort gives them (the area editor does not let their sort
// settings be edited either).
void set_all_areas(int16_t) {
  Session& s = am_session();
  if (s.Conference < 0) return;
  const int16_t count = s.Number_Areas >= 2 ? static_cast<int16_t>(s.Number_Areas - 2) : 0;
  if (setarea(s, count) == K_F10) resort_areas();
  state.redraw = true;
}

// ALT-F3 / F11: the DIZ import for every area of the conference, after a
// question. Some terminals send F11's bytes for Shift-F1, and a mistyped
// help key must not rewrite descriptions across the conference.
void diz_import(int16_t) {
  Session& s = am_session();
  if (s.Conference < 0) return;
  std::string name;
  if (s.Conference < s.Number_Confs && s.Conf[s.Conference] != nullptr)
    name = s.Conf[s.Conference]->name;
  if (name.empty()) name = "conference " + std::to_string(s.Conference);
  // A comma would split the popup's line.
  for (char& c : name)
    if (c == ',') c = ' ';
  const std::string question = "DIZ Import,Select Y/N,,Import descriptions for every area of " +
                               name.substr(0, 40) + "? (Y/N),";
  int32_t result = 0;
  const int16_t key = message(col_AMdelete, col_AMdelete, question.c_str(), &result, 2, 0);
  if (key == 'Y' || key == 'y') diz_import_conference(s);
  state.redraw = true;
}

void exclusion_keywords(int16_t) { setkeywords(am_session()); }

void new_file_scan(int16_t) {
  Session& s = am_session();
  if (s.Conference >= 0) new_file_scan_command(s);
}

void click(int16_t) { mouse_click(); }

// F1 shows the help inside getkey, before the key reaches the screen.
void help(int16_t) {}

// The keys of the Area Manager, the key-hint line in the order of its words.
constexpr ScreenKey kKeys[] = {
    {K_ENTER, "ENTER", 14, "ENTER  Use File Manager", 0, use_file_manager},
    {K_ESC, "ESC", 13, "ESC    Exit YORL", 0, exit_yorl},
    {K_CTRL_F1, "CTRL-F1=Menu", 0, nullptr, kWhileMoving, functions_menu},
    {K_F1, "F1", 1, "F1     Area Manager Help", 0, help},
    {K_F2, "F2", 2, "F2     Edit Highlighted Area", 0, edit_area},
    {K_F3, "F3", 3, "F3     Add Area Below", 0, add_below},
    {K_F4, "F4", 4, "F4     Delete Highlighted Area", 0, delete_highlighted},
    {K_F5, "F5", 5, "F5     Move Area", 0, move_command},
    {K_F6, "F6", 6, "F6     Search for Text", 0, search_areas},
    {K_F7, "F7", 7, "F7     Generate File List", 0, generate_file_list},
    {K_F8, "F8", 8, "F8     Select New Conference", 0, new_conference},
    {K_F9, "F9", 9, "F9     Duplicate File Finder", 0, duplicate_finder},
    {K_F10, "F10", 10, "F10    Configure Conference/YORL", 0, configure},
    {K_ALT_F2, "F2", 11, "ALT_F2 Set All Areas", 0, set_all_areas},
    {K_ALT_F7, "F7", 0, nullptr, 0, exclusion_keywords},
    {K_ALT_F9, "F9", 12, "ALT_F9 New File Duplicate Scan", 0, new_file_scan},
    {K_ALT_S, nullptr, 0, nullptr, 0, search_areas},
    {K_INS, nullptr, 0, nullptr, 0, add_below},
    {K_DEL, nullptr, 0, nullptr, 0, delete_highlighted},
    {K_ALT_F3, nullptr, 0, nullptr, 0, diz_import},
    {K_F11, nullptr, 0, nullptr, 0, diz_import},
    {K_HOME, nullptr, 0, nullptr, kWhileMoving, cursor},
    {K_UP, nullptr, 0, nullptr, kWhileMoving, cursor},
    {K_PGUP, nullptr, 0, nullptr, kWhileMoving, cursor},
    {K_END, nullptr, 0, nullptr, kWhileMoving, cursor},
    {K_DOWN, nullptr, 0, nullptr, kWhileMoving, cursor},
    {K_PGDN, nullptr, 0, nullptr, kWhileMoving, cursor},
    {K_MOUSE_MENU, nullptr, 0, nullptr, kWhileMoving, functions_menu},
    {K_MOUSE, nullptr, 0, nullptr, kWhileMoving, click},
};

void functions_menu(int16_t) {
  pushhelp("AREAMENU.HLP");
  screen_key_menu("Area Manager Functions", kKeys);
  pophelp();
}

void dispatch(int16_t key) {
  if (const ScreenKey* k = find_screen_key(kKeys, key)) k->run(key);
}

}  // namespace

const char* const AM_keys = [] {
  static const std::string hint = key_hint(kKeys, " ", "  ");
  return hint.c_str();
}();

AreaManagerState& am_state() { return state; }

Session& am_session() { return state.session != nullptr ? *state.session : program_session(); }

void reset_area_manager() {
  state = AreaManagerState();
  commands = nullptr;
  config_last = 0;
  Move = -1;
  Move_Code = -1;
  PrevConference = -1;
}

void refresh_screen(const Session& s) {
  if (!con::console_is_open()) return;
  con::con_window(1, 1, con::kScreenCols, ScreenHeight);
  con::con_textattr(col_clear);
  con::con_clrscr();
  const std::string title = title_line();
  con::con_textattr(col_title1);
  text(static_cast<int16_t>(40 - static_cast<int>(title.size()) / 2), 1, title.c_str());
  // The second title line names the conference in use.
  if (s.Conference >= 0 && s.Conference < s.Number_Confs && s.Conf[s.Conference] != nullptr) {
    std::string name = s.Conf[s.Conference]->name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const std::string sub =
        ("Conference " + std::to_string(s.Conference) + ": " + name).substr(0, 76);
    con::con_textattr(col_title2);
    text(static_cast<int16_t>(40 - static_cast<int>(sub.size()) / 2), 2, sub.c_str());
  }
  winbox(1, 3, 80, ScreenHeight, "Area Manager", AM_keys, col_AMback, col_AMborder, col_AMlabel);
  memfree();
  con::con_textattr(col_AMborder);
  text(4, 4, "A#");
  text(8, 4, "Area Name");
  text(43, 4, "Area Description");
  text(1, static_cast<int16_t>(ScreenHeight - 1), "\xC3\xC4");
  text(3, static_cast<int16_t>(ScreenHeight - 1), kStatusLabels);
}

void listarea(const Session& s, const arealist* rec, int16_t position, int16_t row) {
  con::con_textattr(col_AMtext);
  if (rec == nullptr || position < 0 || position >= s.Number_Areas) {
    // Up to column 78, where the longest description ends.
    text(3, row, std::string(76, ' ').c_str());
    return;
  }
  char num[16];
  std::snprintf(num, sizeof num, "%4i", position + 1);
  text(2, row, num);
  text(8, row, rec->padded(AreaField::kName).c_str());
  text(44, row, rec->padded(AreaField::kDescription).substr(0, 35).c_str());
}

void showauxinfo(const Session& s, int16_t position) {
  const arealist* rec = nullptr;
  if (position == kSpareSlot)
    rec = s.area[kSpareSlot];
  else if (s.Conference >= 0 && position >= 0 && position < s.Number_Areas)
    rec = s.area[position];
  if (rec == nullptr) return;
  const int16_t row = static_cast<int16_t>(ScreenHeight - 1);
  con::con_textattr(col_AMauxinfo);
  const int key = rec->sort_key1() <= kSortNone ? rec->sort_key1() : kSortNone;
  const int order = rec->sort_order1() == kSortDescending ? 1 : 0;
  char sort[6];
  std::snprintf(sort, sizeof sort, "%c%.4s", Sort_Order[order][0], Sort_Options[key]);
  text(10, row, sort);
  std::string path = rec->path(1).substr(0, 20);
  path.resize(20, ' ');
  text(23, row, path.c_str());
  char files[16];
  std::snprintf(files, sizeof files, "%4i", rec->num_files());
  text(52, row, files);
  // Bytes: right-aligned in the 12 columns up to 75. A longer total (from
  // 1,000,000,000 on, or a full field's "4,294,967,295+") keeps a blank
  // after the label and runs on into the blank columns after the field;
  // those are put back first, so a shorter total never leaves a digit of a
  // longer one behind.
  con::con_textattr(col_AMborder);
  text(kBytesEnd + 1, row, " ");
  con::con_textattr(col_AMback);
  text(kBytesEnd + 2, row, "  ");
  con::con_textattr(col_AMauxinfo);
  std::string bytes = total_bytes_text(rec->total_bytes());
  bytes.insert(0, bytes.size() < kBytesWidth ? kBytesWidth - bytes.size() : 1, ' ');
  text(kBytesEnd - kBytesWidth + 1, row, bytes.c_str());
}

bool am_cursor_key(int16_t key, int16_t* top_io, int16_t* cur_io, int16_t count, int16_t rows) {
  int top = *top_io, cur = *cur_io;
  const int n = count, v = rows;
  bool redraw = false;
  if (n <= 0) {
    // No areas (no conference loaded): the cursor stays on the first row.
    *top_io = 0;
    *cur_io = 0;
    return false;
  }
  switch (key) {
    case K_UP:
      if (cur > 2) {
        --cur;
      } else if (top > 0) {
        --top;
        redraw = true;
      } else if (cur > 0) {
        --cur;
      }
      break;
    case K_DOWN:
      if (n <= v) {
        if (cur < n - 1) ++cur;
      } else if (cur < v - 3) {
        ++cur;
      } else if (cur == v - 3 && top < n - v) {
        ++top;
        redraw = true;
      } else if (top == n - v && cur < v - 1) {
        ++cur;
      } else if (top != n - v && cur > v - 3) {
        ++top;
        redraw = true;
      }
      break;
    case K_PGUP:
      top -= v - 1;
      if (cur < 2 && v - 1 < n) cur = 2;
      if (cur > v - 3) cur = v - 3;
      if (top < 0) {
        top = 0;
        cur = 0;
      }
      redraw = true;
      break;
    case K_PGDN:
      top += v - 1;
      if (cur < 2) cur = 2;
      if (cur > v - 3) cur = v - 3;
      if (top > n - 2) cur = v - 1;
      if (top > n - v) top = n - v;
      if (top < 0) {
        top = 0;
        cur = n - 1;
      }
      redraw = true;
      break;
    case K_HOME:
      top = 0;
      cur = 0;
      redraw = true;
      break;
    case K_END:
      top = n - v;
      if (top < 0) {
        top = 0;
        cur = n - 1;
      } else {
        cur = v - 1;
      }
      redraw = true;
      break;
    default:
      return false;
  }
  *top_io = static_cast<int16_t>(top);
  *cur_io = static_cast<int16_t>(cur);
  return redraw;
}

void switch_conference() {
  Session& s = am_session();
  const int16_t c = selectconf(s);
  if (c == -1) {
    if (PrevConference != -1) {
      s.Conference = PrevConference;
      // A list that cannot be loaded again leaves no conference loaded
      // rather than one whose empty table would be saved over its file.
      if (readarealist(s) < 0) s.Conference = -1;
      refresh_screen(s);
      state.redraw = true;
      PrevConference = -1;
    }
    return;
  }
  if (c == s.Conference || c < 0 || c >= s.Number_Confs) return;
  if (s.Conference != -1) {
    savearealist(s);
    PrevConference = s.Conference;
  }
  s.Conference = c;
  const int16_t loaded = readarealist(s);
  state.top = 0;
  state.cur = 0;
  state.redraw = true;
  if (loaded < 0) {
    if (loaded == kAreaListNoMemory)
      error("Error,,,Not enough memory to read Area List file!,", 3000);
    // Nothing is loaded: no list may be written for this conference, and the
    // chooser opens again at once (ESC there returns to the one before).
    s.Conference = -1;
    refresh_screen(s);
    pushkeybuffer(K_F8);
  } else {
    refresh_screen(s);
    PrevConference = -1;
  }
}

int16_t area_manager(Session& s, const AreaManagerCommands& run_with) {
  commands = &run_with;
  state = AreaManagerState();
  state.session = &s;
  refresh_screen(s);
  pushhelp("areaman.hlp");
  enablekeybuff();
  for (;;) {
    if (state.exit) {
      commands = nullptr;
      state.session = nullptr;
      return 0;
    }
    if (state.redraw || Move >= 0) {
      draw_rows();
      state.redraw = false;
      state.rehighlight = true;
    }
    if (state.rehighlight) {
      hilite(3, static_cast<int16_t>(state.oldcur + 5), 76, col_AMtext);
      hilite(3, static_cast<int16_t>(state.cur + 5), 76, col_AMhilite);
      showauxinfo(s, Move >= 0 ? static_cast<int16_t>(kSpareSlot) : highlighted());
      state.oldcur = state.cur;
      state.rehighlight = false;
    }
    int16_t key = getkey_scroll();
    if (Move >= 0) key = move_translate_key(key);
    dispatch(key);
  }
}

}  // namespace yorl

namespace yorl {

int16_t move_area(int16_t position) {
  if (Move < 0) return pick_up(position);
  int16_t result = kReorgNotDone;
  if (Move_Code == K_ENTER)
    result = drop_held(position);
  else
    put_back_held();
  end_move_mode();
  return result;
}

int16_t move_translate_key(int16_t key) {
  switch (key) {
    case K_ESC:
      Move_Code = K_ESC;
      return K_F5;
    case K_ENTER:
    case K_F5:
      Move_Code = K_ENTER;
      return K_F5;
    default: {
      const ScreenKey* k = find_screen_key(kKeys, key);
      return k != nullptr && (k->flags & kWhileMoving) != 0 ? key : 0;
    }
  }
}

}  // namespace yorl
