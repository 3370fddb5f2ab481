// Tests of grid reset, the mode radio buttons, mouse and keyboard editing,
// comparing mazes and the words for a cell.
#include "core/board.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>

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

TEST(InitialiseModel, SetsTheStartStateAndKeepsSavedModeAndTimer) {
  Model model{};
  model.SavedMode = Mode::RemoveObstacle;
  model.TimerId = 42;
  model.BoardMode = Mode::Running;
  model.RunPass = 1;
  model.Heading = Direction::Down;
  InitialiseModel(model);
  EXPECT_EQ(Direction::Up, model.Heading);
  EXPECT_EQ(START_CELL, model.RobotCell);
  EXPECT_EQ(Mode::PutObstacle, model.BoardMode);
  EXPECT_EQ(0, model.RunPass);
  EXPECT_EQ(Mode::RemoveObstacle, model.SavedMode);
  EXPECT_EQ(42u, model.TimerId);
  EXPECT_EQ(0, model.MazeGrid[CellIndex(GOAL_CELL)]);
  EXPECT_EQ(CELL_OPEN, model.WeightGrid[CellIndex(START_CELL)]);
}

struct MappingCase {
  const char* what;
  std::int32_t height;
  std::int32_t x;
  std::int32_t y;
  std::optional<Cell> cell;  // the cell edited, or none
};

void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.what; }

class EditMapping : public testing::TestWithParam<MappingCase> {};

// Each point is tried in both modes: Put makes the cell an obstacle, Remove
// (on a maze full of obstacles) makes it open again; elsewhere nothing moves.
TEST_P(EditMapping, EditsExactlyTheCellUnderThePoint) {
  const MappingCase& c = GetParam();
  for (const Mode mode : {Mode::PutObstacle, Mode::RemoveObstacle}) {
    Model model = FreshModel();
    if (mode == Mode::RemoveObstacle) {
      model.MazeGrid.fill(CELL_OBSTACLE);
    }
    model.BoardMode = mode;
    const Grid before = model.MazeGrid;
    const bool changed = EditCellAt(model, c.x, c.y, c.height);
    Grid expected = before;
    if (c.cell) {
      expected[CellIndex(*c.cell)] = mode == Mode::PutObstacle ? CELL_OBSTACLE : CELL_OPEN;
    }
    EXPECT_EQ(c.cell.has_value(), changed) << c.what << ", mode " << static_cast<int>(mode);
    EXPECT_EQ(expected, model.MazeGrid) << c.what << ", mode " << static_cast<int>(mode);
  }
}

constexpr std::int32_t INT_MIN32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t INT_MAX32 = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Points, EditMapping,
    testing::Values(
        // Height 480, cell size 30.
        MappingCase{"board origin", 480, 160, 0, Cell{0, 0}},
        MappingCase{"one pixel left of the board truncates to column 0", 480, 159, 0, Cell{0, 0}},
        MappingCase{"29 pixels left of the board is still column 0", 480, 131, 0, Cell{0, 0}},
        MappingCase{"a whole cell left of the board is column -1", 480, 130, 0, std::nullopt},
        MappingCase{"the start cell is fixed", 480, 160, 450, std::nullopt},
        MappingCase{"the goal cell is fixed", 480, 520, 90, std::nullopt},
        MappingCase{"just right of the goal", 480, 550, 90, Cell{13, 3}},
        MappingCase{"column 16 is off the board", 480, 640, 0, std::nullopt},
        MappingCase{"last pixel of column 15", 480, 639, 479, Cell{15, 15}},
        MappingCase{"row 16 is off the board", 480, 300, 480, std::nullopt},
        MappingCase{"negative y truncates to row 0", 480, 300, -29, Cell{4, 0}},
        MappingCase{"a whole cell above the board is row -1", 480, 300, -30, std::nullopt},
        // Height 500, integer cell size 31 although 31.25 is drawn.
        MappingCase{"row 16 though drawn as row 15", 500, 160, 496, std::nullopt},
        MappingCase{"last integer row", 500, 191, 495, Cell{1, 15}},
        MappingCase{"column 15 by the integer size", 500, 160 + 31 * 15, 0, Cell{15, 0}},
        MappingCase{"column 16 by the integer size", 500, 160 + 31 * 16, 0, std::nullopt},
        // Degenerate client areas and extreme points.
        MappingCase{"height 15 gives cell size 0", 15, 160, 0, std::nullopt},
        MappingCase{"height 0", 0, 160, 0, std::nullopt},
        MappingCase{"negative height", -480, 160, 0, std::nullopt},
        MappingCase{"height 16 gives one-pixel cells", 16, 161, 2, Cell{1, 2}},
        MappingCase{"x at the bottom of the int range", 480, INT_MIN32, 0, std::nullopt},
        MappingCase{"x at the top of the int range", 480, INT_MAX32, 0, std::nullopt}));

TEST(EditCellAt, PutOnAnObstacleAndRemoveOnAnOpenCellChangeNothing) {
  Model model = FreshModel();
  model.BoardMode = Mode::PutObstacle;
  EXPECT_TRUE(EditCellAt(model, 200, 200, 480));
  const Grid after_put = model.MazeGrid;
  EXPECT_FALSE(EditCellAt(model, 200, 200, 480));
  EXPECT_EQ(after_put, model.MazeGrid);

  model.BoardMode = Mode::RemoveObstacle;
  EXPECT_TRUE(EditCellAt(model, 200, 200, 480));
  EXPECT_FALSE(EditCellAt(model, 200, 200, 480));
  EXPECT_EQ(FreshModel().MazeGrid, model.MazeGrid);
}

TEST(EditCellAt, RemoveOpensACellHoldingAnyValueOtherThanOpen) {
  for (const std::int32_t value : {0, 1, 253, 255, -1, 1000}) {
    Model model = FreshModel();
    model.BoardMode = Mode::RemoveObstacle;
    model.MazeGrid[CellIndex({1, 2})] = value;
    EXPECT_TRUE(EditCellAt(model, 160 + 30, 60, 480)) << value;
    EXPECT_EQ(CELL_OPEN, model.MazeGrid[CellIndex({1, 2})]) << value;
  }
}

TEST(EditCellAt, RunningOrAnUnknownModeEditsNothing) {
  for (const Mode mode : {Mode::Running, static_cast<Mode>(7)}) {
    Model model = FreshModel();
    model.BoardMode = mode;
    EXPECT_FALSE(EditCellAt(model, 200, 200, 480));
    model.MazeGrid[CellIndex({1, 6})] = CELL_OBSTACLE;
    EXPECT_FALSE(EditCellAt(model, 200, 200, 480));
    EXPECT_EQ(CELL_OBSTACLE, model.MazeGrid[CellIndex({1, 6})]);
  }
}

TEST(EditCellAt, LeavesWeightGridAlone) {
  Model model = FreshModel();
  model.WeightGrid.fill(9);
  EXPECT_TRUE(EditCellAt(model, 200, 200, 480));
  Grid nines;
  nines.fill(9);
  EXPECT_EQ(nines, model.WeightGrid);
}

TEST(ChooseMode, SwitchesBetweenTheEditModesOnlyWhileIdle) {
  Model model = FreshModel();
  ChooseMode(model, Mode::RemoveObstacle);
  EXPECT_EQ(Mode::RemoveObstacle, model.BoardMode);
  ChooseMode(model, Mode::PutObstacle);
  EXPECT_EQ(Mode::PutObstacle, model.BoardMode);

  // A radio button cannot start a run.
  ChooseMode(model, Mode::Running);
  EXPECT_EQ(Mode::PutObstacle, model.BoardMode);

  model.BoardMode = Mode::Running;
  ChooseMode(model, Mode::RemoveObstacle);
  EXPECT_EQ(Mode::Running, model.BoardMode);
  ChooseMode(model, Mode::PutObstacle);
  EXPECT_EQ(Mode::Running, model.BoardMode);
}

TEST(EditCell, FollowsTheMouseRuleForOneCell) {
  struct Case {
    const char* what;
    Mode mode;
    Cell cell;
    std::int32_t before;
    bool changed;
    std::int32_t after;
  };
  const Case cases[] = {
      {"put on a free cell", Mode::PutObstacle, {1, 0}, CELL_OPEN, true, CELL_OBSTACLE},
      {"put on an obstacle", Mode::PutObstacle, {1, 0}, CELL_OBSTACLE, false, CELL_OBSTACLE},
      {"remove an obstacle", Mode::RemoveObstacle, {15, 15}, CELL_OBSTACLE, true, CELL_OPEN},
      {"remove any other value", Mode::RemoveObstacle, {3, 3}, 7, true, CELL_OPEN},
      {"remove on a free cell", Mode::RemoveObstacle, {3, 3}, CELL_OPEN, false, CELL_OPEN},
      {"the goal", Mode::PutObstacle, GOAL_CELL, CELL_OPEN, false, CELL_OPEN},
      {"the start", Mode::RemoveObstacle, START_CELL, CELL_OBSTACLE, false, CELL_OBSTACLE},
      {"during a run", Mode::Running, {2, 2}, CELL_OPEN, false, CELL_OPEN},
  };
  for (const Case& c : cases) {
    Model model = FreshModel();
    model.BoardMode = c.mode;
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

TEST(DescribeCell, NamesTheRowTheColumnAndWhatTheCellHolds) {
  Model model = FreshModel();
  model.MazeGrid[CellIndex({5, 2})] = CELL_OBSTACLE;
  model.MazeGrid[CellIndex(GOAL_CELL)] = CELL_OBSTACLE;  // as a file may leave it
  model.RobotCell = {7, 7};
  struct Case {
    Cell cell;
    const char* text;
  };
  const Case cases[] = {
      {{0, 0}, "row 0, column 0: empty"},
      {{5, 2}, "row 2, column 5: obstacle"},
      {GOAL_CELL, "row 3, column 12: goal, obstacle"},
      {START_CELL, "row 15, column 0: start"},
      {{7, 7}, "row 7, column 7: empty, robot"},
      {{16, 0}, "row 0, column 16: off the board"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeCell(model, c.cell), c.text);
  model.RobotCell = START_CELL;
  EXPECT_EQ(DescribeCell(model, START_CELL), "row 15, column 0: start, robot");
}

}  // namespace
}  // namespace core
