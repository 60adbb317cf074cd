// The Reset All Area Attributes form.
#include "screens/area_reset.h"

#include <cstring>

#include "board/session.h"
#include "config/conferences.h"
#include "core/area_record.h"
#include "screens/tool_screen.h"
#include "ui/forms.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {

// The position of a word here is the choice number that reset_sort_key looks up, so a word added,
// removed or moved needs the same change in kMap.
const char* const kResetSortKeys =
    "Filename,Extension,Description,Date,Uploader,Downloads,Cost,No Change";
const char* const kResetSortOrders = "Ascending,Descending,No Change";

namespace {

// Covers e[0] to e[12] in setarea; it sizes the array and is the element count given to inputpop.
constexpr int kElements = 13;
enum : int { kKey1 = 4, kOrder1 = 5, kKey2 = 6, kOrder2 = 7, kCreatedOn = 9 };

}  // namespace

// Turns a position in kResetSortKeys into a sort key by table lookup. Choice 3 (Date) gives
// kSortDate, and 4 to 6 (Uploader, Downloads, Cost) give kSortNone. "No Change" is 7, past the
// table's end, so it gives -1, as a negative choice does.
int reset_sort_key(int16_t choice) {
  static constexpr int kMap[] = {kSortFilename, kSortExtension, kSortDescription, kSortDate,
                                 kSortNone,     kSortNone,      kSortNone};
  if (choice < 0 || choice >= static_cast<int16_t>(sizeof kMap / sizeof kMap[0])) return -1;
  return kMap[choice];
}

// Shows the form and, on F10, applies the four sort choices to the first `count` areas of the
// session. Any other key changes no area and is returned as K_ESC.
int16_t setarea(Session& s, int16_t count) {
  // Holds the index of the "Created on " element while the form is up, and goes back to 0 before
  // the return.
  Set_Date_Time = kCreatedOn;
  pushhelp("setarea.hlp");
  SavedRect keep(3, 8, 78, 20);
  winbox(3, 8, 78, 20, "Reset All Area Attributes", "F9=Date/Time -- F10=Save ESC=Cancel",
         col_EDback, col_EDborder, col_EDlabel);
  panel e[kElements];
  std::memset(e, 0, sizeof e);
  setpop(&e[0], 1, 1, kPanelPlain, 0, "Area Name: (Not Used)", "", "", 0);
  setpop(&e[1], 1, 2, kPanelPlain, 0, "Path: (Not Used)", "", "", 0);
  setpop(&e[2], 1, 3, kPanelPlain, 0, "Description: (Not Used)", "", "", 0);
  setpop(&e[3], 1, 4, kPanelPlain, 0, "(Not Used)", "", "", 0);
  setpop(&e[kKey1], 1, 6, 1, 11, "Primary Sort:   ", "No Change", kResetSortKeys,
         kResetKeyNoChange);
  setpop(&e[kOrder1], 30, 6, 1, 10, "Order: ", "No Change", kResetSortOrders, kResetOrderNoChange);
  setpop(&e[kKey2], 1, 7, 1, 11, "Secondary Sort: ", "No Change", kResetSortKeys,
         kResetKeyNoChange);
  setpop(&e[kOrder2], 30, 7, 1, 10, "Order: ", "No Change", kResetSortOrders, kResetOrderNoChange);
  setpop(&e[8], 1, 8, kPanelText, 30, "Created by: ", s.SysOp, "", 0);
  setpop(&e[kCreatedOn], 1, 9, kPanelText, 8, "Created on ", "", "", 0);
  setpop(&e[10], 24, 9, kPanelText, 8, "at ", "", "", 0);
  setpop(&e[11], 1, 10, kPanelText, 3, "Access Level: ", "", "", 0);
  setpop(&e[12], 25, 10, kPanelText, 3, "Upload Level: ", "", "", 0);
  const int16_t key =
      inputpop(e, kElements, 5, 9, 76, 20, 0, col_EDborder, col_EDtext, col_EDhilite);
  if (key == K_F10) {
    const int key1 = reset_sort_key(e[kKey1].choice);
    const int key2 = reset_sort_key(e[kKey2].choice);
    const int16_t order1 = e[kOrder1].choice, order2 = e[kOrder2].choice;
    // Keeps the loop within the session's areas; a zero or negative count changes nothing.
    if (count > s.Number_Areas) count = s.Number_Areas;
    for (int16_t a = 0; a < count; ++a) {
      arealist* rec = s.area[a];
      if (rec == nullptr) continue;
      // Each part falls back on the area's own value separately: Filename as primary key with the
      // rest at "No Change" replaces the first key alone.
      const int k1 = key1 >= 0 ? key1 : rec->sort_key1();
      const int o1 = order1 >= 0 && order1 < kResetOrderNoChange ? order1 : rec->sort_order1();
      const int k2 = key2 >= 0 ? key2 : rec->sort_key2();
      const int o2 = order2 >= 0 && order2 < kResetOrderNoChange ? order2 : rec->sort_order2();
      // An area that already sorts this way is left alone, so it causes no list update or re-sort.
      if (k1 == rec->sort_key1() && o1 == rec->sort_order1() && k2 == rec->sort_key2() &&
          o2 == rec->sort_order2())
        continue;
      rec->set_sort(k1, o1, k2, o2);
      // DIR.LST carries the area's sort byte.
      mark_lists_changed(s, s.Conference);
      // An area the pass is already to re-sort keeps its flag; one whose DIR
      // file was due gets it again after the re-sort.
      if (rec->update_flag() <= 0) rec->set_update_flag(kAreaNeedsSort);
    }
  }
  keep.restore();
  pophelp();
  Set_Date_Time = 0;
  return key == K_F10 ? K_F10 : K_ESC;
}

}  // namespace yorl
