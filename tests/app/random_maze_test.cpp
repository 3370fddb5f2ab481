// The Random Maze button: a new corridor maze at every press, repainted as a
// load is, disabled during a run like Clear All Obs, placed in the strip
// beside the push buttons.
#include <gtest/gtest.h>

#include <vector>

#include "app/kestrune_dlg.h"
#include "core/board.h"
#include "core/maze_generator.h"
#include "platform/testing/answer.h"
#include "platform/testing/desktop.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "platform/testing/layout.h"
#include "render/board_geometry.h"

namespace {

using platform::seams::MessageBoxAnswer;

class RandomMazeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::seams::ShowDialog(dlg_)); }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  bool Enabled(int id) { return platform::seams::Control(dlg_, id).enabled; }
  const core::Grid& Maze() const { return dlg_.GetModel().MazeGrid; }

  platform::seams::TimersByHand by_hand_;  // the step timer ticks only when the test says
  CKestruneDlg dlg_;
};

TEST_F(RandomMazeTest, EveryPressReplacesTheMazeByAnotherCorridorMaze) {
  // A map learnt in a few ticks, which no press may touch.
  const core::Grid unexplored = dlg_.GetModel().WeightGrid;
  platform::seams::ClickControl(dlg_, IDC_START);
  for (int tick = 0; tick < 5; ++tick) platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  platform::seams::ClickControl(dlg_, IDC_STOP);
  const core::Grid map = dlg_.GetModel().WeightGrid;
  ASSERT_NE(map, unexplored) << "the ticks left a map";

  std::vector<core::Grid> mazes{Maze()};
  platform::seams::InvalidationRecorder invalidations;
  for (int press = 1; press <= 5; ++press) {
    platform::seams::ClickControl(dlg_, IDC_RANDOM_MAZE);
    const core::Grid& maze = Maze();
    EXPECT_FALSE(core::SameObstacles(maze, mazes.back())) << "press " << press;
    EXPECT_TRUE(core::GoalReachable(maze)) << "press " << press;
    EXPECT_EQ(maze[core::CellIndex(core::START_CELL)], core::CELL_OPEN);
    EXPECT_EQ(maze[core::CellIndex(core::GOAL_CELL)], core::CELL_OPEN);
    int obstacles = 0;
    for (const std::int32_t cell : maze) {
      EXPECT_TRUE(cell == core::CELL_OPEN || cell == core::CELL_OBSTACLE);
      obstacles += cell == core::CELL_OBSTACLE ? 1 : 0;
    }
    EXPECT_GT(obstacles, 40) << "corridors between walls, press " << press;
    mazes.push_back(maze);

    const auto records = invalidations.Take();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].whole_client);
    EXPECT_EQ(records[0].erase, TRUE) << "repainted as a load is";
  }
  EXPECT_EQ(dlg_.GetModel().WeightGrid, map) << "the robot's map is not touched";
}

TEST_F(RandomMazeTest, DisabledDuringARunAndEnabledByStopOrTheEndOfTheRun) {
  EXPECT_TRUE(Enabled(IDC_RANDOM_MAZE));
  platform::seams::ClickControl(dlg_, IDC_START);
  EXPECT_FALSE(Enabled(IDC_RANDOM_MAZE));
  const core::Grid before = Maze();
  dlg_.SendMessage(WM_COMMAND, IDC_RANDOM_MAZE, 0);  // a click that gets through regardless
  EXPECT_EQ(Maze(), before);
  platform::seams::ClickControl(dlg_, IDC_STOP);
  EXPECT_TRUE(Enabled(IDC_RANDOM_MAZE));

  // A whole run on the empty board: enabled again once the last box is shown.
  platform::seams::ClickControl(dlg_, IDC_CLEAR_ALL);
  platform::seams::ClickControl(dlg_, IDC_START);
  bool enabled_at_end = false;
  MessageBoxAnswer first;
  MessageBoxAnswer second(IDOK, [&] {
    enabled_at_end = Enabled(IDC_RANDOM_MAZE);
    return true;
  });
  for (int tick = 0; tick < 200 && !second.Answered(); ++tick) {
    platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
    if (!second.Answered()) {
      EXPECT_FALSE(Enabled(IDC_RANDOM_MAZE)) << "tick " << tick;
    }
  }
  ASSERT_TRUE(second.Answered());
  EXPECT_TRUE(enabled_at_end);
}

TEST_F(RandomMazeTest, StandsRightOfThePushButtonsWithinTheStripAndItsTextFits) {
  const auto button = platform::seams::Control(dlg_, IDC_RANDOM_MAZE);
  EXPECT_GE(button.rect.left, platform::seams::Control(dlg_, IDC_START).rect.right);
  EXPECT_LE(button.rect.right, render::PANEL_WIDTH);
  EXPECT_GE(button.rect.top, platform::seams::Control(dlg_, IDC_START).rect.top);
  EXPECT_LE(button.rect.bottom, platform::seams::Control(dlg_, IDC_SAVE_WEIGHTS).rect.bottom);
  for (const auto& other : platform::seams::Controls(dlg_)) {
    if (other.id == IDC_RANDOM_MAZE || other.id == IDC_BOARD) continue;
    const bool apart = other.rect.right <= button.rect.left ||
                       other.rect.left >= button.rect.right ||
                       other.rect.bottom <= button.rect.top || other.rect.top >= button.rect.bottom;
    EXPECT_TRUE(apart) << "overlaps " << other.text;
  }
  EXPECT_TRUE(platform::seams::TextFits(dlg_, IDC_RANDOM_MAZE));
  EXPECT_EQ(platform::seams::AccessibleName(dlg_, IDC_RANDOM_MAZE), "Random Maze");
}

}  // namespace
