// The description an imported or added file gets in the database, from the
// description lines of a FILES.BBS, a DESCRIPT.ION or the command line.
// Pure, so the import's reading can be tested and fuzzed without a board.
#pragma once

#include <string>
#include <vector>

namespace yorl::files {

// The lines as the database keeps them: each line longer than 45 characters
// wrapped as the File Manager wraps (at the last blank that fits, a longer
// word cut), at most 49 lines, joined by LF. *cut (when given) is set when
// lines past the 49th were dropped.
std::string database_description(const std::vector<std::string>& raw, bool* cut);

}  // namespace yorl::files
