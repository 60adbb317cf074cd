// The area chooser: items numbered from 1 with 20 characters of the name, the
// result the chosen area's index, ESC giving -2.
#include "screens/choose_area.h"

#include <gtest/gtest.h>

#include <string>

#include "board/session.h"
#include "support/screen_test.h"

namespace yorl {
namespace {

// Drives choosearea with scripted keys over twelve area records that the fixture owns and
// publishes through the global area table. Each test loads its script with open before the call,
// then checks the returned index or the captured screen.
class ChooseArea : public test::ScreenTest {
 protected:
  Session& s = program_session();

 protected:
  void SetUp() override {
    test::ScreenTest::SetUp();
    for (int i = 0; i < 12; ++i) {
      recs_[i] = arealist{};
      recs_[i].set_text(AreaField::kName,
                        "Area name number " + std::to_string(i + 1) + " long tail");
      area[i] = &recs_[i];
    }
    Number_Areas = 12;
    Areanumber = 0;
  }
  void TearDown() override {
    // These pointers lead into recs_, which dies with the fixture, so no slot may outlive the
    // test.
    for (auto*& a : area) a = nullptr;
    Number_Areas = 0;
    test::ScreenTest::TearDown();
  }
  arealist recs_[12];
};

TEST_F(ChooseArea, TypedNumberPicksThatArea) {
  open("\"12\" ENTER");
  // Items count from 1 and the result from 0, so typing 12 gives 11.
  EXPECT_EQ(choosearea(s, "Copy FOO.ZIP to ..."), 11);
}

TEST_F(ChooseArea, EscapeGivesMinusTwo) {
  open("ESC");
  EXPECT_EQ(choosearea(s, "Move FOO.ZIP to ..."), -2);
}

TEST_F(ChooseArea, ItemsShowTheNumberAndTwentyCharactersOfTheName) {
  open("SNAP ESC");
  choosearea(s, "Pick");
  std::string snap = test::script_snap(1);
  // Twenty characters of this name end at the "l" of "long", so "long tail" can't appear.
  EXPECT_NE(snap.find("  1 Area name number 1 "), std::string::npos) << snap;
  EXPECT_EQ(snap.find("long tail"), std::string::npos) << snap;
}

}  // namespace
}  // namespace yorl
