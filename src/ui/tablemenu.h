// The table editor menu: a framed screen holding up to two single fields and
// a table of rows with up to 5 columns, each column edited by a routine of
// the caller's. The viewer table, the DIR format table and the DIZ table are
// edited with it.
#pragma once

#include <cstdint>

namespace yorl {

// The description of one table editor screen, filled by the caller.
struct set_menu_settings {
  char title[60];
  char keys[60];  // key-hint argument of winbox
  int16_t top, left, bottom, right;
  int16_t firstrow;     // screen row of table row 0
  uint8_t boxcolour;    // box and items that are not highlighted
  uint8_t labelcolour;  // title; current attribute when display runs
  uint8_t hilitecolour;
  int16_t fieldx[2];  // -1: that single field does not exist
  int16_t fieldy[2];
  int16_t fieldwidth[2];
  int16_t (*fieldedit[2])();  // return the key that ended editing
  int16_t colx[5];
  int16_t colwidth[5];
  int16_t rows;                    // table rows (10)
  int16_t cols;                    // columns used (1-5)
  int16_t (*display)(int16_t);     // draws the table and the fields; called with 0
  int16_t (*coledit[5])(int16_t);  // argument: table row; returns the ending key
};

// The prompt line that the caller's edit routines write back after their own
// hint.
extern char setmenustring[80];

// Runs the screen. ENTER (or a typed letter or digit, which reaches the field
// editor as typed input) on a table row runs the column routines of that row
// from left to right; a second click on a row runs the routine of the column
// under the click. Returns 1 when the screen was left with F10, 0 with ESC.
// The screen under the box is restored.
int16_t setmenu(set_menu_settings* settings);

}  // namespace yorl
