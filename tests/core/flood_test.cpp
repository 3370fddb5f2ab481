// Tests of sensing, clearing and flood relaxation of the robot's map.
#include "core/flood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/board.h"
#include "core/built_in_robot.h"
#include "core/run.h"
#include "core/step.h"
#include "tests/support/maze_text.h"

namespace core {
namespace {

using test_support::OpenGrid;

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
    for (const Cell n :
         {Cell{c.x - 1, c.y}, Cell{c.x + 1, c.y}, Cell{c.x, c.y - 1}, Cell{c.x, c.y + 1}}) {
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

// The relaxation as the program first did it, written plainly: sweep the rows
// top to bottom, each row left to right, lowering every cell other than the
// goal and the obstacles in place to one more than its smallest neighbour
// (255 off the board), until a sweep changes nothing. RelaxWeights must leave
// exactly what this leaves, whatever 0 to 255 the map holds.
void RelaxBySweeps(Grid& weights) {
  // framed[y + 1][x + 1] is cell (x, y); the frame holds 255.
  std::int32_t framed[GRID_SIZE + 2][GRID_SIZE + 2];
  for (auto& row : framed) {
    std::fill(std::begin(row), std::end(row), CELL_OBSTACLE);
  }
  for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      framed[y + 1][x + 1] = weights[CellIndex({x, y})];
    }
  }
  bool changed = true;
  while (changed) {
    changed = false;
    for (std::int32_t y = 1; y <= GRID_SIZE; ++y) {
      for (std::int32_t x = 1; x <= GRID_SIZE; ++x) {
        std::int32_t& value = framed[y][x];
        if ((x - 1 == GOAL_CELL.x && y - 1 == GOAL_CELL.y) || value == CELL_OBSTACLE) {
          continue;
        }
        const std::int32_t m = std::min(std::min(framed[y][x - 1], framed[y][x + 1]),
                                        std::min(framed[y + 1][x], framed[y - 1][x]));
        if (m != CELL_OBSTACLE && value > m + 1) {
          value = m + 1;
          changed = true;
        }
      }
    }
  }
  for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      weights[CellIndex({x, y})] = framed[y + 1][x + 1];
    }
  }
}

// Seeded draws from the raw output of std::mt19937, mapped here rather than
// by the library's distributions, so a seed makes the same maps everywhere.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : rng_(seed) {}
  // A number from 0 to n - 1.
  std::int32_t Below(std::int32_t n) {
    return static_cast<std::int32_t>(
        (static_cast<std::uint64_t>(rng_()) * static_cast<std::uint64_t>(n)) >> 32);
  }
  bool Percent(std::int32_t chance) { return Below(100) < chance; }

 private:
  std::mt19937 rng_;
};

Grid Filled(std::int32_t value) {
  Grid weights;
  weights.fill(value);
  return weights;
}

// A hand-made map: `fill` everywhere, then the listed cells, then the goal.
struct MapCase {
  const char* what;
  std::int32_t fill;
  std::int32_t goal;
  std::vector<std::pair<Cell, std::int32_t>> cells;
};

std::vector<std::pair<Cell, std::int32_t>> Line(Cell from, Cell to, std::int32_t value) {
  std::vector<std::pair<Cell, std::int32_t>> cells;
  for (std::int32_t x = std::min(from.x, to.x); x <= std::max(from.x, to.x); ++x) {
    for (std::int32_t y = std::min(from.y, to.y); y <= std::max(from.y, to.y); ++y) {
      cells.push_back({{x, y}, value});
    }
  }
  return cells;
}

template <typename... Lists>
std::vector<std::pair<Cell, std::int32_t>> Joined(Lists... lists) {
  std::vector<std::pair<Cell, std::int32_t>> cells;
  (cells.insert(cells.end(), lists.begin(), lists.end()), ...);
  return cells;
}

std::vector<std::pair<Cell, std::int32_t>> Serpentine() {
  std::vector<std::pair<Cell, std::int32_t>> cells;
  for (std::int32_t x = 1; x < GRID_SIZE; x += 2) {
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      if (y != (x % 4 == 1 ? 0 : GRID_SIZE - 1)) {
        cells.push_back({{x, y}, CELL_OBSTACLE});
      }
    }
  }
  return cells;
}

const MapCase HAND_MADE_MAPS[] = {
    // As ClearDistances leaves the maps of a run.
    {"open map", CELL_OPEN, 0, {}},
    {"goal shut in by four obstacles", CELL_OPEN, 0,
     Joined(Line({11, 3}, {11, 3}, 255), Line({13, 3}, {13, 3}, 255), Line({12, 2}, {12, 2}, 255),
            Line({12, 4}, {12, 4}, 255))},
    {"winding columns", CELL_OPEN, 0, Serpentine()},
    {"a wall across the board with one gap at the far left", CELL_OPEN, 0,
     Line({1, 8}, {15, 8}, 255)},
    {"obstacles in the four corners and along the bottom edge", CELL_OPEN, 0,
     Joined(Line({0, 0}, {0, 0}, 255), Line({15, 0}, {15, 0}, 255), Line({15, 15}, {15, 15}, 255),
            Line({0, 15}, {10, 15}, 255))},
    {"a pocket walled in by obstacles and the corner", CELL_OPEN, 0,
     Joined(Line({4, 0}, {4, 4}, 255), Line({0, 4}, {3, 4}, 255))},
    {"every cell an obstacle but the goal", CELL_OBSTACLE, 0, {}},
    // The goal's own value, whatever it holds, is kept and spreads.
    {"goal holding 255 spreads nothing; a free 0 below it does", CELL_OPEN, CELL_OBSTACLE,
     Joined(Line({12, 4}, {12, 4}, 255), Line({12, 5}, {12, 5}, 0))},
    {"goal holding 254 spreads nothing", CELL_OPEN, CELL_OPEN, {}},
    {"goal holding 253: the neighbours would get 254", CELL_OPEN, 253, {}},
    {"goal holding 250: distances stop below 254", CELL_OPEN, 250, {}},
    {"goal holding 10 beside a free 0: the goal is never lowered nor passed through", CELL_OPEN, 10,
     Line({11, 3}, {11, 3}, 0)},
    // Values left in the free cells bound them and spread like the goal's.
    {"stale small values far from the goal", CELL_OPEN, 0,
     Joined(Line({0, 15}, {0, 15}, 0), Line({15, 15}, {15, 15}, 3), Line({5, 0}, {5, 0}, 253))},
    {"stale values above the true distances", 100, 0, {}},
    {"a stale 252 stored before the goal: the sources must be taken up in order", CELL_OPEN, 0,
     Line({0, 0}, {0, 0}, 252)},
    {"every cell 0", 0, 0, {}},
    {"every cell 1, goal 0", 1, 0, {}},
    {"a walled-in pocket spreads its own value inside", CELL_OPEN, 0,
     Joined(Line({4, 0}, {4, 4}, 255), Line({0, 4}, {3, 4}, 255), Line({0, 0}, {0, 0}, 7))},
    {"small values behind the winding columns", CELL_OPEN, 0,
     Joined(Serpentine(), Line({0, 0}, {0, 15}, 20), Line({14, 15}, {14, 15}, 0))},
};

TEST(RelaxWeights, LeavesWhatTheSweepsLeaveOnHandMadeMaps) {
  for (const MapCase& c : HAND_MADE_MAPS) {
    Grid weights = Filled(c.fill);
    for (const auto& [cell, value] : c.cells) {
      weights[CellIndex(cell)] = value;
    }
    weights[CellIndex(GOAL_CELL)] = c.goal;
    Grid expected = weights;
    RelaxBySweeps(expected);
    RelaxWeights(weights);
    EXPECT_EQ(expected, weights) << c.what;
  }
}

// Random maps over the whole range the map may hold: obstacles, open cells,
// values of any size below 254 in any cell, the goal included.
TEST(RelaxWeights, LeavesWhatTheSweepsLeaveOnRandomMaps) {
  for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
    Draw draw(seed);
    const std::int32_t obstacles = draw.Below(60);
    const std::int32_t values = draw.Below(4) == 0 ? 100 : draw.Below(10);
    Grid weights;
    for (std::int32_t& value : weights) {
      if (draw.Percent(obstacles)) {
        value = CELL_OBSTACLE;
      } else if (draw.Percent(values)) {
        value = draw.Percent(50) ? draw.Below(254) : 240 + draw.Below(14);  // or near the cap
      } else {
        value = CELL_OPEN;
      }
    }
    if (draw.Percent(80)) {
      weights[CellIndex(GOAL_CELL)] = draw.Percent(50) ? 0 : draw.Below(256);
    }
    Grid expected = weights;
    RelaxBySweeps(expected);
    RelaxWeights(weights);
    ASSERT_EQ(expected, weights) << "seed " << seed;
  }
}

Grid RandomMaze(Draw& draw, std::int32_t density) {
  Grid maze = Filled(CELL_OPEN);
  for (std::int32_t& value : maze) {
    if (draw.Percent(density)) {
      value = CELL_OBSTACLE;
    }
  }
  // A loaded maze may block the start or the goal; most leave them free.
  if (draw.Percent(90)) {
    maze[CellIndex(START_CELL)] = CELL_OPEN;
    maze[CellIndex(GOAL_CELL)] = CELL_OPEN;
  }
  return maze;
}

// Whole runs on random mazes through the run. Before each tick the
// relaxation's input is made on a copy by the tick's own first two steps; the
// sweeps relax it, and the tick must leave that map and step on it. Some
// mazes are replaced during the run, as a load would, and a run whose goal
// cannot be reached is cut off.
TEST(RelaxWeights, EveryTickOfWholeRunsMatchesTheSweeps) {
#ifdef NDEBUG
  constexpr int MAZES = 2000;
#else
  constexpr int MAZES = 300;  // unoptimised and sanitized, a tick costs some 40 times more
#endif
  constexpr int MAX_TICKS = 100;
  int ticks = 0;
  int completed = 0;
  for (std::uint32_t seed = 1; seed <= MAZES; ++seed) {
    Draw draw(seed);
    Model model{};
    InitialiseModel(model);
    model.MazeGrid = RandomMaze(draw, draw.Below(45));
    const int reload_at = draw.Percent(20) ? draw.Below(60) : -1;
    BuiltInRobot robot;
    core::Run run(model);
    run.Start(robot);
    Grid input{};
    Grid expected{};
    bool done = false;
    for (int tick = 0; tick < MAX_TICKS && !done; ++tick, ++ticks) {
      if (tick == reload_at) {
        model.MazeGrid = RandomMaze(draw, draw.Below(45));
      }
      Model probe = model;
      SenseNeighbours(probe.MazeGrid, probe.RobotCell, probe.WeightGrid);
      ClearDistances(probe.WeightGrid);
      // Most ticks learn nothing new and hand the relaxation what the tick
      // before did; the sweeps' answer to that is known.
      if (probe.WeightGrid != input) {
        input = probe.WeightGrid;
        // What the program hands the relaxation lies in 0 to 255.
        ASSERT_TRUE(std::all_of(input.begin(), input.end(),
                                [](std::int32_t v) { return v >= 0 && v <= CELL_OBSTACLE; }));
        expected = input;
        RelaxBySweeps(expected);
      }
      const Cell step = SelectStep(expected, probe.Heading, probe.RobotCell);

      const RunEvent event = run.Tick();
      ASSERT_EQ(expected, model.WeightGrid) << "seed " << seed << " tick " << tick;
      ASSERT_EQ(step, model.RobotCell) << "seed " << seed << " tick " << tick;
      if (event == RunEvent::FirstPassDone) run.BeginSecondPass();
      done = event == RunEvent::RunDone;
    }
    completed += done ? 1 : 0;
  }
  // The mazes made both finished runs and runs that had to be cut off.
  EXPECT_GT(completed, MAZES / 2);
  EXPECT_LT(completed, MAZES);
  EXPECT_GT(ticks, MAZES * 40);
}

TEST(RelaxWeights, EmptyMapHoldsTheManhattanDistance) {
  Grid weights = OpenGrid();
  RelaxWeights(weights);
  for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      EXPECT_EQ(std::abs(x - 12) + std::abs(y - 3), weights[CellIndex({x, y})]) << x << "," << y;
    }
  }
  EXPECT_EQ(24, weights[CellIndex(START_CELL)]);
}

TEST(RelaxWeights, GoalShutInByFourObstaclesLeavesEveryOtherCellOpen) {
  Grid weights = OpenGrid();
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
  Grid weights = OpenGrid();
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
  Grid weights = OpenGrid();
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
    Grid weights = OpenGrid();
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
  Grid columns = OpenGrid();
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
  Grid rows = OpenGrid();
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

// The whole flood of a tick, the oracle of RelaxAroundNewObstacles.
Grid WholeFlood(Grid weights) {
  ClearDistances(weights);
  RelaxWeights(weights);
  return weights;
}

// The map a tick leaves when the robot knows the obstacles of `known`.
Grid SettledMap(const std::vector<std::pair<Cell, std::int32_t>>& known) {
  Grid weights = OpenGrid();
  for (const auto& [cell, value] : known) {
    weights[CellIndex(cell)] = value;
  }
  return WholeFlood(weights);
}

// Makes `cells` obstacles of the settled map `before`, then brings it up to
// date both ways; true when the way from the obstacles gave the whole flood's
// map. `changed` counts the cells other than the new obstacles whose value
// changed.
::testing::AssertionResult SameAsWholeFlood(const Grid& before, const std::vector<Cell>& cells,
                                            int* changed = nullptr) {
  Grid weights = before;
  for (const Cell c : cells) {
    if (IsOnBoard(c)) {
      weights[CellIndex(c)] = CELL_OBSTACLE;
    }
  }
  const Grid expected = WholeFlood(weights);
  RelaxAroundNewObstacles(weights, cells);
  if (changed != nullptr) {
    for (std::size_t i = 0; i < weights.size(); ++i) {
      *changed += before[i] != expected[i] && expected[i] != CELL_OBSTACLE ? 1 : 0;
    }
  }
  if (weights == expected) {
    return ::testing::AssertionSuccess();
  }
  std::string cells_text;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] != expected[i]) {
      cells_text += " (" + std::to_string(i / GRID_SIZE) + "," + std::to_string(i % GRID_SIZE) +
                    "): " + std::to_string(weights[i]) + " not " + std::to_string(expected[i]);
    }
  }
  return ::testing::AssertionFailure() << "differs at" << cells_text;
}

std::vector<Cell> CellsOf(const std::vector<std::pair<Cell, std::int32_t>>& cells) {
  std::vector<Cell> list;
  for (const auto& [cell, value] : cells) {
    list.push_back(cell);
  }
  return list;
}

struct NewObstacleCase {
  const char* what;
  std::vector<std::pair<Cell, std::int32_t>> known;  // obstacles learnt before
  std::vector<Cell> new_obstacles;
  int changed;  // cells whose distance the new obstacles change
};

TEST(RelaxAroundNewObstacles, GivesTheWholeFloodsMapOnHandMadeMaps) {
  const std::vector<NewObstacleCase> cases = {
      {"none", {}, {}, 0},
      {"none, on the winding columns", Serpentine(), {}, 0},
      // Sensing writes 255 on the goal; only the clear puts 0 back.
      {"on the goal", {}, {GOAL_CELL}, 0},
      {"on the goal and beside it", {}, {GOAL_CELL, {12, 4}}, 11},
      // Every cell loses its way at once and is left open.
      {"the goal's four neighbours at once", {}, {{11, 3}, {13, 3}, {12, 2}, {12, 4}}, 251},
      // Column 12 below it now goes round: two steps more for each.
      {"straight below the goal", {}, {{12, 8}}, 7},
      // Every cell that went through it has another way as short.
      {"beside the shortest ways", {}, {{10, 5}}, 0},
      // The robot at (5, 10) shut in by its four neighbours, and (4, 11)
      // behind two of them goes round.
      {"a cell walled in", {}, {{4, 10}, {6, 10}, {5, 9}, {5, 11}}, 2},
      {"the gap of the wall left of the goal: columns 0 to 10 walled off",
       Serpentine(),
       {{11, 15}},
       101},
      {"the gap of the first wall: column 0 walled off", Serpentine(), {{1, 0}}, 16},
      {"across a winding corridor: the cells behind it walled off", Serpentine(), {{4, 7}}, 42},
      {"the one gap of a wall across the board", Line({1, 8}, {15, 8}, 255), {{0, 8}}, 112},
      // Row 3 left of (7, 3) and (12, 0) above (12, 1) go round.
      {"far apart at once", {}, {{0, 0}, {15, 15}, {12, 1}, {7, 3}}, 8},
      {"a cell listed twice, one known already, one off the board",
       Line({1, 8}, {15, 8}, 255),
       {{0, 8}, {0, 8}, {5, 8}, {-1, 3}, {16, 16}},
       112},
      // More than it floods around: the whole board is flooded.
      {"rows 8 to 12 at once: the rows below walled off",
       {},
       CellsOf(Line({0, 8}, {15, 12}, 255)),
       48},
  };
  for (const NewObstacleCase& c : cases) {
    int changed = 0;
    EXPECT_TRUE(SameAsWholeFlood(SettledMap(c.known), c.new_obstacles, &changed)) << c.what;
    EXPECT_EQ(changed, c.changed) << c.what;
  }
}

// Random settled maps and random new obstacles: around one cell as sensing
// finds them, or anywhere, among them the goal, known obstacles and cells
// listed twice.
TEST(RelaxAroundNewObstacles, GivesTheWholeFloodsMapOnRandomMaps) {
  int changed = 0;
  int on_goal = 0;
  for (std::uint32_t seed = 1; seed <= 5000; ++seed) {
    Draw draw(seed);
    const std::int32_t density = draw.Below(50);
    Grid weights = OpenGrid();
    for (std::int32_t& value : weights) {
      value = draw.Percent(density) ? CELL_OBSTACLE : CELL_OPEN;
    }
    const Grid before = WholeFlood(weights);
    std::vector<Cell> cells;
    if (draw.Percent(50)) {
      const Cell robot{draw.Below(GRID_SIZE), draw.Below(GRID_SIZE)};
      for (const Cell n : {Cell{robot.x - 1, robot.y}, Cell{robot.x + 1, robot.y},
                           Cell{robot.x, robot.y - 1}, Cell{robot.x, robot.y + 1}}) {
        if (IsOnBoard(n) && draw.Percent(60)) {
          cells.push_back(n);
        }
      }
    } else {
      for (std::int32_t k = draw.Below(9); k > 0; --k) {
        cells.push_back({draw.Below(GRID_SIZE), draw.Below(GRID_SIZE)});
      }
    }
    if (draw.Percent(10)) {
      cells.push_back(GOAL_CELL);
    }
    on_goal += std::count(cells.begin(), cells.end(), GOAL_CELL) > 0 ? 1 : 0;
    ASSERT_TRUE(SameAsWholeFlood(before, cells, &changed)) << "seed " << seed;
  }
  EXPECT_GT(changed, 5000);
  EXPECT_GT(on_goal, 250);
}

// The robot's map through whole runs on random mazes, both passes, with its
// own tick loop: one map flooded whole in every tick, the other flooded whole
// in the first tick and then only from the obstacles each tick senses. Some
// mazes are replaced during the run, as a load would, and a few put
// obstacles on the start or the goal.
TEST(RelaxAroundNewObstacles, GivesTheWholeFloodsMapInEveryTickOfRandomRuns) {
#ifdef NDEBUG
  constexpr int MAZES = 3000;
#else
  constexpr int MAZES = 400;
#endif
  constexpr int MAX_TICKS = 300;
  int learning_ticks = 0;
  int goal_sensed = 0;
  int shut_in = 0;
  int completed = 0;
  for (std::uint32_t seed = 1; seed <= MAZES; ++seed) {
    Draw draw(seed);
    Model whole{};
    whole.MazeGrid = RandomMaze(draw, draw.Below(45));
    whole.WeightGrid.fill(CELL_OPEN);
    whole.WeightGrid[CellIndex(GOAL_CELL)] = 0;
    whole.RobotCell = START_CELL;
    whole.Heading = Direction::Up;
    Model around = whole;
    const int reload_at = draw.Percent(20) ? draw.Below(60) : -1;
    int passes = 0;
    for (int tick = 0; tick < MAX_TICKS && passes < 2; ++tick) {
      if (tick == reload_at) {
        whole.MazeGrid = around.MazeGrid = RandomMaze(draw, draw.Below(45));
      }
      SenseNeighbours(whole.MazeGrid, whole.RobotCell, whole.WeightGrid);
      ClearDistances(whole.WeightGrid);
      RelaxWeights(whole.WeightGrid);
      const SensedObstacles sensed =
          SenseNewObstacles(around.MazeGrid, around.RobotCell, around.WeightGrid);
      if (tick == 0) {
        ClearDistances(around.WeightGrid);
        RelaxWeights(around.WeightGrid);
      } else {
        RelaxAroundNewObstacles(around.WeightGrid, sensed.Cells());
      }
      ASSERT_EQ(whole.WeightGrid, around.WeightGrid) << "seed " << seed << " tick " << tick;
      learning_ticks += sensed.count > 0 ? 1 : 0;
      const auto cells = sensed.Cells();
      goal_sensed += std::find(cells.begin(), cells.end(), GOAL_CELL) != cells.end() ? 1 : 0;
      const bool in_board = IsOnBoard(whole.RobotCell);
      shut_in += in_board && whole.WeightGrid[CellIndex(whole.RobotCell)] == CELL_OPEN ? 1 : 0;

      whole.RobotCell = SelectStep(whole.WeightGrid, whole.Heading, whole.RobotCell);
      if (whole.RobotCell == GOAL_CELL) {
        ++passes;
        whole.RobotCell = START_CELL;
        whole.Heading = Direction::Up;
      }
      around.RobotCell = whole.RobotCell;
      around.Heading = whole.Heading;
    }
    completed += passes == 2 ? 1 : 0;
  }
  // The runs learnt, finished, got shut in and sensed the goal as an obstacle.
  EXPECT_GT(learning_ticks, MAZES * 5);
  EXPECT_GT(completed, MAZES / 2);
  EXPECT_LT(completed, MAZES);
  EXPECT_GT(shut_in, 0);
  EXPECT_GT(goal_sensed, 0);
}

TEST(SenseNewObstacles, WritesWhatSenseNeighboursWritesAndNamesTheNewCells) {
  Model model{};
  model.MazeGrid.fill(CELL_OPEN);
  model.WeightGrid.fill(CELL_OPEN);
  model.RobotCell = {6, 6};
  for (const Cell c : {Cell{5, 6}, Cell{6, 5}, Cell{6, 7}, Cell{7, 7}}) {
    model.MazeGrid[CellIndex(c)] = CELL_OBSTACLE;
  }
  model.WeightGrid[CellIndex({6, 5})] = CELL_OBSTACLE;  // known already
  Model sensed_whole = model;
  SenseNeighbours(sensed_whole.MazeGrid, sensed_whole.RobotCell, sensed_whole.WeightGrid);
  const SensedObstacles sensed =
      SenseNewObstacles(model.MazeGrid, model.RobotCell, model.WeightGrid);
  EXPECT_EQ(sensed_whole.WeightGrid, model.WeightGrid);
  const std::vector<Cell> expected{{5, 6}, {6, 7}};  // left, then down
  EXPECT_EQ(std::vector<Cell>(sensed.Cells().begin(), sensed.Cells().end()), expected);
  EXPECT_EQ(SenseNewObstacles(model.MazeGrid, model.RobotCell, model.WeightGrid).count,
            0u);  // nothing new the second time

  model.RobotCell = {-1, 6};  // off the board: only (0, 6) is sensed
  model.MazeGrid[CellIndex({0, 6})] = CELL_OBSTACLE;
  const SensedObstacles off_board =
      SenseNewObstacles(model.MazeGrid, model.RobotCell, model.WeightGrid);
  ASSERT_EQ(off_board.count, 1u);
  EXPECT_EQ(off_board.cells[0], (Cell{0, 6}));
}

TEST(ClearDistances, KeepsObstaclesOpensTheRestAndZeroesTheGoal) {
  Grid weights = OpenGrid();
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
  SenseNeighbours(model.MazeGrid, model.RobotCell, model.WeightGrid);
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
  SenseNeighbours(model.MazeGrid, model.RobotCell, model.WeightGrid);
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
  SenseNeighbours(model.MazeGrid, model.RobotCell, model.WeightGrid);
  EXPECT_EQ(expected, model.WeightGrid);
}

TEST(SenseNeighbours, RobotOffTheBoardSensesOnlyItsOnBoardNeighbours) {
  struct Case {
    Cell robot;
    std::vector<Cell> sensed;
  };
  const Case cases[] = {
      {{-1, 15}, {{0, 15}}}, {{16, 3}, {{15, 3}}}, {{5, -1}, {{5, 0}}},
      {{5, 16}, {{5, 15}}},  {{-1, -1}, {}},       {{-5, 40}, {}},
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
    SenseNeighbours(model.MazeGrid, model.RobotCell, model.WeightGrid);
    EXPECT_EQ(expected, model.WeightGrid) << c.robot.x << "," << c.robot.y;
  }
}

}  // namespace
}  // namespace core
