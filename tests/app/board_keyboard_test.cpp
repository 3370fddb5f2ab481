// The board by keyboard: Tab reaches it after the controls, a frame shows the
// cursor's cell, the arrows and Home/End move it, Space edits the cell as a
// click does, and assistive technology is told the cell and what it holds.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/kestrune_dlg.h"
#include "platform/testing/answer.h"
#include "platform/testing/desktop.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "render/board_geometry.h"

namespace {

using core::Cell;
using platform::seams::Key;

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

class BoardKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::seams::ShowDialog(dlg_));
    platform::seams::ResizeClient(dlg_, 700, 480);  // cells of 30 pixels
  }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  bool BoardHasFocus() { return platform::seams::Control(dlg_, IDC_BOARD).has_focus; }

  // Tabs on until the board has the focus; false when it never comes.
  bool TabToBoard() {
    for (int i = 0; i < 20 && !BoardHasFocus(); ++i)
      platform::seams::PressKey(dlg_, platform::seams::Key::Tab);
    return BoardHasFocus();
  }

  void Press(Key key, int times = 1) {
    for (int i = 0; i < times; ++i) platform::seams::PressKey(dlg_, key);
  }

  std::optional<Cell> Cursor() const { return dlg_.GetPainter().CursorCell(); }
  std::int32_t MazeAt(Cell cell) const { return dlg_.GetModel().MazeGrid[core::CellIndex(cell)]; }
  std::string Description() { return platform::seams::AccessibleDescription(dlg_, IDC_BOARD); }

  platform::seams::TimersByHand by_hand_;  // the step timer ticks only when the test says
  CKestruneDlg dlg_;
};

TEST_F(BoardKeyboardTest, TabReachesTheBoardLastAndItsCursorShowsOnlyWhileItHasTheFocus) {
  const std::vector<int> order = platform::seams::TabOrder(dlg_);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[order.size() - 2], IDC_TRANSCRIPT);
  EXPECT_EQ(order.back(), IDC_BOARD);
  EXPECT_EQ(platform::seams::AccessibleName(dlg_, IDC_BOARD), "Board");

  EXPECT_EQ(Cursor(), std::nullopt);
  ASSERT_TRUE(TabToBoard());
  EXPECT_EQ(Cursor(), (Cell{0, 0}));
  platform::seams::PressKey(dlg_, platform::seams::Key::Tab);
  EXPECT_FALSE(BoardHasFocus());
  EXPECT_EQ(Cursor(), std::nullopt);
}

TEST_F(BoardKeyboardTest, ArrowsHomeAndEndMoveTheCursorWithinTheBoard) {
  ASSERT_TRUE(TabToBoard());
  struct Step {
    Key key;
    int times;
    Cell expected;
  };
  const Step steps[] = {
      {Key::Left, 1, {0, 0}},  // the left edge holds it
      {Key::Up, 1, {0, 0}},    // so does the top
      {Key::Right, 3, {3, 0}},   {Key::Down, 2, {3, 2}},
      {Key::End, 1, {15, 2}},     // the end of the row
      {Key::Right, 1, {15, 2}},   // the right edge
      {Key::Down, 20, {15, 15}},  // the bottom edge
      {Key::Home, 1, {0, 15}},    // the start of the row
      {Key::Up, 1, {0, 14}},
  };
  for (const Step& step : steps) {
    Press(step.key, step.times);
    EXPECT_EQ(Cursor(), step.expected) << "to " << step.expected.x << "," << step.expected.y;
  }
}

TEST_F(BoardKeyboardTest, SpaceDoesWhatAClickDoesInEitherModeButNeverOnTheFixedCells) {
  ASSERT_TRUE(TabToBoard());
  Press(Key::Right);
  platform::seams::InvalidationRecorder invalidations;
  Press(Key::Space);
  EXPECT_EQ(MazeAt({1, 0}), core::CELL_OBSTACLE);
  auto records = invalidations.Take();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].erase, FALSE) << "as a mouse edit";
  Press(Key::Space);
  EXPECT_TRUE(invalidations.Take().empty()) << "an obstacle already: nothing changes";

  // The mode is chosen with the radio button; the cursor is where it was.
  platform::seams::ClickControl(dlg_, IDC_REMOVE_OBSTACLE);
  ASSERT_TRUE(TabToBoard());
  EXPECT_EQ(Cursor(), (Cell{1, 0}));
  Press(Key::Space);
  EXPECT_EQ(MazeAt({1, 0}), core::CELL_OPEN);

  // The goal, row 3 column 12, and the start, row 15 column 0.
  platform::seams::ClickControl(dlg_, IDC_PUT_OBSTACLE);
  ASSERT_TRUE(TabToBoard());
  const core::Grid before = dlg_.GetModel().MazeGrid;
  Press(Key::Down, 3);
  Press(Key::Right, 11);
  ASSERT_EQ(Cursor(), core::GOAL_CELL);
  Press(Key::Space);
  Press(Key::Home);
  Press(Key::Down, 12);
  ASSERT_EQ(Cursor(), core::START_CELL);
  Press(Key::Space);
  EXPECT_EQ(dlg_.GetModel().MazeGrid, before);
}

TEST_F(BoardKeyboardTest, SpaceEditsNothingDuringARun) {
  platform::seams::ClickControl(dlg_, IDC_START);
  ASSERT_TRUE(TabToBoard());
  const core::Grid before = dlg_.GetModel().MazeGrid;
  Press(Key::Right, 2);
  Press(Key::Space);
  EXPECT_EQ(dlg_.GetModel().MazeGrid, before);
  EXPECT_EQ(Cursor(), (Cell{2, 0})) << "the cursor still moves";
  platform::seams::ClickControl(dlg_, IDC_STOP);
}

TEST_F(BoardKeyboardTest, AssistiveTechnologyIsToldTheCellAndWhatItHolds) {
  ASSERT_TRUE(TabToBoard());
  EXPECT_EQ(Description(), "row 0, column 0: empty");
  Press(Key::Right);
  Press(Key::Space);
  EXPECT_EQ(Description(), "row 0, column 1: obstacle");
  Press(Key::Down, 3);
  Press(Key::Right, 11);
  EXPECT_EQ(Description(), "row 3, column 12: goal");
  Press(Key::Home);
  Press(Key::Down, 12);
  EXPECT_EQ(Description(), "row 15, column 0: start, robot");
}

// What the cursor's cell holds changes by the mouse and by Start as well
// as by the keyboard and the ticks.
TEST_F(BoardKeyboardTest, TheCellsDescriptionFollowsAClickAndStart) {
  ASSERT_TRUE(TabToBoard());
  Press(Key::Right, 3);
  Press(Key::Down, 2);
  ASSERT_EQ(Description(), "row 2, column 3: empty");
  // The board starts right of the strip of controls; its cells are of 30 pixels.
  platform::seams::MouseDown(dlg_, render::PANEL_WIDTH + 3 * 30 + 15, 2 * 30 + 15);
  platform::seams::MouseUp(dlg_, render::PANEL_WIDTH + 3 * 30 + 15, 2 * 30 + 15);
  EXPECT_EQ(Description(), "row 2, column 3: obstacle");

  // The robot leaves the start for three ticks, the cursor waits there, and
  // Start brings the robot back; no tick comes to tell it.
  platform::seams::ClickControl(dlg_, IDC_START);
  for (int tick = 0; tick < 3; ++tick) platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  platform::seams::ClickControl(dlg_, IDC_STOP);
  ASSERT_TRUE(TabToBoard());
  Press(Key::Home);
  Press(Key::Down, 13);
  ASSERT_EQ(Description(), "row 15, column 0: start");
  platform::seams::ClickControl(dlg_, IDC_START);
  EXPECT_EQ(Description(), "row 15, column 0: start, robot");
  platform::seams::ClickControl(dlg_, IDC_STOP);
}

TEST_F(BoardKeyboardTest, TheCursorIsAFrameThatHidesNoObstacle) {
  ASSERT_TRUE(TabToBoard());
  Press(Key::Right, 2);
  Press(Key::Down, 2);
  Press(Key::Space);  // an obstacle in cell (2, 2): pixels 220 to 249, 60 to 89
  platform::seams::ProcessEvents(std::chrono::milliseconds(50));
  auto image = platform::seams::GrabClient(dlg_);
  EXPECT_EQ(image.Pixel(221, 75), kRed) << "the frame's left side";
  EXPECT_EQ(image.Pixel(235, 88), kRed) << "its bottom";
  EXPECT_EQ(image.Pixel(235, 75), kWhite) << "the obstacle inside it";
  EXPECT_EQ(image.Pixel(223, 75), kWhite) << "the obstacle reaches its edge";

  platform::seams::PressKey(dlg_, platform::seams::Key::Tab);
  platform::seams::ProcessEvents(std::chrono::milliseconds(50));
  image = platform::seams::GrabClient(dlg_);
  EXPECT_EQ(image.Pixel(221, 75), kBlack) << "no frame without the focus";
  EXPECT_EQ(image.Pixel(235, 75), kWhite);
}

}  // namespace
