// Tests of sensing, clearing and flood relaxation of the robot's map.
#include "core/flood.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <random>
#include <vector>

#include "core/board.h"

namespace core {
namespace {

Grid OpenMap() {
  Grid weights;
  weights.fill(CELL_OPEN);
  weights[CellIndex(GOAL_CELL)] = 0;
  return weights;
}

// The expected map, by breadth-first search from the goal through every cell
// that is not CELL_OBSTACLE: min(254, goal value + steps), 254 where the goal
// cannot be reached, obstacles and the goal as they were.
Grid ExpectedByBreadthFirst(const Grid& weights) {
  std::vector<std::int32_t> steps(weights.size(), -1);
  std::deque<Cell> queue{GOAL_CELL};
  steps[CellIndex(GOAL_CELL)] = 0;
  while (!queue.empty()) {
    const Cell c = queue.front();
    queue.pop_front();
    for (const Cell n : {Cell{c.x - 1, c.y}, Cell{c.x + 1, c.y}, Cell{c.x, c.y - 1}, Cell{c.x, c.y + 1}}) {
      if (IsOnBoard(n) && weights[CellIndex(n)] != CELL_OBSTACLE && steps[CellIndex(n)] < 0) {
        steps[CellIndex(n)] = steps[CellIndex(c)] + 1;
        queue.push_back(n);
      }
    }
  }
  Grid expected = weights;
  const std::int32_t goal_value = weights[CellIndex(GOAL_CELL)];
  for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      const Cell c{x, y};
      if (c == GOAL_CELL || weights[CellIndex(c)] == CELL_OBSTACLE) {
        continue;
      }
      const std::int32_t s = steps[CellIndex(c)];
      expected[CellIndex(c)] = s < 0 ? CELL_OPEN : std::min(CELL_OPEN, goal_value + s);
    }
  }
  return expected;
}

TEST(RelaxWeights, EmptyMapHoldsTheManhattanDistance) {
  Grid weights = OpenMap();
  RelaxWeights(weights);
  for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      EXPECT_EQ(std::abs(x - 12) + std::abs(y - 3), weights[CellIndex({x, y})]) << x << "," << y;
    }
  }
  EXPECT_EQ(24, weights[CellIndex(START_CELL)]);
}

TEST(RelaxWeights, GoalShutInByFourObstaclesLeavesEveryOtherCellOpen) {
  Grid weights = OpenMap();
  const Cell walls[] = {{11, 3}, {13, 3}, {12, 2}, {12, 4}};
  for (const Cell c : walls) {
    weights[CellIndex(c)] = CELL_OBSTACLE;
  }
  Grid expected;
  expected.fill(CELL_OPEN);
  expected[CellIndex(GOAL_CELL)] = 0;
  for (const Cell c : walls) {
    expected[CellIndex(c)] = CELL_OBSTACLE;
  }
  RelaxWeights(weights);
  EXPECT_EQ(expected, weights);
}

TEST(RelaxWeights, NeverChangesTheGoalOrAnObstacle) {
  Grid weights = OpenMap();
  weights[CellIndex(GOAL_CELL)] = CELL_OBSTACLE;
  weights[CellIndex({12, 4})] = CELL_OBSTACLE;
  weights[CellIndex({12, 5})] = 0;  // a second source of distances
  RelaxWeights(weights);
  EXPECT_EQ(CELL_OBSTACLE, weights[CellIndex(GOAL_CELL)]);
  EXPECT_EQ(CELL_OBSTACLE, weights[CellIndex({12, 4})]);
  // A goal holding 255 spreads nothing, so only the cell holding 0 does.
  EXPECT_EQ(1, weights[CellIndex({12, 6})]);
  EXPECT_EQ(2, weights[CellIndex({11, 4})]);
  EXPECT_EQ(5, weights[CellIndex({12, 2})]);  // around the obstacle and the goal
}

TEST(RelaxWeights, DistancesStopAt254) {
  // A goal holding 250 puts 251 to 253 in the three nearest rings; farther
  // cells would need 254 or more and stay open.
  Grid weights = OpenMap();
  weights[CellIndex(GOAL_CELL)] = 250;
  const Grid expected = ExpectedByBreadthFirst(weights);
  RelaxWeights(weights);
  EXPECT_EQ(expected, weights);
  EXPECT_EQ(253, weights[CellIndex({12, 6})]);
  EXPECT_EQ(CELL_OPEN, weights[CellIndex({12, 7})]);
}

// Random obstacle maps of several densities, against the breadth-first
// search: covers cells walled in by obstacles and edges, a walled-off goal,
// distances running against the sweep in every direction, and the cap.
TEST(RelaxWeights, MatchesBreadthFirstSearchOnRandomMaps) {
  int unreachable_seen = 0;
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 rng(seed);
    const double density = 0.05 * static_cast<double>(seed % 10);
    std::bernoulli_distribution obstacle(density);
    Grid weights = OpenMap();
    for (std::int32_t& value : weights) {
      if (obstacle(rng)) {
        value = CELL_OBSTACLE;
      }
    }
    weights[CellIndex(GOAL_CELL)] = seed % 7 == 0 ? 240 : 0;
    const Grid expected = ExpectedByBreadthFirst(weights);
    RelaxWeights(weights);
    ASSERT_EQ(expected, weights) << "seed " << seed;
    for (std::int32_t value : weights) {
      unreachable_seen += value == CELL_OPEN ? 1 : 0;
    }
  }
  EXPECT_GT(unreachable_seen, 0);  // the maps did exercise cells left open
}

TEST(RelaxWeights, WindingCorridorsAgainstTheSweep) {
  // Walls in every odd column with gaps alternating at the top and the
  // bottom: the path climbs up and runs left, against the sweep.
  Grid columns = OpenMap();
  for (std::int32_t x = 1; x < GRID_SIZE; x += 2) {
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      if (y != (x % 4 == 1 ? 0 : GRID_SIZE - 1)) {
        columns[CellIndex({x, y})] = CELL_OBSTACLE;
      }
    }
  }
  const Grid expected_columns = ExpectedByBreadthFirst(columns);
  RelaxWeights(columns);
  EXPECT_EQ(expected_columns, columns);
  // Six runs of 15 along columns 0 to 10, six hops of 2 through the gaps,
  // then 12 up column 12.
  EXPECT_EQ(15 * 6 + 2 * 6 + 12, columns[CellIndex(START_CELL)]);

  // The same turned across: walls in the even rows from 2, gaps alternating
  // at the right and the left edge.
  Grid rows = OpenMap();
  for (std::int32_t y = 2; y < GRID_SIZE; y += 2) {
    for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
      if (x != (y % 4 == 2 ? GRID_SIZE - 1 : 0)) {
        rows[CellIndex({x, y})] = CELL_OBSTACLE;
      }
    }
  }
  const Grid expected_rows = ExpectedByBreadthFirst(rows);
  RelaxWeights(rows);
  EXPECT_EQ(expected_rows, rows);
}

TEST(ClearDistances, KeepsObstaclesOpensTheRestAndZeroesTheGoal) {
  Grid weights = OpenMap();
  weights[CellIndex({5, 5})] = CELL_OBSTACLE;
  weights[CellIndex({6, 5})] = 7;
  weights[CellIndex({0, 0})] = 0;
  weights[CellIndex({15, 15})] = 253;
  weights[CellIndex(GOAL_CELL)] = CELL_OBSTACLE;
  ClearDistances(weights);
  Grid expected;
  expected.fill(CELL_OPEN);
  expected[CellIndex({5, 5})] = CELL_OBSTACLE;
  expected[CellIndex(GOAL_CELL)] = 0;
  EXPECT_EQ(expected, weights);
}

TEST(SenseNeighbours, RecordsOnlyTheObstaclesNextToTheRobot) {
  Model model{};
  InitialiseModel(model);
  model.MazeGrid[CellIndex({1, 15})] = CELL_OBSTACLE;
  model.MazeGrid[CellIndex({3, 15})] = CELL_OBSTACLE;
  const Grid maze = model.MazeGrid;
  Grid expected = model.WeightGrid;
  expected[CellIndex({1, 15})] = CELL_OBSTACLE;
  SenseNeighbours(model);
  EXPECT_EQ(expected, model.WeightGrid);
  EXPECT_EQ(maze, model.MazeGrid);

  // The unseen obstacle at (3, 15) is planned through like a free cell.
  ClearDistances(model.WeightGrid);
  RelaxWeights(model.WeightGrid);
  EXPECT_EQ(21, model.WeightGrid[CellIndex({3, 15})]);
  EXPECT_EQ(22, model.WeightGrid[CellIndex({2, 15})]);
}

TEST(SenseNeighbours, FreeNeighboursLeaveTheMapAsItWas) {
  Model model{};
  InitialiseModel(model);
  model.RobotCell = {6, 6};
  model.WeightGrid[CellIndex({5, 6})] = CELL_OBSTACLE;  // learnt earlier, since removed
  model.WeightGrid[CellIndex({7, 6})] = 9;
  model.WeightGrid[CellIndex({6, 5})] = 0;
  const Grid before = model.WeightGrid;
  SenseNeighbours(model);
  EXPECT_EQ(before, model.WeightGrid);
}

TEST(SenseNeighbours, NeitherSensesTheRobotsOwnCellNorTheDiagonals) {
  Model model{};
  InitialiseModel(model);
  model.MazeGrid.fill(CELL_OBSTACLE);
  model.RobotCell = {6, 6};
  Grid expected = model.WeightGrid;
  for (const Cell c : {Cell{5, 6}, Cell{7, 6}, Cell{6, 5}, Cell{6, 7}}) {
    expected[CellIndex(c)] = CELL_OBSTACLE;
  }
  SenseNeighbours(model);
  EXPECT_EQ(expected, model.WeightGrid);
}

TEST(SenseNeighbours, RobotOffTheBoardSensesOnlyItsOnBoardNeighbours) {
  struct Case {
    Cell robot;
    std::vector<Cell> sensed;
  };
  const Case cases[] = {
      {{-1, 15}, {{0, 15}}},
      {{16, 3}, {{15, 3}}},
      {{5, -1}, {{5, 0}}},
      {{5, 16}, {{5, 15}}},
      {{-1, -1}, {}},
      {{-5, 40}, {}},
  };
  for (const Case& c : cases) {
    Model model{};
    InitialiseModel(model);
    model.MazeGrid.fill(CELL_OBSTACLE);
    model.RobotCell = c.robot;
    Grid expected = model.WeightGrid;
    for (const Cell s : c.sensed) {
      expected[CellIndex(s)] = CELL_OBSTACLE;
    }
    SenseNeighbours(model);
    EXPECT_EQ(expected, model.WeightGrid) << c.robot.x << "," << c.robot.y;
  }
}

}  // namespace
}  // namespace core
