// Sorting the entry table and the re-sort pass.
#include "db/sortfile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "board/report.h"
#include "board/session.h"
#include "core/area_lock.h"
#include "core/sort_order.h"
#include "db/area_db.h"
#include "db/desc_store.h"

namespace yorl {

namespace {

// The text comparison of the Filename, Extension and Description keys
// (core/sort_order.h, which primer's view of a sort shares).
int text_compare(const unsigned char* a, const unsigned char* b, int len) {
  return sort_text_compare(a, b, len);
}

const unsigned char* bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

int key_compare(Session& s, filelist* a, filelist* b, int key, int d) {
  switch (key) {
    case 0:
      return text_compare(bytes(a->name), bytes(b->name), 8) * d;
    case 1:
      return text_compare(bytes(a->ext), bytes(b->ext), 3) * d;
    case 2:
      return (static_cast<int>(a->date) - static_cast<int>(b->date)) * d;
    case 3:
      if (a->size > b->size) return d;
      if (a->size < b->size) return -d;
      return 0;
    case 4: {
      int len = a->desc_len < b->desc_len ? a->desc_len : b->desc_len;
      if (len <= 0) return 0;
      // Both texts in place at once: a through physical page 0, b through 1.
      const char* ta = desc_text(s, a, 0);
      const char* tb = desc_text(s, b, 1);
      return text_compare(bytes(ta), bytes(tb), len) * d;
    }
    case 5:
      return static_cast<int>(a->order) - static_cast<int>(b->order);
    default:
      return 0;
  }
}

}  // namespace

int sf_comp(Session& s, filelist** table, int i, int j) {
  filelist* a = table[i];
  filelist* b = table[j];
  const int by_order = static_cast<int>(a->order) - static_cast<int>(b->order);
  // An unsorted area keeps its table as it stands, comment lines where they
  // are: a board taken over keeps the text between its entries.
  if (sort_keeps_order(
          SortKeys{s.sort_area.key1, s.sort_area.order1, s.sort_area.key2, s.sort_area.order2}))
    return by_order;
  bool ca = a->type > 1, cb = b->type > 1;
  if (ca && cb) return by_order;
  if (ca) return -1;
  if (cb) return 1;
  int r = key_compare(s, a, b, s.sort_area.key1, s.sort_area.order1 == 0 ? 1 : -1);
  if (r != 0) return r;
  r = key_compare(s, a, b, s.sort_area.key2, s.sort_area.order2 == 0 ? 1 : -1);
  if (r != 0) return r;
  // Entries equal in both keys keep their order, so the sort is stable and a
  // save with no change writes the same bytes.
  return by_order;
}

void sf_swap(filelist** table, int i, int j) {
  filelist* t = table[i];
  table[i] = table[j];
  table[j] = t;
}

void FarQuickSort(Session& s, filelist** table, int lo, int hi, SortCompare compare,
                  SortSwap swap) {
  far_quicksort(
      lo, hi, [&s, table, compare](int i, int j) { return compare(s, table, i, j); },
      [table, swap](int i, int j) { swap(table, i, j); });
}

int sortfile(Session& s, int a) {
  s.report().tick();
  if (a >= 0 && a <= kMaxAreas && s.area[a] != nullptr) {
    const arealist* rec = s.area[a];
    s.sort_area =
        SortSettings{rec->sort_key1(), rec->sort_order1(), rec->sort_key2(), rec->sort_order2()};
  }
  FarQuickSort(s, s.file, 0, s.Number_Files - 1, sf_comp, sf_swap);
  return 0;
}

void say_edited_elsewhere(Session& s, int a, const char* what) {
  std::string name = a >= 0 && a < s.Number_Areas && s.area[a] != nullptr ? s.area[a]->name() : "";
  for (char& c : name)
    if (c == ',') c = ' ';
  char text[300];
  std::snprintf(text, sizeof text,
                "Area Left Alone,,,Area #%i (%s),is open in another YORL session,,%s,", a + 1,
                name.c_str(), what);
  s.report().error(text, 3000);
}

int resort(Session& s, int row) {
  Progress progress;
  progress.activity = Activity::kSortAreas;
  progress.top = row;
  s.report().begin(progress);
  for (int a = 0; a < s.Number_Areas; ++a) {
    arealist* rec = s.area[a];
    if (rec == nullptr || rec->update_flag() <= 0) continue;
    if (area_edited_elsewhere(s.YORL_Dir, s.Conference, a)) {
      // Its File Manager would save over the sorted database: the area
      // keeps its flag and is sorted by a later pass.
      say_edited_elsewhere(s, a, "so it was not sorted now: a later pass sorts it.");
      continue;
    }
    const std::string name = rec->name();
    progress.area = a;
    progress.name = name;
    progress.files = rec->num_files();
    s.report().step(progress);
    if (readfilelist(s, a, 0) >= 0) savefilelist(s, a);
    rec->set_update_flag(kAreaNeedsDirFile);
  }
  s.report().end(Activity::kSortAreas);
  return 0;
}

}  // namespace yorl
