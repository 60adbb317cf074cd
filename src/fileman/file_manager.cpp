// The File Manager screen, its key loop and commands.
#include "fileman/file_manager.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/session.h"
#include "config/conferences.h"
#include "core/area_lock.h"
#include "core/text.h"
#include "db/area_db.h"
#include "db/desc_store.h"
#include "db/entry_name.h"
#include "db/file_table.h"
#include "db/move_journal.h"
#include "db/set_status.h"
#include "db/table_digest.h"
#include "fileman/file_reset.h"
#include "fileman/listing_nav.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "screens/choose_area.h"
#include "screens/diz_import_screen.h"
#include "screens/dupfind_screen.h"
#include "screens/gifres_form.h"
#include "screens/search_screen.h"
#include "tools/descmatch.h"
#include "tools/diz_import.h"
#include "tools/dupfind.h"
#include "tools/gifres.h"
#include "tools/search.h"
#include "ui/editor.h"
#include "ui/fields.h"
#include "ui/forms.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/screen_keys.h"
#include "ui/viewer.h"
#include "ui/write_failure.h"

namespace yorl {

namespace con = platform;

namespace {

// Attribute of the command column while a shorthand command is typed.
constexpr uint8_t kCommandAttr = 23;
// Inserting comment lines stops at this many entries.
constexpr int kInsertLimit = 3000;
constexpr int16_t kFirstListRow = 6;

// The commands of the running File Manager.
const FileManagerCommands* commands = nullptr;
// Shared by the commands and the key loop in fileman. `changed` is 0 for an untouched listing,
// positive when leaving must ask whether to save, and negative when the listing is saved without
// asking. `exit` stays 0 while the loop runs, then becomes -1 to save or -2 to drop the changes.
FileManagerState st;

constexpr char kInfoLine[] =
    "\xC4\xC4\xC4 Size:             Date:   -  -    Path:                               "
    "\xC4\xC4\xC4\xC4";

void put(int x, int y, const char* s, uint8_t attr) {
  con::con_textattr(attr);
  text(static_cast<int16_t>(x), static_cast<int16_t>(y), s);
}

// A redraw request on top of the one already made: a full redraw wins.
void request(int16_t r) {
  // The full redraw is tested by name, so its win does not depend on the numeric order of the
  // constants; the other requests are ranked by value.
  if (r == kRedrawAll || st.redraw == kRedrawAll)
    st.redraw = kRedrawAll;
  else if (r > st.redraw)
    st.redraw = r;
}

void down() { request(filerecinc()); }

// Makes leaving ask about saving, but keeps a negative value, which already stands for a save
// without a question.
void set_change_one() {
  if (st.changed >= 0) st.changed = 1;
}

int16_t cursor_row() { return static_cast<int16_t>(kFirstListRow + File_cursor_line); }

// Returns null when no entry is under the cursor, as in an empty listing, so callers test the
// result or pass it to is_file_entry, which accepts null.
filelist* cursor_file() {
  Session& s = fm_session();
  const int16_t e = file_cursor_entry();
  return e >= 0 ? s.file[e] : nullptr;
}

bool is_file_entry(const filelist* f) { return f != nullptr && f->type == kEntryFile; }

// FileRecordList gives the entry shown on each list row, and an entry with several description
// lines fills several rows in it. The first match is the row that carries the name and command; -1
// means that the entry is not on the screen.
int16_t first_row_of(int16_t e) {
  for (int r = 0; r < file_list_rows(); ++r)
    if (FileRecordList[r] == e) return static_cast<int16_t>(r);
  return -1;
}

// Reads at most width characters, so a field that fills its array without an ending NUL is fine.
// Padding makes two names compare equal whether or not blanks follow them.
std::string padded(const char* s, size_t width) {
  std::string out(s, strnlen(s, width));
  out.resize(width, ' ');
  return out;
}

// Builds the 8 cells of the command column. The area is stored from 0 and shown from 1: a move to
// conference 2, stored area 4, gives ">  2:  5". A number wider than three digits lengthens the
// text, which is then cut back to 8 cells.
std::string command_text(uint8_t command, int16_t conf, int16_t dest) {
  char buf[32];
  if (command == kCmdCopy || command == kCmdMove) {
    std::snprintf(buf, sizeof buf, "%c%3i:%3i", command == kCmdCopy ? '+' : '>', conf, dest + 1);
  } else if (command == kCmdDelete) {
    return "*       ";
  } else if (command == kCmdMarked) {
    return std::string("\x04") + std::string(7, ' ');
  } else {
    return std::string(8, ' ');
  }
  std::string s = buf;
  s.resize(8, ' ');
  return s.substr(0, 8);
}

// Gives every marked entry the command and destination; marked mode ends.
void command_to_marks(uint8_t command, int16_t conf, int16_t dest) {
  Session& s = fm_session();
  for (int i = 0; i < s.Number_Files; ++i) {
    filelist* f = s.file[i];
    if (f == nullptr || f->command != kCmdMarked) continue;
    f->command = command;
    f->dest_conf = conf;
    f->dest_area = dest;
  }
  // No entry holds a mark after the loop, so the flag goes with them. The commands look only at
  // this flag to decide between the marked files and the entry under the cursor.
  st.marked = false;
}

// Removes entry i from the table (text and record released).
void remove_entry(int i) {
  Session& s = fm_session();
  // The description is released by entry index, so this comes before the record is freed and
  // before the slots above move down.
  desc_free(s, i);
  free_filelist(s.file[i]);
  for (int k = i; k < s.Number_Files - 1; ++k) s.file[k] = s.file[k + 1];
  // After the shift the last slot still points to the record that now also stands one place lower.
  // Clearing it keeps one pointer per record. Entry indexes above i are one lower from here on, so
  // callers must recount the rows and redraw.
  s.file[s.Number_Files - 1] = nullptr;
  --s.Number_Files;
}

// ---- Commands ---------------------------------------------------------------

void edit_entry(int16_t mode) {
  // Runs the editor supplied by fileman's caller on the entry under the cursor; mode 1 starts on
  // the file name and 2 on the description. Leaving with any key but ESC lists the entry and
  // counts as a change, even if the text stayed the same.
  Session& s = fm_session();
  const int16_t e = file_cursor_entry();
  if (e < 0) return;
  pushhelp("popup.hlp");
  pushhelp("editfile.hlp");
  // An entry cut at the bottom goes to the top, where the editor has room.
  if (FileRecordList[file_list_rows() - 1] == e) {
    filetoprecset(e);
    listdirbbs();
    rehilite();
  }
  // Looked up only after the possible scroll above, which changes the row on which the entry
  // starts.
  const int16_t first = first_row_of(e);
  const int16_t lines = static_cast<int16_t>(FileLineRec[e] + 1);
  filelist* f = s.file[e];
  // Copies are taken because the editor writes into the record itself; without them a new name
  // could not be told from the old one afterwards.
  const std::string old_name = padded(f->name, 8), old_ext = padded(f->ext, 3);
  const int16_t key =
      commands->edit(e, static_cast<int16_t>(kFirstListRow + (first < 0 ? 0 : first)), lines, mode);
  if (key != K_ESC) {
    set_status(s, e, 1);
    fm_raise_change();
    f = s.file[e];
    // A new name may already stand on disk, since the editor renames the file. A negative
    // `changed` therefore makes leave() save without asking, so the database cannot be left with
    // the old name.
    if (f != nullptr && f->type == kEntryFile &&
        (padded(f->name, 8) != old_name || padded(f->ext, 3) != old_ext))
      st.changed = -1;
  }
  // The editor ends on these keys without moving the bar. Pushing the key back lets the main loop
  // move it as for any other arrow key.
  if (key == K_UP || key == K_DOWN) pushkeybuffer(key);
  pophelp();
  pophelp();
  // A start field chosen by a mouse click holds for one edit only; the next ENTER starts on the
  // description again.
  st.edit_start = 0;
  // Also after ESC: the editor changed the screen (typed text, rows pushed
  // down by line splits) and the listing must show the data again.
  request(kRedrawAll);
  // The description may now have more or fewer lines, so the row counts used for scrolling are
  // worked out again.
  FileCountLines();
}

void view_entry() {
  Session& s = fm_session();
  filelist* f = cursor_file();
  if (!is_file_entry(f)) return;
  view(entry_path(s, s.Areanumber, f).c_str());
  request(kRedrawAll);
}

void toggle_listing() {
  Session& s = fm_session();
  const int16_t e = file_cursor_entry();
  if (e < 0 || !is_file_entry(s.file[e])) return;
  // The row is taken before down() moves the bar, because the cells written below belong to the
  // entry being changed.
  const int16_t row = cursor_row();
  // The value -1 asks for the opposite of the present status, and the result 1 means that the
  // entry is now listed. An entry that becomes listed without a description gets the default one
  // from the settings; the screen shows its first 45 characters, the width of columns 34 to 78.
  if (set_status(s, e, -1) == 1) {
    put(14, row, "L", col_AMhilite);
    if (s.file[e]->desc_len < 1) {
      const std::string& def = s.Settings.Def_Desc;
      if (desc_realloc(s, e, static_cast<int>(def.size()) + 2) == 0 &&
          desc_put(s, e, def.c_str()) == 0)
        put(34, row, def.substr(0, 45).c_str(), col_AMhilite);
    }
  } else {
    put(14, row, " ", col_AMhilite);
  }
  down();
  set_change_one();
}

void set_listing_below() {
  Session& s = fm_session();
  const int16_t e = file_cursor_entry();
  if (e < 0 || !is_file_entry(s.file[e])) return;
  // Reduced to 0 or 1, because set_status takes -1 as a request to toggle. Every file from the
  // cursor down then gets the status of the cursor's entry, whatever it had before.
  const int16_t value = s.file[e]->listed != 0 ? 1 : 0;
  for (int i = e; i < s.Number_Files; ++i)
    if (is_file_entry(s.file[i])) set_status(s, static_cast<int16_t>(i), value);
  request(kRedrawAll);
  set_change_one();
}

// A file only receives the delete command, which waits until the commands are processed. A text or
// percent line has nothing on disk and leaves the table at once. While files are marked, a delete
// on a file entry goes to the marked ones, and the entry under the cursor is included only if it
// is marked itself.
void delete_entry() {
  Session& s = fm_session();
  const int16_t e = file_cursor_entry();
  if (e < 0) return;
  filelist* f = s.file[e];
  if (f->type == kEntryFile) {
    if (st.marked) {
      command_to_marks(kCmdDelete, 0, 0);
      down();
      request(kRedrawAll);
    } else {
      f->command = kCmdDelete;
      put(3, cursor_row(), "*       ", col_AMhilite);
      down();
    }
    return;
  }
  remove_entry(e);
  request(kRedrawAll);
  fm_raise_change();
  FileCountLines();
}

void choose_destination(uint8_t command) {
  Session& s = fm_session();
  const int16_t e = file_cursor_entry();
  if (e < 0 || !is_file_entry(s.file[e])) return;
  filelist* f = s.file[e];
  const std::string what = st.marked ? "Marked Files" : entry_dos_name(f);
  char title[64];
  std::snprintf(title, sizeof title, command == kCmdMove ? "Move %s to ..." : "Copy %s to ...",
                what.c_str());
  const int16_t c = choosearea(s, title);
  // The chosen area counts from 0. A negative result leaves all commands as they were, and so does
  // the area already open, which cannot be its own destination.
  if (c < 0 || c >= s.Number_Areas || c == s.Areanumber) return;
  if (st.marked) {
    command_to_marks(command, s.Conference, c);
    down();
    request(kRedrawAll);
    return;
  }
  f->command = command;
  f->dest_conf = s.Conference;
  f->dest_area = c;
  put(3, cursor_row(), command_text(command, s.Conference, c).c_str(), col_AMhilite);
  down();
}

void insert_comment() {
  Session& s = fm_session();
  if (s.Number_Files >= kInsertLimit) return;
  const int16_t e = file_cursor_entry();
  // The new line goes in above the entry under the cursor; with no entry there it is added at the
  // end of the table.
  const int pos = e < 0 ? s.Number_Files : e;
  filelist* rec = new_filelist();
  if (rec == nullptr) return;
  // Runs from the top slot down, so each pointer is copied before its slot is overwritten.
  for (int k = s.Number_Files; k > pos; --k) s.file[k] = s.file[k - 1];
  s.file[pos] = rec;
  ++s.Number_Files;
  blankfile(s, pos);
  rec->type = kEntryText;
  rec->listed = 1;
  rec->ondisk = 0;
  if (desc_alloc(s, pos, 80) != 0 || desc_put(s, pos, "") != 0) {
    // No room for its text: the table goes back as it was.
    remove_entry(pos);
    return;
  }
  FileCountLines();
  request(kRedrawAll);
  filelineset(static_cast<int16_t>(pos));
  fm_raise_change();
}

// A start of -1 comes from the plain search command and an entry index from Search Next. The
// result is the entry found, or -1, which shows the notice for a second; other results outside the
// table change nothing.
void run_search(int16_t start) {
  Session& s = fm_session();
  pushhelp("fsearch.hlp");
  const int r = search(s, start);
  pophelp();
  if (r >= 0 && r < s.Number_Files) {
    filelineset(r);
    request(kRedrawAll);
  } else if (r == -1) {
    int32_t result = 0;
    message(col_makeborder, col_makelabel, "File Manager Search,,,     No more matches     ,",
            &result, 0, 1000);
  }
}

void clear_command() {
  if (st.marked) {
    command_to_marks(kCmdNone, 0, 0);
    request(kRedrawAll);
    return;
  }
  filelist* f = cursor_file();
  if (f == nullptr) return;
  if (f->type == kEntryFile) {
    f->command = kCmdNone;
    put(3, cursor_row(), "        ", col_AMhilite);
  }
  // The bar is moved by a pushed key, which also happens on text and percent lines, where there is
  // no command to clear.
  pushkeybuffer(K_DOWN);
  request(kRedrawBar);
}

void mark_entry() {
  filelist* f = cursor_file();
  if (!is_file_entry(f)) return;
  // The mark is kept in the same field as the real commands, so marking an entry replaces a copy,
  // move or delete that it had.
  f->command = kCmdMarked;
  put(3, cursor_row(), command_text(kCmdMarked, 0, 0).c_str(), col_AMhilite);
  st.marked = true;
  down();
}

void repeat_command() {
  Session& s = fm_session();
  const int16_t e = file_cursor_entry();
  if (e < 0 || !is_file_entry(s.file[e])) return;
  filelist* f = s.file[e];
  // Entries without a command are passed over until the nearest one with a command is found. If
  // there is none, the entry keeps its own command, and the line below just shows it again.
  for (int i = e - 1; i >= 0; --i) {
    const filelist* above = s.file[i];
    if (above == nullptr || above->command == kCmdNone) continue;
    f->command = above->command;
    f->dest_conf = above->dest_conf;
    f->dest_area = above->dest_area;
    break;
  }
  put(3, cursor_row(), command_text(f->command, f->dest_conf, f->dest_area).c_str(), col_AMhilite);
  down();
}

void set_all_below() {
  Session& s = fm_session();
  const int16_t e = file_cursor_entry();
  // The first entry has nothing above it to copy from, and an empty listing has no cursor entry.
  if (e <= 0) return;
  const filelist* above = s.file[e - 1];
  // Unlike the repeat command, this copies the entry directly above as it stands. If that entry
  // has no command, the commands of all files from the cursor down are cleared.
  for (int i = e; i < s.Number_Files; ++i) {
    filelist* f = s.file[i];
    if (!is_file_entry(f)) continue;
    f->command = above->command;
    f->dest_conf = above->dest_conf;
    f->dest_area = above->dest_area;
  }
  request(kRedrawAll);
}

// Reads "area" or "conference:area" (areas from 1).
void parse_destination(const char* field, int* conf, int* area_number) {
  Session& s = fm_session();
  // "2:5" gives conference 2, area 5, while "5" alone gives area 5 of the current conference. atoi
  // turns missing or unreadable digits into 0: an empty field becomes area 0, which the caller
  // refuses, but ":5" means conference 0.
  const char* colon = std::strchr(field, ':');
  if (colon != nullptr) {
    *conf = std::atoi(field);
    *area_number = std::atoi(colon + 1);
  } else {
    *conf = s.Conference;
    *area_number = std::atoi(field);
  }
}

// Takes every key that the key table does not know. It reads a destination, checks it, and stores
// the command in the marked files or in the entry under the cursor.
void shorthand(int16_t key) {
  Session& s = fm_session();
  const bool digit = key >= '0' && key <= '9';
  char field[16] = {};
  const char* typed = field;
  uint8_t command;
  int16_t end;
  const int16_t row = cursor_row();
  if (st.marked) {
    command = digit ? kCmdMove : kCmdCopy;
    // The sign and a typed digit go into the key buffer, so the entry field opens with them
    // already typed. Pressing 7 gives the field ">7"; the first character is skipped further down,
    // and "7" is read as the area.
    pushkeybuffer(digit ? '>' : '+');
    if (digit) pushkeybuffer(key);
    const int16_t y = static_cast<int16_t>(ScreenHeight / 2 - 5);
    {
      SavedRect keep(20, y, 60, static_cast<int16_t>(y + 5));
      winbox(20, y, 60, static_cast<int16_t>(y + 5), "Command Entry",
             "Enter Command for Marked Files", col_CAback, col_CAborder, col_CAtext);
      put(23, y + 2, "Shorthand Command:", col_CAtext);
      end = getdata(42, static_cast<int16_t>(y + 2), 8, col_CAhilite, field);
    }
    if (field[0] != 0) typed = field + 1;
    request(kRedrawAll);
    if (end == K_ESC) return;
  } else {
    filelist* f = cursor_file();
    if (f == nullptr) return;
    request(kRedrawAll);
    if (f->type != kEntryFile) {
      // On a text or percent line, typing means editing. ENTER opens the editor on the next turn
      // of the loop, and the typed key follows as its first input.
      pushkeybuffer(K_ENTER);
      pushkeybuffer(key);
      return;
    }
    // The whole field is blanked, so that the old destination of a command
    // the entry had is not read back as part of the new one.
    if (key == 'm' || key == 'M' || key == '>' || digit) {
      // The digit that started the command is part of the destination, so it is handed back for
      // the field to read as its first character.
      if (digit) pushkeybuffer(key);
      command = kCmdMove;
      put(3, row, ">        ", kCommandAttr);
    } else {
      command = kCmdCopy;
      put(3, row, "+        ", kCommandAttr);
    }
    end = getdata(4, row, 8, kEditAttr, field);
    if (end == K_ESC) {
      put(3, row, "    ", kCommandAttr);
      return;
    }
  }
  // The typed area counts from 1 and the stored one from 0, so area 5 is compared and stored as 4.
  // The current area is refused only together with the current conference; the same number in
  // another conference is a different area.
  int conf = 0, number = 0;
  parse_destination(typed, &conf, &number);
  if (conf < 0 || conf >= s.Number_Confs) {
    error("Conference Number Warning,,,The conference number is out of range.,Please try again,",
          2000);
    return;
  }
  if (number < 1 || number > s.Number_Areas) {
    error(
        "Area Number Warning,,,The area number is out of range.,Check the number or press F5 or "
        "F6 to select,",
        2000);
    if (!st.marked) put(3, row, "    ", kCommandAttr);
    return;
  }
  if (conf == s.Conference && number - 1 == s.Areanumber) {
    error("Area Number Warning,,,Cannot select current area,as the destination.,", 2000);
    if (!st.marked) put(3, row, "    ", kCommandAttr);
    return;
  }
  if (st.marked) {
    command_to_marks(command, static_cast<int16_t>(conf), static_cast<int16_t>(number - 1));
  } else if (filelist* f = cursor_file()) {
    f->command = command;
    f->dest_conf = static_cast<int16_t>(conf);
    f->dest_area = static_cast<int16_t>(number - 1);
  }
  // A key code below 256 moves the bar down one entry. Any other key that ended the field is
  // passed on, so it still does its own work in the main loop.
  pushkeybuffer(end < 256 ? static_cast<int16_t>(K_DOWN) : end);
}

// Declared ahead because the key table refers to this function, while the function itself reads
// the table.
void functions_menu(int16_t key);

// Each choice stands for a key that is pushed into the buffer, so a command picked with the mouse
// runs through the same code as one typed. Key 0 pushes nothing.
constexpr MenuKey kCommandItems[] = {
    {"Copy", K_F6},  {"Delete", K_DEL}, {"Move", K_F5},  {"[Clear]", K_SPACE},
    {"Repeat", '='}, {"Set All", '-'},  {"<Cancel>", 0},
};
constexpr int16_t kCommandCount = sizeof kCommandItems / sizeof kCommandItems[0];

void command_pick(int16_t click_row) {
  int16_t y = static_cast<int16_t>(click_row - 5);
  // The box is nine rows high and must end on the screen. On 25 rows, a click on row 24 gives 19,
  // which is limited to 17, so the box covers rows 17 to 25.
  if (y > ScreenHeight - 8) y = static_cast<int16_t>(ScreenHeight - 8);
  if (y < 1) y = 1;
  const char* items[kCommandCount];
  for (int i = 0; i < kCommandCount; ++i) items[i] = kCommandItems[i].text;
  int16_t choice;
  {
    SavedRect keep(7, y, 25, static_cast<int16_t>(y + 8));
    winbox(7, y, 25, static_cast<int16_t>(y + 8), "Command", "", col_pickback, col_picklabel,
           col_picklabel);
    choice = poplist(12, static_cast<int16_t>(y + 1), items, kCommandCount, 2, col_pickback,
                     col_pickhilite);
  }
  if (choice >= 0 && choice < kCommandCount && kCommandItems[choice].key != 0)
    pushkeybuffer(kCommandItems[choice].key);
}

void mouse_click() {
  Session& s = fm_session();
  const int16_t x = MouseX, y = MouseY;
  // A second click on the same cell opens the editor; no time limit applies. The position is
  // stored before the range checks, so a click outside the listing also ends such a pair.
  const bool same = x == st.last_click_x && y == st.last_click_y;
  st.last_click_x = x;
  st.last_click_y = y;
  const int r = y - kFirstListRow;
  if (r < 0 || r >= file_list_rows() || x < 3 || x > 78) return;
  const int16_t e = FileRecordList[r];
  if (e < 0 || e >= s.Number_Files) return;
  // The row clicked may be a later description line, while the bar belongs on the entry's first
  // row. The entry was read from FileRecordList, so a row is always found here.
  const int16_t first = first_row_of(e);
  auto move_bar = [&] {
    File_last_cursor = File_cursor_line;
    File_cursor_line = first;
  };
  if (x <= 8) {
    // The command column: every click there opens the command list.
    move_bar();
    rehilite();
    command_pick(y);
    return;
  }
  if (same) {
    // Columns 9 to 31 start the edit on the file name, those further right on the description.
    // edit_entry uses this value for one edit and clears it.
    st.edit_start = x <= 31 ? 1 : 2;
    pushkeybuffer(K_ENTER);
  } else {
    move_bar();
    request(kRedrawBar);
  }
}

void leave() {
  Session& s = fm_session();
  int pending = 0;
  for (int i = 0; i < s.Number_Files; ++i)
    if (s.file[i] != nullptr && s.file[i]->command > 0) ++pending;
  int32_t result = 0;
  if (pending > 0) {
    const int16_t k = message(col_AMstartborder, col_AMstartlabel,
                              "File Manager,Select (Y/N),,This area contains unprocessed "
                              "commands.,,Do you wish to process them?,",
                              &result, 2, 0);
    if (k == 'Y' || k == 'y') {
      // `exit` stays 0 here, so the loop goes on and processes the commands first. Any other
      // answer leads on to the question about saving.
      pushkeybuffer(K_F10);
      return;
    }
  }
  // Only Y and N end the File Manager at this question. Another key, such as ESC, leaves `exit` at
  // 0 and the listing open.
  if (st.changed > 0) {
    const int16_t k =
        message(col_AMstartborder, col_AMstartlabel,
                "File Manager,Select (Y/N),,Listing Modified.,Save Changes?,", &result, 2, 0);
    if (k == 'N' || k == 'n')
      st.exit = -2;
    else if (k == 'Y' || k == 'y')
      st.exit = -1;
  } else {
    // With no question to ask, a negative `changed` saves, and an untouched listing is left
    // unsaved.
    st.exit = st.changed < 0 ? -1 : -2;
  }
}

// ---- The key table ----------------------------------------------------------

void up(int16_t) { request(filerecdec()); }
void down_key(int16_t) { down(); }
void page_up(int16_t) { request(filelineadd(static_cast<int16_t>(-file_list_rows()))); }
void page_down(int16_t) { request(filelineadd(file_list_rows())); }
void home(int16_t) { request(filelineset(0)); }
void end(int16_t) { request(filelineset(static_cast<int16_t>(fm_session().Number_Files - 1))); }
void edit_description(int16_t) { edit_entry(st.edit_start != 0 ? st.edit_start : 2); }
void edit_name(int16_t) { edit_entry(1); }
// F1 shows the help inside getkey, before the key reaches the screen.
void help(int16_t) {}
void view_file(int16_t) { view_entry(); }
void toggle_listing_status(int16_t) { toggle_listing(); }
void set_listing_status(int16_t) { set_listing_below(); }
void delete_key(int16_t) { delete_entry(); }
void move_to(int16_t) { choose_destination(kCmdMove); }
void copy_to(int16_t) { choose_destination(kCmdCopy); }

// The tools that may change descriptions and listing status: the listing
// counts as changed only when the table did, so a run that found nothing
// to do leaves without the "Listing Modified" question.
void after_tool(uint64_t before) {
  // The digest passed in must have been taken before the tool ran; comparing it with the table as
  // it is now shows whether anything changed.
  Session& s = fm_session();
  request(kRedrawAll);
  if (table_digest(s) != before) fm_raise_change();
  FileCountLines();
}

void description_matcher(int16_t) {
  Session& s = fm_session();
  const uint64_t before = table_digest(s);
  add_desc(s);
  after_tool(before);
}

void gif_resolutions(int16_t) {
  Session& s = fm_session();
  const uint64_t before = table_digest(s);
  add_res(s, s.Areanumber);
  after_tool(before);
}

void duplicates_of_file(int16_t) {
  Session& s = fm_session();
  if (!is_file_entry(cursor_file())) return;
  dupl_entry_command(s, file_cursor_entry());
  request(kRedrawAll);
}

// `commands` is set for the whole of the key loop in fileman, where keys are dispatched, so it is
// not tested for null here.
void process(int16_t) { commands->process(); }

void gif_format(int16_t) {
  Session& s = fm_session();
  set_res(s);
  request(kRedrawAll);
}

void reset_all_file_attributes(int16_t) {
  setfile_command();
  request(kRedrawAll);
}

void diz_import(int16_t) {
  Session& s = fm_session();
  const uint64_t before = table_digest(s);
  diz_import_area(s);
  after_tool(before);
}

void insert_comment_line(int16_t) { insert_comment(); }
void search_text(int16_t) { run_search(-1); }

void search_next(int16_t) {
  const int16_t e = file_cursor_entry();
  // Starts one entry past the cursor, because otherwise the match just found would be found again.
  run_search(static_cast<int16_t>(e < 0 ? 0 : e + 1));
}

void clear(int16_t) { clear_command(); }
void mark(int16_t) { mark_entry(); }
void repeat(int16_t) { repeat_command(); }
void set_all(int16_t) { set_all_below(); }
void redraw(int16_t) { request(kRedrawAll); }
void click(int16_t) { mouse_click(); }
void leave_key(int16_t) { leave(); }

// The keys of the File Manager, the key-hint line in the order of its words;
// every other key starts a shorthand command.
constexpr ScreenKey kKeys[] = {
    {K_ESC, "ESC=AM", 13, "ESC    Return to Area Manager", 0, leave_key},
    {K_ENTER, "ENTER", 14, "ENTER  Edit Description", 0, edit_description},
    {K_F1, "F1", 1, "F1     File Manager Help", 0, help},
    {K_F2, "F2", 2, "F2     View File", 0, view_file},
    {K_F3, "F3", 3, "F3     Toggle Listing Status", 0, toggle_listing_status},
    {K_F4, "F4", 0, nullptr, 0, delete_key},
    {K_F5, "F5", 0, nullptr, 0, move_to},
    {K_F6, "F6", 0, nullptr, 0, copy_to},
    {K_F7, "F7", 4, "F7     Description Matcher", 0, description_matcher},
    {K_F8, "F8", 5, "F8     Add GIF Resolutions", 0, gif_resolutions},
    {K_F9, "F9", 6, "F9     Scan For Duplicate of File", 0, duplicates_of_file},
    {K_F10, "F10=Process", 7, "F10    Process Commands", 0, process},
    {K_ALT_F3, "F3", 8, "ALT_F3 Set Listing Status", 0, set_listing_status},
    {K_ALT_F8, "F8", 9, "ALT_F8 Set GIF Resolution Format", 0, gif_format},
    {K_INS, nullptr, 10, "INSERT Insert Comment Line", 0, insert_comment_line},
    {K_ALT_S, nullptr, 11, "ALT-S  Search for Text", 0, search_text},
    {K_ALT_N, nullptr, 12, "ALT-N  Search Next", 0, search_next},
    {K_UP, nullptr, 0, nullptr, 0, up},
    {K_DOWN, nullptr, 0, nullptr, 0, down_key},
    {K_PGUP, nullptr, 0, nullptr, 0, page_up},
    {K_PGDN, nullptr, 0, nullptr, 0, page_down},
    {K_HOME, nullptr, 0, nullptr, 0, home},
    {K_END, nullptr, 0, nullptr, 0, end},
    {K_RIGHT, nullptr, 0, nullptr, 0, edit_description},
    {K_LEFT, nullptr, 0, nullptr, 0, edit_name},
    {'L', nullptr, 0, nullptr, 0, toggle_listing_status},
    {'l', nullptr, 0, nullptr, 0, toggle_listing_status},
    {K_DEL, nullptr, 0, nullptr, 0, delete_key},
    {'*', nullptr, 0, nullptr, 0, delete_key},
    {'D', nullptr, 0, nullptr, 0, delete_key},
    {'d', nullptr, 0, nullptr, 0, delete_key},
    {K_ALT_F2, nullptr, 0, nullptr, 0, reset_all_file_attributes},
    {K_ALT_F7, nullptr, 0, nullptr, 0, diz_import},
    {K_F11, nullptr, 0, nullptr, 0, diz_import},
    {K_ALT_I, nullptr, 0, nullptr, 0, insert_comment_line},
    {K_SPACE, nullptr, 0, nullptr, 0, clear},
    {'F', nullptr, 0, nullptr, 0, mark},
    {'f', nullptr, 0, nullptr, 0, mark},
    {'=', nullptr, 0, nullptr, 0, repeat},
    {'-', nullptr, 0, nullptr, 0, set_all},
    {K_F12, nullptr, 0, nullptr, 0, redraw},
    {K_CTRL_F1, nullptr, 0, nullptr, 0, functions_menu},
    {K_MOUSE_MENU, nullptr, 0, nullptr, 0, functions_menu},
    {K_MOUSE, nullptr, 0, nullptr, 0, click},
};

void functions_menu(int16_t) {
  pushhelp("FILEMENU.HLP");
  screen_key_menu("File Manager Functions", kKeys);
  pophelp();
}

// The keys that change nothing, which a read-only File Manager takes.
constexpr int16_t kLookingKeys[] = {K_ESC,   K_F1,    K_F2,      K_UP,         K_DOWN,
                                    K_PGUP,  K_PGDN,  K_HOME,    K_END,        K_F12,
                                    K_ALT_S, K_ALT_N, K_CTRL_F1, K_MOUSE_MENU, K_MOUSE};

// A list of allowed keys: a key added to the key table is refused in a read-only area until it
// also stands in kLookingKeys. Shorthand commands are refused in the same way.
bool changes_nothing(int16_t key) {
  for (int16_t k : kLookingKeys)
    if (k == key) return true;
  return false;
}

constexpr char kReadOnlyNotice[] =
    "File Manager,,,This area is open in another YORL session:,it is read-only here. Leave it "
    "(ESC) and,open it again once that session has left it,to change it.,";

void dispatch(int16_t key) {
  // Tested before the table lookup, so it covers both the table's commands and the shorthand
  // entry.
  if (st.read_only && !changes_nothing(key)) {
    error(kReadOnlyNotice, 2000);
    return;
  }
  if (const ScreenKey* k = find_screen_key(kKeys, key))
    k->run(key);
  else
    shorthand(key);
}

}  // namespace

const char* const FM_keys = [] {
  // FM_keys only points into this string; being static, the string lives until the program ends.
  static const std::string hint = key_hint(kKeys, "\xFF\x03", " ");
  return hint.c_str();
}();

FileManagerState& fm_state() { return st; }

// Outside a File Manager run no session is set, and helpers that other code calls then work on the
// program's own session.
Session& fm_session() { return st.session != nullptr ? *st.session : program_session(); }

void fm_raise_change() {
  // A negative value stays as it is, since it already forces a save. The count stops at INT16_MAX
  // because wrapping round to a negative number would turn the question about saving into a save
  // without one.
  if (st.changed >= 0 && st.changed < INT16_MAX) ++st.changed;
}

void fm_draw_infoline() {
  const int16_t y = static_cast<int16_t>(ScreenHeight - 1);
  put(1, y, "\xC3", col_AMborder);
  put(2, y, std::string(78, '\xC4').c_str(), col_AMborder);
  put(2, y, kInfoLine, col_AMborder);
}

void fm_draw_frame(int16_t a) {
  Session& s = fm_session();
  const int16_t H = ScreenHeight;
  con::con_window(1, 1, con::kScreenCols, H);
  std::string name;
  int count = 0;
  // An area that does not exist gets an empty name and a count of 0 instead of being read through
  // a null pointer.
  if (a >= 0 && a < s.Number_Areas && s.area[a] != nullptr) {
    name = trim_right(s.area[a]->name().substr(0, 30));
    count = s.area[a]->num_files();
  }
  const std::string prefix = "File Manager -- Area:  " + name + "  (";
  char title[96];
  std::snprintf(title, sizeof title, "%s%3i Files)", prefix.c_str(), count);
  // Taken from the same prefix as the title, so it follows the length of the area's name. For the
  // name "Utils" the prefix has 31 characters and the result is 35.
  numfilepos = static_cast<int16_t>(prefix.size() + 4);
  winbox(1, 4, 80, H, title, FM_keys, col_AMback, col_AMborder, col_AMlabel);
  put(3, 5, "Command", col_AMborder);
  put(13, 5, "Stat", col_AMborder);
  put(20, 5, "File Name", col_AMborder);
  put(34, 5, "Description", col_AMborder);
  fm_draw_infoline();
}

namespace {

// Tells the sysop about files of the area's folders that have no DOS name:
// they are counted by the directory search but can be neither shown nor
// listed, and DOS programs (PCBoard under DOSBox) see them under made-up
// short names. Once per load; the first few names are given.
void tell_unnamed_files() {
  Session& s = fm_session();
  const std::vector<std::string>& names = unnamed_disk_files(s);
  if (names.empty()) return;
  constexpr size_t kShown = 5, kNameMax = 60;
  std::string text = "File Manager,";
  // An interactive run waits for a key. Otherwise the prompt is left empty and the popup closes
  // after 3 seconds, so a run with nobody at the keyboard does not hang.
  const bool ask = interactive_run();
  text += ask ? "Press any key" : "";
  text += ",," + std::to_string(names.size()) +
          (names.size() == 1 ? " file in this area's folders has"
                             : " files in this area's folders have") +
          " no DOS name:,";
  for (size_t k = 0; k < names.size() && k < kShown; ++k) {
    std::string shown;
    for (char c : names[k].substr(0, kNameMax)) {
      // message() splits its text at commas, so a comma in a file name would break the line in
      // two. Control codes and characters beyond plain ASCII are replaced as well.
      const auto u = static_cast<unsigned char>(c);
      shown += (u < 32 || u > 126 || c == ',') ? '?' : c;
    }
    text += shown + ",";
  }
  // With 7 names, the first five are shown, followed by "and 2 more".
  if (names.size() > kShown) text += "and " + std::to_string(names.size() - kShown) + " more,";
  text +=
      ",They cannot be listed here and DOS programs,see them under other names. Give them,"
      "DOS names (8.3 letters) to list them.,";
  int32_t result = 0;
  message(col_errormsg, col_errormsg, text.c_str(), &result, ask ? 1 : 0, ask ? 0 : 3000);
}

// Tells the sysop about files of 4 GB and more: the database's size field
// holds less, so they are listed with the largest size it holds rather than
// with a size that wrapped round. Once per load; the first few names are
// given.
void tell_too_large_files() {
  Session& s = fm_session();
  const std::vector<std::string>& names = too_large_disk_files(s);
  if (names.empty()) return;
  constexpr size_t kShown = 5;
  const bool ask = interactive_run();
  std::string text = "File Manager,";
  text += ask ? "Press any key" : "";
  text += ",," + std::to_string(names.size()) +
          (names.size() == 1 ? " file in this area's folders is"
                             : " files in this area's folders are") +
          " 4 GB or larger:,";
  for (size_t k = 0; k < names.size() && k < kShown; ++k) text += names[k] + ",";
  if (names.size() > kShown) text += "and " + std::to_string(names.size() - kShown) + " more,";
  text += ",An area database holds sizes below 4 GB:,such a file is listed as 4294967295 bytes.,";
  int32_t result = 0;
  message(col_errormsg, col_errormsg, text.c_str(), &result, ask ? 1 : 0, ask ? 0 : 3000);
}

// Tells the sysop about files of the area's folders that are links to
// places outside the drives: the scan passed over them, so they are not
// shown, and YORL never reads, copies or replaces them. Once per load; the
// first few are named.
void tell_outside_files() {
  Session& s = fm_session();
  const std::vector<std::string>& names = outside_disk_files(s);
  if (names.empty()) return;
  constexpr size_t kShown = 5;
  const bool ask = interactive_run();
  std::string text = "File Manager,";
  text += ask ? "Press any key" : "";
  text += ",," + std::to_string(names.size()) +
          (names.size() == 1 ? " file in this area's folders is a link"
                             : " files in this area's folders are links") +
          ",to a place outside the drives (YORL_DRIVES):,";
  // These names come from the disk and may hold commas, which would split the popup's lines.
  for (size_t k = 0; k < names.size() && k < kShown; ++k) text += no_commas(names[k]) + ",";
  if (names.size() > kShown) text += "and " + std::to_string(names.size() - kShown) + " more,";
  text +=
      ",They count as not on disk: YORL neither,reads nor copies what lies outside the drives.,";
  int32_t result = 0;
  message(col_errormsg, col_errormsg, text.c_str(), &result, ask ? 1 : 0, ask ? 0 : 3000);
}

}  // namespace

// Returns -1 only when the listing could not be read. After that it returns 0 however the sysop
// leaves, also when the save failed.
int16_t fileman(Session& s, int16_t a, const FileManagerCommands& run_with) {
  commands = &run_with;
  st = FileManagerState();
  // Set before anything is drawn or loaded, because the helpers reach the session through
  // fm_session().
  st.session = &s;
  FileResetCtrl(a);
  s.Areanumber = a;
  pushhelp("fileman.hlp");
  processing = -1;
  fm_draw_frame(a);
  int32_t result = 0;
  message(col_AMstartborder, col_AMstartlabel, "File Manager Startup,,,   Reading File Listing   ,",
          &result, 0, 0);
  memfree();
  const int loaded = readfilelist(s, a, 1);
  memfree();
  if (loaded < 0) {
    if (loaded == kReadMissing)
      error("Error,,,File Listing file not found.,Please correct and,try again.", 1500);
    else if (loaded == kReadNoMemory)
      error("Error,,,Not enough memory for data files,Please free memory and try again.,", 1500);
    // The failure path undoes what was set up above: the help page is popped, and the pointers to
    // the caller's objects are dropped.
    pophelp();
    commands = nullptr;
    st.session = nullptr;
    return -1;
  }
  // Only one yorl at a time may change the area: a second one would save
  // over the first one's changes (or the first over its own).
  AreaEditLock editing;
  // Only a lock held by another session makes the area read-only; any other result leaves it open
  // for changes. `editing` is declared at function level, so it lasts until after the save below.
  if (editing.take(s.YORL_Dir, s.Conference, a) == con::kFileShared) {
    st.read_only = true;
    const bool ask = interactive_run();
    std::string notice = "File Manager,";
    notice += ask ? "Press any key" : "";
    notice +=
        ",,This area is open in another YORL session.,You can look at it and search it here,"
        "but not change it: nothing is saved.,";
    message(col_errormsg, col_errormsg, notice.c_str(), &result, ask ? 1 : 0, ask ? 0 : 3000);
  }
  FileCountLines();
  tell_unnamed_files();
  tell_too_large_files();
  tell_outside_files();
  // A view kept from an earlier visit that no longer fits the listing (fewer
  // entries now, or a smaller screen) starts at the top.
  if (File_top_rec > s.Number_Files || File_cursor_line >= file_list_rows() ||
      File_last_cursor >= file_list_rows()) {
    File_top_rec = 0;
    File_cursor_line = 0;
    File_last_cursor = 0;
  }
  st.redraw = kRedrawAll;
  while (st.exit == 0) {
    if (st.redraw == kRedrawAll) {
      listdirbbs();
      rehilite();
    } else if (st.redraw == kRedrawBar) {
      rehilite();
    }
    const int16_t key = getkey_scroll();
    // Cleared after the screen is drawn and before the command runs, so the next turn draws only
    // what this key asked for.
    st.redraw = kRedrawNone;
    dispatch(key);
  }
  // A read-only area is never saved, whatever `exit` says. An `exit` of -2 skips the save, and the
  // table is simply released.
  if (st.exit == -1 && !st.read_only) {
    message(col_AMstartborder, col_AMstartlabel,
            "File Manager Shutdown,Please Wait,,Sorting and Saving File Listing,", &result, 0, 0);
    // The saved listing must reach PCBoard: the area's DIR file is written
    // again with the next update (a re-sort pending keeps its flag, which
    // leads there too).
    const bool saved = savefilelist(s, a) == 0;
    // A positive flag is work already pending, such as a re-sort, and is kept. Lowering it to the
    // DIR file step would lose that work.
    if (saved && a >= 0 && a < s.Number_Areas && s.area[a] != nullptr &&
        s.area[a]->update_flag() <= 0)
      s.area[a]->set_update_flag(kAreaNeedsDirFile);
    // The moves and deletes of this visit are complete on disk now; after
    // a failed save the journal finishes them at the next start.
    if (saved) journal_area_saved(s, s.Conference, a);
  }
  freefilelist(s);
  desc_freeall(s);
  pophelp();
  // Both pointers refer to objects of the caller that may not outlive this call; from here
  // fm_session() falls back to the program's session.
  commands = nullptr;
  st.session = nullptr;
  return 0;
}

void reset_file_manager() {
  commands = nullptr;
  st = FileManagerState();
  reset_listing_nav();
}

}  // namespace yorl
