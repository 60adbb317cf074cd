// The main of every test program: GoogleTest with GoogleMock, and one
// listener that puts every layer the program links back after each test
// (each layer's reset, the highest layer first), so that the tests of a
// program hold whatever ran before them: run whole, repeated and shuffled.
// tests/CMakeLists.txt compiles it once per layer, with YORL_TEST_RESETS_X
// defined for that layer and each layer under it, and with
// YORL_TEST_POPUP_REPORTER where the board's reports are to reach the screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef YORL_TEST_RESETS_AREAMAN
#include "areaman/areaman_reset.h"
#endif
#ifdef YORL_TEST_RESETS_FILEMAN
#include "fileman/fileman_reset.h"
#endif
#ifdef YORL_TEST_RESETS_SCREENS
#include "screens/screens_reset.h"
#endif
#ifdef YORL_TEST_POPUP_REPORTER
#include "board/session.h"
#include "screens/popup_reporter.h"
#endif
#ifdef YORL_TEST_RESETS_TOOLS
#include "tools/tools_reset.h"
#endif
#ifdef YORL_TEST_RESETS_LISTING
#include "listing/listing_reset.h"
#endif
#ifdef YORL_TEST_RESETS_CONFIG
#include "config/config_reset.h"
#endif
#ifdef YORL_TEST_RESETS_DB
#include "db/db_reset.h"
#endif
#ifdef YORL_TEST_RESETS_UI
#include "ui/ui_reset.h"
#endif
#ifdef YORL_TEST_RESETS_BOARD
#include "board/board_reset.h"
#endif
#ifdef YORL_TEST_RESETS_CORE
#include "core/core_reset.h"
#endif
#include "platform/platform_reset.h"

namespace {

class ResetAfterEachTest : public ::testing::EmptyTestEventListener {
#ifdef YORL_TEST_POPUP_REPORTER
  void OnTestStart(const ::testing::TestInfo&) override {
    yorl::use_popup_reporter(yorl::program_session());
  }
#endif
  void OnTestEnd(const ::testing::TestInfo&) override {
#ifdef YORL_TEST_RESETS_AREAMAN
    yorl::reset_areaman_layer();
#endif
#ifdef YORL_TEST_RESETS_FILEMAN
    yorl::reset_fileman_layer();
#endif
#ifdef YORL_TEST_RESETS_SCREENS
    yorl::reset_screens_layer();
#endif
#ifdef YORL_TEST_RESETS_TOOLS
    yorl::reset_tools_layer();
#endif
#ifdef YORL_TEST_RESETS_LISTING
    yorl::reset_listing_layer();
#endif
#ifdef YORL_TEST_RESETS_CONFIG
    yorl::reset_config_layer();
#endif
#ifdef YORL_TEST_RESETS_DB
    yorl::reset_db_layer();
#endif
#ifdef YORL_TEST_RESETS_UI
    yorl::reset_ui_layer();
#endif
#ifdef YORL_TEST_RESETS_BOARD
    yorl::reset_board_layer();
#endif
#ifdef YORL_TEST_RESETS_CORE
    yorl::reset_core_layer();
#endif
    yorl::platform::reset_platform_layer();
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
  return RUN_ALL_TESTS();
}
