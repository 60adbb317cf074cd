// The browse window's layout from the start of the file it shows: the "@"
// directive lines (title, window edges, alignment, colours) and the size of
// the text decide where the window stands. Pure, so any file's directives
// can be tested without a screen.
//
// A directive line starts with "@"; the text before its first "/" or "\" is
// ignored, and options follow, each ending at "/" or "\" (every option but
// the first also at "-", so a title given first may hold a dash):
//   /title="Text"   the window's title (at most 80 characters)
//   /align=center   lines centred (align=left: not)
//   /winL=n /winR=n /winT=n /winB=n   window edges (columns 1-80, rows)
//   /color=An /color=En /color=On     background, text and frame colours
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace yorl {

// Bytes of the file the window is sized from.
inline constexpr long kBrowseConfigBytes = 4000;

struct BrowseLayout {
  // The window's corners: 1 <= left < right <= 80, 1 <= top < bottom <=
  // the screen height (the frame included).
  int left = 0, top = 0, right = 0, bottom = 0;
  int width = 0;  // right - left + 1: lines are cut at width - 4 characters
  bool centre = false;
  uint8_t text = 0, frame = 0;  // colours
  bool has_title = false;       // a directive gave the title
  std::string title;
  long first_text = 0;  // offset of the first line that is no directive
};

// The layout of a window at most `height` rows high on a screen of
// screen_height rows, whose key-hint line (in the bottom border) is
// hints_size characters long, from the first kBrowseConfigBytes bytes of
// the file (head), with the colours textcolour and framecolour unless the
// directives change them.
BrowseLayout browse_layout(std::string_view head, int height, int screen_height, size_t hints_size,
                           uint8_t textcolour, uint8_t framecolour);

}  // namespace yorl
