// The Configure Conference form.
#include "screens/conf_config_form.h"

#include <cstring>
#include <string>
#include <vector>

#include "board/session.h"
#include "config/conf_config.h"
#include "config/conferences.h"
#include "core/areainfo.h"
#include "core/fields.h"
#include "db/check_path.h"
#include "ui/forms.h"
#include "ui/help.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {

// Edits the current conference's file names, index switch and ten extra download paths in a popup
// form. The typed values stay in el until F10 (324) copies them into the session, and a typed path
// is checked before it is kept. The screen area and help topic taken at the start are given back
// after F10 and ESC alike.
int16_t extrapath(Session& s) {
  if (!conference_exists(s)) {
    error("Configure Conference,,,No conference is loaded.,Select a conference first.,", 2000);
    return -1;
  }
  conflist* conf = s.Conf[s.Conference];

  // 71 columns by 18 rows (5 to 75, 5 to 22), two bytes a cell for character and attribute.
  std::vector<uint8_t> saved(71 * 18 * 2);
  M_gettext(5, 5, 75, 22, saved.data());
  pushhelp("confconf.hlp");
  winbox(5, 5, 75, 22, "Configure Conference", "F10=Save  ESC=CANCEL", col_makeback, col_makeborder,
         col_makelabel);

  // Bit 0 alone decides, and its value doubles as the index into No,Yes.
  const int16_t use = conf->use_indexing & 1;
  panel el[15];
  setpop(&el[0], 1, 2, kPanelText, 35, "Listing File: ", s.ConfListingName, "", 0);
  setpop(&el[1], 1, 3, kPanelText, 35, "Header File: ", s.ConfHeaderName, "", 0);
  setpop(&el[2], 1, 4, kPanelText, 50, "Index File: ", conf->index_name.c_str(), "", 0);
  setpop(&el[3], 1, 5, 1, 3, "Use Indexing?: ", use ? "Yes" : "No", "No,Yes", use);
  setpop(&el[4], 1, 6, kPanelHeading, 0, "Additional Paths:", "", "", 0);
  for (int i = 0; i < 10; ++i) {
    const std::string path = ztext(s.dlpathlist[i], sizeof s.dlpathlist[i]);
    setpop(&el[5 + i], 1, static_cast<int16_t>(7 + i), kPanelText, 30, "", path.c_str(), "", 0);
  }

  const int16_t key =
      inputpop(el, 15, 7, 6, 73, 20, 0, col_makeback, col_makeborder, col_makehilite);
  int16_t result = -1;
  if (key == 324) {
    put_text(s.ConfListingName, sizeof s.ConfListingName, ztext(el[0].value, 35));
    put_text(s.ConfHeaderName, sizeof s.ConfHeaderName, ztext(el[1].value, 35));
    char name[kConfIndexNameWidth + 1];
    tostruct(name, el[2].value, kConfIndexNameWidth);
    conf->index_name = name;
    conf->use_indexing = static_cast<uint8_t>(el[3].choice == 1 ? 1 : 0);
    for (int i = 0; i < 10; ++i) {
      char* slot = s.dlpathlist[i];
      // Clearing first leaves an empty path when the row is blank and skipped below.
      std::memset(slot, 0, sizeof s.dlpathlist[i]);
      const char* typed = el[5 + i].value;
      // A first character of code 128 or more counts as below a blank.
      if (static_cast<signed char>(typed[0]) <= 32) continue;
      std::strncpy(slot, typed, kDlPathMax);
      size_t len = std::strlen(slot);
      if (len > 1 && slot[len - 1] == '\\') slot[len - 1] = '\0';
      char question[120];
      std::snprintf(question, sizeof question,
                    "Invalid Path,Create Path? (Y/N),,YORL detected an invalid path:,%s,", slot);
      // A result below 1 means the path is not accepted, so the slot is emptied again.
      if (CheckPath(s, slot, question) < 1) std::memset(slot, 0, sizeof s.dlpathlist[i]);
    }
    mark_lists_changed(s, s.Conference);
    result = 0;
  }

  M_puttext(5, 5, 75, 22, saved.data());
  pophelp();
  return result;
}

}  // namespace yorl
