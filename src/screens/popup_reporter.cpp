// The board's messages as popups.
#include "screens/popup_reporter.h"

#include <string>

#include "db/desc_store.h"
#include "platform/console.h"
#include "screens/progress_boxes.h"
#include "screens/tool_screen.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/write_failure.h"

namespace yorl {

// Connects the board's reporting interface to the screen: messages become popups, and progress
// calls go on to the shared progress box. Long operations poll escape_pressed, which picks a key
// test by activity. use_popup_reporter has to run for a session before its reports arrive here.
bool PopupReporter::interactive() const { return interactive_run(); }

int16_t PopupReporter::popup(const Popup& p) {
  // The popups take a C string.
  const std::string text(p.text);
  if (p.standard) return ::yorl::error(text.c_str(), p.ms);
  uint8_t border = col_errormsg, colour = col_errormsg;
  if (p.tone == Tone::kWarning) border = colour = col_yelred;
  if (p.tone == Tone::kStatus) {
    border = col_AMstartborder;
    colour = col_AMstartlabel;
  }
  // message needs a place for its result; only its return value is passed on.
  int32_t result = 0;
  return message(border, colour, text.c_str(), &result, static_cast<int16_t>(p.wait), p.ms);
}

void PopupReporter::begin(const Progress& p) { progress_begin(p); }

void PopupReporter::step(const Progress& p) { progress_step(p); }

void PopupReporter::end(Activity a) { progress_end(a); }

void PopupReporter::tick() { memfree(); }

bool PopupReporter::escape_pressed(Activity a) {
  switch (a) {
    case Activity::kFileList:
      // Nothing pressed returns at once, so getkey is not reached and cannot hold up the listing.
      if (keyboard_key_waiting() == 0 && MouseButton() == 0) return false;
      return getkey() == K_ESC;
    case Activity::kNewFileScan:
      return tool_escape_pressed(true) != 0;
    default:
      return tool_escape_pressed(false) != 0;
  }
}

void PopupReporter::pause(int32_t ms) { platform::con_delay(ms); }

bool PopupReporter::unattended() const {
  const platform::ConsoleBackend* be = platform::console_backend();
  return be == nullptr || be->is_headless();
}

void use_popup_reporter(Session& s) {
  // Static, because the session keeps a pointer to it after this function returns. The lambda
  // below holds s by reference, so s has to outlive the indicator's use of it.
  static PopupReporter popups;
  s.set_report(&popups);
  // The indicator shows free EMS once the description store uses it.
  set_memfree_ems([&s] { return EMS_free_kb(s); });
}

}  // namespace yorl
