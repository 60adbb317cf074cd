// The session: everything a program knows of one board while it runs - the
// database root and the settings of YORL.CFG, PCBoard's conferences, the
// conference whose area list is loaded with its configuration, the loaded
// area's entry table, and the state of the tools that lasts between their
// calls. The board's functions are handed the session they work on.
//
// Each program has one, program_session(). Until every caller is handed it,
// the session's members are also reachable under their own names at
// namespace scope (Number_Areas, area, file, Settings, ...): references
// into program_session(), so both ways reach the same object.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/area_lock.h"
#include "core/area_record.h"
#include "core/pcboard_dat.h"
#include "core/yorl_cfg.h"

namespace yorl {

class Reporter;
struct filelist;

// The entry table holds 3001 entries.
inline constexpr int kMaxFiles = 3001;

// The sort settings the entry comparison uses (db/sortfile.h): those of the
// area being sorted.
struct SortSettings {
  int key1 = 5, order1 = 0, key2 = 5, order2 = 0;
};

// The description store's expanded-memory state (db/desc_store.h).
struct DescStore {
  // 0 heap mode; non-zero (2) EMS mode. Set by EMS_init.
  int16_t EMS_active = 0;
  // The store's EMS handle (0 none yet), its page count, the page frame
  // (its physical page 0 shows the table of the page mapped there), the
  // page new blocks come from and its first unused unit.
  int16_t YORL_Handle = 0;
  int16_t YORL_Pages = 0;
  unsigned char* MAT = nullptr;
  int16_t EMS_curpage = 0;
  int16_t EMS_nextunit = 0;
};

// What the last load of an area left besides its entries (db/area_db.h).
struct AreaLoad {
  // Files of the download paths without a DOS name, too large for the
  // database's size field, or links out of the drives: from the last mode-1
  // load.
  std::vector<std::string> unnamed;
  std::vector<std::string> too_large;
  std::vector<std::string> outside;
  // The loaded table came from a database that could not be read: saving
  // it would replace the real contents with what little is in memory.
  bool keep_database = false;
  // Entries the last merge of a waiting file left there (the area was full).
  int left_waiting = 0;
  // The databases (by path) this run saved sorted since their DIR file mark
  // was made: the mark alone asks for no new sort.
  std::set<std::string> saved_sorted;
  // This program's lock on the loaded area, held from the load until the
  // entries are saved or dropped.
  AreaLock lock;
};

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The reporter the board's functions tell the sysop through
  // (board/report.h); until one is set, log_only_reporter().
  Reporter& report() const;
  // nullptr: the log-only reporter again. The caller keeps it alive for as
  // long as it is set.
  void set_report(Reporter* r) { report_ = r; }

  // Puts the values back to their start, the reporter too (the test reset
  // between two tests). What holds records or blocks is left to its owner, which
  // releases it: the area list and the conferences (with their counts),
  // the entry table and its counter, the description store and the
  // duplicate finder's reference list.
  void reset();

  // ---- The board -------------------------------------------------------
  // Database root: the directory of the program file, or YORL_DIR; a DOS
  // path without a trailing backslash ("C:\YORL").
  char YORL_Dir[80] = "";
  // The settings of YORL.CFG in force (ListingName, Def_Op1, AllUpper, ...).
  // The viewer table lives in the toolkit (ui/viewer.h `viewers`) and the
  // video state in ui/screen.h; the configuration loader keeps them in step.
  YorlConfig Settings;
  // 1 = never write DLPATH.LST (the command-line option I).
  int16_t Exclude_DLPATH = 0;
  // Attempts at a list file another node holds before its open gives up
  // (listing/pcb_files.h); 0 retries for as long as it is held.
  int16_t Shared_Retry_Limit = 0;

  // ---- PCBoard's conferences (config/conferences.h) ---------------------
  conflist* Conf[kMaxConfs] = {};
  int16_t Number_Confs = 0;
  char SysOp[21] = "";
  char BBS_Name[31] = "";

  // ---- The loaded conference -------------------------------------------
  // The conference whose area list is loaded (0 = main board, -1 = none).
  int16_t Conference = 0;
  // The loaded area list: entries 0 .. Number_Areas - 1 (the last two are
  // the upload areas); entry 500 is the spare slot of the add and move
  // operations.
  arealist* area[kMaxAreas + 1] = {};
  int16_t Number_Areas = 0;
  // Its configuration, AREAINFO.DAT (config/conf_config.h). Texts are
  // zero-terminated inside their arrays (ConfDirHeader and DizPath hold one
  // byte more than their fields in the file); a keyword slot's text is at
  // most 20 characters, the 5 bytes after them carried unchanged.
  char dlpathlist[10][30] = {};
  char ConfHeaderName[36] = "";
  char ConfListingName[36] = "";
  char ConfDirHeader[31] = "";
  uint8_t dirinfo[10][50] = {};
  int16_t listmin = 1, listmax = 500;
  char keyword[10][25] = {};
  uint16_t LastScanDate = 0, LastAccessDate = 0;
  char DizPath[61] = "";

  // ---- The loaded area (db/file_table.h, db/area_db.h) ------------------
  // The area being worked on (the File Manager's area); the area chooser
  // starts on it.
  int16_t Areanumber = 0;
  // The entries of the loaded area: file[0 .. Number_Files - 1].
  filelist* file[kMaxFiles] = {};
  int16_t Number_Files = 0;
  // The loaded area, -1 when none is loaded.
  int16_t Current_Area = -1;
  // Path of the area database being worked on (set by readfilelist).
  char dirbbspath[81] = "";
  // Set by the DIZ import while it loads areas: a missing database is then
  // created without asking, and the upload files are not merged.
  int16_t DIZ_Import = 0;
  AreaLoad load;
  // The sort settings of the last sort (db/sortfile.h).
  SortSettings sort_area;
  // The description store's state (db/desc_store.h).
  DescStore desc;

  // ---- The tools' state that lasts between calls ------------------------
  // The duplicate finder's reference list (tools/dupfind.h): the block of
  // 17-byte entries (nullptr while none is allocated) and the entries in
  // use (0: no block allocated).
  unsigned char* checkfile = nullptr;
  int16_t checkfile_count = 0;
  // The text searched for last, in lower case (tools/search.h), and the
  // area of the previous check_file call (-1 before the first).
  char Search_Text[21] = "";
  int16_t Search_Area = -1;

 private:
  Reporter* report_ = nullptr;
};

// The session of the running program.
Session& program_session();

// The default sort settings of a blank area record, from the settings.
SortDefaults sort_defaults(const YorlConfig& settings);

// ---- The session's members under their own names -------------------------
// References into program_session(), for the callers that are not handed
// the session yet.
extern char (&YORL_Dir)[80];
extern YorlConfig& Settings;
extern int16_t& Exclude_DLPATH;
extern int16_t& Shared_Retry_Limit;
extern conflist* (&Conf)[kMaxConfs];
extern int16_t& Number_Confs;
extern char (&SysOp)[21];
extern char (&BBS_Name)[31];
extern int16_t& Conference;
extern arealist* (&area)[kMaxAreas + 1];
extern int16_t& Number_Areas;
extern char (&dlpathlist)[10][30];
extern char (&ConfHeaderName)[36];
extern char (&ConfListingName)[36];
extern char (&ConfDirHeader)[31];
extern uint8_t (&dirinfo)[10][50];
extern int16_t& listmin;
extern int16_t& listmax;
extern char (&keyword)[10][25];
extern uint16_t& LastScanDate;
extern uint16_t& LastAccessDate;
extern char (&DizPath)[61];
extern int16_t& Areanumber;
extern filelist* (&file)[kMaxFiles];
extern int16_t& Number_Files;
extern int16_t& Current_Area;
extern char (&dirbbspath)[81];
extern int16_t& DIZ_Import;
extern SortSettings& sort_area;
extern int16_t& EMS_active;
extern int16_t& YORL_Handle;
extern int16_t& YORL_Pages;
extern unsigned char*& MAT;
extern int16_t& EMS_curpage;
extern int16_t& EMS_nextunit;
extern unsigned char*& checkfile;
extern int16_t& checkfile_count;
extern char (&Search_Text)[21];
extern int16_t& Search_Area;

// The default sort settings of a blank area record, from Settings.
inline SortDefaults sort_defaults() { return sort_defaults(Settings); }

}  // namespace yorl
