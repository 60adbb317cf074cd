// Where a conference's database files live.
#include "core/conf_paths.h"

#include <cstdio>

namespace yorl {

// Builds DOS paths below the database root purely as text, without looking at the disk; the
// database and upload file names are appended to conference_folder's result.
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

std::string conference_database(std::string_view root, int conference, int area) {
  char name[24];
  // Four digits are a minimum, so area 12345 gives DIR12345.ADB; the buffer has room for any int.
  std::snprintf(name, sizeof name, "\\DIR%04i.ADB", area);
  return conference_folder(root, conference) + name;
}

std::string conference_upload_file(std::string_view root, int conference, bool is_private) {
  return conference_folder(root, conference) + (is_private ? "\\PRIVDIR.ADB" : "\\PUBDIR.ADB");
}

std::string primer_ready_mark(std::string_view root) {
  std::string out(root);
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out + "\\PRIMER.NEW\\READY";
}

}  // namespace yorl
