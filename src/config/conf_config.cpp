// The configuration of the current conference: AREAINFO.DAT loaded with the
// area list and saved with it, and the index request hook of the File
// Manager.
#include "config/conf_config.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/report.h"
#include "board/session.h"
#include "config/conferences.h"
#include "core/areainfo.h"
#include "core/conf_paths.h"
#include "core/dates.h"
#include "core/fields.h"
#include "core/fileutil.h"
#include "db/check_path.h"
#include "platform/dos_file.h"

namespace yorl {

namespace {

const char kReadFailed[] =
    "File Open Error,,YORL could not read the configuration,information for this conference.,";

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

bool conference_exists() {
  return Conference >= 0 && Conference < Number_Confs && Conf[Conference] != nullptr;
}

std::string ztext(const char* s, size_t width) { return std::string(s, strnlen(s, width)); }

void put_text(char* dst, size_t size, const std::string& src) {
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memset(dst, 0, size);
  std::memcpy(dst, src.data(), n);
}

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
    if (fexist(path.c_str())) reporter().error(kReadFailed, 3000);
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
    reporter().error(msg, 3000);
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
    reporter().file_failure("File Open Error", "YORL could not save the configuration",
                            areainfo_path(Conference), "information for this conference.");
    return -1;
  }
  // The settings in memory follow what was written (the date, the cleared
  // DIR format bytes).
  info_to_globals(info);
  return 0;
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
