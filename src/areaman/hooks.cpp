// The slots of the commands other modules carry out (see hooks.h).
#include "areaman/hooks.h"

namespace yorl {

AreaManagerHooks& am_hooks() {
  static AreaManagerHooks hooks;
  return hooks;
}

}  // namespace yorl
