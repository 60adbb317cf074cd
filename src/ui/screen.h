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

// The colour theme: the colour of every part of the screens (the colour set
// at start, the monochrome one after setcolors) and the mouse cursor's masks.
struct Theme {
  uint16_t col_mouse_and = 0x77FF, col_mouse_xor = 0x6F00;
  uint8_t col_title1 = 0, col_title2 = 0, col_errormsg = 0, col_clear = 0, col_exit = 0,
          col_FFback = 0, col_FFborder = 0, col_FFlabel = 0, col_pickback = 0, col_picklabel = 0,
          col_pickhilite = 0, col_initlabel = 0, col_initborder = 0, col_inittext = 0,
          col_inithilite = 0, col_makeborder = 0, col_makeback = 0, col_makelabel = 0,
          col_makehilite = 0, col_setres = 0, col_AMback = 0, col_AMborder = 0, col_AMtext = 0,
          col_AMlabel = 0, col_AMhilite = 0, col_AMstartborder = 0, col_AMstartlabel = 0,
          col_AMdelete = 0, col_AMauxinfo = 0, col_AMexit = 0, col_FMnotLD = 0,
          col_FMnotLDhilite = 0, col_FMsize0 = 0, col_FMsize0hilite = 0, col_EDback = 0,
          col_EDborder = 0, col_EDlabel = 0, col_EDtext = 0, col_EDhilite = 0, col_HELPback = 0,
          col_HELPtext = 0, col_CAborder = 0, col_CAback = 0, col_CAtext = 0, col_CAhilite = 0,
          col_yelred = 0;
};
// The program's theme.
Theme& theme();
// Its colours under their own names: references into theme().
extern uint16_t &col_mouse_and, &col_mouse_xor;
extern uint8_t &col_title1, &col_title2, &col_errormsg, &col_clear, &col_exit, &col_FFback,
    &col_FFborder, &col_FFlabel, &col_pickback, &col_picklabel, &col_pickhilite, &col_initlabel,
    &col_initborder, &col_inittext, &col_inithilite, &col_makeborder, &col_makeback, &col_makelabel,
    &col_makehilite, &col_setres, &col_AMback, &col_AMborder, &col_AMtext, &col_AMlabel,
    &col_AMhilite, &col_AMstartborder, &col_AMstartlabel, &col_AMdelete, &col_AMauxinfo,
    &col_AMexit, &col_FMnotLD, &col_FMnotLDhilite, &col_FMsize0, &col_FMsize0hilite, &col_EDback,
    &col_EDborder, &col_EDlabel, &col_EDtext, &col_EDhilite, &col_HELPback, &col_HELPtext,
    &col_CAborder, &col_CAback, &col_CAtext, &col_CAhilite, &col_yelred;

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
