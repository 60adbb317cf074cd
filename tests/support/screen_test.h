// Screen tests: the headless console opened in the test process from a key
// script, the toolkit's state put back between tests, and the comparison of
// the current screen with a golden file under tests/golden/<area>/.
//
// A golden file is the screen in the SNAP dump format: "=== snap 1 cursor
// COL,ROW on|off", the text rows (UTF-8 through the CP437 table), "=== attr
// 1", the attribute rows (160 hex digits). Run a test with
// YORL_UPDATE_GOLDEN=1 to write (or rewrite) its golden files, then check
// them by eye.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless_backend.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl::test {

// A headless backend playing the key script (the token language of
// headless_backend.h) in the given video mode, its SNAPs going to dump_file
// (removed first). A malformed script fails the test and plays an empty one.
std::unique_ptr<platform::ConsoleBackend> headless_from_script(const std::string& script, int mode,
                                                               const std::string& dump_file);
// Opens the console (replacing any open one) on headless_from_script wrapped
// in a RecordingBackend that puts the screen of each timed wait into *waits
// (cleared first), so popups that close by themselves can be checked. The
// exhausted handler is the caller's.
void open_recorded_headless(const std::string& script, int mode, const std::string& dump_file,
                            std::vector<std::string>* waits);
// True when one of the screens holds the text.
bool any_screen_has(const std::vector<std::string>& screens, const std::string& text);

// The n-th (from 1) SNAP of a dump in the golden-file format; empty when
// there is none.
std::string dump_snap(const std::string& dump, int n);
// Row r (from 1) of the n-th SNAP of a dump, as text; empty when there is
// none.
std::string dump_snap_row(const std::string& dump, int n, int r);

// Opens the headless console (replacing any open one) with the key script
// (the token language of headless_backend.h) in the given video mode. A
// malformed script fails the test. When the script is used up, a key read
// gets ESC and exhausted_count() goes up, instead of the program ending.
void open_headless(const std::string& script, int mode = platform::kModeColor80);
// Times the script ran out since open_headless.
int exhausted_count();
// The n-th (from 1) SNAP the script took since open_headless, in the
// golden-file format; empty when there is none.
std::string script_snap(int n);
// Everything the script's SNAPs wrote since open_headless.
std::string script_dump();

// The current screen in the golden-file format.
std::string screen_snapshot();
// One row of the current screen as UTF-8 text (row from 1).
std::string screen_row(int row);
// One row's attributes as hex digits (two a cell).
std::string screen_attr_row(int row);
// The attribute of one cell (absolute, 1-based).
uint8_t cell_attr(int col, int row);
// The character of one cell (absolute, 1-based).
uint8_t cell_char(int col, int row);

// Compares the current screen with the golden file at `path`; with
// YORL_UPDATE_GOLDEN=1 writes it instead. On a difference the message names
// the first differing line.
::testing::AssertionResult screen_matches_file(const std::string& path);
// The same for a text in the golden-file format (e.g. a script_snap).
::testing::AssertionResult text_matches_file(const std::string& got, const std::string& path);

#ifdef YORL_GOLDEN_DIR
// tests/golden/<area>/<name>.txt, e.g. screen_matches_golden("ui", "winbox_arrows").
inline ::testing::AssertionResult screen_matches_golden(const std::string& area,
                                                        const std::string& name) {
  return screen_matches_file(std::string(YORL_GOLDEN_DIR) + "/" + area + "/" + name + ".txt");
}
// The n-th SNAP of a dump against tests/golden/<area>/<name>.txt.
inline ::testing::AssertionResult dump_snap_matches_golden(const std::string& dump, int n,
                                                           const std::string& area,
                                                           const std::string& name) {
  std::string got = dump_snap(dump, n);
  if (got.empty()) return ::testing::AssertionFailure() << "the script took no SNAP " << n;
  return text_matches_file(got, std::string(YORL_GOLDEN_DIR) + "/" + area + "/" + name + ".txt");
}
// The n-th SNAP of the script against tests/golden/<area>/<name>.txt.
inline ::testing::AssertionResult snap_matches_golden(int n, const std::string& area,
                                                      const std::string& name) {
  return dump_snap_matches_golden(script_dump(), n, area, name);
}
#endif

// Puts the lowest toolkit layers back to their start state: video state and
// colours, mouse, keystroke buffer, keypad, Print Screen trap, help switches
// and the status popup. The free-memory indicator is switched off
// (no_memfree = 1), since its figures depend on the host; tests of the
// indicator switch it on.
inline void reset_toolkit() {
  reset_screen_state();
  reset_mouse_state();
  reset_keys_state();
  reset_popup_state();
  no_memfree = 1;
}

// A test fixture: a fresh toolkit on a headless console. Call open() with the
// script (the console of the last test stays open until then).
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_toolkit(); }
  void TearDown() override { reset_toolkit(); }
  // Opens the console with the script, runs the first output, and leaves
  // the screen blank in attribute 7.
  void open(const std::string& script, int mode = platform::kModeColor80) {
    open_headless(script, mode);
    reset_toolkit();
    first_output();
  }
};

}  // namespace yorl::test
