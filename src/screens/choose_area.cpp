// The area chooser over the loaded area list.
#include "screens/choose_area.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "board/session.h"
#include "ui/chooser.h"

namespace yorl {

// Builds one text row per area and runs the chooser over them. The chooser's answer is 1-based, so
// the final subtraction turns row 3 into index 2, an empty position's 0 into -1 and ESC's -1 into
// -2.
int16_t choosearea(Session& s, const char* title) {
  const int n = s.Number_Areas < 0 ? 0 : s.Number_Areas;
  std::vector<chooseritem> items(static_cast<size_t>(n > 0 ? n : 1));
  for (int i = 0; i < n; ++i) {
    char name[21] = "";
    if (s.area[i] != nullptr) std::snprintf(name, sizeof name, "%s", s.area[i]->name().c_str());
    char number[8];
    // The number wraps at 1000 to stay three digits wide: area 1000 shows as 0.
    std::snprintf(number, sizeof number, "%3i ", (i + 1) % 1000);
    std::snprintf(items[static_cast<size_t>(i)], kChooserItem, "%.4s%.20s", number, name);
  }
  const int16_t start = (s.Areanumber >= 0 && s.Areanumber < n) ? s.Areanumber : 0;
  return static_cast<int16_t>(choose(title, items.data(), static_cast<int16_t>(n), start) - 1);
}

}  // namespace yorl
