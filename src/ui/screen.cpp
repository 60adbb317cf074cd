// Drawing on the text screen: the two output paths of textn, framed boxes
// with titles, key-hint lines and arrows, the cursor shape, the colour table
// (with its monochrome set) and the video mode chosen at the first output.
#include "ui/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "ui/mouse.h"

namespace yorl {

namespace con = platform;

// -1 means no mode has been asked for: first_output then adopts the mode it finds. A value set
// before the first output makes first_output switch to that mode instead.
int16_t LastVideoMode = -1;
int16_t OrgVideoMode = 3;
// -1 is undecided and becomes 1 at the first output. A 0 set before that survives and sends textn
// down the console path.
int16_t DirectVideoWrites = -1;
int16_t ScreenHeight = 25;
int16_t mono_monitor = 0;
// Holds the mode apply_video_mode could not fit on the screen, or 0; a later successful switch
// does not clear it.
int16_t VideoModeRefused = 0;
CursorSet cursor_set = {0, 1};

namespace {
Theme program_theme;
}  // namespace

Theme& theme() { return program_theme; }
// These names are references into program_theme, so a change made through theme() shows here and
// the other way round. A new byte colour also needs a row in kColours, or neither colour set will
// load it.
uint16_t& col_mouse_and = program_theme.col_mouse_and;
uint16_t& col_mouse_xor = program_theme.col_mouse_xor;
uint8_t& col_title1 = program_theme.col_title1;
uint8_t& col_title2 = program_theme.col_title2;
uint8_t& col_errormsg = program_theme.col_errormsg;
uint8_t& col_clear = program_theme.col_clear;
uint8_t& col_exit = program_theme.col_exit;
uint8_t& col_FFback = program_theme.col_FFback;
uint8_t& col_FFborder = program_theme.col_FFborder;
uint8_t& col_FFlabel = program_theme.col_FFlabel;
uint8_t& col_pickback = program_theme.col_pickback;
uint8_t& col_picklabel = program_theme.col_picklabel;
uint8_t& col_pickhilite = program_theme.col_pickhilite;
uint8_t& col_initlabel = program_theme.col_initlabel;
uint8_t& col_initborder = program_theme.col_initborder;
uint8_t& col_inittext = program_theme.col_inittext;
uint8_t& col_inithilite = program_theme.col_inithilite;
uint8_t& col_makeborder = program_theme.col_makeborder;
uint8_t& col_makeback = program_theme.col_makeback;
uint8_t& col_makelabel = program_theme.col_makelabel;
uint8_t& col_makehilite = program_theme.col_makehilite;
uint8_t& col_setres = program_theme.col_setres;
uint8_t& col_AMback = program_theme.col_AMback;
uint8_t& col_AMborder = program_theme.col_AMborder;
uint8_t& col_AMtext = program_theme.col_AMtext;
uint8_t& col_AMlabel = program_theme.col_AMlabel;
uint8_t& col_AMhilite = program_theme.col_AMhilite;
uint8_t& col_AMstartborder = program_theme.col_AMstartborder;
uint8_t& col_AMstartlabel = program_theme.col_AMstartlabel;
uint8_t& col_AMdelete = program_theme.col_AMdelete;
uint8_t& col_AMauxinfo = program_theme.col_AMauxinfo;
uint8_t& col_AMexit = program_theme.col_AMexit;
uint8_t& col_FMnotLD = program_theme.col_FMnotLD;
uint8_t& col_FMnotLDhilite = program_theme.col_FMnotLDhilite;
uint8_t& col_FMsize0 = program_theme.col_FMsize0;
uint8_t& col_FMsize0hilite = program_theme.col_FMsize0hilite;
uint8_t& col_EDback = program_theme.col_EDback;
uint8_t& col_EDborder = program_theme.col_EDborder;
uint8_t& col_EDlabel = program_theme.col_EDlabel;
uint8_t& col_EDtext = program_theme.col_EDtext;
uint8_t& col_EDhilite = program_theme.col_EDhilite;
uint8_t& col_HELPback = program_theme.col_HELPback;
uint8_t& col_HELPtext = program_theme.col_HELPtext;
uint8_t& col_CAborder = program_theme.col_CAborder;
uint8_t& col_CAback = program_theme.col_CAback;
uint8_t& col_CAtext = program_theme.col_CAtext;
uint8_t& col_CAhilite = program_theme.col_CAhilite;
uint8_t& col_yelred = program_theme.col_yelred;

namespace {

// One row of the colour table: the colour, its default and its monochrome
// value. The table is the single place both sets live, so the defaults the
// theme starts with and the set setcolors loads cannot drift apart.
struct ColourEntry {
  // A pointer to member lets one loop fill any byte field of the theme. The two mouse masks are 16
  // bits wide and cannot be rows here, so both loaders assign them separately.
  uint8_t Theme::*colour;
  uint8_t normal;
  uint8_t mono;
};

const ColourEntry kColours[] = {
    {&Theme::col_title1, 0x0C, 0x0F},       {&Theme::col_title2, 0x0A, 0x0F},
    {&Theme::col_errormsg, 0x4F, 0x70},     {&Theme::col_clear, 0x07, 0x07},
    {&Theme::col_exit, 0x0A, 0x07},         {&Theme::col_FFback, 0x3F, 0x07},
    {&Theme::col_FFborder, 0x31, 0x0F},     {&Theme::col_FFlabel, 0x3E, 0x0F},
    {&Theme::col_pickback, 0x71, 0x70},     {&Theme::col_picklabel, 0x70, 0x70},
    {&Theme::col_pickhilite, 0x1E, 0x0F},   {&Theme::col_initlabel, 0x3F, 0x0F},
    {&Theme::col_initborder, 0x3E, 0x0F},   {&Theme::col_inittext, 0x31, 0x07},
    {&Theme::col_inithilite, 0x1E, 0x70},   {&Theme::col_makeborder, 0x2E, 0x0F},
    {&Theme::col_makeback, 0x2F, 0x0F},     {&Theme::col_makelabel, 0x2F, 0x0F},
    {&Theme::col_makehilite, 0x31, 0x70},   {&Theme::col_setres, 0x1E, 0x70},
    {&Theme::col_AMback, 0x1F, 0x0F},       {&Theme::col_AMborder, 0x1E, 0x0F},
    {&Theme::col_AMtext, 0x17, 0x07},       {&Theme::col_AMlabel, 0x1B, 0x0F},
    {&Theme::col_AMhilite, 0x71, 0x70},     {&Theme::col_AMstartborder, 0x3E, 0x70},
    {&Theme::col_AMstartlabel, 0x3F, 0x70}, {&Theme::col_AMdelete, 0x74, 0x70},
    {&Theme::col_AMauxinfo, 0x1D, 0x0F},    {&Theme::col_AMexit, 0x1E, 0x70},
    {&Theme::col_FMnotLD, 0x1F, 0x0F},      {&Theme::col_FMnotLDhilite, 0x71, 0x70},
    {&Theme::col_FMsize0, 0x1C, 0x0F},      {&Theme::col_FMsize0hilite, 0x74, 0x70},
    {&Theme::col_EDback, 0x5F, 0x07},       {&Theme::col_EDborder, 0x5E, 0x0F},
    {&Theme::col_EDlabel, 0x5B, 0x0F},      {&Theme::col_EDtext, 0x5F, 0x07},
    {&Theme::col_EDhilite, 0x71, 0x70},     {&Theme::col_HELPback, 0x3E, 0x0F},
    {&Theme::col_HELPtext, 0x3F, 0x07},     {&Theme::col_CAborder, 0x2E, 0x70},
    {&Theme::col_CAback, 0x2E, 0x70},       {&Theme::col_CAtext, 0x2F, 0x70},
    {&Theme::col_CAhilite, 0x3F, 0x0F},     {&Theme::col_yelred, 0x4E, 0x7F},
};

constexpr uint16_t kMouseAnd = 0x77FF, kMouseXor = 0x6F00;
constexpr uint16_t kMonoMouseAnd = 0x7FFF, kMonoMouseXor = 0x7F00;

// Loads the default set at static initialisation, so every colour holds its
// value before main runs.
struct DefaultColours {
  // Objects in one source file are initialised in order of definition, so this one has to stay
  // below program_theme. Static initialisers in other source files may run earlier and must not
  // count on the colours.
  DefaultColours() { load_default_colours(); }
} default_colours;

constexpr char kHoriz = '\xC4', kVert = '\xB3';
constexpr char kTopLeft = '\xDA', kBottomLeft = '\xC0', kTopRight = '\xBF', kBottomRight = '\xD9';

// Turns true only once a console is open, so output tried before that does not use up the one-time
// set-up.
bool initialised = false;
bool direct_usable = false;  // the mode has a screen buffer for direct writes

// The console path writes through a 100-byte buffer of at most 90 characters.
constexpr int kConsoleMax = 90;

// x and y are 1-based within the window. With 80 columns and a window starting at column 2, row
// 12, position (1, 1) gives 11 * 80 + 1 = 881, which the call below turns back into column 2, row
// 12.
void direct_write(int16_t x, int16_t y, const char* s, int n) {
  con::TextInfo ti;
  con::con_gettextinfo(&ti);
  // Absolute cell index; writing runs on past the window's edge like stores
  // into the screen buffer, but never outside the buffer.
  long index = static_cast<long>(y + ti.wintop - 2) * con::kScreenCols + (x + ti.winleft - 2);
  // Characters that would fall before the first cell are skipped: index -3 with n = 5 drops three
  // and writes the last two from cell 0.
  if (index < 0) {
    if (-index >= n) return;
    s += -index;
    n -= static_cast<int>(-index);
    index = 0;
  }
  long cells = static_cast<long>(con::con_rows()) * con::kScreenCols;
  if (index >= cells) return;
  // The attribute is the console's current one, so a con_textattr call before text colours this
  // path too.
  con::con_direct_write(static_cast<int>(index % con::kScreenCols) + 1,
                        static_cast<int>(index / con::kScreenCols) + 1, s, n, ti.attribute);
}

void console_write(int16_t x, int16_t y, const char* s, int n) {
  con::TextInfo ti;
  con::con_gettextinfo(&ti);
  // conio's gotoxy ignores a position outside the window and the text would
  // land wherever the cursor was; write nothing instead.
  if (x < 1 || y < 1 || x > ti.winright - ti.winleft + 1 || y > ti.winbottom - ti.wintop + 1)
    return;
  con::con_gotoxy(x, y);
  char buf[100];
  // Longer text is cut: of 120 characters the first 90 are written. The copy is needed because the
  // source need not end after n characters, while buf is given its own terminator.
  int len = n < kConsoleMax ? n : kConsoleMax;
  std::memcpy(buf, s, len);
  buf[len] = 0;
  con::con_cputs(buf, len);
}

}  // namespace

void load_default_colours() {
  for (const ColourEntry& e : kColours) program_theme.*e.colour = e.normal;
  col_mouse_and = kMouseAnd;
  col_mouse_xor = kMouseXor;
  mono_monitor = 0;
}

// The drawing functions call this before they touch the screen; after the first run with an open
// console it returns at once until reset_screen_state.
void first_output() {
  if (initialised || !con::console_is_open()) return;
  initialised = true;
  int mode = con::con_getmode();
  OrgVideoMode = static_cast<int16_t>(mode);
  if (DirectVideoWrites == -1) DirectVideoWrites = 1;
  if (LastVideoMode == -1) LastVideoMode = static_cast<int16_t>(mode);
  // The mode returned can differ from the one asked for, so direct_usable is judged by the result,
  // while LastVideoMode keeps the request.
  if (mode != LastVideoMode) mode = apply_video_mode(LastVideoMode);
  direct_usable = mode == con::kModeColor80 || mode == con::kModeColor43 || mode == con::kModeMono;
  // Read after the switch, since the new mode may have another number of rows.
  ScreenHeight = static_cast<int16_t>(con::con_rows());
}

// Returns the mode in force afterwards, read back from the console. A mode other than the three
// text modes changes nothing.
int16_t apply_video_mode(int16_t mode) {
  int16_t now = static_cast<int16_t>(con::con_getmode());
  if (mode != con::kModeColor80 && mode != con::kModeColor43 && mode != con::kModeMono) return now;
  // A mode that does not fit is noted and replaced: a monochrome screen stays monochrome, any
  // other falls back to kModeColor80.
  if (!con::con_mode_fits(mode)) {
    VideoModeRefused = mode;
    mode = now == con::kModeMono ? con::kModeMono : con::kModeColor80;
  }
  if (now != mode) con::con_setmode(mode);
  return static_cast<int16_t>(con::con_getmode());
}

void reset_screen_state() {
  VideoModeRefused = 0;
  initialised = false;
  direct_usable = false;
  LastVideoMode = -1;
  OrgVideoMode = 3;
  DirectVideoWrites = -1;
  ScreenHeight = 25;
  cursor_set = {0, 1};
  load_default_colours();
}

// An empty string draws nothing, because textn rejects offset 0 when the length is 0.
void text(int16_t x, int16_t y, const char* str) {
  textn(x, y, str, static_cast<int16_t>(std::strlen(str)), 0);
}

void textn(int16_t x, int16_t y, const char* str, int16_t count, int16_t offset) {
  if (!con::console_is_open()) return;
  first_output();
  int len = static_cast<int>(std::strlen(str));
  // An offset at or past the end leaves nothing to write (and nothing may be
  // read beyond the string's end).
  if (offset < 0 || offset >= len || count <= 0) return;
  // Count is cut to what is left of the string: length 10, offset 7 and count 5 write 3
  // characters.
  int n = len - offset < count ? len - offset : count;
  BlankMouse(0);
  if (DirectVideoWrites != 0 && direct_usable)
    direct_write(x, y, str + offset, n);
  else
    console_write(x, y, str + offset, n);
  // The mouse cursor is shown again even if it was hidden on entry, so a caller that wants it gone
  // calls HideMouse after its last output, as c_break does.
  BlankMouse(1);
}

void writekeys(int16_t x1, int16_t x2, int16_t y, const char* keys, uint8_t bordercolour,
               uint8_t keycolour) {
  if (!con::console_is_open()) return;
  first_output();
  con::con_textattr(bordercolour);
  con::con_gotoxy(x1 + 1, y);
  // One glyph fewer than the columns between the corners: the column left of
  // the right corner keeps what the box drew there.
  int run = (x2 - 1) - (x1 + 1);
  if (run > 0) {
    std::string line(run, kHoriz);
    BlankMouse(0);
    // This writes at the cursor set above and bypasses textn, so it needs its own BlankMouse pair.
    con::con_cputs(line.c_str(), run);
    BlankMouse(1);
  }
  int len = static_cast<int>(std::strlen(keys));
  // Centres the keys between the corners. For x1 = 1, x2 = 41 and 10 characters, pos is 1 + 20 - 5
  // = 16: the opening bracket starts at 14, the keys fill 16 to 25 and the closing part starts at
  // 26.
  int pos = x1 + (x2 - x1 + 1) / 2 - len / 2;
  text(pos - 2, y, "[ ");
  text(pos + len, y, " ]");
  con::con_textattr(keycolour);
  text(pos, y, keys);
}

// Coordinates are relative to the current window. The order matters because later steps draw over
// earlier ones: clear, edges, corners, title brackets, key line with its arrows, then the title.
void winbox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* title, const char* keys,
            uint8_t backcolour, uint8_t bordercolour, uint8_t titlecolour) {
  if (!con::console_is_open()) return;
  first_output();
  BlankMouse(0);

  con::TextInfo ti;
  con::con_gettextinfo(&ti);
  // The console ignores a window that does not fit the screen, and clearing
  // would then wipe the caller's whole window: clear only the visible part.
  int left = std::max(1, ti.winleft + x1 - 1), top = std::max(1, ti.wintop + y1 - 1);
  int right = std::min(con::kScreenCols, ti.winleft + x2 - 1);
  int bottom = std::min(con::con_rows(), ti.wintop + y2 - 1);
  con::con_textattr(backcolour);
  if (left <= right && top <= bottom) {
    con::con_window(left, top, right, bottom);
    con::con_clrscr();
    // The caller's window must be back before any text is drawn, since text counts its positions
    // from the window's corner.
    con::con_window(ti.winleft, ti.wintop, ti.winright, ti.winbottom);
  }

  con::con_textattr(bordercolour);
  // A box two columns wide has nothing between its corners; the test also keeps a negative length
  // away from the string constructor.
  if (x2 - x1 - 1 > 0) {
    std::string horiz(x2 - x1 - 1, kHoriz);
    text(x1 + 1, y1, horiz.c_str());
    text(x1 + 1, y2, horiz.c_str());
  }
  const char vert[2] = {kVert, 0};
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    text(x1, row, vert);
    text(x2, row, vert);
  }
  const char tl[2] = {kTopLeft, 0}, bl[2] = {kBottomLeft, 0}, tr[2] = {kTopRight, 0},
             br[2] = {kBottomRight, 0};
  text(x1, y1, tl);
  text(x1, y2, bl);
  text(x2, y1, tr);
  text(x2, y2, br);

  text(x1 + 1, y1, "[ ");
  // The closing bracket follows the title's length: with x1 = 10 and a four-letter title, the
  // title fills 13 to 16 and this starts at 17.
  text(x1 + 3 + static_cast<int16_t>(std::strlen(title)), y1, " ]");

  // Plain char may be signed, and 0xFF would then compare as -1; the cast makes the tests below
  // work either way.
  const auto first = static_cast<unsigned char>(keys[0]);
  // 0xFF announces a flag byte, with the key text after it. The flag byte must be non-zero, which
  // also keeps keys + 2 within the string.
  if (first == 0xFF && keys[1] != 0) {
    writekeys(x1, x2, y2, keys + 2, bordercolour, titlecolour);
    const auto flags = static_cast<unsigned char>(keys[1]);
    con::con_textattr(titlecolour);
    static const char kPairs[2][2] = {{'\x1E', '\x1F'}, {'\x18', '\x19'}};
    // n counts the pairs drawn, so they stack inwards. Flags 3 put the first pair at y1 + 1 and y2
    // - 1 and the second at y1 + 2 and y2 - 2; flags 2 alone put the second pair in the outer
    // place. findkey turns a click on these glyphs into page and arrow keys.
    int n = 0;
    for (int bit = 0; bit < 2; ++bit) {
      if (!(flags & (1 << bit))) continue;
      const char up[2] = {kPairs[bit][0], 0}, down[2] = {kPairs[bit][1], 0};
      text(x2, y1 + 1 + n, up);
      text(x2, y2 - 1 - n, down);
      ++n;
    }
    // Drawn after writekeys, so these arrows stay on top of the key line.
    if (flags & 4) {
      text(x1 + 3, y2, " \x1B ");
      text(x2 - 3, y2, " \x1A ");
    }
  } else if (first >= 0x01 && first <= 0x7F) {
    // An empty string, or one starting with a byte from 0x80 to 0xFE, gets no key line and leaves
    // the bottom edge plain.
    writekeys(x1, x2, y2, keys, bordercolour, titlecolour);
  }

  con::con_textattr(titlecolour);
  text(x1 + 3, y1, title);
  BlankMouse(1);
}

void setcur(int16_t insert, int16_t visible) {
  // Recorded even without a console. An invisible cursor wins over the insert shape.
  cursor_set = {insert, visible};
  if (!con::console_is_open()) return;
  con::con_setcursortype(visible == 0  ? con::kCursorNone
                         : insert == 0 ? con::kCursorNormal
                                       : con::kCursorSolid);
}

void setcolors() {
  // Judges the mode in force at this moment and does not run first_output, so a mode switch made
  // later does not change the colours.
  if (!con::console_is_open() || con::con_getmode() != con::kModeMono) return;
  mono_monitor = 1;
  for (const ColourEntry& e : kColours) program_theme.*e.colour = e.mono;
  col_mouse_and = kMonoMouseAnd;
  col_mouse_xor = kMonoMouseXor;
}

// Takes absolute screen coordinates, unlike text. The buffer needs two bytes a cell, 4000 for 80 x
// 25. A return of 0 because no console is open leaves it untouched.
int M_gettext(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer) {
  if (!con::console_is_open()) return 0;
  first_output();
  // Hidden first so that a mouse cursor drawn as a highlighted cell is not saved with the text and
  // put back later.
  BlankMouse(0);
  int ok = con::con_gettext(x1, y1, x2, y2, buffer);
  BlankMouse(1);
  return ok;
}

// Expects the rectangle and cell layout that M_gettext filled; with no console open it returns 0
// and draws nothing.
int M_puttext(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const void* buffer) {
  if (!con::console_is_open()) return 0;
  first_output();
  BlankMouse(0);
  int ok = con::con_puttext(x1, y1, x2, y2, buffer);
  BlankMouse(1);
  return ok;
}

}  // namespace yorl
