// The area editor form and the checks that run when it is saved.
#include "areaman/area_editor.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/session.h"
#include "config/conferences.h"
#include "core/fields.h"
#include "core/fileutil.h"
#include "core/text.h"
#include "db/check_path.h"
#include "ui/forms.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {

namespace {

constexpr char kSortKeys[] = "Filename,Extension,Date,Size,Description,None";
constexpr char kSortOrders[] = "Ascending,Descending";
constexpr int kElements = 12;
constexpr int kStoredDescWidth = 69;

// Form elements that hold values.
enum : int {
  kName = 0,
  kDesc = 2,
  kKey1 = 3,
  kOrder1 = 4,
  kKey2 = 5,
  kOrder2 = 6,
  kPath1 = 8,
  kDirFile = 11,
};

// A sort key or order out of its table (a damaged record) shows as the first
// choice rather than reading past the name tables.
int16_t key_choice(int v) { return v >= 0 && v <= kSortNone ? static_cast<int16_t>(v) : 0; }
int16_t order_choice(int v) { return v == kSortDescending ? 1 : 0; }

// A drive letter and ":", then nothing (the drive's root, as a path
// stored without its trailing backslash stands) or a backslash.
bool full_path(const std::string& p) {
  const bool drive = p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
  return drive && (p.size() == 2 || p[2] == '\\');
}

// A file in a folder of a drive: "X:\" and a name after the last backslash.
bool full_dir_file(const std::string& f) {
  return full_path(f) && f.size() > 3 && f.back() != '\\';
}

// Text before the last backslash, or "" when there is none.
std::string dir_part(const std::string& s) {
  size_t p = s.rfind('\\');
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

// The DIR file offered for an area without one: DIRnn beside the
// conference's DIR.LST, or only that directory when such a file exists, so
// the sysop must type a name.
std::string dir_file_proposal(Session& s, int16_t position) {
  if (s.Conference < 0 || s.Conference >= s.Number_Confs || s.Conf[s.Conference] == nullptr)
    return {};
  std::string dir = dir_part(s.Conf[s.Conference]->dir_lst);
  if (dir.empty()) return {};
  char name[96];
  std::snprintf(name, sizeof name, "%s\\DIR%02i", dir.c_str(), position + 1);
  if (fexist(name) != 0) return dir + "\\";
  return name;
}

void fill_form(Session& s, panel* e, const arealist& rec, int16_t position, bool add) {
  int key1 = rec.sort_key1(), order1 = rec.sort_order1();
  int key2 = rec.sort_key2(), order2 = rec.sort_order2();
  if (add) {
    key1 = s.Settings.Def_Op1;
    order1 = s.Settings.Def_Or1;
    key2 = s.Settings.Def_Op2;
    order2 = s.Settings.Def_Or2;
  }
  key1 = key_choice(key1);
  key2 = key_choice(key2);
  order1 = order_choice(order1);
  order2 = order_choice(order2);
  setpop(&e[0], 1, 1, kPanelText, 35, "Area Name: ", rec.padded(AreaField::kName).c_str(), "", 0);
  setpop(&e[1], 1, 2, kPanelHeading, 0, "Area Description:", "", "", 0);
  std::string desc = rec.padded(AreaField::kDescription);
  desc.resize(70, ' ');
  setpop(&e[2], 1, 3, kPanelText, 70, "", desc.c_str(), "", 0);
  setpop(&e[3], 1, 4, 1, 11, "Primary Sort:   ", Sort_Options[key1], kSortKeys,
         static_cast<int16_t>(key1));
  setpop(&e[4], 30, 4, 1, 10, "Order: ", Sort_Order[order1], kSortOrders,
         static_cast<int16_t>(order1));
  setpop(&e[5], 1, 5, 1, 11, "Secondary Sort: ", Sort_Options[key2], kSortKeys,
         static_cast<int16_t>(key2));
  setpop(&e[6], 30, 5, 1, 10, "Order: ", Sort_Order[order2], kSortOrders,
         static_cast<int16_t>(order2));
  setpop(&e[7], 1, 7, kPanelPlain, 0, "Paths:", "", "", 0);
  for (int i = 0; i < 3; ++i) {
    char label[8];
    std::snprintf(label, sizeof label, "%i) ", i + 1);
    setpop(&e[kPath1 + i], 1, static_cast<int16_t>(8 + i), kPanelText, 30, label,
           rec.path(i + 1).c_str(), "", 0);
  }
  std::string dirfile = rec.dirfile();
  if (dirfile.empty()) dirfile = dir_file_proposal(s, position);
  setpop(&e[11], 1, 11, kPanelText, 30, "DIR File: ", dirfile.c_str(), "", 0);
}

// The steps of F10 on a regular area (see editarea's contract).
int16_t store_regular(Session& s, arealist* rec, const panel* e) {
  rec->set_text(AreaField::kName, trim_right(e[kName].value));
  rec->set_text(AreaField::kDescription, trim_right(e[kDesc].value).substr(0, kStoredDescWidth));

  const int key1 = e[kKey1].choice, order1 = e[kOrder1].choice;
  const int key2 = e[kKey2].choice, order2 = e[kOrder2].choice;
  if (key1 != rec->sort_key1() || order1 != rec->sort_order1() || key2 != rec->sort_key2() ||
      order2 != rec->sort_order2()) {
    rec->set_sort(key1, order1, key2, order2);
    rec->set_update_flag(kAreaNeedsSort);
  }

  // Blanks removed, then the paths given moved forward.
  std::array<std::string, 3> paths;
  for (int i = 0; i < 3; ++i) {
    char buf[sizeof e[0].value];
    std::snprintf(buf, sizeof buf, "%s", e[kPath1 + i].value);
    strip_blanks(buf, 0);
    paths[i] = buf;
  }
  if (paths[0].empty()) {
    if (!paths[1].empty()) {
      paths[0] = paths[1];
      paths[1].clear();
    } else {
      paths[0] = paths[2];
      paths[2].clear();
    }
  }
  if (paths[1].empty()) {
    paths[1] = paths[2];
    paths[2].clear();
  }

  bool any = false;
  for (std::string& p : paths) {
    if (p.empty()) continue;
    any = true;
    // A path without its drive and folder would be read against whatever
    // folder YORL or PCBoard happens to run in.
    if (!full_path(p)) {
      char msg[200];
      std::snprintf(msg, sizeof msg,
                    "Path Error,,,A download path needs its drive and folder:,%s,Please type it "
                    "in full (as C:\\FILES\\AREA1),",
                    p.c_str());
      error(msg, 2000);
      return -1;
    }
    if (p.back() == '\\') p.pop_back();
    char question[200];
    std::snprintf(question, sizeof question,
                  "Directory Error,,,Directory not found:,%s,Create? (Y/N),", p.c_str());
    if (CheckPath(s, p.c_str(), question) < 1) return -1;
  }
  // Checked before any path is stored: an area without a download path
  // would reach DIR.LST with the drive root as its path and leave DLPATH.LST.
  if (!any) {
    error(
        "Path Error,,,You must specify at least one valid path.,Please type a valid path for this "
        "area,",
        2000);
    return -1;
  }
  rec->set_text(AreaField::kPath1, paths[0]);
  rec->set_text(AreaField::kPath2, paths[1]);
  rec->set_text(AreaField::kPath3, paths[2]);

  const std::string dirfile = trim_right(e[kDirFile].value);
  size_t slash = dirfile.rfind('\\');
  // A bare name ("DIR1") would be taken for a folder to create and the DIR
  // file written into the current folder; a name after the last backslash
  // is still needed (without one the field names a folder, refused below).
  if (!dirfile.empty() && dirfile.back() != '\\' && !full_dir_file(dirfile)) {
    char msg[200];
    std::snprintf(msg, sizeof msg,
                  "DIR File Error,,,The DIR file needs its drive and folder:,%s,Please type it in "
                  "full (as C:\\PCB\\DIR1),",
                  dirfile.c_str());
    error(msg, 2000);
    return -1;
  }
  const std::string dir = slash == std::string::npos ? dirfile : dirfile.substr(0, slash);
  char question[200];
  std::snprintf(question, sizeof question,
                "DIR File Error,Create Path (Y/N),,DIR file path does not exist:,%s,", dir.c_str());
  if (CheckPath(s, dir.c_str(), question) >= 1 && !dirfile.empty() && dirfile.back() != '\\') {
    // A DIR file moved to another name must be written there at the next
    // save: DIR.LST names the new file at once, and PCBoard would otherwise
    // find nothing there until the area's contents change.
    if (dirfile != rec->dirfile() && rec->update_flag() == 0)
      rec->set_update_flag(kAreaNeedsDirFile);
    rec->set_text(AreaField::kDirFile, dirfile);
    return K_F10;
  }
  return -1;
}

}  // namespace

int16_t editarea(Session& s, arealist* record, int16_t position, const char* titleformat) {
  Set_Date_Time = 0;
  const bool upload = position >= s.Number_Areas - 2;
  const char* keys =
      upload ? "PCBoard Upload Settings--Edit Description Only" : "F10=Save ESC=Cancel";

  std::vector<uint8_t> saved(static_cast<size_t>(76 * 19 * 2));
  M_gettext(3, 5, 78, 23, saved.data());
  char title[80];
  std::snprintf(title, sizeof title, titleformat, position + 1);
  winbox(3, 6, 77, 22, title, keys, col_EDback, col_EDborder, col_EDlabel);

  panel e[kElements];
  std::memset(e, 0, sizeof e);
  fill_form(s, e, *record, position, std::strncmp(titleformat, "Add", 3) == 0);
  int16_t key = inputpop(e, kElements, 5, 8, 76, 22, 0, col_EDtext, col_EDborder, col_EDhilite);

  int16_t result = K_ESC;
  if (key == K_F10) {
    if (upload) {
      record->set_text(AreaField::kDescription,
                       trim_right(e[kDesc].value).substr(0, kStoredDescWidth));
      result = K_F10;
    } else {
      result = store_regular(s, record, e);
    }
  }
  M_puttext(3, 5, 78, 23, saved.data());
  return result;
}

int16_t edit_area_until_done(Session& s, arealist* record, int16_t position,
                             const char* titleformat) {
  const arealist before = *record;
  int16_t key;
  do {
    key = editarea(s, record, position, titleformat);
  } while (key == -1);
  if (key != K_F10) {
    *record = before;
    return K_ESC;
  }
  return key;
}

}  // namespace yorl
