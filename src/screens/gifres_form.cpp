// The GIF Resolution Configuration form.
#include "screens/gifres_form.h"

#include <string>

#include "board/session.h"
#include "core/yorl_cfg.h"
#include "platform/console.h"
#include "tools/gifres.h"
#include "ui/fields.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {

namespace con = platform;

int16_t set_res(Session& s) {
  const std::string kept = s.Settings.Gifformat;
  pushhelp("setres.hlp");
  {
    SavedRect keep(10, 10, 70, 16);
    con::con_textattr(col_makeback);
    winbox(10, 10, 70, 16, "GIF Resolution Configuration", "F10=Save  ESC=Cancel", col_makeback,
           col_makeborder, col_makelabel);
    text(20, 12, "Enter the Format for the GIF resolution:");
    text(15, 15, "{W}=Width, {H}=Height, {C}=#colors, {D}=Description");
    int16_t key = 0;
    do {
      // Padded to the field, so a character cut off the end of the last
      // edit is not read back into the next one.
      std::string shown = s.Settings.Gifformat;
      shown.resize(25, ' ');
      con::con_textattr(col_makeback);
      text(28, 13, shown.c_str());
      char typed[32] = {};
      key = getdata(28, 13, 25, col_setres, typed);
      std::string value = typed;
      if (value.size() > kGifformatLen) value.resize(kGifformatLen);
      s.Settings.Gifformat = value;
    } while (key != K_F10 && key != K_ESC);
    if (key == K_ESC) s.Settings.Gifformat = kept;
  }
  pophelp();
  return 0;
}

}  // namespace yorl
