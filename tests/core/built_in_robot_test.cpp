// The built-in robot against the robot that senses, clears and floods on
// every tick: tick for tick the same map, the same cell and the same heading,
// though it floods only when its sensing learnt something.
#include "core/built_in_robot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "core/board.h"
#include "core/maze_generator.h"
#include "core/run.h"
#include "tests/support/flood_every_tick.h"

namespace core {
namespace {

using test_support::FloodEveryTick;

struct Twin {
  explicit Twin(const Grid& maze) {
    for (Model* model : {&fast, &oracle}) {
      InitialiseModel(*model);
      model->MazeGrid = maze;
    }
    fast_run.Start(robot);
    oracle_run.Start(flooding);
  }

  // One tick of both; empty when they agree, else what differs.
  std::string Tick() {
    const RunEvent a = fast_run.Tick();
    const RunEvent b = oracle_run.Tick();
    if (a == RunEvent::FirstPassDone) fast_run.BeginSecondPass();
    if (b == RunEvent::FirstPassDone) oracle_run.BeginSecondPass();
    if (a != b) return "the events differ";
    if (fast.WeightGrid != oracle.WeightGrid) return "the maps differ";
    if (fast.RobotCell != oracle.RobotCell || fast.Heading != oracle.Heading)
      return "the steps differ";
    done = a == RunEvent::RunDone;
    return "";
  }

  // Both see the same maze, as a load during the run makes it.
  void Load(const Grid& maze) {
    fast.MazeGrid = maze;
    oracle.MazeGrid = maze;
  }

  Model fast{};
  Model oracle{};
  BuiltInRobot robot;
  FloodEveryTick flooding;
  core::Run fast_run{fast};
  core::Run oracle_run{oracle};
  bool done = false;
};

// Runs the twins to the end of the run or `max_ticks`, loading `reload` at
// tick `reload_at`; the first disagreement, or empty.
std::string Compare(const Grid& maze, int max_ticks, int reload_at = -1, const Grid& reload = {}) {
  Twin twin(maze);
  for (int tick = 0; tick < max_ticks && !twin.done; ++tick) {
    if (tick == reload_at) twin.Load(reload);
    if (std::string why = twin.Tick(); !why.empty())
      return why + " at tick " + std::to_string(tick);
  }
  return "";
}

Grid Open() {
  Grid maze;
  maze.fill(CELL_OPEN);
  return maze;
}

Grid With(Grid maze, std::initializer_list<Cell> obstacles) {
  for (const Cell c : obstacles) maze[CellIndex(c)] = CELL_OBSTACLE;
  return maze;
}

// Walls in the odd columns with one gap each, alternately at the top and
// the bottom: the longest winding way.
Grid Serpentine() {
  Grid maze = Open();
  for (std::int32_t x = 1; x <= 13; x += 2) {
    const std::int32_t gap = (x / 2) % 2 == 0 ? 0 : GRID_SIZE - 1;
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      if (y != gap) maze[CellIndex({x, y})] = CELL_OBSTACLE;
    }
  }
  return maze;
}

TEST(BuiltInRobot, EveryTickMatchesAWholeFloodOnHandMadeMazes) {
  const struct {
    const char* what;
    Grid maze;
  } cases[] = {
      {"an empty board", Open()},
      {"the serpentine", Serpentine()},
      {"a start shut in on all sides", With(Open(), {{1, 15}, {0, 14}})},
      {"an obstacle on the start", With(Open(), {START_CELL})},
      {"an obstacle on the goal", With(Open(), {GOAL_CELL})},
      {"a goal walled off", With(Open(), {{11, 3}, {13, 3}, {12, 2}, {12, 4}})},
      {"a goal walled off with an obstacle on it",
       With(Open(), {GOAL_CELL, {11, 3}, {13, 3}, {12, 2}, {12, 4}})},
  };
  for (const auto& c : cases) EXPECT_EQ(Compare(c.maze, 3000), "") << c.what;
}

TEST(BuiltInRobot, EveryTickMatchesAWholeFloodOnSeededRandomMazes) {
#ifdef NDEBUG
  constexpr std::uint32_t MAZES = 3000;
#else
  constexpr std::uint32_t MAZES = 400;  // unoptimised and sanitized
#endif
  for (std::uint32_t seed = 1; seed <= MAZES; ++seed) {
    std::mt19937 draw(seed);
    const double density = std::uniform_real_distribution<double>(0.05, 0.45)(draw);
    Grid maze = seed % 3 == 0 ? GenerateMaze(MazeKind::Corridors, seed)
                              : GenerateMaze(MazeKind::Scatter, seed, density);
    // Files a user made by hand may block the start or the goal.
    if (seed % 7 == 0) maze[CellIndex(START_CELL)] = CELL_OBSTACLE;
    if (seed % 11 == 0) maze[CellIndex(GOAL_CELL)] = CELL_OBSTACLE;
    // Some are replaced during the run, as a load would.
    const int reload_at = seed % 5 == 0 ? static_cast<int>(seed % 60) : -1;
    const Grid reload = GenerateMaze(MazeKind::Scatter, seed + 1000000, density);
    ASSERT_EQ(Compare(maze, 1000, reload_at, reload), "") << "seed " << seed;
  }
}

}  // namespace
}  // namespace core
