// Tests of grid reset, the mode radio buttons, the edit of a cell and
// comparing mazes.
#include "core/board.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace core {
namespace {

Model FreshModel() {
  Model model{};
  InitialiseModel(model);
  return model;
}

TEST(ResetGrids, GoalHoldsZeroAndEveryOtherCellIsOpenInBothGrids) {
  Model model{};
  model.MazeGrid.fill(CELL_OBSTACLE);
  model.WeightGrid.fill(7);
  model.RobotCell = {4, 5};
  model.Heading = Direction::Left;
  model.BoardMode = Mode::RemoveObstacle;
  model.RunPass = 1;
  ResetGrids(model);
  for (std::size_t i = 0; i < model.MazeGrid.size(); ++i) {
    const std::int32_t expected = i == 195 ? 0 : CELL_OPEN;
    EXPECT_EQ(model.MazeGrid[i], expected) << "MazeGrid element " << i;
    EXPECT_EQ(model.WeightGrid[i], expected) << "WeightGrid element " << i;
  }
  EXPECT_EQ((Cell{4, 5}), model.RobotCell);
  EXPECT_EQ(Direction::Left, model.Heading);
  EXPECT_EQ(Mode::RemoveObstacle, model.BoardMode);
  EXPECT_EQ(1, model.RunPass);
}

TEST(InitialiseModel, SetsTheStartState) {
  Model model{};
  model.BoardMode = Mode::RemoveObstacle;
  model.Phase = RunPhase::Replaying;
  model.RunPass = 1;
  model.Heading = Direction::Down;
  InitialiseModel(model);
  EXPECT_EQ(Direction::Up, model.Heading);
  EXPECT_EQ(START_CELL, model.RobotCell);
  EXPECT_EQ(Mode::PutObstacle, model.BoardMode);
  EXPECT_EQ(RunPhase::Idle, model.Phase);
  EXPECT_EQ(0, model.RunPass);
  EXPECT_EQ(0, model.MazeGrid[CellIndex(GOAL_CELL)]);
  EXPECT_EQ(CELL_OPEN, model.WeightGrid[CellIndex(START_CELL)]);
}

TEST(ChooseMode, SwitchesBetweenTheEditModesOnlyWhileIdle) {
  Model model = FreshModel();
  ChooseMode(model, Mode::RemoveObstacle);
  EXPECT_EQ(Mode::RemoveObstacle, model.BoardMode);
  ChooseMode(model, Mode::PutObstacle);
  EXPECT_EQ(Mode::PutObstacle, model.BoardMode);

  // Only the two edit modes can be chosen.
  ChooseMode(model, static_cast<Mode>(2));
  EXPECT_EQ(Mode::PutObstacle, model.BoardMode);

  // During a run nothing changes, so the run ends in the mode it began in.
  for (const RunPhase phase : {RunPhase::Exploring, RunPhase::AtFirstGoal, RunPhase::Replaying}) {
    model.Phase = phase;
    ChooseMode(model, Mode::RemoveObstacle);
    EXPECT_EQ(Mode::PutObstacle, model.BoardMode);
  }
}

TEST(EditCell, FollowsTheMouseRuleForOneCell) {
  struct Case {
    const char* what;
    Mode mode;
    Cell cell;
    std::int32_t before;
    bool changed;
    std::int32_t after;
    RunPhase phase = RunPhase::Idle;
  };
  const Case cases[] = {
      {"put on a free cell", Mode::PutObstacle, {1, 0}, CELL_OPEN, true, CELL_OBSTACLE},
      {"put on an obstacle", Mode::PutObstacle, {1, 0}, CELL_OBSTACLE, false, CELL_OBSTACLE},
      {"remove an obstacle", Mode::RemoveObstacle, {15, 15}, CELL_OBSTACLE, true, CELL_OPEN},
      {"remove any other value", Mode::RemoveObstacle, {3, 3}, 7, true, CELL_OPEN},
      {"remove on a free cell", Mode::RemoveObstacle, {3, 3}, CELL_OPEN, false, CELL_OPEN},
      {"the goal", Mode::PutObstacle, GOAL_CELL, CELL_OPEN, false, CELL_OPEN},
      {"the start", Mode::RemoveObstacle, START_CELL, CELL_OBSTACLE, false, CELL_OBSTACLE},
      {"during a run", Mode::PutObstacle, {2, 2}, CELL_OPEN, false, CELL_OPEN, RunPhase::Exploring},
      {"at the first goal",
       Mode::RemoveObstacle,
       {2, 2},
       CELL_OBSTACLE,
       false,
       CELL_OBSTACLE,
       RunPhase::AtFirstGoal},
  };
  for (const Case& c : cases) {
    Model model = FreshModel();
    model.BoardMode = c.mode;
    model.Phase = c.phase;
    model.MazeGrid[CellIndex(c.cell)] = c.before;
    const Grid weights = model.WeightGrid;
    EXPECT_EQ(EditCell(model, c.cell), c.changed) << c.what;
    EXPECT_EQ(model.MazeGrid[CellIndex(c.cell)], c.after) << c.what;
    EXPECT_EQ(model.WeightGrid, weights) << c.what;
  }
  Model model = FreshModel();
  const Grid before = model.MazeGrid;
  EXPECT_FALSE(EditCell(model, {-1, 0}));
  EXPECT_FALSE(EditCell(model, {0, 16}));
  EXPECT_EQ(model.MazeGrid, before) << "cells off the board are never addressed";
}

TEST(SameObstacles, ComparesOnlyWhereTheObstaclesAre) {
  Model a = FreshModel();
  Grid b = a.MazeGrid;
  b[CellIndex(GOAL_CELL)] = CELL_OPEN;  // a load leaves 254 where a reset leaves 0
  b[CellIndex({4, 4})] = 2;
  EXPECT_TRUE(SameObstacles(a.MazeGrid, b));
  b[CellIndex({15, 15})] = CELL_OBSTACLE;
  EXPECT_FALSE(SameObstacles(a.MazeGrid, b));
  EXPECT_FALSE(SameObstacles(b, a.MazeGrid));
}

}  // namespace
}  // namespace core
