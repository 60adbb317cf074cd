// Drawing on the text screen: text output on both paths, framed boxes with
// titles, key hints and arrows, the cursor shape, the colour table and the
// video state applied at the first output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yorl {

// Video state.
extern int16_t LastVideoMode;      // 3, 64, 7; -1 = not chosen yet
extern int16_t OrgVideoMode;       // mode found at the first output
extern int16_t DirectVideoWrites;  // 1 direct, 0 console path, -1 not chosen
extern int16_t ScreenHeight;       // rows, set at the first output
extern int16_t mono_monitor;       // 1 with the monochrome colour set

struct CursorSet {
  int16_t insert;
  int16_t visible;
};
extern CursorSet cursor_set;

// The colour table.
extern uint16_t col_mouse_and, col_mouse_xor;
extern uint8_t col_title1, col_title2, col_errormsg, col_clear, col_exit, col_FFback, col_FFborder,
    col_FFlabel, col_pickback, col_picklabel, col_pickhilite, col_initlabel, col_initborder,
    col_inittext, col_inithilite, col_makeborder, col_makeback, col_makelabel, col_makehilite,
    col_setres, col_AMback, col_AMborder, col_AMtext, col_AMlabel, col_AMhilite, col_AMstartborder,
    col_AMstartlabel, col_AMdelete, col_AMauxinfo, col_AMexit, col_FMnotLD, col_FMnotLDhilite,
    col_FMsize0, col_FMsize0hilite, col_EDback, col_EDborder, col_EDlabel, col_EDtext, col_EDhilite,
    col_HELPback, col_HELPtext, col_CAborder, col_CAback, col_CAtext, col_CAhilite, col_yelred;

void text(int16_t x, int16_t y, const char* str);
void textn(int16_t x, int16_t y, const char* str, int16_t count, int16_t offset);
void winbox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* title, const char* keys,
            uint8_t backcolour, uint8_t bordercolour, uint8_t titlecolour);
void writekeys(int16_t x1, int16_t x2, int16_t y, const char* keys, uint8_t bordercolour,
               uint8_t keycolour);
void setcur(int16_t insert, int16_t visible);
void setcolors();
int M_gettext(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer);
int M_puttext(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const void* buffer);

// A rectangle of the screen (absolute coordinates) kept while a window
// covers it, and put back when the object goes away (or at restore(), once).
class SavedRect {
 public:
  SavedRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
      : x1_(x1),
        y1_(y1),
        x2_(x2),
        y2_(y2),
        cells_(static_cast<size_t>((x2 - x1 + 1) * (y2 - y1 + 1) * 2)) {
    saved_ = M_gettext(x1_, y1_, x2_, y2_, cells_.data()) != 0;
  }
  ~SavedRect() { restore(); }
  SavedRect(const SavedRect&) = delete;
  SavedRect& operator=(const SavedRect&) = delete;
  void restore() {
    if (saved_) M_puttext(x1_, y1_, x2_, y2_, cells_.data());
    saved_ = false;
  }

 private:
  int16_t x1_, y1_, x2_, y2_;
  std::vector<uint8_t> cells_;
  bool saved_ = false;
};

// Runs the first-output initialisation now if it has not run (start-up calls
// it where the first screen output happens).
void first_output();

// Switches the console to `mode` when the terminal has room for it. A 43/50-
// line mode that does not fit runs in 25 lines instead (monochrome stays
// monochrome); LastVideoMode, the saved setting, is left to the caller.
// Returns the mode in force.
int16_t apply_video_mode(int16_t mode);
// The mode asked for that did not fit the terminal at its switch (0 when
// every mode asked for fitted); the start-up tells the sysop once.
extern int16_t VideoModeRefused;

// Loads the default (colour) column of the colour table and clears
// mono_monitor. The colours hold these values from program start.
void load_default_colours();
// Puts the video state, the colour table and the first-output flag back to
// their values at program start (tests run many screens in one process).
void reset_screen_state();

}  // namespace yorl
