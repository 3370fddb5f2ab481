// The Show Map check box: unchecked at first, toggled by the mouse, Space
// and the accessible Toggle action, each toggle handing the choice to the
// board painter and asking for a repaint at once, during a run and while a
// goal box is open too.
#include "app/kestrune_dlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/testing/accessibility.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"

namespace {

using namespace std::chrono_literals;
using platform::seams::Key;
using platform::seams::MessageBoxAnswer;

class ShowMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::seams::ShowDialog(dlg_));
    invalidations_.Take();  // the first size message's
  }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  bool Checked() { return platform::seams::Control(dlg_, IDC_SHOW_MAP).checked; }

  // The toggle asked for one repaint of the whole client area, without erasing.
  void ExpectOneRepaint(const char* what) {
    const auto records = invalidations_.Take();
    ASSERT_EQ(records.size(), 1u) << what;
    EXPECT_TRUE(records[0].whole_client) << what;
    EXPECT_EQ(records[0].erase, FALSE) << what;
    EXPECT_EQ(records[0].window, dlg_.GetSafeHwnd()) << what;
  }

  platform::seams::TimersByHand by_hand_;  // the step timer ticks only when the test says
  CKestruneDlg dlg_;
  platform::seams::InvalidationRecorder invalidations_;
};

TEST_F(ShowMapTest, UncheckedAtFirstAndNamedForAssistiveTechnology) {
  EXPECT_FALSE(Checked());
  EXPECT_FALSE(dlg_.GetPainter().ShowMap());
  const auto info = platform::seams::Accessible(dlg_, IDC_SHOW_MAP);
  EXPECT_EQ(info.name, "Show Map");
  EXPECT_TRUE(info.checkable);
  EXPECT_FALSE(info.checked);
  EXPECT_TRUE(info.focusable);
}

TEST_F(ShowMapTest, MouseSpaceAndTheAccessibleToggleEachSetThePaintersChoiceAndRepaint) {
  struct Means {
    const char* what;
    void (*toggle)(CKestruneDlg&);
  };
  const Means means[] = {
      {"mouse", [](CKestruneDlg& d) { platform::seams::ClickControl(d, IDC_SHOW_MAP); }},
      // The click gave the box the focus.
      {"Space", [](CKestruneDlg& d) { platform::seams::PressKey(d, Key::Space); }},
      {"accessible Toggle",
       [](CKestruneDlg& d) {
         ASSERT_TRUE(
             platform::seams::DoAccessibleAction(d, IDC_SHOW_MAP, platform::seams::kToggleAction));
       }},
  };
  bool shown = false;
  for (const Means& m : means) {
    for (int turn = 0; turn < 2; ++turn) {
      shown = !shown;
      m.toggle(dlg_);
      EXPECT_EQ(Checked(), shown) << m.what;
      EXPECT_EQ(dlg_.GetPainter().ShowMap(), shown) << m.what;
      ExpectOneRepaint(m.what);
    }
  }
  EXPECT_TRUE(platform::seams::Control(dlg_, IDC_SHOW_MAP).has_focus);
  EXPECT_EQ(dlg_.GetModel().BoardMode, core::Mode::PutObstacle) << "the option edits no model";
}

TEST_F(ShowMapTest, TogglesDuringARunAndWhileTheGoalBoxIsOpen) {
  platform::seams::ClickControl(dlg_, IDC_START);
  for (int tick = 0; tick < 3; ++tick) platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  invalidations_.Take();
  platform::seams::ClickControl(dlg_, IDC_SHOW_MAP);
  EXPECT_TRUE(dlg_.GetPainter().ShowMap());
  ExpectOneRepaint("during a run");
  EXPECT_TRUE(core::Running(dlg_.GetModel())) << "the run goes on";

  // The box is modal, so only assistive technology reaches the check box
  // while it is open; the toggle repaints behind the box.
  bool in_box = false;
  bool shown_in_box = true;
  std::size_t repaints_in_box = 0;
  MessageBoxAnswer first(IDOK, [&] {
    in_box = true;
    invalidations_.Take();  // the last tick's
    platform::seams::DoAccessibleAction(dlg_, IDC_SHOW_MAP, platform::seams::kToggleAction);
    shown_in_box = dlg_.GetPainter().ShowMap();
    repaints_in_box = invalidations_.Take().size();
    return true;
  });
  for (int tick = 0; tick < 100 && !first.Answered(); ++tick)
    platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  ASSERT_TRUE(first.Answered());
  EXPECT_TRUE(in_box);
  EXPECT_FALSE(shown_in_box);
  EXPECT_EQ(repaints_in_box, 1u) << "the toggle asked for a repaint behind the box";
  EXPECT_FALSE(Checked());
  EXPECT_EQ(dlg_.GetModel().RunPass, 1) << "the second pass began as usual";
  platform::seams::ClickControl(dlg_, IDC_STOP);
}

}  // namespace
