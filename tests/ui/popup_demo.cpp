// A small program for the terminal test of the popups: it asks a yes/no
// question on the terminal backend, shows the answer, and ends on the next
// key.
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/screen.h"

using namespace yorl;

int main() {
  std::string err;
  if (platform::console_open(&err) != 0) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  setcolors();
  InitMouse(1);
  no_memfree = 1;
  winbox(1, 1, 80, 25, "Popup Demo", "ESC=Exit", col_AMback, col_AMborder, col_AMlabel);
  int32_t result = 0;
  int16_t key =
      message(col_errormsg, col_errormsg,
              "File Manager,Select (Y/N),,Listing Modified.,Save Changes?,", &result, 2, 0);
  platform::con_textattr(col_AMtext);
  std::string answer = "answer " + std::to_string(key) + " at " +
                       std::to_string((result >> 8) & 0xFF) + "," + std::to_string(result & 0xFF);
  text(3, 3, answer.c_str());
  int16_t last = getkey();
  InitMouse(0);
  platform::console_close();
  std::printf("demo ended %d\n", last);
  return 0;
}
