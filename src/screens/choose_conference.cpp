// The conference chooser.
#include "screens/choose_conference.h"

#include <cstdio>
#include <memory>
#include <string>

#include "board/session.h"
#include "config/conferences.h"
#include "ui/chooser.h"

namespace yorl {

int16_t selectconf(Session& s) {
  const int count = s.Number_Confs;
  if (count <= 0) return -1;
  std::unique_ptr<chooseritem[]> items(new chooseritem[static_cast<size_t>(count)]);
  for (int i = 0; i < count; ++i) {
    const std::string name = s.Conf[i] ? s.Conf[i]->name.substr(0, kConfNameWidth) : std::string();
    std::snprintf(items[i], kChooserItem, "%3i %s", i, name.c_str());
  }
  // While no conference is loaded (-1) the cursor starts on the main board.
  const int16_t current = s.Conference >= 0 && s.Conference < count ? s.Conference : 0;
  return choose("Select New Conference", items.get(), static_cast<int16_t>(count), current);
}

}  // namespace yorl
