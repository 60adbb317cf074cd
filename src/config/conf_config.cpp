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

// Moves the current conference's settings between the session's fixed-size fields and the image of
// AREAINFO.DAT, with an AreaInfo as the form in between. Loading decodes the file over a copy of
// the session's values and puts the result back; saving encodes such a copy and puts it back only
// after the file is committed. The descriptions of the two upload areas travel beside the AreaInfo
// and live in the area list, so that list must be in place before a load or a save.
const char kReadFailed[] =
    "File Open Error,,YORL could not read the configuration,information for this conference.,";

AreaInfo globals_to_info(const Session& s) {
  AreaInfo info;
  // The byte counts of the block copies come from the session's arrays, so the arrays of AreaInfo
  // must stay at least as large.
  std::memcpy(info.dlpathlist.data(), s.dlpathlist, sizeof s.dlpathlist);
  info.ConfHeaderName = ztext(s.ConfHeaderName, 35);
  info.ConfListingName = ztext(s.ConfListingName, 35);
  info.ConfDirHeader = ztext(s.ConfDirHeader, 30);
  std::memcpy(info.dirinfo.data(), s.dirinfo, sizeof s.dirinfo);
  info.listmin = s.listmin;
  info.listmax = s.listmax;
  std::memcpy(info.keyword.data(), s.keyword, sizeof s.keyword);
  info.LastScanDate = s.LastScanDate;
  info.LastAccessDate = s.LastAccessDate;
  std::memcpy(info.DizPath.data(), s.DizPath, kDizPathSize);
  return info;
}

void info_to_globals(Session& s, const AreaInfo& info) {
  std::memcpy(s.dlpathlist, info.dlpathlist.data(), sizeof s.dlpathlist);
  // A slot without a zero byte (a damaged file) would run into the next one.
  for (auto& slot : s.dlpathlist) slot[sizeof slot - 1] = '\0';
  // put_text zero-fills the whole field, so nothing of a longer earlier name stays behind the new
  // one.
  put_text(s.ConfHeaderName, sizeof s.ConfHeaderName, info.ConfHeaderName);
  put_text(s.ConfListingName, sizeof s.ConfListingName, info.ConfListingName);
  put_text(s.ConfDirHeader, sizeof s.ConfDirHeader, info.ConfDirHeader);
  std::memcpy(s.dirinfo, info.dirinfo.data(), sizeof s.dirinfo);
  s.listmin = info.listmin;
  s.listmax = info.listmax;
  std::memcpy(s.keyword, info.keyword.data(), sizeof s.keyword);
  for (auto& slot : s.keyword) {
    // Only a keyword that fills its slot without a zero byte is cut; the others keep each byte as
    // loaded.
    if (std::memchr(slot, 0, sizeof slot) == nullptr) slot[kKeywordMax] = '\0';
  }
  s.LastScanDate = info.LastScanDate;
  s.LastAccessDate = info.LastAccessDate;
  std::memcpy(s.DizPath, info.DizPath.data(), kDizPathSize);
  // The session's field is one byte longer than the stored path, which may fill all of
  // kDizPathSize without a zero.
  s.DizPath[kDizPathSize] = '\0';
}

void set_missing_defaults(Session& s) {
  // Starting from the session's values lets the fields without a default, the two dates, pass
  // through unchanged.
  AreaInfo info = globals_to_info(s);
  areainfo_missing(&info);
  info_to_globals(s, info);
}

// Texts of the two upload areas (the last two of the list), empty when the
// list does not hold them.
std::string upload_desc(const Session& s, int from_end) {
  // With 12 areas, from_end 2 gives slot 10 (public uploads) and from_end 1 gives slot 11 (private
  // uploads).
  const int pos = s.Number_Areas - from_end;
  if (s.Number_Areas < 2 || pos < 0 || s.area[pos] == nullptr) return std::string();
  return s.area[pos]->description();
}

void set_upload_desc(Session& s, int from_end, const std::string& text) {
  const int pos = s.Number_Areas - from_end;
  if (s.Number_Areas < 2 || pos < 0 || s.area[pos] == nullptr) return;
  s.area[pos]->set_text(AreaField::kDescription, text);
}

}  // namespace

bool conference_exists(const Session& s) {
  // The range is tested before Conf is indexed, so a negative or too large number never reaches
  // the table.
  return s.Conference >= 0 && s.Conference < s.Number_Confs && s.Conf[s.Conference] != nullptr;
}

std::string ztext(const char* s, size_t width) { return std::string(s, strnlen(s, width)); }

void put_text(char* dst, size_t size, const std::string& src) {
  // A 40-character text for a 36-byte field is cut to 35, leaving the last byte zero. A size of 0
  // is not allowed: size - 1 would wrap round.
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memset(dst, 0, size);
  std::memcpy(dst, src.data(), n);
}

std::string areainfo_path(const Session& s, int16_t conf) {
  return conference_folder(s.YORL_Dir, conf) + "\\AREAINFO.DAT";
}

int16_t load_conf_config(Session& s) {
  if (!conference_exists(s)) {
    set_missing_defaults(s);
    return -1;
  }
  const std::string path = areainfo_path(s, s.Conference);
  platform::DosFile f;
  if (f.open(path, platform::kOpenRead, false, platform::kDenyNone) != 0) {
    // A file that is there but cannot be read is not a new conference: say
    // so, since the next save replaces it with the defaults.
    if (fexist(path.c_str())) s.report().error(kReadFailed, 3000);
    set_missing_defaults(s);
    return -1;
  }
  std::vector<uint8_t> image(kAreaInfoSize);
  size_t got = 0;
  // A read may deliver less than was asked, so it is repeated until the image is full; an end or
  // error keeps what has arrived.
  while (got < image.size()) {
    long n = f.read(image.data() + got, image.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  f.close();
  // Cut to the bytes really read, so the zeros of the preallocated buffer are not decoded as file
  // contents.
  image.resize(got);

  AreaInfo info = globals_to_info(s);
  AreaInfoUploads uploads;
  decode_areainfo(image, datecode(), &info, &uploads);
  info_to_globals(s, info);
  if (uploads.pub_desc) set_upload_desc(s, 2, *uploads.pub_desc);
  if (uploads.priv_desc) set_upload_desc(s, 1, *uploads.priv_desc);
  return 0;
}

int16_t save_conf_config(Session& s) {
  if (!conference_exists(s)) {
    char msg[160];
    std::snprintf(msg, sizeof msg,
                  "Configuration Error,,,Conference %i does not exist.,Its configuration "
                  "was not saved.,",
                  s.Conference);
    s.report().error(msg, 3000);
    return -1;
  }
  // The new date and the normalised records go into a copy, so a failed save leaves the session's
  // settings as they were.
  AreaInfo info = globals_to_info(s);
  info.LastAccessDate = datecode();
  normalise_dirinfo(&info);
  const auto image = encode_areainfo(info, upload_desc(s, 2), upload_desc(s, 1));

  platform::clear_file_failure();
  platform::SafeWriter w;
  // The order matters: commit is reached only when the whole image was written, and a short write
  // counts as a failure.
  if (w.open(areainfo_path(s, s.Conference), false) != 0 ||
      w.file().write(image.data(), image.size()) != static_cast<long>(image.size()) ||
      w.commit() != 0) {
    w.abort();
    s.report().file_failure("File Open Error", "YORL could not save the configuration",
                            areainfo_path(s, s.Conference), "information for this conference.");
    return -1;
  }
  // The settings in memory follow what was written (the date, the cleared
  // DIR format bytes).
  info_to_globals(s, info);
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
