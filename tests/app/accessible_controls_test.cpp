// The main dialog driven as assistive technology drives it: the mode radio
// buttons through their Toggle action change the mode the mouse edits with,
// and the push buttons through their Press action act as clicks.
#include "app/kestrune_dlg.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/board.h"
#include "platform/testing/accessibility.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"

namespace {

using namespace std::chrono_literals;
using core::Mode;
using platform::seams::kPressAction;
using platform::seams::kToggleAction;

// Works the main dialog's buttons through their accessible actions, then checks the model and the
// state of the controls. The fixture shows a dialog at a fixed size for each test, so that pixel
// positions name known cells. The mode test clicks one cell after each toggle; the run test starts
// a run, then stops it, waiting for the model to follow.
class AccessibleControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::seams::ShowDialog(dlg_));
    platform::seams::ResizeClient(dlg_, 700, 480);  // cells of 30 pixels
  }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  // Reads the cell straight after the release, with no events processed between, so the edit must
  // be done when MouseUp returns.
  std::int32_t CellAfterClick(int x, int y, core::Cell cell) {
    platform::seams::MouseDown(dlg_, x, y);
    platform::seams::MouseUp(dlg_, x, y);
    return dlg_.GetModel().MazeGrid[core::CellIndex(cell)];
  }

  CKestruneDlg dlg_;
};

TEST_F(AccessibleControlsTest, TheToggleActionOfAModeButtonChangesTheMode) {
  // The board starts at x 160, so (405 - 160) / 30 gives column 8 and 215 / 30 row 7. The obstacle
  // put here gives the later click in remove mode something to remove.
  ASSERT_EQ(CellAfterClick(405, 215, {8, 7}), core::CELL_OBSTACLE);

  ASSERT_TRUE(platform::seams::DoAccessibleAction(dlg_, IDC_REMOVE_OBSTACLE, kToggleAction));
  EXPECT_TRUE(platform::seams::Accessible(dlg_, IDC_REMOVE_OBSTACLE).checked);
  EXPECT_FALSE(platform::seams::Accessible(dlg_, IDC_PUT_OBSTACLE).checked);
  EXPECT_EQ(dlg_.GetModel().BoardMode, Mode::RemoveObstacle) << "the mode the window shows";
  EXPECT_EQ(CellAfterClick(405, 215, {8, 7}), core::CELL_OPEN) << "the next click removes";

  ASSERT_TRUE(platform::seams::DoAccessibleAction(dlg_, IDC_PUT_OBSTACLE, kToggleAction));
  EXPECT_EQ(dlg_.GetModel().BoardMode, Mode::PutObstacle);
  EXPECT_EQ(CellAfterClick(405, 215, {8, 7}), core::CELL_OBSTACLE);
}

TEST_F(AccessibleControlsTest, ThePressActionOfAPushButtonIsAClick) {
  ASSERT_TRUE(platform::seams::DoAccessibleAction(dlg_, IDC_START, kPressAction));
  // The press may take effect only as events are processed, so the wait gives it up to two
  // seconds.
  ASSERT_TRUE(
      platform::seams::ProcessEventsUntil([&] { return core::Running(dlg_.GetModel()); }, 2s));
  EXPECT_FALSE(platform::seams::Control(dlg_, IDC_START).enabled);
  ASSERT_TRUE(platform::seams::DoAccessibleAction(dlg_, IDC_STOP, kPressAction));
  ASSERT_TRUE(
      platform::seams::ProcessEventsUntil([&] { return !core::Running(dlg_.GetModel()); }, 2s));
  EXPECT_TRUE(platform::seams::Control(dlg_, IDC_START).enabled);
}

}  // namespace
