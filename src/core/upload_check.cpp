// The upload test's name and description rules.
#include "core/upload_check.h"

#include <array>
#include <cctype>
#include <vector>

namespace yorl {

namespace {

bool same_no_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

constexpr std::array<std::string_view, 5> kDevices = {"CON", "AUX", "PRN", "NUL", "CLOCK$"};

}  // namespace

bool dos_device_name(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (std::string_view d : kDevices)
    if (same_no_case(base, d)) return true;
  if (base.size() == 4 && base[3] >= '1' && base[3] <= '9')
    return same_no_case(base.substr(0, 3), "COM") || same_no_case(base.substr(0, 3), "LPT");
  return false;
}

std::string member_path_fault(std::string_view path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return "an absolute path";
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    return "an absolute path";
  std::string fault;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (part == "..") return "a climb out of its folder (..)";
    if (fault.empty() && !part.empty() && part != "." && dos_device_name(part))
      fault = "a DOS device name";
    at = end + 1;
  }
  return fault;
}

std::string desc_file_text(std::string_view diz, int max_lines) {
  const size_t eof = diz.find('\x1a');
  if (eof != std::string_view::npos) diz = diz.substr(0, eof);
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < diz.size()) {
    size_t lf = diz.find('\n', at);
    if (lf == std::string_view::npos) lf = diz.size();
    std::string_view l = diz.substr(at, lf - at);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    at = lf + 1;
  }
  if (max_lines >= 0 && lines.size() > static_cast<size_t>(max_lines))
    lines.resize(static_cast<size_t>(max_lines));
  const auto blank = [](std::string_view l) {
    return l.find_first_not_of(" \t\r") == std::string_view::npos;
  };
  while (!lines.empty() && blank(lines.back())) lines.pop_back();
  std::string out;
  for (std::string_view l : lines) {
    out.append(l);
    out += "\r\n";
  }
  return out;
}

}  // namespace yorl
