// The area list file of a conference: loading (with the creation of a
// missing list and the upload-area rebuild) and saving.
#include "listing/area_list.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "board/report.h"
#include "config/conf_config.h"
#include "config/conferences.h"
#include "core/area_record.h"
#include "core/conf_paths.h"
#include "core/fileutil.h"
#include "db/state.h"
#include "listing/pcb_files.h"
#include "platform/dos_file.h"
#include "platform/heap.h"

namespace yorl {

namespace con = platform;

namespace {

// The conference record of `Conference`; an empty one stands in when the
// table has none, so a damaged state never reads through a null pointer.
const conflist& current_conf() {
  static const conflist kNone;
  if (Conference < 0 || Conference >= Number_Confs || Conf[Conference] == nullptr) return kNone;
  return *Conf[Conference];
}

arealist* new_record(const arealist& from) {
  void* p = con::far_malloc(sizeof(arealist));
  if (p == nullptr) return nullptr;
  return new (p) arealist(from);
}

void free_record(arealist* rec) {
  if (rec == nullptr) return;
  rec->~arealist();
  con::far_free(rec);
}

// Reads the whole file. false when it cannot be opened or read.
// The bytes are read straight into memory that is not cleared first (the
// list is read at every start).
struct Image {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  std::span<const uint8_t> span() const { return {bytes.get(), size}; }
};

bool read_image(const std::string& name, Image* image) {
  con::DosFile f;
  if (f.open(name, con::kOpenRead, false) != con::kFileOk) return false;
  long size = f.size();
  if (size < 0) return false;
  image->size = static_cast<size_t>(size);
  image->bytes.reset(new uint8_t[image->size + 1]);
  long got = size == 0 ? 0 : f.read(image->bytes.get(), image->size);
  if (got != size) return false;
  return true;
}

}  // namespace

std::string area_list_file(int16_t conference) {
  return conference_folder(YORL_Dir, conference) + "\\AREAS.LST";
}

std::string conference_unusable(int conference) {
  if (conference < 0 || conference >= Number_Confs)
    return "conference " + std::to_string(conference) + " does not exist: PCBoard has " +
           (Number_Confs == 1 ? std::string("only conference 0")
                              : "conferences 0 to " + std::to_string(Number_Confs - 1));
  const std::string list = area_list_file(static_cast<int16_t>(conference));
  if (fexist(list.c_str()) == 0)
    return "conference " + std::to_string(conference) + " has no area list (" + list + ")";
  return "";
}

void release_area_list() {
  for (int i = 0; i < Number_Areas && i < kMaxAreas; ++i) {
    free_record(area[i]);
    area[i] = nullptr;
  }
  Number_Areas = 0;
}

int16_t load_area_list(const std::function<bool(arealist*)>& first_area) {
  const std::string name = area_list_file(Conference);
  std::vector<arealist> list;
  if (fexist(name.c_str()) == 0) {
    if (!reporter().ask("YORL Startup,Select Y/N,,AREALIST File Not Found,Create?,", Tone::kError))
      return kAreaListDeclined;
    arealist first;
    if (!first_area || !first_area(&first)) return kAreaListDeclined;
    list.push_back(first);
    // A new list is a list of new areas: PCBoard's DIR.LST and DLPATH.LST
    // must name them at the next save, as after any other added area -
    // unless the conference's DIR.LST already names areas, which this one
    // area must not replace (primer takes such a board over; an edit of the
    // area still writes the lists, with the safety net's question).
    conflist* c = Conference >= 0 && Conference < Number_Confs ? Conf[Conference] : nullptr;
    con::FindData found;
    if (c != nullptr && (con::dos_stat(c->dir_lst, &found) != 0 || found.size == 0))
      mark_lists_changed(Conference);
  } else {
    Image image;
    if (!read_image(name, &image)) {
      reporter().error("Error,,,Error reading AREAS.LST file,", 4000);
      return kAreaListRefused;
    }
    if (decode_area_list(image.span(), &list) == kAreaListTooLong) {
      char msg[200];
      std::snprintf(msg, sizeof msg,
                    "Error,,,The area list of this conference holds,more areas than YORL can load "
                    "(%i).,It was left unchanged.,",
                    static_cast<int>(image.size / kAreaRecordSize));
      reporter().error(msg, 4000);
      return kAreaListRefused;
    }
  }
  if (place_upload_areas(&list, current_conf(), sort_defaults()) == kAreaListTooLong) {
    reporter().error(
        "Error,,,The area list of this conference holds,more areas than YORL can load.,It was "
        "left unchanged.,",
        4000);
    return kAreaListRefused;
  }

  const int count = static_cast<int>(list.size());
  for (int i = 0; i < count; ++i) {
    area[i] = new_record(list[i]);
    if (area[i] == nullptr) {
      Number_Areas = static_cast<int16_t>(i);
      release_area_list();
      return kAreaListNoMemory;
    }
  }
  // Once for the whole list: drawn for every record it cost the start-up
  // more than reading the list.
  reporter().tick();
  Number_Areas = static_cast<int16_t>(count);
  load_conf_config();
  // A change of the lists that a run before this one did not write.
  load_lists_mark(Conference);
  return Number_Areas;
}

int16_t savearealist() {
  if (Conference < 0) {
    release_area_list();
    return 0;
  }
  GenPCB_Files();
  settle_lists_mark(Conference);
  const std::string name = area_list_file(Conference);
  if (chkpath(name.c_str()) != 1) makepath(name.c_str());
  save_conf_config();

  // One attempt at the whole list. A write that fails half-way leaves the
  // old file whole: the new one replaces it only when every byte is on disk.
  auto write_list = [&name]() {
    con::clear_file_failure();
    con::SafeWriter out;
    bool ok = out.open(name, false) == con::kFileOk;
    for (int i = 0; ok && i < Number_Areas && i < kMaxAreas; ++i)
      ok = out.file().write(area[i]->bytes.data(), kAreaRecordSize) == kAreaRecordSize;
    return ok && out.commit() == 0;
  };
  // The records stay until the list is written or the sysop lets it go.
  while (!write_list() &&
         reporter().file_failure_retry("File Creation Error", "Error writing AREAS.LST file", name,
                                       "The area list on disk stays as it was.")) {
  }
  for (int i = 0; i < Number_Areas && i < kMaxAreas; ++i) {
    free_record(area[i]);
    area[i] = nullptr;
  }
  Number_Areas = 0;
  reporter().tick();
  return 0;
}

}  // namespace yorl
