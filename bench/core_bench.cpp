// Speed of the solver: one tick, whole runs, and the relaxation against a
// plain breadth-first search of the same grid.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/mazes.h"
#include "bench/side_by_side.h"
#include "core/board.h"
#include "core/built_in_robot.h"
#include "core/drive.h"
#include "core/flood.h"
#include "core/run.h"
#include "core/step.h"
#include "runner/sim.h"

namespace {

core::Model ModelWith(const core::Grid& maze) {
  core::Model model;
  core::InitialiseModel(model);
  model.MazeGrid = maze;
  return model;
}

core::Grid EmptyMaze() {
  core::Grid empty;
  empty.fill(core::CELL_OPEN);
  return empty;
}

// The floor: a breadth-first search from the goal over a map as
// ClearDistances leaves it, written the plain way, with a bounds test on
// every neighbour.
void BreadthFirst(core::Grid& weights) {
  std::array<std::int32_t, 256> queue{};
  std::size_t head = 0;
  std::size_t tail = 0;
  const std::int32_t goal = static_cast<std::int32_t>(core::CellIndex(core::GOAL_CELL));
  weights[static_cast<std::size_t>(goal)] = 0;
  queue[tail++] = goal;
  while (head < tail) {
    const std::int32_t cell = queue[head++];
    const std::int32_t x = cell / core::GRID_SIZE;
    const std::int32_t y = cell % core::GRID_SIZE;
    const std::int32_t next = weights[static_cast<std::size_t>(cell)] + 1;
    if (next >= core::CELL_OPEN) continue;
    const core::Cell around[] = {{x - 1, y}, {x + 1, y}, {x, y + 1}, {x, y - 1}};
    for (const core::Cell n : around) {
      if (!core::IsOnBoard(n)) continue;
      std::int32_t& value = weights[core::CellIndex(n)];
      if (value == core::CELL_OPEN) {
        value = next;
        queue[tail++] = static_cast<std::int32_t>(core::CellIndex(n));
      }
    }
  }
}

// The work measured beside the search, whose time is `bfs_ns`.
template <typename Measured, typename Searched>
void AgainstBreadthFirst(benchmark::State& state, Measured measured, Searched searched) {
  bench::SideBySide(state, "bfs_ns", measured, searched);
}

// The search as it is timed: on a copy, as the relaxation too works on a
// map it is handed.
void SearchCopyOf(const core::Grid& map) {
  core::Grid copy = map;
  BreadthFirst(copy);
  benchmark::DoNotOptimize(copy);
}

// A tick as the controller makes it, on a map that already knows every
// obstacle of the maze (the second pass of a run), robot at the start,
// beside a breadth-first search of the map the tick relaxes.
void Tick(benchmark::State& state, const core::Grid& maze) {
  core::Model model = ModelWith(maze);
  for (std::size_t i = 0; i < maze.size(); ++i) model.WeightGrid[i] = maze[i];
  core::ClearDistances(model.WeightGrid);
  const core::Grid relaxed_map = model.WeightGrid;
  AgainstBreadthFirst(
      state,
      [&model](std::size_t) {
        model.RobotCell = core::START_CELL;
        model.Heading = core::Direction::Up;
        core::SenseNeighbours(model.MazeGrid, model.RobotCell, model.WeightGrid);
        core::ClearDistances(model.WeightGrid);
        core::RelaxWeights(model.WeightGrid);
        benchmark::DoNotOptimize(
            core::SelectStep(model.WeightGrid, model.Heading, model.RobotCell));
        benchmark::ClobberMemory();
      },
      [&relaxed_map](std::size_t) { SearchCopyOf(relaxed_map); });
}

void BM_TickEmpty(benchmark::State& state) { Tick(state, EmptyMaze()); }
BENCHMARK(BM_TickEmpty)->UseManualTime();

void BM_TickSerpentine(benchmark::State& state) { Tick(state, bench::SerpentineMaze()); }
BENCHMARK(BM_TickSerpentine)->UseManualTime();

// The maps the relaxation is handed in every tick of a whole run: each tick
// leaves its sensed obstacles in WeightGrid, and clearing that gives back the
// tick's relaxation input.
std::vector<core::Grid> MapsOfARun(const core::Grid& maze) {
  core::Model model = ModelWith(maze);
  core::BuiltInRobot robot;
  core::Run run(model);
  run.Start(robot);
  std::vector<core::Grid> maps;
  core::DriveToEnd(run, runner::DEFAULT_MAX_TICKS, [&](std::int32_t, core::Cell) {
    maps.push_back(model.WeightGrid);
    core::ClearDistances(maps.back());
  });
  return maps;
}

// A whole two-pass run as the headless runner drives it, beside a
// breadth-first search of every map its ticks relax.
void WholeRun(benchmark::State& state, const core::Grid& maze) {
  const std::vector<core::Grid> maps = MapsOfARun(maze);
  std::uint64_t ticks = 0;
  bool completed = true;
  AgainstBreadthFirst(
      state,
      [&](std::size_t) {
        runner::RunRecord run;
        *run.model = ModelWith(maze);
        runner::DriveRun(run, runner::DEFAULT_MAX_TICKS);
        completed = completed && run.Completed();
        ticks = run.ticks;
        benchmark::DoNotOptimize(run);
      },
      [&maps](std::size_t) {
        for (const core::Grid& map : maps) SearchCopyOf(map);
      });
  if (!completed) state.SkipWithError("the run did not reach the goal twice");
  if (ticks != maps.size()) state.SkipWithError("the run and its maps differ in length");
  state.counters["ticks_per_run"] = static_cast<double>(ticks);
}

void BM_RunEmpty(benchmark::State& state) { WholeRun(state, EmptyMaze()); }
BENCHMARK(BM_RunEmpty)->UseManualTime();

void BM_RunSerpentine(benchmark::State& state) { WholeRun(state, bench::SerpentineMaze()); }
BENCHMARK(BM_RunSerpentine)->UseManualTime();

// The relaxation alone beside the search, each on a copy of the same cleared
// map: the serpentine maze, or one of 200 random solvable mazes with a
// quarter of the cells obstacles, all known, a different one each iteration.
// Checks first that both give the same maps.
void RelaxAgainstBreadthFirst(benchmark::State& state, std::vector<core::Grid> maps) {
  for (core::Grid& map : maps) {
    core::ClearDistances(map);
    core::Grid relaxed = map;
    core::Grid searched = map;
    core::RelaxWeights(relaxed);
    BreadthFirst(searched);
    if (relaxed != searched) {
      state.SkipWithError("relaxation and breadth-first search disagree");
      return;
    }
  }
  AgainstBreadthFirst(
      state,
      [&maps](std::size_t i) {
        core::Grid copy = maps[i % maps.size()];
        core::RelaxWeights(copy);
        benchmark::DoNotOptimize(copy);
      },
      [&maps](std::size_t i) { SearchCopyOf(maps[i % maps.size()]); });
}

std::vector<core::Grid> RandomMazes() {
  std::mt19937 random(7);
  std::vector<core::Grid> mazes;
  for (int i = 0; i < 200; ++i) mazes.push_back(bench::RandomSolvableMaze(random, 0.25));
  return mazes;
}

BENCHMARK_CAPTURE(RelaxAgainstBreadthFirst, serpentine, {bench::SerpentineMaze()})
    ->Name("BM_RelaxAgainstBreadthFirst/serpentine")
    ->UseManualTime();
BENCHMARK_CAPTURE(RelaxAgainstBreadthFirst, random, RandomMazes())
    ->Name("BM_RelaxAgainstBreadthFirst/random")
    ->UseManualTime();

}  // namespace
