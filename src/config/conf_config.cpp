// The configuration of the current conference: AREAINFO.DAT loaded with the
// area list and saved with it, the Configure Conference form, and the index
// request hook of the File Manager.
#include "config/conf_config.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/conferences.h"
#include "core/areainfo.h"
#include "core/conf_paths.h"
#include "core/dates.h"
#include "core/fields.h"
#include "core/fileutil.h"
#include "db/check_path.h"
#include "db/state.h"
#include "platform/dos_file.h"
#include "ui/forms.h"
#include "ui/help.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/write_failure.h"

namespace yorl {

char dlpathlist[10][30] = {};
char ConfHeaderName[36] = "";
char ConfListingName[36] = "";
char ConfDirHeader[31] = "";
uint8_t dirinfo[10][50] = {};
int16_t listmin = 1, listmax = 500;
char keyword[10][25] = {};
uint16_t LastScanDate = 0, LastAccessDate = 0;
char DizPath[61] = "";

namespace {

const char kReadFailed[] =
    "File Open Error,,YORL could not read the configuration,information for this conference.,";

bool conference_exists() {
  return Conference >= 0 && Conference < Number_Confs && Conf[Conference] != nullptr;
}

std::string ztext(const char* s, size_t width) { return std::string(s, strnlen(s, width)); }

void put_text(char* dst, size_t size, const std::string& src) {
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memset(dst, 0, size);
  std::memcpy(dst, src.data(), n);
}

AreaInfo globals_to_info() {
  AreaInfo info;
  std::memcpy(info.dlpathlist.data(), dlpathlist, sizeof dlpathlist);
  info.ConfHeaderName = ztext(ConfHeaderName, 35);
  info.ConfListingName = ztext(ConfListingName, 35);
  info.ConfDirHeader = ztext(ConfDirHeader, 30);
  std::memcpy(info.dirinfo.data(), dirinfo, sizeof dirinfo);
  info.listmin = listmin;
  info.listmax = listmax;
  std::memcpy(info.keyword.data(), keyword, sizeof keyword);
  info.LastScanDate = LastScanDate;
  info.LastAccessDate = LastAccessDate;
  std::memcpy(info.DizPath.data(), DizPath, kDizPathSize);
  return info;
}

void info_to_globals(const AreaInfo& info) {
  std::memcpy(dlpathlist, info.dlpathlist.data(), sizeof dlpathlist);
  // A slot without a zero byte (a damaged file) would run into the next one.
  for (auto& slot : dlpathlist) slot[sizeof slot - 1] = '\0';
  put_text(ConfHeaderName, sizeof ConfHeaderName, info.ConfHeaderName);
  put_text(ConfListingName, sizeof ConfListingName, info.ConfListingName);
  put_text(ConfDirHeader, sizeof ConfDirHeader, info.ConfDirHeader);
  std::memcpy(dirinfo, info.dirinfo.data(), sizeof dirinfo);
  listmin = info.listmin;
  listmax = info.listmax;
  std::memcpy(keyword, info.keyword.data(), sizeof keyword);
  for (auto& slot : keyword) {
    if (std::memchr(slot, 0, sizeof slot) == nullptr) slot[kKeywordMax] = '\0';
  }
  LastScanDate = info.LastScanDate;
  LastAccessDate = info.LastAccessDate;
  std::memcpy(DizPath, info.DizPath.data(), kDizPathSize);
  DizPath[kDizPathSize] = '\0';
}

void set_missing_defaults() {
  AreaInfo info = globals_to_info();
  areainfo_missing(&info);
  info_to_globals(info);
}

// Texts of the two upload areas (the last two of the list), empty when the
// list does not hold them.
std::string upload_desc(int from_end) {
  const int pos = Number_Areas - from_end;
  if (Number_Areas < 2 || pos < 0 || area[pos] == nullptr) return std::string();
  return area[pos]->description();
}

void set_upload_desc(int from_end, const std::string& text) {
  const int pos = Number_Areas - from_end;
  if (Number_Areas < 2 || pos < 0 || area[pos] == nullptr) return;
  area[pos]->set_text(AreaField::kDescription, text);
}

}  // namespace

std::string areainfo_path(int16_t conf) {
  return conference_folder(YORL_Dir, conf) + "\\AREAINFO.DAT";
}

int16_t load_conf_config() {
  if (!conference_exists()) {
    set_missing_defaults();
    return -1;
  }
  const std::string path = areainfo_path(Conference);
  platform::DosFile f;
  if (f.open(path, platform::kOpenRead, false, platform::kDenyNone) != 0) {
    // A file that is there but cannot be read is not a new conference: say
    // so, since the next save replaces it with the defaults.
    if (fexist(path.c_str())) error(kReadFailed, 3000);
    set_missing_defaults();
    return -1;
  }
  std::vector<uint8_t> image(kAreaInfoSize);
  size_t got = 0;
  while (got < image.size()) {
    long n = f.read(image.data() + got, image.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  f.close();
  image.resize(got);

  AreaInfo info = globals_to_info();
  AreaInfoUploads uploads;
  decode_areainfo(image, datecode(), &info, &uploads);
  info_to_globals(info);
  if (uploads.pub_desc) set_upload_desc(2, *uploads.pub_desc);
  if (uploads.priv_desc) set_upload_desc(1, *uploads.priv_desc);
  return 0;
}

int16_t save_conf_config() {
  if (!conference_exists()) {
    char msg[160];
    std::snprintf(msg, sizeof msg,
                  "Configuration Error,,,Conference %i does not exist.,Its configuration "
                  "was not saved.,",
                  Conference);
    error(msg, 3000);
    return -1;
  }
  AreaInfo info = globals_to_info();
  info.LastAccessDate = datecode();
  normalise_dirinfo(&info);
  const auto image = encode_areainfo(info, upload_desc(2), upload_desc(1));

  platform::clear_file_failure();
  platform::SafeWriter w;
  if (w.open(areainfo_path(Conference), false) != 0 ||
      w.file().write(image.data(), image.size()) != static_cast<long>(image.size()) ||
      w.commit() != 0) {
    w.abort();
    write_failure("File Open Error", "YORL could not save the configuration",
                  areainfo_path(Conference), "information for this conference.");
    return -1;
  }
  // The settings in memory follow what was written (the date, the cleared
  // DIR format bytes).
  info_to_globals(info);
  return 0;
}

int16_t extrapath() {
  if (!conference_exists()) {
    error("Configure Conference,,,No conference is loaded.,Select a conference first.,", 2000);
    return -1;
  }
  conflist* conf = Conf[Conference];

  std::vector<uint8_t> saved(71 * 18 * 2);
  M_gettext(5, 5, 75, 22, saved.data());
  pushhelp("confconf.hlp");
  winbox(5, 5, 75, 22, "Configure Conference", "F10=Save  ESC=CANCEL", col_makeback, col_makeborder,
         col_makelabel);

  const int16_t use = conf->use_indexing & 1;
  panel el[15];
  setpop(&el[0], 1, 2, kPanelText, 35, "Listing File: ", ConfListingName, "", 0);
  setpop(&el[1], 1, 3, kPanelText, 35, "Header File: ", ConfHeaderName, "", 0);
  setpop(&el[2], 1, 4, kPanelText, 50, "Index File: ", conf->index_name.c_str(), "", 0);
  setpop(&el[3], 1, 5, 1, 3, "Use Indexing?: ", use ? "Yes" : "No", "No,Yes", use);
  setpop(&el[4], 1, 6, kPanelHeading, 0, "Additional Paths:", "", "", 0);
  for (int i = 0; i < 10; ++i) {
    const std::string path = ztext(dlpathlist[i], sizeof dlpathlist[i]);
    setpop(&el[5 + i], 1, static_cast<int16_t>(7 + i), kPanelText, 30, "", path.c_str(), "", 0);
  }

  const int16_t key =
      inputpop(el, 15, 7, 6, 73, 20, 0, col_makeback, col_makeborder, col_makehilite);
  int16_t result = -1;
  if (key == 324) {
    put_text(ConfListingName, sizeof ConfListingName, ztext(el[0].value, 35));
    put_text(ConfHeaderName, sizeof ConfHeaderName, ztext(el[1].value, 35));
    char name[kConfIndexNameWidth + 1];
    tostruct(name, el[2].value, kConfIndexNameWidth);
    conf->index_name = name;
    conf->use_indexing = static_cast<uint8_t>(el[3].choice == 1 ? 1 : 0);
    for (int i = 0; i < 10; ++i) {
      char* slot = dlpathlist[i];
      std::memset(slot, 0, sizeof dlpathlist[i]);
      const char* typed = el[5 + i].value;
      // A first character of code 128 or more counts as below a blank.
      if (static_cast<signed char>(typed[0]) <= 32) continue;
      std::strncpy(slot, typed, kDlPathMax);
      size_t len = std::strlen(slot);
      if (len > 1 && slot[len - 1] == '\\') slot[len - 1] = '\0';
      char question[120];
      std::snprintf(question, sizeof question,
                    "Invalid Path,Create Path? (Y/N),,YORL detected an invalid path:,%s,", slot);
      if (CheckPath(slot, question) < 1) std::memset(slot, 0, sizeof dlpathlist[i]);
    }
    mark_lists_changed(Conference);
    result = 0;
  }

  M_puttext(5, 5, 75, 22, saved.data());
  pophelp();
  return result;
}

int16_t QueueIndexRequest(const char* text1, const char* text2, int16_t dest_conf,
                          int16_t dest_area, int16_t operation) {
  (void)text1;
  (void)text2;
  (void)dest_conf;
  (void)dest_area;
  (void)operation;
  return 0;
}

}  // namespace yorl
