// The File Manager's listing rows, cursor bar and information line.
#include "fileman/listing_nav.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/session.h"
#include "core/dates.h"
#include "core/fields.h"
#include "db/desc_store.h"
#include "db/file_table.h"
#include "fileman/file_manager.h"
#include "platform/console.h"
#include "ui/hilite.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {

namespace con = platform;

// Draws the listing and moves its cursor bar over entries that take one or more rows.
// FileCountLines first records how many extra rows each entry needs; the movers then choose a top
// entry and a cursor row from those heights and return how much must be redrawn. listdirbbs paints
// from the top entry and refills the row map as it goes, and rehilite moves the bar and updates
// the information line. After a mover asks for a full redraw, the map may still describe the old
// screen until listdirbbs has run.
uint8_t FileLineRec[kLineRecEntries];
// Entry index shown on each listing row, -1 for an empty row. An entry of three rows fills three
// neighbouring elements with the same index.
int16_t FileRecordList[kListRowsMax];
int16_t File_top_rec = 0;
int16_t File_cursor_line = 0;
int16_t File_last_cursor = 0;
int16_t File_lastarea = -1;
int16_t numfilepos = 0;
int16_t processing = -1;

namespace {

// Comment lines are recoloured in this attribute when the bar leaves them.
constexpr uint8_t kCommentAttr = 23;
constexpr int16_t kFirstListRow = 6;

int rows() {
  // A 25-line screen gives 18 listing rows, screen rows 6 to 23; the information line is on row
  // 24.
  const int r = ScreenHeight - 7;
  return r < 1 ? 1 : (r > kListRowsMax ? kListRowsMax : r);
}

bool is_comment(const filelist* f) { return f->type > 1; }

// Rows entry i takes (1 for a position outside the table).
int height(int i) {
  Session& s = fm_session();
  if (i < 0 || i >= s.Number_Files || i >= kLineRecEntries) return 1;
  // FileLineRec counts line feeds, so an entry takes one row more than its value. Positions
  // outside the table count as one row, which keeps the height sums moving.
  return FileLineRec[i] + 1;
}

// Rows taken by the entries from .. to - 1.
int heights(int from, int to) {
  int sum = 0;
  for (int i = from; i < to; ++i) sum += height(i);
  return sum;
}

const filelist* entry_at(int row) {
  Session& s = fm_session();
  if (row < 0 || row >= rows()) return nullptr;
  const int e = FileRecordList[row];
  if (e < 0 || e >= s.Number_Files) return nullptr;
  return s.file[e];
}

std::string text_of(int i) {
  Session& s = fm_session();
  const filelist* f = s.file[i];
  if (f == nullptr || f->desc_len <= 0) return std::string();
  const char* p = desc_ptr(s, i, 0);
  // The text ends at desc_len or at an earlier zero byte, so it need not be terminated.
  return std::string(p, strnlen(p, static_cast<size_t>(f->desc_len)));
}

const arealist* work_area() {
  Session& s = fm_session();
  if (s.Areanumber < 0 || s.Areanumber >= s.Number_Areas) return nullptr;
  return s.area[s.Areanumber];
}

void put(int x, int y, const std::string& s, uint8_t attr) {
  con::con_textattr(attr);
  text(static_cast<int16_t>(x), static_cast<int16_t>(y), s.c_str());
}

// Fills the row map from `top` over every listing row.
void map_rows(int top) {
  Session& s = fm_session();
  int r = 0;
  for (int e = top; r < rows(); ++e) {
    if (e >= s.Number_Files) {
      FileRecordList[r++] = -1;
      continue;
    }
    // An entry that runs past the bottom is cut there; its first row is still mapped.
    for (int k = 0; k < height(e) && r < rows(); ++k) FileRecordList[r++] = static_cast<int16_t>(e);
  }
}

// Keeps entry e on screen when the rules above met an entry taller than the
// screen: e must not lie above the top entry, and its first row must be a
// listing row.
void keep_on_screen(int e) {
  Session& s = fm_session();
  // The empty row after the last entry has no height to correct, so the caller's position stands.
  if (e >= s.Number_Files) return;
  if (File_top_rec > e) File_top_rec = static_cast<int16_t>(e);
  int cur = heights(File_top_rec, e);
  if (cur > rows() - 1) {
    File_top_rec = static_cast<int16_t>(e);
    cur = 0;
  }
  File_cursor_line = static_cast<int16_t>(cur);
}

uint8_t row_attr(const filelist* f, bool bar) {
  if (f == nullptr) return bar ? col_AMhilite : col_AMtext;
  if (is_comment(f)) return bar ? col_AMhilite : kCommentAttr;
  // Tested before the size, so an empty file that is not both listed and on disk gets the "not LD"
  // colour.
  if (f->listed + f->ondisk < 2) return bar ? col_FMnotLDhilite : col_FMnotLD;
  if (f->size == 0) return bar ? col_FMsize0hilite : col_FMsize0;
  return bar ? col_AMhilite : col_AMtext;
}

std::string command_text(const filelist* f) {
  char buf[32];
  switch (f->command) {
    case kCmdCopy:
    case kCmdMove:
      // The command value itself picks the sign from the string, so renumbering the copy or move
      // command would change the sign or read outside it. Areas are stored from 0 and shown from
      // 1: dest_conf 0 with dest_area 4 gives the sign and "  0:  5", eight characters, the width
      // of the column.
      std::snprintf(buf, sizeof buf, "%c%3i:%3i", " *+>"[f->command], f -> dest_conf,
                    f -> dest_area + 1);
      return buf;
    case kCmdDelete:
      return "*";
    case kCmdMarked:
      return std::string("\x04") + std::string(7, ' ');
    default:
      return "   ";
  }
}

}  // namespace

int16_t FileResetCtrl(int16_t a) {
  // The position survives reopening the same area; only a different area starts again at the top.
  if (a != File_lastarea) {
    File_top_rec = 0;
    File_cursor_line = 0;
    File_last_cursor = 0;
    File_lastarea = a;
  }
  return 0;
}

// Run this again whenever descriptions or the order of entries change, since all row arithmetic
// relies on these counts. Entries that are not files get 0, and counts stop at 255 to fit the
// byte.
void FileCountLines() {
  Session& s = fm_session();
  for (int i = 0; i < s.Number_Files && i < kLineRecEntries; ++i) {
    const filelist* f = s.file[i];
    int n = 0;
    if (f != nullptr && f->type == kEntryFile && f->desc_len > 0) {
      const char* p = desc_ptr(s, i, 0);
      for (int k = 0; k < f->desc_len; ++k)
        if (p[k] == '\n') ++n;
    }
    FileLineRec[i] = static_cast<uint8_t>(n > 255 ? 255 : n);
  }
}

int16_t file_list_rows() { return static_cast<int16_t>(rows()); }

int16_t file_cursor_entry() {
  Session& s = fm_session();
  if (File_cursor_line < 0 || File_cursor_line >= rows()) return -1;
  const int e = FileRecordList[File_cursor_line];
  return static_cast<int16_t>(e >= 0 && e < s.Number_Files ? e : -1);
}

// Puts the bar on entry e, scrolling only when needed. The old row is saved before anything moves,
// because rehilite must restore its colour.
int16_t filelineset(int16_t e) {
  Session& s = fm_session();
  File_last_cursor = File_cursor_line;
  const int H = ScreenHeight;
  if (e <= 0) {
    File_top_rec = 0;
    File_cursor_line = 0;
    return kRedrawAll;
  }
  // With 25 lines, 100 entries of one row each and e = 100, the loop stops at 17 rows with i = 82;
  // the top becomes 83 and the cursor row 17, the empty one.
  if (e >= s.Number_Files - 1) {
    // The last entries, with one row left for the empty row after them.
    int sum = 0, i = s.Number_Files - 1;
    while (i >= 0 && sum < H - 8) sum += height(i--);
    if (sum > H - 8) ++i;  // the top one did not fit
    int top = i + 1;
    if (top < 0) top = 0;
    File_top_rec = static_cast<int16_t>(top);
    File_cursor_line = static_cast<int16_t>(heights(top, e));
    keep_on_screen(e);
    return kRedrawAll;
  }
  // The last listing row is left out of the search, so an entry starting there scrolls into view
  // instead.
  for (int r = 0; r <= H - 9 && r < rows(); ++r) {
    if (FileRecordList[r] == e) {
      File_cursor_line = static_cast<int16_t>(r);
      return kRedrawBar;
    }
  }
  // Scroll so that e ends near the bottom.
  int sum = 0, i = e;
  while (sum < H - 9 && i >= 0) sum += height(i--);
  // i + 2 drops the topmost entry counted. With 25 lines and one-row entries, e = 50 stops at i =
  // 34, giving top 36 and cursor row 14. When e alone fills the count, i + 2 lies past e, which
  // keep_on_screen corrects.
  const int top = i < 0 ? 0 : i + 2;
  File_top_rec = static_cast<int16_t>(top);
  File_cursor_line = static_cast<int16_t>(heights(top, e));
  keep_on_screen(e);
  return kRedrawAll;
}

int16_t filerecinc() {
  con::con_textattr(col_AMtext);
  // From the last entry this steps onto the empty row after it; from an empty row it goes no
  // further.
  const int16_t e = file_cursor_entry();
  if (e < 0) return kRedrawNone;
  return filelineset(static_cast<int16_t>(e + 1));
}

int16_t filerecdec() {
  Session& s = fm_session();
  if (s.Number_Files <= 0) return kRedrawNone;
  const int16_t e = file_cursor_entry();
  if (e == 0) return kRedrawNone;
  // An empty row leads back to the last entry.
  if (e < 0) return filelineset(static_cast<int16_t>(s.Number_Files - 1));
  return filelineset(static_cast<int16_t>(e - 1));
}

int16_t filelineadd(int16_t n) {
  Session& s = fm_session();
  memfree();
  File_last_cursor = File_cursor_line;
  const int H = ScreenHeight;
  const int r = File_cursor_line + n;
  // On 25 lines, a target in rows 2 to 15 moves just the bar. Beyond that the listing scrolls by
  // whole entries and the cursor row stays, so tall entries can move it further than n rows.
  if (1 < r && r < H - 9) {
    File_cursor_line = static_cast<int16_t>(r);
    return kRedrawBar;
  }
  int left = n;
  if (left < 0) {
    for (;;) {
      if (File_top_rec > 0) {
        --File_top_rec;
        left += height(File_top_rec);
        if (left >= 0) break;
      } else {
        File_cursor_line = 0;
        break;
      }
    }
  } else if (left > 0) {
    for (;;) {
      left -= height(File_top_rec);
      ++File_top_rec;
      // Scrolled past the end: show the last entries with the bar on the empty row.
      if (File_top_rec >= s.Number_Files) return filelineset(s.Number_Files);
      if (left <= 0) break;
    }
  }
  // The map must match the new top before the cursor steps back to the first row of its entry.
  // Empty rows all hold -1, so among them it lands on the first.
  map_rows(File_top_rec);
  int cur = File_cursor_line;
  if (cur >= rows()) cur = rows() - 1;
  while (cur > 0 && FileRecordList[cur - 1] == FileRecordList[cur]) --cur;
  File_cursor_line = static_cast<int16_t>(cur);
  return kRedrawAll;
}

int16_t filetoprecset(int16_t e) {
  File_top_rec = e;
  File_last_cursor = File_cursor_line;
  File_cursor_line = 0;
  con::con_textattr(col_AMtext);
  return 0;
}

void listdirbbs() {
  Session& s = fm_session();
  const int H = ScreenHeight;
  con::con_textattr(col_AMtext);
  con::con_window(2, kFirstListRow, 78, H - 2);
  // Continuation rows write only their own text, so old characters must be cleared first. The
  // window then returns to full size, as the positions below count from the screen's corner.
  con::con_clrscr();
  con::con_window(1, 1, con::kScreenCols, H);
  int r = 0;
  for (int e = File_top_rec; r < rows(); ++e) {
    const int y = kFirstListRow + r;
    if (e < 0 || e >= s.Number_Files || s.file[e] == nullptr) {
      FileRecordList[r++] = -1;
      put(2, y, "-", col_AMtext);
      continue;
    }
    const filelist* f = s.file[e];
    const std::string body = text_of(e);
    if (is_comment(f)) {
      char line[80];
      std::snprintf(line, sizeof line, "%-76s", body.c_str());
      // Cuts the comment to 75 characters, columns 3 to 77.
      line[75] = 0;
      put(3, y, line, col_AMtext);
      FileRecordList[r++] = static_cast<int16_t>(e);
      continue;
    }
    char status[3] = "  ";
    if (f->listed == 1) status[0] = 'L';
    if (f->ondisk == 1) status[1] = 'D';
    const uint8_t attr = row_attr(f, false);
    size_t start = 0;
    for (int k = 0; k < height(e) && r < rows(); ++k) {
      std::string part;
      // "one\ntwo" gives "one", then start 4 gives "two" and start becomes 8, past the end. Rows
      // still due after that stay blank, as when line feeds follow a zero byte that ended the
      // text.
      if (start <= body.size()) {
        const size_t lf = body.find('\n', start);
        part = body.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        start = lf == std::string::npos ? body.size() + 1 : lf + 1;
      }
      part = part.substr(0, 45);
      if (k == 0) {
        char line[128];
        std::snprintf(line, sizeof line, " %-8.8s   %2s    %-8.8s %3.3s  %-45s",
                      command_text(f).c_str(), status, f->name, f->ext, part.c_str());
        put(2, kFirstListRow + r, line, attr);
      } else {
        // The fields before the description take 32 columns from column 2, so continuation text
        // lines up at column 34.
        put(34, kFirstListRow + r, part, attr);
      }
      FileRecordList[r++] = static_cast<int16_t>(e);
    }
  }
}

// The old row is recoloured before the new one, so the bar remains when both are the same row.
void rehilite() {
  if (File_last_cursor >= 0 && File_last_cursor < rows())
    hilite(3, static_cast<int16_t>(kFirstListRow + File_last_cursor), 76,
           row_attr(entry_at(File_last_cursor), false));
  if (File_cursor_line >= 0 && File_cursor_line < rows())
    hilite(3, static_cast<int16_t>(kFirstListRow + File_cursor_line), 76,
           row_attr(entry_at(File_cursor_line), true));
  if (const arealist* rec = work_area()) {
    char count[16];
    std::snprintf(count, sizeof count, "%3i", rec->num_files());
    put(numfilepos, 4, count, col_AMlabel);
  }
  if (processing == -1) showauxdirbbs();
}

// The columns between "Size:" and "Date:" that a size may take, a blank
// left on each side (columns 12-22 of the information line).
constexpr size_t kSizeRoom = 11;

void showauxdirbbs() {
  const int y = ScreenHeight - 1;
  // The size ends in column 20 and keeps a blank on both sides, apart from
  // the labels: one of 10 or 11 characters ("99,999,999") starts in column
  // 12 and may reach column 22; one of a billion bytes or more, which takes
  // 13 with its commas, is shown without them ("1500000000"). The label's
  // blank columns it may take are put back first, so a shorter size never
  // leaves a digit of a longer one behind.
  put(11, y, " ", col_AMborder);
  put(21, y, "   ", col_AMborder);
  // Column 38 too: dates from 2080 on take nine characters ("01/05/180").
  put(12, y, std::string(9, ' '), col_AMauxinfo);
  put(30, y, std::string(9, ' '), col_AMauxinfo);
  put(46, y, std::string(30, ' '), col_AMauxinfo);
  const filelist* f = entry_at(File_cursor_line);
  // The columns are already blanked, so comment lines and empty rows show no details.
  if (f == nullptr || is_comment(f)) return;
  char date[16];
  decode_date(date, f->date);
  put(30, y, date, col_AMauxinfo);
  uint8_t attr = col_AMauxinfo;
  if (f->size == 0 && f->listed == 1 && f->ondisk == 1) attr = col_FMsize0;
  if (f->ondisk == 1) {
    char size[24];
    longcomma(size, f->size);
    if (std::strlen(size) > kSizeRoom) std::snprintf(size, sizeof size, "%u", f->size);
    const int len = static_cast<int>(std::strlen(size));
    // Right-aligned to column 20: "99,999" starts in column 15, while ten characters or more start
    // in column 12.
    put(std::max(12, 21 - len), y, size, attr);
    std::string path;
    // The entry's path number counts from 0, the area's path lookup from 1.
    if (const arealist* rec = work_area()) path = rec->path(f->path + 1);
    // Pads or cuts the path to the 30 columns blanked above.
    path.resize(30, ' ');
    put(46, y, path, attr);
  } else {
    put(16, y, "--", attr);
  }
}

void reset_listing_nav() {
  std::memset(FileLineRec, 0, sizeof FileLineRec);
  for (int16_t& r : FileRecordList) r = -1;
  File_top_rec = 0;
  File_cursor_line = 0;
  File_last_cursor = 0;
  // No area has index -1, so the next FileResetCtrl call for a real area starts at the top.
  File_lastarea = -1;
  numfilepos = 0;
  processing = -1;
}

}  // namespace yorl
