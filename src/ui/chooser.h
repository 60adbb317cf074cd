// The chooser: picks one entry out of a long numbered list (the areas of a
// conference, the conferences) in a two-column window, by typing a number,
// by typing the start of a name, or with the movement keys.
#pragma once

#include <cstdint>

namespace yorl {

// One chooser item: the number right-aligned in 3 columns and a blank
// ("%3i "), then the name (at most 20 characters), zero-terminated.
constexpr int kChooserItem = 25;
using chooseritem = char[kChooserItem];

// Runs the chooser over count items, the cursor first on item current.
// Returns the number shown in front of the chosen item (0 when ENTER is
// pressed on an empty position), or -1 for ESC and when the screen cannot be
// saved (after the "Memory Allocation Error" popup). The screen is restored.
int16_t choose(const char* title, const chooseritem* items, int16_t count, int16_t current);

// An upper-case copy of text (ASCII letters) in a static buffer that the next
// call overwrites; texts longer than 255 characters are cut.
char* uppercase(const char* text);

}  // namespace yorl
