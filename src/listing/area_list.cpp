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
#include "board/session.h"
#include "config/conf_config.h"
#include "config/conferences.h"
#include "core/area_list_file.h"
#include "core/area_list_merge.h"
#include "core/area_lock.h"
#include "core/area_record.h"
#include "core/conf_paths.h"
#include "core/fileutil.h"
#include "listing/pcb_files.h"
#include "platform/dos_file.h"
#include "platform/heap.h"

namespace yorl {

namespace con = platform;

namespace {

// The conference record of `Conference`; an empty one stands in when the
// table has none, so a damaged state never reads through a null pointer.
const conflist& current_conf(Session& s) {
  static const conflist kNone;
  if (s.Conference < 0 || s.Conference >= s.Number_Confs || s.Conf[s.Conference] == nullptr)
    return kNone;
  return *s.Conf[s.Conference];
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

// The loaded list's link with its file. base: the records as the file held
// them when this program last read or wrote it, which the next write merges
// against (core/area_list_merge.h); none while no list was loaded through
// load_area_list (a table filled in by hand is written whole). The hold
// keeps other programs from renumbering the areas while the list is loaded
// (core/area_lock.h).
struct ListLink {
  bool loaded = false;      // base stands for the file
  bool file_there = false;  // the file existed when base was taken
  bool renumbered_told = false;
  std::vector<arealist> base;
  AreaListHold hold;
};

ListLink& link() {
  static ListLink* l = new ListLink;
  return *l;
}

void forget_link() {
  ListLink& l = link();
  l.loaded = l.file_there = l.renumbered_told = false;
  l.base.clear();
  l.hold.release();
}

// The records of the table, but for the one at `skip` (a new area not on
// disk yet; -1: none).
std::vector<arealist> table_records(Session& s, int skip = -1) {
  std::vector<arealist> out;
  for (int i = 0; i < s.Number_Areas && i < kMaxAreas; ++i)
    if (i != skip) out.push_back(s.area[i] != nullptr ? *s.area[i] : arealist());
  return out;
}

std::string image_of(const std::vector<arealist>& list) {
  const std::vector<uint8_t> bytes = encode_area_list(list);
  return std::string(bytes.begin(), bytes.end());
}

// The popup line of an area: "Area #2 (Text Files)", commas left out.
std::string area_words(Session& s, int a) {
  std::string name = a < s.Number_Areas && s.area[a] != nullptr ? s.area[a]->name() : "";
  for (char& c : name)
    if (c == ',') c = ' ';
  return "Area #" + std::to_string(a + 1) + (name.empty() ? "" : " (" + name + ")");
}

void tell_conflicts(Session& s, const std::vector<AreaConflict>& conflicts) {
  if (conflicts.empty()) return;
  const AreaConflict& first = conflicts.front();
  std::string text = "Warning,,," + area_words(s, first.area) +
                     ",was changed in another YORL session too.,Kept as set here: " +
                     area_setting_words(first.fields) + ".,";
  if (conflicts.size() > 1)
    text += "(and " + std::to_string(conflicts.size() - 1) + " more areas likewise),";
  s.report().error(text, 3000);
}

void tell_renumbered(Session& s) {
  s.report().error(
      "Area List Error,,,Another program added or deleted or moved,areas of this conference "
      "while YORL,had its list loaded. The list on disk,stands as that program left it:,YORL's "
      "changes to the areas are not saved.,",
      4000);
}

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

std::string area_list_file(const Session& s, int16_t conference) {
  return conference_folder(s.YORL_Dir, conference) + "\\AREAS.LST";
}

std::string conference_unusable(const Session& s, int conference) {
  if (conference < 0 || conference >= s.Number_Confs)
    return "conference " + std::to_string(conference) + " does not exist: PCBoard has " +
           (s.Number_Confs == 1 ? std::string("only conference 0")
                                : "conferences 0 to " + std::to_string(s.Number_Confs - 1));
  const std::string list = area_list_file(s, static_cast<int16_t>(conference));
  if (fexist(list.c_str()) == 0)
    return "conference " + std::to_string(conference) + " has no area list (" + list + ")";
  return "";
}

void release_area_list(Session& s) {
  for (int i = 0; i < s.Number_Areas && i < kMaxAreas; ++i) {
    free_record(s.area[i]);
    s.area[i] = nullptr;
  }
  s.Number_Areas = 0;
  forget_link();
}

int16_t load_area_list(Session& s, const std::function<bool(arealist*)>& first_area) {
  const std::string name = area_list_file(s, s.Conference);
  forget_link();
  ListLink& l = link();
  // Held before the file is read: no renumbering slips in between. One
  // under way takes a moment; a lock file that cannot be made (a new
  // conference's folder) keeps no list from loading.
  if (l.hold.take(s.YORL_Dir, s.Conference, area_lock_shared_tries()) == con::kFileShared) {
    s.report().error(
        "Error,,,Another YORL session is adding or,deleting or moving areas of this,conference. "
        "Please try again in a moment.,",
        4000);
    return kAreaListRefused;
  }
  std::vector<arealist> list;
  bool file_there = false;
  if (fexist(name.c_str()) == 0) {
    if (!s.report().ask("YORL Startup,Select Y/N,,AREALIST File Not Found,Create?,",
                        Tone::kError)) {
      forget_link();
      return kAreaListDeclined;
    }
    arealist first;
    if (!first_area || !first_area(&first)) {
      forget_link();
      return kAreaListDeclined;
    }
    list.push_back(first);
    // A new list is a list of new areas: PCBoard's DIR.LST and DLPATH.LST
    // must name them at the next save, as after any other added area -
    // unless the conference's DIR.LST already names areas, which this one
    // area must not replace (primer takes such a board over; an edit of the
    // area still writes the lists, with the safety net's question).
    conflist* c =
        s.Conference >= 0 && s.Conference < s.Number_Confs ? s.Conf[s.Conference] : nullptr;
    con::FindData found;
    if (c != nullptr && (con::dos_stat(c->dir_lst, &found) != 0 || found.size == 0))
      mark_lists_changed(s, s.Conference);
  } else {
    Image image;
    if (!read_image(name, &image)) {
      forget_link();
      s.report().error("Error,,,Error reading AREAS.LST file,", 4000);
      return kAreaListRefused;
    }
    file_there = true;
    if (decode_area_list(image.span(), &list) == kAreaListTooLong) {
      char msg[200];
      std::snprintf(msg, sizeof msg,
                    "Error,,,The area list of this conference holds,more areas than YORL can load "
                    "(%i).,It was left unchanged.,",
                    static_cast<int>(image.size / kAreaRecordSize));
      forget_link();
      s.report().error(msg, 4000);
      return kAreaListRefused;
    }
  }
  std::vector<arealist> base = file_there ? list : std::vector<arealist>();
  if (place_upload_areas(&list, current_conf(s), sort_defaults(s.Settings)) == kAreaListTooLong) {
    forget_link();
    s.report().error(
        "Error,,,The area list of this conference holds,more areas than YORL can load.,It was "
        "left unchanged.,",
        4000);
    return kAreaListRefused;
  }

  const int count = static_cast<int>(list.size());
  for (int i = 0; i < count; ++i) {
    s.area[i] = new_record(list[i]);
    if (s.area[i] == nullptr) {
      s.Number_Areas = static_cast<int16_t>(i);
      release_area_list(s);
      return kAreaListNoMemory;
    }
  }
  // Once for the whole list: drawn for every record it cost the start-up
  // more than reading the list.
  s.report().tick();
  s.Number_Areas = static_cast<int16_t>(count);
  l.loaded = true;
  l.file_there = file_there;
  l.base = std::move(base);
  load_conf_config(s);
  // A change of the lists that a run before this one did not write.
  load_lists_mark(s, s.Conference);
  return s.Number_Areas;
}

namespace {

// The records of the table (but the one at `skip`) set to the merged ones.
void put_in_table(Session& s, const std::vector<arealist>& list, int skip) {
  size_t k = 0;
  for (int i = 0; i < s.Number_Areas && i < kMaxAreas && k < list.size(); ++i) {
    if (i == skip) continue;
    if (s.area[i] != nullptr) s.area[i]->bytes = list[k].bytes;
    ++k;
  }
}

// One attempt of sync_area_list. *renumbered set when the file's numbers no
// longer agree with the table's (nothing merged, nothing written).
int sync_once(Session& s, bool write, int skip, bool* renumbered,
              std::vector<AreaConflict>* conflicts, bool* took_list_settings) {
  ListLink& l = link();
  // A table filled in by hand has no file behind it: it is written as it
  // stands, and nothing comes in.
  if (!l.loaded && !write) return 0;
  const std::vector<arealist> ours = table_records(s, skip);
  std::vector<arealist> theirs, merged;
  bool theirs_there = false;
  const int r = rewrite_area_list(s.YORL_Dir, s.Conference, [&](std::string* bytes, bool exists) {
    theirs_there = exists;
    merged = ours;
    if (exists && decode_area_list({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()},
                                   &theirs) == kAreaListTooLong) {
      *renumbered = l.loaded;
      if (l.loaded) return false;
    }
    // Unchanged since it was read or written here (or a file that is gone):
    // this program's list as it stands.
    const bool changed_elsewhere = l.loaded && exists && (!l.file_there || theirs != l.base);
    if (changed_elsewhere) {
      AreaListMerge m = merge_area_lists(
          l.file_there ? std::span<const arealist>(l.base) : std::span<const arealist>(), ours,
          theirs);
      if (m.renumbered) {
        *renumbered = true;
        return false;
      }
      merged = std::move(m.list);
      *conflicts = std::move(m.conflicts);
      *took_list_settings = m.took_list_settings;
    }
    if (!write) return false;
    *bytes = image_of(merged);
    return true;
  });
  if (*renumbered) return r;
  if (r == kListUnreadable || r == kListWriteFailed) return r;
  put_in_table(s, merged, skip);
  l.loaded = true;
  if (write) {
    l.base = merged;
    l.file_there = true;
  } else {
    // Not written: what the next merge goes against is the file as read.
    l.base = theirs;
    l.file_there = theirs_there;
  }
  return 0;
}

}  // namespace

int16_t sync_area_list(Session& s, ListSync mode, int skip) {
  if (s.Conference < 0 || s.Number_Areas <= 0) return kListSynced;
  const bool write = mode != ListSync::kTakeIn;
  const std::string name = area_list_file(s, s.Conference);
  if (write && chkpath(name.c_str()) != 1) makepath(name.c_str());
  for (;;) {
    bool renumbered = false, took = false;
    std::vector<AreaConflict> conflicts;
    con::clear_file_failure();
    const int r = sync_once(s, write, skip, &renumbered, &conflicts, &took);
    if (renumbered) {
      // Said once a load: every later attempt finds the same.
      ListLink& l = link();
      if (!l.renumbered_told) tell_renumbered(s);
      l.renumbered_told = true;
      return kListRenumberedElsewhere;
    }
    if (r == 0) {
      tell_conflicts(s, conflicts);
      // PCBoard's lists show what another session changed: they are written
      // at this program's next save too.
      if (took) mark_lists_changed(s, s.Conference);
      return kListSynced;
    }
    // Only the write of the leave is told: one on the way (or a look at the
    // file) that fails leaves the list to it.
    if (mode != ListSync::kWrite) return kListNotWritten;
    const char* what =
        r == kListUnreadable ? "Error reading AREAS.LST file" : "Error writing AREAS.LST file";
    if (!s.report().file_failure_retry("File Creation Error", what, name,
                                       "The area list on disk stays as it was."))
      return kListNotWritten;
  }
}

int16_t take_area_list_alone(Session& s, int skip) {
  if (s.Conference < 0) return kAreaListShared;
  ListLink& l = link();
  const int r = l.hold.take_alone(s.YORL_Dir, s.Conference);
  if (r == con::kFileShared) return kAreaListShared;
  // A lock file that cannot be opened tells nobody anything: the
  // renumbering goes ahead as it did before the hold.
  if (r != con::kFileOk) return kListSynced;
  // What others wrote before the list became this program's alone.
  if (sync_area_list(s, ListSync::kTakeIn, skip) == kListRenumberedElsewhere) {
    l.hold.end_alone();
    return kListRenumberedElsewhere;
  }
  return kListSynced;
}

void end_area_list_alone(Session& s, bool renumbered) {
  ListLink& l = link();
  if (renumbered && s.Conference >= 0 && s.Number_Areas > 0) {
    // The databases carry the new numbers now: the list on disk must too,
    // before any other program loads it. Nobody else holds it, so it is
    // written as it stands here.
    const std::string name = area_list_file(s, s.Conference);
    const std::vector<arealist> ours = table_records(s);
    const std::string bytes = image_of(ours);
    for (;;) {
      con::clear_file_failure();
      const int r = rewrite_area_list(s.YORL_Dir, s.Conference, [&](std::string* b, bool) {
        *b = bytes;
        return true;
      });
      if (r == kListRewritten || r == kListLeft) {
        l.loaded = true;
        l.file_there = true;
        l.base = ours;
        break;
      }
      if (!s.report().file_failure_retry(
              "File Creation Error", "Error writing AREAS.LST file", name,
              "The renumbered list is written when the conference is left."))
        break;
    }
  }
  l.hold.end_alone();
}

void reset_area_list_link() { forget_link(); }

int16_t savearealist(Session& s) {
  if (s.Conference < 0) {
    release_area_list(s);
    return 0;
  }
  // What other sessions saved since this one read the list comes in first,
  // so PCBoard's lists below are written from every session's areas; a
  // change of those lists another session has not written yet is written
  // here too.
  const bool renumbered = sync_area_list(s, ListSync::kTakeIn) == kListRenumberedElsewhere;
  if (!renumbered) {
    load_lists_mark(s, s.Conference);
    // The table's numbers no longer name the databases when another program
    // renumbered them: no DIR file is written from it.
    GenPCB_Files(s);
    settle_lists_mark(s, s.Conference);
  }
  save_conf_config(s);
  if (!renumbered) sync_area_list(s, ListSync::kWrite);
  for (int i = 0; i < s.Number_Areas && i < kMaxAreas; ++i) {
    free_record(s.area[i]);
    s.area[i] = nullptr;
  }
  s.Number_Areas = 0;
  forget_link();
  s.report().tick();
  return 0;
}

}  // namespace yorl
