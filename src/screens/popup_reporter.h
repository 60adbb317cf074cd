// The reporter of yorl's screens: the board's messages as popups, its long
// operations in progress boxes (screens/progress_boxes.h).
#pragma once

#include "board/report.h"
#include "board/session.h"

namespace yorl {

class PopupReporter : public Reporter {
 public:
  // A console on a terminal (ui/write_failure.h interactive_run).
  bool interactive() const override;
  int16_t popup(const Popup& p) override;
  void begin(const Progress& p) override;
  void step(const Progress& p) override;
  void end(Activity a) override;
  void tick() override;
  // A key (ESC) or a mouse button pressed during the work.
  bool escape_pressed(Activity a) override;
  void pause(int32_t ms) override;
  // No console, or one without a terminal.
  bool unattended() const override;
};

// Makes a popup reporter the reporter of session s (board/report.h), and
// the free-memory indicator show the EMS of s's description store.
void use_popup_reporter(Session& s);

}  // namespace yorl
