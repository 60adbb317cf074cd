// The program's session and its members under their own names.
#include "board/session.h"

#include <cstring>

#include "board/report.h"

namespace yorl {

namespace {

// The references below are bound to it before any code runs; no static
// initialiser of another file reads through them (the object is built when
// this file's initialisers run).
Session g_program;

}  // namespace

// Owns the program's one session, resets it and gives its members a second name at namespace
// scope. A write to `Number_Areas` and one to `program_session().Number_Areas` change the same
// object, so no copying between the two is needed. report() falls back to the log-only reporter,
// so callers need no null check.
Reporter& Session::report() const { return report_ != nullptr ? *report_ : log_only_reporter(); }

// Conf, area, file, desc and checkfile keep their pointers and counts: clearing them here would
// lose the addresses of blocks still allocated, or leave a count that no longer fits its table.
void Session::reset() {
  report_ = nullptr;
  YORL_Dir[0] = '\0';
  // Assigned in place, so the namespace-scope reference stays bound to the same object.
  Settings = YorlConfig();
  Exclude_DLPATH = 0;
  Shared_Retry_Limit = 0;
  SysOp[0] = BBS_Name[0] = '\0';
  Conference = 0;
  std::memset(dlpathlist, 0, sizeof dlpathlist);
  ConfHeaderName[0] = ConfListingName[0] = ConfDirHeader[0] = '\0';
  std::memset(dirinfo, 0, sizeof dirinfo);
  // 1 and 500 repeat the member initialisers in session.h; a changed default must be changed in
  // both places.
  listmin = 1;
  listmax = 500;
  // The whole array is cleared, since a slot also carries 5 bytes after its text that a zero in
  // the first byte would leave behind.
  std::memset(keyword, 0, sizeof keyword);
  LastScanDate = LastAccessDate = 0;
  DizPath[0] = '\0';
  Areanumber = 0;
  // -1 and not 0, because 0 is the position of the first area.
  Current_Area = -1;
  dirbbspath[0] = '\0';
  DIZ_Import = 0;
  load.unnamed.clear();
  load.too_large.clear();
  load.outside.clear();
  load.keep_database = false;
  load.left_waiting = 0;
  load.saved_sorted.clear();
  // The lock normally lasts until the entries are saved or dropped; with Current_Area back at -1
  // it must not stay held.
  load.lock.release();
  sort_area = SortSettings();
  Search_Text[0] = '\0';
  Search_Area = -1;
}

Session& program_session() { return g_program; }

// Takes the settings as a parameter and reads no global, so it works for any configuration, not
// just the program's.
SortDefaults sort_defaults(const YorlConfig& settings) {
  return SortDefaults{settings.Def_Op1, settings.Def_Or1, settings.Def_Op2, settings.Def_Or2};
}

// References to arrays keep the extent: sizeof YORL_Dir is 80 here, where a pointer would give its
// own size. Each extent must match both the member and the extern declaration in session.h.
char (&YORL_Dir)[80] = g_program.YORL_Dir;
YorlConfig& Settings = g_program.Settings;
int16_t& Exclude_DLPATH = g_program.Exclude_DLPATH;
int16_t& Shared_Retry_Limit = g_program.Shared_Retry_Limit;
conflist* (&Conf)[kMaxConfs] = g_program.Conf;
int16_t& Number_Confs = g_program.Number_Confs;
char (&SysOp)[21] = g_program.SysOp;
char (&BBS_Name)[31] = g_program.BBS_Name;
int16_t& Conference = g_program.Conference;
arealist* (&area)[kMaxAreas + 1] = g_program.area;
int16_t& Number_Areas = g_program.Number_Areas;
char (&dlpathlist)[10][30] = g_program.dlpathlist;
char (&ConfHeaderName)[36] = g_program.ConfHeaderName;
char (&ConfListingName)[36] = g_program.ConfListingName;
char (&ConfDirHeader)[31] = g_program.ConfDirHeader;
uint8_t (&dirinfo)[10][50] = g_program.dirinfo;
int16_t& listmin = g_program.listmin;
int16_t& listmax = g_program.listmax;
char (&keyword)[10][25] = g_program.keyword;
uint16_t& LastScanDate = g_program.LastScanDate;
uint16_t& LastAccessDate = g_program.LastAccessDate;
char (&DizPath)[61] = g_program.DizPath;
int16_t& Areanumber = g_program.Areanumber;
filelist* (&file)[kMaxFiles] = g_program.file;
int16_t& Number_Files = g_program.Number_Files;
int16_t& Current_Area = g_program.Current_Area;
char (&dirbbspath)[81] = g_program.dirbbspath;
int16_t& DIZ_Import = g_program.DIZ_Import;
SortSettings& sort_area = g_program.sort_area;
// The description store's state sits one level deeper, in the session's `desc`, though its outside
// names are as flat as the others.
int16_t& EMS_active = g_program.desc.EMS_active;
int16_t& YORL_Handle = g_program.desc.YORL_Handle;
int16_t& YORL_Pages = g_program.desc.YORL_Pages;
// A reference to the pointer itself, so assigning MAT changes the session's pointer and not the
// bytes it points to; checkfile below works the same way.
unsigned char*& MAT = g_program.desc.MAT;
int16_t& EMS_curpage = g_program.desc.EMS_curpage;
int16_t& EMS_nextunit = g_program.desc.EMS_nextunit;
unsigned char*& checkfile = g_program.checkfile;
int16_t& checkfile_count = g_program.checkfile_count;
char (&Search_Text)[21] = g_program.Search_Text;
int16_t& Search_Area = g_program.Search_Area;

}  // namespace yorl
