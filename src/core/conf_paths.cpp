// Where a conference's database files live.
#include "core/conf_paths.h"

#include <cstdio>

namespace yorl {

std::string conference_folder(std::string_view root, int conference) {
  std::string path(root);
  if (!path.empty() && path.back() == '\\') path.pop_back();
  char sub[16];
  if (conference == 0)
    std::snprintf(sub, sizeof sub, "\\MAIN");
  else
    std::snprintf(sub, sizeof sub, "\\CONF%04i", conference % 10000);
  return path + sub;
}

}  // namespace yorl
