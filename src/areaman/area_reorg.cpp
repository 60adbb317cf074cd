// Adding, deleting and moving areas, with the renumbering of their
// databases on disk (see area_reorg.h).
#include "areaman/area_reorg.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "areaman/area_editor.h"
#include "areaman/area_manager.h"
#include "board/session.h"
#include "config/conferences.h"
#include "core/area_record.h"
#include "core/conf_paths.h"
#include "core/fileutil.h"
#include "db/sortfile.h"
#include "fileman/listing_nav.h"
#include "listing/area_list.h"
#include "platform/dos_file.h"
#include "platform/heap.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/write_failure.h"

namespace yorl {

namespace con = platform;

namespace {

constexpr int16_t kResortBoxRow = 12;

constexpr char kAddingArea[] =
    "Adding Area,Please Wait,,YORL is reorganizing your file areas.,This should only take a "
    "moment.,";
constexpr char kDeletingArea[] =
    "Deleting Area,Please Wait,,YORL is reorganizing your file areas.,This should only take a "
    "moment.,";
constexpr char kMovingArea[] =
    "Moving Area,Please Wait,,YORL is reorganizing your file areas.,This should only take a "
    "moment.,";

std::function<int(const std::string&, const std::string&)> rename_hook;

int rename_file(const std::string& from, const std::string& to) {
  return rename_hook ? rename_hook(from, to) : con::dos_rename(from, to);
}

bool file_there(const std::string& path) {
  con::FindData d;
  return con::dos_stat(path, &d) == 0;
}

std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The pending file that goes with a database (or its temporary name):
// the same name with the extension NEW (core/pending_file.h).
std::string pending_of(const std::string& database) {
  const size_t dot = database.rfind('.');
  return database.substr(0, dot) + ".NEW";
}

// The renames of one command, kept so that they can be put back when one
// of them fails: a half-done renumbering would hand databases to the wrong
// areas once the list is saved.
class RenameLog {
 public:
  // Renames a database and, with it, the area's pending file, so entries
  // waiting for an area follow it to its new number. 1 renamed (either
  // file); 0 neither exists (an area without a database has none at its
  // new number either); -1 a rename failed (remembered for the report).
  int rename(const std::string& from, const std::string& to) {
    const int db = rename_one(from, to);
    if (db < 0) return -1;
    const int pending = rename_one(pending_of(from), pending_of(to));
    if (pending < 0) return -1;
    return db == 1 || pending == 1 ? 1 : 0;
  }

  // 1 renamed; 0 the source does not exist; -1 the rename failed.
  int rename_one(const std::string& from, const std::string& to) {
    if (!file_there(from)) return 0;
    if (rename_file(from, to) != 0) {
      failed_ = {from, to};
      return -1;
    }
    done_.emplace_back(from, to);
    return 1;
  }

  // Puts back every rename made, the last one first.
  void undo() {
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
      if (rename_file(it->second, it->first) != 0 && stuck_.first.empty())
        stuck_ = {it->second, it->first};
    }
    done_.clear();
  }

  // Tells the sysop which rename failed (and which could not be put back,
  // if any), after undo.
  void report() {
    const std::pair<std::string, std::string>& stuck = stuck_;
    std::string msg = "Reorganize Error,,,Couldn't rename " + base_name(failed_.first) + ",to " +
                      base_name(failed_.second) + ".,";
    if (stuck.first.empty()) {
      msg += "The areas and their databases,were left as they were.,";
    } else {
      msg += "Couldn't put back " + base_name(stuck.first) + ",as " + base_name(stuck.second) +
             "!,Please check the database folder.,";
    }
    error(msg.c_str(), 4000);
  }

 private:
  std::vector<std::pair<std::string, std::string>> done_;
  std::pair<std::string, std::string> failed_;
  std::pair<std::string, std::string> stuck_;
};

// The conference is this session's alone for a renumbering, or the sysop
// is told why not (another program holds it: kAreaListShared).
int16_t alone_for(Session& s, const char* title, int skip = -1) {
  const int16_t r = take_area_list_alone(s, skip);
  if (r == kAreaListShared) {
    const std::string text = std::string(title) +
                             ",,,Another YORL program has this conference open,(a yorl "
                             "session in it or yorl-files,or yorl --generate). Areas are added "
                             "or,deleted or moved only while one YORL,has the conference: try "
                             "again once,it has left it.,";
    error(text.c_str(), 4000);
  }
  return r;
}

arealist* new_record() {
  void* p = con::far_malloc(sizeof(arealist));
  return p == nullptr ? nullptr : new (p) arealist();
}

void free_record(arealist* rec) {
  if (rec == nullptr) return;
  rec->~arealist();
  con::far_free(rec);
}

int16_t list_rows() { return static_cast<int16_t>(ScreenHeight - 6); }

void set_lists_changed(Session& s) { mark_lists_changed(s, s.Conference); }

void resort_areas(Session& s) { resort(s, kResortBoxRow); }

// Takes the new record at q out of the table again.
void remove_inserted(Session& s, int q) {
  free_record(s.area[q]);
  for (int i = q; i < s.Number_Areas - 1; ++i) s.area[i] = s.area[i + 1];
  s.area[s.Number_Areas - 1] = nullptr;
  --s.Number_Areas;
}

int16_t add_at(Session& s, int16_t position) {
  const int n = s.Number_Areas;
  arealist* rec = new_record();
  // No popup: a popup needs far more memory than the record, and one that
  // cannot get it ends the program without saving the list.
  if (rec == nullptr) return kReorgNoMemory;
  // Never after the upload areas.
  const int q = std::max(0, std::min<int>(position, n - 2));
  for (int i = n; i > q; --i) s.area[i] = s.area[i - 1];
  s.area[q] = rec;
  s.Number_Areas = static_cast<int16_t>(n + 1);
  blankarea(rec, sort_defaults(s.Settings));

  const int16_t key = edit_area_until_done(s, rec, static_cast<int16_t>(q), "Add Area # %i");
  if (key == K_ESC) {
    remove_inserted(s, q);
    return kReorgNotDone;
  }
  // Another session may have entered the conference while the area was
  // filled in.
  if (alone_for(s, "Add Area", q) != kListSynced) {
    remove_inserted(s, q);
    return kReorgNotDone;
  }

  tmessage(col_AMstartborder, col_AMstartlabel, kAddingArea);
  const int count = s.Number_Areas;
  // A database above the old list's end belongs to no area; it would stop
  // the last area's database from taking its new number.
  const std::string top = reorg_database(s, count - 1);
  if (file_there(top)) ferase(top.c_str());
  if (file_there(pending_of(top))) ferase(pending_of(top).c_str());
  RenameLog log;
  bool ok = true;
  for (int i = count - 1; ok && i > q; --i)
    ok = log.rename(reorg_database(s, i - 1), reorg_database(s, i)) >= 0;
  if (!ok) {
    tmessage_undo();
    log.undo();
    end_area_list_alone(s, false);
    log.report();
    remove_inserted(s, q);
    return kReorgRenameFailed;
  }
  // Renumbered, the new area's number is free; an area without a database
  // would leave its DIR file unwritten and ask for a report at the next
  // leave.
  create_empty_database(s, q);
  end_area_list_alone(s, true);
  resort_areas(s);
  set_lists_changed(s);
  File_lastarea = -1;
  tmessage_undo();
  return kReorgDone;
}

}  // namespace

std::string reorg_folder(Session& s) { return conference_folder(s.YORL_Dir, s.Conference); }

std::string reorg_database(Session& s, int number) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "\\DIR%04i.ADB", number);
  return reorg_folder(s) + buf;
}

int create_empty_database(Session& s, int number) {
  const std::string db = reorg_database(s, number);
  if (file_there(db) || file_there(pending_of(db))) return 0;
  const std::string folder = reorg_folder(s);
  if (chkpath(folder.c_str()) != 1) makepath(folder.c_str());
  con::clear_file_failure();
  con::SafeWriter w;
  if (w.open(db, false) == con::kFileOk && w.commit() == 0) return 0;
  write_failure("Add Area Error", "Could not create the area's database.", db,
                "The area stays without one.");
  return -1;
}

void set_reorg_rename(std::function<int(const std::string& from, const std::string& to)> fn) {
  rename_hook = std::move(fn);
}

int16_t add_area(Session& s, int16_t position) {
  if (s.Number_Areas >= kMaxAreas) {
    error("Too Many Areas,,,Only 500 Areas allowed.,", 2000);
    return kReorgNotDone;
  }
  // Refused before the sysop fills in the new area; add_at asks again once
  // it is filled in.
  if (alone_for(s, "Add Area") != kListSynced) return kReorgNotDone;
  end_area_list_alone(s, false);
  pushhelp("popup.hlp");
  pushhelp("editarea.hlp");
  const int16_t result = add_at(s, position);
  am_state().redraw = true;
  pophelp();
  pophelp();
  return result;
}

int16_t delete_area(Session& s, int16_t position) {
  const int n = s.Number_Areas;
  AreaManagerState& st = am_state();
  if (position >= n - 2) {
    error("Delete Area,,,Cannot delete an upload area.,", 2000);
    return kReorgNotDone;
  }
  if (position < 0) return kReorgNotDone;
  int32_t result = 0;
  const int16_t key = message(col_AMdelete, col_AMdelete,
                              "Delete Area,Select Y/N,,Ok to Delete Area?,", &result, 2, 0);
  if (key != 'Y' && key != 'y') {
    st.redraw = true;
    return kReorgNotDone;
  }
  if (alone_for(s, "Delete Area") != kListSynced) {
    st.redraw = true;
    return kReorgNotDone;
  }
  File_lastarea = -1;
  tmessage(col_AMstartborder, col_AMstartlabel, kDeletingArea);
  // The database goes away only once every database after it has its new
  // number: until then it can still be put back.
  RenameLog log;
  const std::string temp = reorg_folder(s) + "\\" + kReorgTempName;
  const int held = log.rename(reorg_database(s, position), temp);
  bool ok = held >= 0;
  for (int i = position; ok && i <= n - 2; ++i)
    ok = log.rename(reorg_database(s, i + 1), reorg_database(s, i)) >= 0;
  if (!ok) {
    tmessage_undo();
    log.undo();
    end_area_list_alone(s, false);
    log.report();
    st.redraw = true;
    return kReorgRenameFailed;
  }
  // The deleted area's database and pending entries go with it.
  bool kept = false;
  for (const std::string& gone : {temp, pending_of(temp)})
    if (held == 1 && file_there(gone) && ferase(gone.c_str()) != 0) kept = true;

  free_record(s.area[position]);
  for (int i = position; i <= n - 2; ++i) s.area[i] = s.area[i + 1];
  s.area[n - 1] = nullptr;
  s.Number_Areas = static_cast<int16_t>(n - 1);
  end_area_list_alone(s, true);
  // Keep the screen filled, the highlight on the same area.
  const int v = list_rows();
  if (st.top > 0 && st.top == s.Number_Areas - v + 1) {
    --st.top;
    if (st.cur < v - 1) ++st.cur;
  }
  set_lists_changed(s);
  tmessage_undo();
  if (kept) {
    error(
        "Delete Area,,,The database of the deleted area,could not be removed; it was kept,as "
        "YORLAREA.MOV in the database folder.,",
        4000);
  }
  st.redraw = true;
  return kReorgDone;
}

int16_t move_databases(Session& s, int from, int to) {
  tmessage(col_AMstartborder, col_AMstartlabel, kMovingArea);
  File_lastarea = -1;
  RenameLog log;
  const std::string temp = reorg_folder(s) + "\\" + kReorgTempName;
  const int held = log.rename(reorg_database(s, from), temp);
  bool ok = held >= 0;
  if (to < from) {
    for (int i = from; ok && i > to; --i)
      ok = log.rename(reorg_database(s, i - 1), reorg_database(s, i)) >= 0;
  } else if (to > from) {
    for (int i = from; ok && i < to; ++i)
      ok = log.rename(reorg_database(s, i + 1), reorg_database(s, i)) >= 0;
  }
  // Only a database this move put under the temporary name goes to `to`; a
  // file of that name left from elsewhere stays where it is.
  if (ok && held == 1) ok = log.rename(temp, reorg_database(s, to)) >= 0;
  tmessage_undo();
  if (!ok) {
    log.undo();
    end_area_list_alone(s, false);
    log.report();
    return kReorgRenameFailed;
  }
  return kReorgDone;
}

}  // namespace yorl
