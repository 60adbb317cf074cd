// The File Manager's edit command for one entry (see desc_edit.h): comment
// lines as one field, file entries as name field plus description block, and
// storing the result into the entry, the description store and the file's
// name on disk.
#include "fileman/desc_edit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/session.h"
#include "core/adb_line.h"
#include "core/fields.h"
#include "db/desc_store.h"
#include "db/entry_name.h"
#include "db/file_table.h"
#include "fileman/file_manager.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "ui/editor.h"
#include "ui/fields.h"
#include "ui/hilite.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {

namespace con = platform;

namespace {

constexpr int16_t kTextColumn = 3;  // comment lines: the field's column
constexpr int16_t kTextWidth = 76;
constexpr int16_t kLineLeft = 3, kLineWidth = 76;  // a file entry's screen line
constexpr uint8_t kLineOnDisk = 0x17, kLineMissing = 0x1F;

void edit_error(const char* what) {
  std::string text = std::string("EDITFILE,Press a key to continue,,") + what +
                     ",Please report this to YORL's author!.,";
  int32_t result = 0;
  message(col_errormsg, col_errormsg, text.c_str(), &result, 1, 0);
}

void name_warning(const char* what) {
  std::string text =
      std::string("EDITFILE,Press a key to continue,,") + what + ",The entry keeps its old name.,";
  int32_t result = 0;
  message(col_errormsg, col_errormsg, text.c_str(), &result, 1, 0);
}

// Writes s padded with blanks (or cut) to n cells at absolute (x, y) in attr.
void put_padded(int x, int y, const std::string& s, int n, uint8_t attr) {
  std::string out = s.substr(0, std::min<size_t>(s.size(), n));
  out.resize(n, ' ');
  con::con_textattr(attr);
  textn(static_cast<int16_t>(x), static_cast<int16_t>(y), out.c_str(), static_cast<int16_t>(n), 0);
}

// A name a DOS directory can hold and the entry's fields store whole: 1-8
// characters, optionally "." and 0-3 characters, none of them a blank, a
// control code, a path separator or a wildcard. A "\" or ":" would move the
// file out of its download path.
bool valid_dos_name(const std::string& s) {
  static const char kBad[] = "\"*+,/:;<=>?[\\]|.";
  const size_t dot = s.find('.');
  const std::string base = s.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (const std::string* part : {&base, &ext})
    for (unsigned char c : *part)
      if (c <= ' ' || c == 0x7F || std::strchr(kBad, c) != nullptr) return false;
  return true;
}

// Renames the entry's file in the download path that holds it. 0 or -1.
int rename_on_disk(const filelist* f, const std::string& from, const std::string& to) {
  Session& s = fm_session();
  const std::string dir = entry_folder(s, s.Current_Area, f);
  if (dir.empty()) return -1;
  return con::dos_rename(dir + from, dir + to) == 0 ? 0 : -1;
}

// The stored text's lines (a text of no lines, "", is one empty line).
std::vector<std::string> stored_lines(int i) {
  Session& s = fm_session();
  std::vector<char> buf(std::max<int>(s.file[i]->desc_len, 0) + 1);
  desc_get(s, i, buf.data());
  const std::string text(buf.data());
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t lf = text.find('\n', at);
    out.push_back(text.substr(at, lf == std::string::npos ? std::string::npos : lf - at));
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  return out;
}

std::string without_trailing_blanks(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The description the edited rows make, keeping what the sysop did not
// change: a row that shows an old line (the next one in order, or a later
// one when lines were split or deleted above it) is that line as stored,
// with the blanks that end it; the old lines below the rows edited follow
// as they were; and of the empty lines that end the text, as many stay as
// the old text ended in (an entry's closing empty line stays; empty rows
// the block grew by go).
std::string edited_text(const std::vector<std::string>& rows, const std::vector<std::string>& old,
                        size_t shown) {
  std::vector<std::string> lines;
  size_t next = 0;  // the first old line not yet matched
  for (const std::string& row : rows) {
    size_t match = next;
    while (match < std::min(old.size(), shown) && without_trailing_blanks(old[match]) != row)
      ++match;
    if (match < std::min(old.size(), shown)) {
      lines.push_back(old[match]);
      next = match + 1;
    } else {
      lines.push_back(row);
    }
  }
  for (size_t k = shown; k < old.size(); ++k) lines.push_back(old[k]);
  size_t old_closing = 0;
  while (old_closing < old.size() && old[old.size() - 1 - old_closing].empty()) ++old_closing;
  if (old_closing == old.size()) old_closing = 0;  // an empty description has no closing line
  size_t closing = 0;
  while (closing < lines.size() && lines[lines.size() - 1 - closing].empty()) ++closing;
  lines.resize(lines.size() - (closing - std::min(closing, old_closing)));
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) text += (k > 0 ? "\n" : "") + lines[k];
  return text;
}

// Resizes entry i's text block to the text and stores it; on failure the
// popup and the old text stay.
void store_text(int i, const std::string& text, const char* realloc_error) {
  Session& s = fm_session();
  const int n = static_cast<int>(text.size());
  if (desc_realloc(s, i, n + 2) != 0) {
    edit_error(realloc_error);
    return;
  }
  if (desc_put(s, i, text.c_str()) != 0) {
    edit_error("ERROR STORING FILE DESCRIPTION");
    return;
  }
  s.file[i]->desc_len = static_cast<int16_t>(n);
}

int16_t edit_comment(int16_t index, int16_t row) {
  Session& s = fm_session();
  filelist* f = s.file[index];
  std::vector<char> buf(std::max<int>(f->desc_len, 0) + 1);
  desc_get(s, index, buf.data());
  // The field edits what the screen shows: the stored text is put there
  // first, in the row's own attribute.
  const uint8_t attr = con::con_readcell(kTextColumn, row).attr;
  put_padded(kTextColumn, row, buf.data(), kTextWidth, attr);
  char text[kTextWidth + 1];
  const std::string old_text(buf.data());
  int16_t key;
  for (;;) {
    key = getdata(kTextColumn, row, kTextWidth, kEditAttr, text);
    if (key == K_ESC) return key;
    // The field shows 76 of a text line's 78 characters and gives its text
    // back without the blanks that end it: a line left as it was keeps
    // them, and its last characters.
    if (without_trailing_blanks(old_text.substr(0, kTextWidth)) == text) return key;
    // PCBoard's percent line holds 47 characters after the "%": a longer
    // one would be cut when the area is saved. The sysop is told and goes
    // on editing it (the field still shows what was typed).
    const size_t n = std::strlen(text);
    if (text[0] != '%' || n <= static_cast<size_t>(1 + kAdbPercentMax)) break;
    char msg[200];
    std::snprintf(msg, sizeof msg,
                  "Percent Line Too Long,,,A line starting with %% holds,at most %i characters "
                  "after the %%.,This one has %i: please shorten it.,",
                  kAdbPercentMax, static_cast<int>(n - 1));
    error(msg, 2500);
  }
  // The line's block is sized to the new text first: a text longer than the
  // old one would otherwise be stored cut off.
  const int n = static_cast<int>(std::strlen(text));
  if (desc_realloc(s, index, n + 2) != 0 || desc_put(s, index, text) != 0) {
    edit_error("FILE DESCRIPTION ALLOCATION ERROR");
    return key;
  }
  f->type = text[0] == '%' ? kEntryPercent : kEntryText;
  return key;
}

int16_t edit_file(int16_t index, int16_t row, int16_t lines, int16_t mode) {
  Session& s = fm_session();
  filelist* f = s.file[index];
  // The field shows the file's name on disk.
  const std::string old_name = entry_file_name(f);
  char name[13];
  std::snprintf(name, sizeof name, "%s", old_name.c_str());

  const uint8_t line_attr = f->ondisk ? kLineOnDisk : kLineMissing;
  hilite(kLineLeft, row, kLineWidth, line_attr);

  // Only the rows down to the last listing row can be edited; description
  // lines the listing could not show there are kept after the edited ones.
  const int16_t shown =
      static_cast<int16_t>(std::max(1, std::min<int>(lines, ScreenHeight - 1 - row)));
  int16_t bottom = static_cast<int16_t>(row + shown);
  const std::vector<std::string> old_lines = stored_lines(index);

  int16_t key = 0;
  if (mode != 1 && mode != 2) mode = 2;
  while (mode != 0) {
    if (mode == 2) {
      key = editblock(kDescLeft, row, kDescRight, &bottom, line_attr);
    } else {
      char shown_name[13];
      std::snprintf(shown_name, sizeof shown_name, "%-12s", name);
      put_padded(kNameColumn, row, shown_name, 12, line_attr);
      key = getdata(kNameColumn, row, 12, kEditAttr, name);
    }
    switch (key) {
      case K_TAB:
        mode = mode == 1 ? 2 : 1;
        break;
      case K_MOUSE:
        key = K_F10;
        mode = 0;
        break;
      case K_ENTER:
      case K_ESC:
      case K_F10:
      case K_UP:
      case K_DOWN:
        mode = 0;
        break;
      default:
        break;
    }
  }
  if (key == K_ESC) return key;

  // The field keeps leading blanks; a DOS name has none.
  std::string new_name = name;
  new_name.erase(0, std::min(new_name.find_first_not_of(' '), new_name.size()));
  if (s.Settings.AllUpper)
    for (char& c : new_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (new_name != old_name) {
    if (!valid_dos_name(new_name)) {
      name_warning("NOT A VALID FILE NAME");
      new_name = old_name;
    } else if (f->ondisk == 1 && rename_on_disk(f, old_name, new_name) != 0) {
      name_warning("THE FILE COULD NOT BE RENAMED");
      new_name = old_name;
    }
  }
  const size_t dot = new_name.find('.');
  tostruct(f->name, new_name.substr(0, dot).c_str(), 8);
  tostruct(f->ext, dot == std::string::npos ? "" : new_name.substr(dot + 1).c_str(), 3);

  std::vector<std::string> rows;
  for (int r = row; r < bottom; ++r) {
    std::string line;
    for (int c = kDescLeft; c <= kDescRight; ++c) {
      const uint8_t ch = con::con_readcell(c, r).ch;
      line += static_cast<char>(ch == 0 ? ' ' : ch);
    }
    rows.push_back(without_trailing_blanks(line));
  }
  const std::string text = edited_text(rows, old_lines, static_cast<size_t>(shown));
  store_text(index, text, "FILE DESCRIPTION REALLOCATION ERROR");
  return key;
}

}  // namespace

int16_t editdirbbs(int16_t index, int16_t row, int16_t lines, int16_t mode) {
  Session& s = fm_session();
  memfree();
  if (index < 0 || index >= s.Number_Files || s.file[index] == nullptr) return K_ESC;
  con::TextInfo saved;
  con::con_gettextinfo(&saved);
  con::con_window(1, 1, con::kScreenCols, con::con_rows());
  const uint8_t saved_attr = con::con_getattr();

  int16_t key = s.file[index]->type == kEntryFile ? edit_file(index, row, lines, mode)
                                                  : edit_comment(index, row);

  con::con_window(saved.winleft, saved.wintop, saved.winright, saved.winbottom);
  con::con_textattr(saved_attr);
  memfree();
  return key;
}

}  // namespace yorl
