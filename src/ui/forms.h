// Forms and pick lists: the panel record (one element of a form), inputpop,
// which draws a form and walks its fields until F10 or ESC, poplist, the
// vertical list selector of the menus, and picklist, the popup list of an
// option field.
#pragma once

#include <cstdint>

namespace yorl {

// Element types.
enum : int16_t {
  kPanelText = 0,       // text field
  kPanelAction = 1000,  // action field: returns its index when triggered
  kPanelHeading = -1,   // label centred in the window
  kPanelPlain = -2,     // label at (x, y)
  // Any other value above 0 is an option field; other negative values are
  // neither drawn nor visited.
};

// One form element.
struct panel {
  int16_t x;  // column of the label, relative to the form's window
  int16_t y;  // row, relative to the form's window
  int16_t type;
  int16_t width;      // width of the field, or of an action field's highlight
  char label[40];     // the field starts right after it
  char value[80];     // field text, or an action field's text
  char options[100];  // option fields: the choices, "No,Yes"
  int16_t choice;     // option fields: index of the current choice
};

// Index of the form element that F9 fills with today's date; 0 = F9 does
// nothing.
extern int16_t Set_Date_Time;

// Fills one element (strings copied, cut to their fields). Returns 0.
int16_t setpop(panel* element, int16_t x, int16_t y, int16_t type, int16_t width, const char* label,
               const char* value, const char* options, int16_t choice);

// Shows the form in the window (left, top)-(right, bottom) and edits it from
// element start (0 when start is not an element). Returns 27 (ESC: the caller
// throws the values away), 324 (F10: the caller reads them back from the
// records) or the index of an action field triggered with ENTER, RIGHT or a
// printable key. The window is restored.
int16_t inputpop(panel* elements, int16_t count, int16_t left, int16_t top, int16_t right,
                 int16_t bottom, int16_t start, uint8_t labelcolour, uint8_t valuecolour,
                 uint8_t hilitecolour);

// Vertical list of count items drawn one per row from (x, y), relative to the
// current window; item current is highlighted first. UP and DOWN move (with
// wrap-around), a click on an item chooses it, a click outside the list
// cancels. Returns the chosen index, or -1 for ESC or F10.
int16_t poplist(int16_t x, int16_t y, const char* const* items, int16_t count, int16_t current,
                uint8_t normalcolour, uint8_t hilitecolour);

// Popup list for the option field at absolute screen position (x, y): a
// "Select Item" box around the items 0 .. last placed about the field's row.
// Returns the chosen index, or current when the list was left with ESC or F10.
// The screen under the box is restored.
int16_t picklist(int16_t x, int16_t y, const char* const* items, int16_t last, int16_t current,
                 int16_t width);

// One line of a functions menu and the key it stands for.
struct MenuKey {
  const char* text;
  int16_t key;
};

// A main screen's functions menu: the box (20, 5)-(60, 20) with the title and
// "ENTER=Select  ESC=Cancel" and a poplist of the items; the chosen item's key
// is pushed into the keystroke buffer, so the screen's loop runs that function
// as if the key had been pressed. Nothing is pushed for ESC. The caller pushes
// the menu's help topic around it.
void keymenu(const char* title, const MenuKey* items, int16_t count);

}  // namespace yorl
