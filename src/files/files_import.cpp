// The description of an imported file as the database keeps it.
#include "files/files_import.h"

#include "core/adb_line.h"
#include "core/desc_lists.h"
#include "core/text.h"
#include "tools/gifres.h"

namespace yorl::files {

// Flattens raw description lines into one LF-joined text, trimming each on the right and wrapping
// it when too long, then cutting the result to the line limit.
std::string database_description(const std::vector<std::string>& raw, bool* cut) {
  std::vector<std::string> lines;
  for (const std::string& r : raw) {
    std::string text = trim_right(r);
    if (text.size() > static_cast<size_t>(kAdbDescTextMax)) res_reflow(text, kAdbDescTextMax);
    for (std::string& piece : split_lines(text)) lines.push_back(std::move(piece));
  }
  // Measured before the resize, which would hide the overflow: 50 pieces set *cut and 49 are kept.
  if (cut != nullptr) *cut = lines.size() > static_cast<size_t>(kAdbDescLinesMax);
  if (lines.size() > static_cast<size_t>(kAdbDescLinesMax)) lines.resize(kAdbDescLinesMax);
  std::string out;
  for (size_t k = 0; k < lines.size(); ++k) out += (k > 0 ? "\n" : "") + lines[k];
  return out;
}

}  // namespace yorl::files
