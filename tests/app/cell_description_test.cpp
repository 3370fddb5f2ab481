// Tests of the words for a cell that the board gives assistive technology.
#include "app/cell_description.h"

#include <gtest/gtest.h>

#include "core/board.h"

namespace app {
namespace {

using core::Cell;
using core::CELL_OBSTACLE;
using core::CellIndex;
using core::GOAL_CELL;
using core::START_CELL;

TEST(DescribeCellTest, NamesTheRowTheColumnAndWhatTheCellHolds) {
  core::Model model{};
  core::InitialiseModel(model);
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
}  // namespace app
