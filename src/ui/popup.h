// Popups from one comma-separated message string (title, prompt, lines),
// the standard error popup, the status popup and the Control-Break handler.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace yorl {

// Returns the key that closed the popup (0 in wait mode 0) or -1; writes the
// 32-bit result (key << 16 | left column << 8 | top row). A popup left on
// screen by wait mode 0 without a time-out (a notice) is taken away again by
// the next popup before it is drawn, provided nothing has drawn over it
// meanwhile; the Control-Break question leaves it in place, and so does the
// status popup of tmessage, which stays until tmessage_undo.
int16_t message(uint8_t bordercolour, uint8_t textcolour, const char* text, int32_t* result,
                int16_t type, int32_t delay);
int16_t error(const char* text, int32_t delay);
int16_t tmessage(uint8_t bordercolour, uint8_t textcolour, const char* text);
int16_t tmessage_undo();
// 0 = end the program, non-zero = go on.
int16_t c_break();
// Polls the console's Control-Break flag and runs c_break when it is raised;
// ends the program (without saving) when the answer is yes.
void check_break();
// Ends the program at once without saving, as a Control-Break answered yes
// does: the terminal restored, the version banner printed on it, status 1.
[[noreturn]] void end_without_saving();

// Called with every popup as it is shown: its border colour and its text as
// the popup log (YORL_POPUP_LOG) has it, the title and the lines that hold
// something joined by " | ", in UTF-8. The unattended listing run reports
// the error popups through it. An empty function removes it.
void set_popup_observer(std::function<void(uint8_t border, const std::string& text)> fn);

// The program's version text shown in banners.
extern const char* Version;

// The normal exit path (`quit`, installed by the Area Manager at start-up);
// message calls it when it cannot allocate its work copy. The default ends
// the program with status 1.
void set_quit_handler(std::function<void()> fn);
[[noreturn]] void call_quit();

// Drops the status popup (without drawing), the handlers' re-entry flags
// and the popup observer (tests).
void reset_popup_state();

}  // namespace yorl
