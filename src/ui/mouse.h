// The mouse layer over the console's mouse driver, and findkey, which turns a
// click on a key name or an arrow glyph written on screen into that key.
#pragma once

#include <cstdint>

namespace yorl {

extern int16_t MouseX, MouseY, lastmousex, lastmousey, MouseArrows, MouseEnableYN;

struct MouseRec {
  int16_t buttons, count, col, row;
};

int16_t InitMouse(int16_t show);
void ResetMouse();
void ShowMouse();
void HideMouse();
MouseRec MousePosition();
int16_t MouseButton();
void MoveMouseTo(int16_t col, int16_t row);
MouseRec MouseBPress(int16_t button);
MouseRec MouseBRelease(int16_t button);
void MouseXLimit(int16_t min, int16_t max);
void MouseYLimit(int16_t min, int16_t max);
void TextMouse(int16_t type, uint16_t screen_mask, uint16_t cursor_mask);
void BlankMouse(int16_t show);
// Returns the key code of the key name or arrow glyph shown at the absolute
// screen position, or 0. Raises MouseArrows for the up and down arrows.
int16_t findkey(int16_t column, int16_t row);

// Puts the module state back to its start values (tests).
void reset_mouse_state();

}  // namespace yorl
