// Small text operations the screens and tools share.
#include "core/text.h"

namespace yorl {

namespace {
// The range test covers only a to z, so CP437 bytes above 127 pass through unchanged whatever the
// locale.
char up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string upper_ascii(std::string s) {
  for (char& c : s) c = up(c);
  return s;
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string no_commas(std::string s) {
  for (char& c : s) {
    if (c == ',') c = ' ';
  }
  return s;
}

bool equals_no_case(std::string_view a, std::string_view b) {
  // This check comes first because the loop below indexes b by a's length; strings of unequal
  // length differ in any case.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

}  // namespace yorl
