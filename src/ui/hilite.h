// The row highlighter: recolours a run of screen cells without touching their
// characters. Every cursor bar and selected field of the program is drawn
// with it.
#pragma once

#include <cstdint>

namespace yorl {

// Sets the attribute of count cells from column x of row y (both relative to
// the current text window), leaving the characters as they are. Cells past
// the screen's right edge are not touched; a row outside the screen or a
// count below 1 changes nothing.
void hilite(int16_t x, int16_t y, int16_t count, uint8_t attribute);

}  // namespace yorl
