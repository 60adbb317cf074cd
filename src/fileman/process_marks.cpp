// The File Manager's command run: delete, copy and move of the entries'
// pending commands. The copy of an entry's file to another area, with its
// rollback and popups, is here; the entry's place in that area's database
// is db/entry_append.h's.
#include "fileman/process_marks.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/session.h"
#include "config/conf_config.h"
#include "config/conferences.h"
#include "core/adb_merge.h"
#include "core/dates.h"
#include "core/fileutil.h"
#include "core/text.h"
#include "core/written_list.h"
#include "db/area_db.h"
#include "db/check_path.h"
#include "db/desc_store.h"
#include "db/entry_append.h"
#include "db/entry_name.h"
#include "db/file_copy.h"
#include "db/file_table.h"
#include "db/move_journal.h"
#include "fileman/file_manager.h"
#include "fileman/listing_nav.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/write_failure.h"

namespace yorl {

namespace con = platform;

namespace {

constexpr int16_t kFirstListRow = 6;
constexpr int kDirLstRecord = 96;
constexpr int kDirLstPathOff = 30;
constexpr int kDirLstPathWidth = 30;

// Pause mode after SPACE: later popups show for 400 ms without waiting.
bool pause_timed = false;

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::string field_text(const char* s, size_t width) {
  return trimmed(std::string(s, strnlen(s, width)));
}

std::string join(const std::string& dir, const std::string& name) {
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == ':')) return dir + name;
  return dir + "\\" + name;
}

// Entry i's file in its download path of the File Manager's area.
std::string source_path(Session& s, int16_t i) {
  return upper_ascii(entry_path(s, s.Areanumber, s.file[i]));
}

void put(int x, int y, const std::string& s, uint8_t attr) {
  con::con_textattr(attr);
  text(static_cast<int16_t>(x), static_cast<int16_t>(y), s.c_str());
}

void status(const std::string& s) { put(15, ScreenHeight - 1, s, col_AMborder); }

bool exists(const std::string& path, con::FindData* info = nullptr) {
  con::FindData d;
  if (con::dos_stat(path, &d) != 0 || (d.attrib & con::kAttrDirectory) != 0) return false;
  if (info != nullptr) *info = d;
  return true;
}

// A name in dir that no file has, to keep a replaced destination file
// while its successor is copied.
std::string spare_name(const std::string& dir) {
  for (int n = 0; n < 10000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "~YRL%04d.BAK", n);
    const std::string p = join(dir, name);
    con::FindData d;
    if (con::dos_stat(p, &d) != 0) return p;
  }
  return std::string();
}

bool in_current_conference(const Session& s, const filelist* f) {
  return f->dest_conf == s.Conference && f->dest_area >= 0 && f->dest_area < s.Number_Areas &&
         s.area[f->dest_area] != nullptr;
}

// The first download path of area a of another conference, from that
// conference's DIR.LST; false when it cannot be read.
bool other_conference_path(const Session& s, int16_t conf, int16_t a, std::string* dir) {
  if (conf < 0 || conf >= s.Number_Confs || s.Conf[conf] == nullptr || a < 0) return false;
  const std::string lst = trimmed(s.Conf[conf]->dir_lst);
  if (lst.empty()) return false;
  con::DosFile in;
  if (in.open(lst, con::kOpenRead, false) != con::kFileOk) return false;
  if (in.seek(static_cast<long>(a) * kDirLstRecord, SEEK_SET) < 0) return false;
  char rec[kDirLstRecord];
  if (in.read(rec, sizeof rec) != kDirLstRecord) return false;
  *dir = trimmed(std::string(rec + kDirLstPathOff, kDirLstPathWidth));
  return true;
}

// Where entry f's file (DOS path src) and its entry go: the first download
// path of its destination area and the file's path there. kCopyOk, or the
// result that ends the copy.
int16_t destination(const Session& s, const filelist* f, const std::string& src, std::string* dir,
                    std::string* dest_file) {
  if (f->dest_conf == s.Conference) {
    if (!in_current_conference(s, f)) return kCopyDbFail;
    *dir = trimmed(s.area[f->dest_area]->path(1));
    const size_t slash = src.rfind('\\');
    *dest_file = join(*dir, slash == std::string::npos ? src : src.substr(slash + 1));
  } else {
    if (!other_conference_path(s, f->dest_conf, f->dest_area, dir)) return kCopyNoDirLst;
    *dest_file = join(*dir, entry_file_name(f));
  }
  // An area without a download path has no place for the file.
  return dir->empty() ? kCopyBadDrive : kCopyOk;
}

// A text for a field of a message string: commas as blanks, so that it
// cannot split the string.
std::string popup_text(std::string s) {
  for (char& c : s)
    if (c == ',') c = ' ';
  return s;
}

}  // namespace

int16_t copyfile(Session& s, const char* source, int16_t i) {
  if (i < 0 || i >= s.Number_Files || s.file[i] == nullptr) return kCopyFailed;
  filelist* f = s.file[i];
  const std::string name = field_text(f->name, sizeof f->name);
  const std::string ext = field_text(f->ext, sizeof f->ext);
  const std::string src = source;

  std::string dest_dir;
  std::string dest_file;
  if (const int16_t r = destination(s, f, src, &dest_dir, &dest_file); r != kCopyOk) return r;
  con::clear_file_failure();

  memfree();
  // The check takes the directory before the last backslash of a name with
  // a dot, so the name is given with its dot even without an extension.
  const std::string probe = join(dest_dir, entry_dos_name(f));
  const int16_t checked =
      CheckPath(s, probe.c_str(),
                "Copy Warning,Select Y/n,,The destination path does not exist.,Create Path?,");
  if (checked == -2) return kCopyBadDrive;
  if (checked == 0) return kCopyDeclined;

  // The destination database stays locked until the file is in place and
  // the entry written (db/entry_append.h).
  EntryAppend dest_db(s);
  if (!dest_db.open(f->dest_conf, f->dest_area))
    return dest_db.busy() ? kCopyAreaBusy : kCopyDbFail;

  // The same name already listed in the destination.
  bool replace = false;
  if (ListedEntry listed; dest_db.find(name, ext, &listed)) {
    char date[12];
    decode_date(date, listed.date);
    char msg[400];
    std::snprintf(msg, sizeof msg,
                  "File Already Listed,Replace?  y/N,,%s already exists in destination,(%li "
                  "bytes dated %s).,Description:,%-50s,%-50s,...,",
                  entry_dos_name(f).c_str(), static_cast<long>(listed.size), date,
                  popup_text(listed.desc[0]).c_str(), popup_text(listed.desc[1]).c_str());
    int32_t result = 0;
    const int16_t key = message(col_errormsg, col_errormsg, msg, &result, 2, 0);
    if (key != 'y' && key != 'Y') return kCopyDeclined;
    replace = true;
  }
  // A database at its limit takes no more: the area could not be loaded.
  if (!replace && dest_db.entries() >= kAreaEntryLimit) return kCopyAreaFull;

  con::FindData src_info;
  const bool src_existed = exists(src, &src_info);
  // Never rename onto, or copy over, a file that is there (unless it is
  // replaced, kept aside below).
  if (!replace && exists(dest_file)) return kCopyDestExists;

  // From here on the journal (db/move_journal.h) knows the work, so a kill
  // at any point is finished or undone at the next start.
  JournalRecord rec;
  rec.op = f->command == kCmdMove ? JournalOp::kMove : JournalOp::kCopy;
  rec.src_conf = s.Conference;
  rec.src_area = s.Areanumber;
  rec.dest_conf = f->dest_conf;
  rec.dest_area = f->dest_area;
  rec.name = name;
  rec.ext = ext;
  rec.src_path = src;
  rec.dest_path = dest_file;
  if (dest_db.existed()) {
    rec.dest_size = dest_db.image().size();
    rec.dest_hash = content_hash(dest_db.image());
  }
  const bool keep_aside = replace && exists(dest_file);
  if (keep_aside) {
    rec.kept_path = spare_name(dest_dir);
    if (rec.kept_path.empty()) {
      error("File Copy Error,,,Couldn't replace the destination file.,", 2000);
      return kCopyFailed;
    }
  }
  const int journal = journal_begin(s, rec);
  if (journal == 0) return kCopyFailed;
  // A replaced file is kept aside until its successor is in place, and put
  // back on every way that brings none.
  std::string kept;
  auto put_back = [&] {
    if (!kept.empty()) con::dos_rename(kept, dest_file);
    kept.clear();
  };
  auto give_up = [&](int16_t result) {
    put_back();
    journal_end(s, journal);
    return result;
  };
  if (keep_aside) {
    if (con::dos_rename(dest_file, rec.kept_path) != 0) {
      error("File Copy Error,,,Couldn't replace the destination file.,", 2000);
      return give_up(kCopyFailed);
    }
    kept = rec.kept_path;
    // Source and destination were one file (areas sharing a directory).
    if (src_existed && !exists(src)) return give_up(kCopyDestExists);
  }
  if (exists(dest_file)) return give_up(kCopyDestExists);
  bool renamed = false;
  int16_t copied = kCopyNoSource;
  if (f->command == kCmdMove && src_existed && con::dos_rename(src, dest_file) == 0) {
    renamed = true;
  } else {
    copied = fcopy(s, src.c_str(), dest_file.c_str());
    if (copied == kCopyDone) {
      con::FindData dest_info;
      if (!exists(dest_file, &dest_info) || dest_info.size != src_info.size) {
        con::dos_unlink(dest_file);
        error("File Copy Error,,,The copy differs in size from the source.,Source file kept.,",
              2000);
        copied = kCopyCantCreate;
      }
    } else if (copied == kCopyNoSource && exists(src)) {
      // There but unreadable: not a missing source, whose entry would be
      // taken (and whose file a move would delete).
      copied = kCopyCantCreate;
    }
  }
  if (!renamed && copied != kCopyDone && copied != kCopyNoSource)
    return give_up(copied == kCopyExists ? kCopyDestExists : kCopyFailed);
  journal_step("file");

  if (!dest_db.commit(i, replace)) {
    write_failure("File Copy Error", "COPYFIL3: Error writing the destination database.",
                  area_database_path(s, f->dest_conf, f->dest_area),
                  "The file stays where it was.");
    // Take the file back, so it is never out of both listings.
    if (renamed)
      con::dos_rename(dest_file, src);
    else if (copied == kCopyDone)
      con::dos_unlink(dest_file);
    return give_up(kCopyDbFail);
  }
  journal_step("database");
  if (!kept.empty()) {
    if (renamed || copied == kCopyDone)
      con::dos_unlink(kept);
    else
      put_back();
  }
  // A copy is done; a move stays in the journal until the source area's
  // database is saved without the entry (journal_area_saved).
  if (rec.op == JournalOp::kCopy) journal_end(s, journal);
  // A replaced entry leaves the area's count as it was.
  if (!replace && in_current_conference(s, f))
    s.area[f->dest_area]->set_num_files(
        static_cast<int16_t>(s.area[f->dest_area]->num_files() + 1));
  if (renamed) return kCopyRenamed;
  return copied == kCopyDone ? kCopyOk : kCopySourceMissing;
}

int16_t fman_copy(Session& s, int16_t i) {
  filelist* f = s.file[i];
  const std::string path = source_path(s, i);
  char buf[120];
  std::snprintf(buf, sizeof buf, "Copying %s to Area %i", path.c_str(), f->dest_area + 1);
  status(buf);
  const int16_t r = copyfile(s, path.c_str(), i);
  const int16_t row = static_cast<int16_t>(kFirstListRow + File_cursor_line);
  if (r == kCopyOk || r == kCopyRenamed) {
    // A move by renaming changed the destination as much as a copy did.
    if (in_current_conference(s, f)) {
      s.area[f->dest_area]->set_update_flag(kAreaNeedsSort);
      s.area[f->dest_area]->add_total_bytes(f->size);
    }
    put(3, row, "Ok", col_AMtext);
    f->command = kCmdProcessed;
  } else if (r == kCopySourceMissing) {
    if (in_current_conference(s, f)) s.area[f->dest_area]->set_update_flag(kAreaNeedsSort);
    f->command = kCmdProcessed;
    put(3, row, "Warn", col_AMtext);
  }
  return r;
}

namespace {

// fman_delete; `journal`: the delete is work of its own (not the end of a
// move, which the move's record covers). -1 when it could not be
// journaled (after the popup): nothing was done.
int16_t delete_entry(Session& s, int16_t i, bool journal) {
  filelist* f = s.file[i];
  const std::string path = source_path(s, i);
  char buf[80];
  std::snprintf(buf, sizeof buf, "Deleting %-50s", path.c_str());
  status(buf);
  // A listed entry leaves the database only when the area is saved, its
  // file now: the journal finishes the delete after a kill in between.
  if (journal && f->listed == 1) {
    JournalRecord rec;
    rec.op = JournalOp::kDelete;
    rec.src_conf = s.Conference;
    rec.src_area = s.Areanumber;
    rec.name = field_text(f->name, sizeof f->name);
    rec.ext = field_text(f->ext, sizeof f->ext);
    rec.src_path = path;
    if (journal_begin(s, rec) == 0) return -1;
  }
  arealist* a = s.Areanumber >= 0 && s.Areanumber < s.Number_Areas ? s.area[s.Areanumber] : nullptr;
  if (a != nullptr && f->listed == 1) a->set_num_files(static_cast<int16_t>(a->num_files() - 1));
  ferase(path.c_str());
  if (a != nullptr && f->ondisk == 1) a->add_total_bytes(-static_cast<int64_t>(f->size));
  desc_free(s, i);
  free_filelist(s.file[i]);
  for (int k = i; k < s.Number_Files - 1; ++k) s.file[k] = s.file[k + 1];
  s.file[s.Number_Files - 1] = nullptr;
  --s.Number_Files;
  memfree();
  if (a != nullptr) a->set_update_flag(kAreaNeedsSort);
  journal_step("source");
  return 0;
}

}  // namespace

int16_t fman_delete(Session& s, int16_t i) { return delete_entry(s, i, true); }

int16_t fman_move(Session& s, int16_t i) {
  const int16_t r = fman_copy(s, i);
  if (r == kCopyOk || r == kCopyRenamed || r == kCopySourceMissing) delete_entry(s, i, false);
  return r == kCopyRenamed ? kCopyOk : r;
}

namespace {

// The failure popups of the run: status text and message (prompt field
// "%s"); nullptr for results that have none.
struct FailureText {
  int16_t result;
  const char* status;
  const char* popup;
};
constexpr FailureText kFailures[] = {
    {kCopyBadDrive, "Invalid Destination Disk.",
     "File Copy Error,%s,,Invalid destination drive.,Please check settings by pressing "
     "F2,on the destination area in the Area Manager,"},
    {kCopySourceMissing, "No source file.",
     "File Copy Warning,%s,,No source file found.,Listing copied anyway.,"},
    {kCopyDestExists, "File already exists.",
     "File Copy Warning,%s,,File Exists in Destination Area.,Copy Aborted.,,"},
    {kCopyNoDirLst, "Couldn't open dest DIR.LST",
     "File Copy Error,%s,,YORL couldn't open the DIR.LST file,of the destination conference.,"},
    {kCopyAreaBusy, "Destination area in use.",
     "File Copy Error,%s,,The destination area is open in the,File Manager of another YORL "
     "session.,Copy or move to it once that session,has left the area.,"},
    {kCopyAreaFull, "Destination area full.",
     "File Copy Error,%s,,The destination area is full: an area,holds 3000 entries at most.,"
     "Make room there first.,"},
};

const char* mode_prompt(uint8_t mode) {
  if (mode == kProcessSkip) return "Press ESC to Abort";
  if (mode == kProcessPause) return "Press a Key to Continue -- ESC to Abort";
  return "Press a Key to Abort";
}

// End of the run. Commands done (16) are cleared; marks and failed commands
// stay.
void end_run(bool move_cursor) {
  Session& s = fm_session();
  processing = -1;
  FileCountLines();
  if (move_cursor) filelineset(0);
  fm_draw_infoline();
  showauxdirbbs();
  bool marks = false;
  for (int k = 0; k < s.Number_Files; ++k) {
    if (s.file[k]->command >= kCmdProcessed) s.file[k]->command = kCmdNone;
    if (s.file[k]->command == kCmdMarked) marks = true;
  }
  if (!marks) fm_state().marked = false;
  fm_state().redraw = kRedrawAll;
}

// The popup of a failed step; true when the run must stop.
bool report_failure(int16_t r, const filelist& entry) {
  Session& s = fm_session();
  const uint8_t mode = s.Settings.FileProcessingMode;
  char msg[400];
  const char* popup = nullptr;
  const char* status_text = nullptr;
  for (const FailureText& t : kFailures) {
    if (t.result != r) continue;
    status_text = t.status;
    std::snprintf(msg, sizeof msg, t.popup, mode_prompt(mode));
    popup = msg;
  }
  if (r == kCopyDbFail) {
    status_text = "Couldn't open dest DIR file";
    if (entry.dest_conf == 0)
      std::snprintf(msg, sizeof msg,
                    "File Copy Error,%s,,YORL couldn't open the destination database file.,Please "
                    "check file %s\\MAIN\\DIR%04i.ADB.,",
                    mode_prompt(mode), s.YORL_Dir, entry.dest_area);
    else
      std::snprintf(msg, sizeof msg,
                    "File Copy Error,%s,,YORL couldn't open the destination database file.,Please "
                    "check file %s\\CONF%04i\\DIR%04i.ADB.,",
                    mode_prompt(mode), s.YORL_Dir, entry.dest_conf, entry.dest_area);
    // Why, when the host said so.
    const std::string cause = con::last_file_failure_text();
    if (!cause.empty())
      std::snprintf(msg + std::strlen(msg), sizeof msg - std::strlen(msg), "%s,", cause.c_str());
    popup = msg;
  }
  if (popup == nullptr) {
    // The copy itself failed: fcopy showed the cause, and Abort stops here.
    return r == kCopyFailed && mode == kProcessAbort;
  }
  char line[64];
  std::snprintf(line, sizeof line, "%-60s", status_text);
  status(line);
  int32_t result = 0;
  int16_t key;
  if (mode == kProcessSkip)
    key = message(col_errormsg, col_errormsg, popup, &result, 0, 1000);
  else if (mode == kProcessPause && pause_timed)
    key = message(col_errormsg, col_errormsg, popup, &result, 0, 400);
  else
    key = message(col_errormsg, col_errormsg, popup, &result, 1, 0);
  if (keyboard_key_waiting() && getkey() == K_ESC) processing = s.Number_Files;
  if (mode == kProcessPause && key == K_SPACE) pause_timed = true;
  return key == K_ESC || mode == kProcessAbort;
}

}  // namespace

void process_commands() {
  Session& s = fm_session();
  FileManagerState& st = fm_state();
  if (processing == -1) {
    pause_timed = false;
  } else {
    put(5, ScreenHeight - 1,
        "[ Status:                                                              ] ", col_AMborder);
    FileCountLines();
    if (keyboard_key_waiting() && getkey() == K_ESC) {
      end_run(false);
      return;
    }
    if (processing >= 0 && processing < s.Number_Files) {
      filelist* f = s.file[processing];
      const filelist entry = *f;  // the entry may leave the table
      const std::string name = field_text(entry.name, sizeof entry.name);
      const std::string ext = field_text(entry.ext, sizeof entry.ext);
      int16_t r = 0;
      bool ran = true;
      switch (f->command) {
        case kCmdNone:
          ran = false;
          break;
        case kCmdDelete:
          // A delete that could not be journaled keeps its command.
          if (fman_delete(s, processing) != 0) {
            ran = false;
            break;
          }
          st.changed = -1;
          --processing;
          break;
        case kCmdCopy:
          r = fman_copy(s, processing);
          break;
        case kCmdMove:
          r = fman_move(s, processing);
          if (r == kCopyOk || r == kCopySourceMissing) {
            st.changed = -1;
            --processing;
          }
          break;
        default:
          f->command = kCmdNone;
          ran = false;
          break;
      }
      if (ran && (entry.command == kCmdDelete || r == kCopyOk || r == kCopySourceMissing))
        QueueIndexRequest(name.c_str(), ext.c_str(), entry.dest_conf, entry.dest_area,
                          entry.command);
      if (ran && r < 0 && report_failure(r, entry)) {
        end_run(true);
        return;
      }
    }
  }
  ++processing;
  while (processing < s.Number_Files && s.file[processing]->command == kCmdNone) ++processing;
  FileCountLines();
  st.redraw = kRedrawAll;
  filelineset(processing);
  if (processing < s.Number_Files) {
    pushkeybuffer(K_F10);
    return;
  }
  end_run(true);
}

void reset_process_marks() {
  processing = -1;
  pause_timed = false;
}

}  // namespace yorl
