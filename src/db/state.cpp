// The program-wide state shared by the database layer and the layers above.
#include "db/state.h"

namespace yorl {

char YORL_Dir[80] = "";
int16_t Conference = 0;
arealist* area[kMaxAreas + 1] = {};
int16_t Number_Areas = 0;
YorlConfig Settings;
int16_t Areanumber = 0;
int16_t Exclude_DLPATH = 0;

SortDefaults sort_defaults() {
  return SortDefaults{Settings.Def_Op1, Settings.Def_Or1, Settings.Def_Op2, Settings.Def_Or2};
}

}  // namespace yorl
