// The reset between tests of this layer (config_reset.h).
#include "config/config_reset.h"

#include <cstring>

#include "config/conf_config.h"
#include "config/conferences.h"

namespace yorl {

void reset_config_layer() {
  std::memset(dlpathlist, 0, sizeof dlpathlist);
  ConfHeaderName[0] = ConfListingName[0] = ConfDirHeader[0] = '\0';
  std::memset(dirinfo, 0, sizeof dirinfo);
  listmin = 1;
  listmax = 500;
  std::memset(keyword, 0, sizeof keyword);
  LastScanDate = LastAccessDate = 0;
  DizPath[0] = '\0';
  SysOp[0] = BBS_Name[0] = '\0';
  set_conference_messages_on_stderr(false);
}

}  // namespace yorl
