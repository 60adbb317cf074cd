// The Reset All File Attributes form.
#include "fileman/file_reset.h"

#include <cstring>

#include "core/dates.h"
#include "db/file_table.h"
#include "fileman/file_manager.h"
#include "screens/tool_screen.h"
#include "ui/forms.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {
namespace {

// Runs a form over the loaded area and writes one typed date into every entry. setfile shows the
// fields, codes the date and returns the key that ended the form; since that key alone does not
// tell whether a date was stored, g_stored carries this to setfile_command, which then raises the
// change state.
constexpr int kElements = 8;
constexpr int kUploadedOn = 4;

// 1 when a date was stored (F10 with a date text), else 0.
int16_t g_stored = 0;

}  // namespace

int16_t setfile() {
  Session& s = fm_session();
  // Cleared first, so that a cancelled form does not leave the flag of an earlier run standing.
  g_stored = 0;
  Set_Date_Time = kUploadedOn;
  pushhelp("setfile.hlp");
  SavedRect keep(3, 8, 78, 19);
  winbox(3, 8, 78, 18, "Reset All File Attributes", "F9=Date/Time -- F10=Save ESC=Cancel",
         col_EDback, col_EDborder, col_EDlabel);
  panel e[kElements];
  std::memset(e, 0, sizeof e);
  setpop(&e[0], 1, 1, kPanelPlain, 12, "Filename: (Not Used)", "", "", 0);
  setpop(&e[1], 1, 2, kPanelPlain, 0, "Description:", "", "", 0);
  setpop(&e[2], 1, 3, kPanelPlain, 0, "(Not Used)", "", "", 0);
  setpop(&e[3], 1, 5, kPanelText, 30, "Uploaded by: ", "", "", 0);
  setpop(&e[kUploadedOn], 1, 6, kPanelText, 8, "Uploaded on ", "", "", 0);
  setpop(&e[5], 24, 6, kPanelText, 8, "at ", "", "", 0);
  setpop(&e[6], 1, 7, kPanelText, 3, "# Downloads: ", "", "", 0);
  setpop(&e[7], 1, 8, kPanelText, 3, "Cost: ", "", "", 0);
  const int16_t key =
      inputpop(e, kElements, 5, 9, 76, 18, 2, col_EDborder, col_EDtext, col_EDhilite);
  // The cast lets characters above 127 pass where char is signed. A blank or empty date stores
  // nothing, though F10 is still returned.
  if (key == K_F10 && static_cast<unsigned char>(e[kUploadedOn].value[0]) > ' ') {
    const uint16_t date = code_date(e[kUploadedOn].value);
    for (int i = 0; i < s.Number_Files; ++i)
      if (s.file[i] != nullptr) s.file[i]->date = date;
    g_stored = 1;
  }
  keep.restore();
  pophelp();
  Set_Date_Time = 0;
  return key == K_F10 ? K_F10 : K_ESC;
}

int16_t setfile_command() {
  const int16_t key = setfile();
  if (g_stored) fm_raise_change();
  return key;
}

}  // namespace yorl
