// Speed of the solver: one tick, whole runs, and the relaxation against a
// plain breadth-first search of the same grid.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>

#include "bench/mazes.h"
#include "core/board.h"
#include "core/flood.h"
#include "core/step.h"
#include "tools/sim.h"

namespace {

core::Model ModelWith(const core::Grid& maze) {
  core::Model model;
  core::InitialiseModel(model);
  model.MazeGrid = maze;
  return model;
}

// A tick as the controller makes it, on a map that already knows every
// obstacle of the maze (the second pass of a run), robot at the start.
void Tick(benchmark::State& state, const core::Grid& maze) {
  core::Model model = ModelWith(maze);
  for (std::size_t i = 0; i < maze.size(); ++i) model.WeightGrid[i] = maze[i];
  model.WeightGrid[core::CellIndex(core::GOAL_CELL)] = 0;
  for (auto _ : state) {
    model.RobotCell = core::START_CELL;
    model.Heading = core::Direction::Up;
    core::SenseNeighbours(model);
    core::ClearDistances(model.WeightGrid);
    core::RelaxWeights(model.WeightGrid);
    benchmark::DoNotOptimize(core::SelectStep(model.WeightGrid, model.Heading, model.RobotCell));
    benchmark::ClobberMemory();
  }
}

void BM_TickEmpty(benchmark::State& state) {
  core::Grid empty;
  empty.fill(core::CELL_OPEN);
  Tick(state, empty);
}
BENCHMARK(BM_TickEmpty);

void BM_TickSerpentine(benchmark::State& state) { Tick(state, bench::SerpentineMaze()); }
BENCHMARK(BM_TickSerpentine);

// A whole two-pass run as the headless runner drives it.
void WholeRun(benchmark::State& state, const core::Grid& maze) {
  std::int64_t ticks = 0;
  for (auto _ : state) {
    sim::MazeRun run;
    run.model = ModelWith(maze);
    sim::DriveRun(run, sim::DEFAULT_MAX_TICKS);
    if (!run.completed) state.SkipWithError("the run did not reach the goal twice");
    ticks += static_cast<std::int64_t>(run.ticks);
    benchmark::DoNotOptimize(run);
  }
  state.counters["ticks_per_run"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
}

void BM_RunEmpty(benchmark::State& state) {
  core::Grid empty;
  empty.fill(core::CELL_OPEN);
  WholeRun(state, empty);
}
BENCHMARK(BM_RunEmpty);

void BM_RunSerpentine(benchmark::State& state) { WholeRun(state, bench::SerpentineMaze()); }
BENCHMARK(BM_RunSerpentine);

// The floor: a breadth-first search from the goal over the same grid gives
// the same distances in one pass over each cell.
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

void BM_RelaxAgainstBreadthFirst(benchmark::State& state) {
  core::Grid cleared = bench::SerpentineMaze();
  core::ClearDistances(cleared);
  using Clock = std::chrono::steady_clock;
  Clock::duration relax{};
  Clock::duration bfs{};
  for (auto _ : state) {
    core::Grid a = cleared;
    const auto t0 = Clock::now();
    core::RelaxWeights(a);
    benchmark::DoNotOptimize(a);
    const auto t1 = Clock::now();
    core::Grid b = cleared;
    BreadthFirst(b);
    benchmark::DoNotOptimize(b);
    const auto t2 = Clock::now();
    relax += t1 - t0;
    bfs += t2 - t1;
    if (a != b) state.SkipWithError("relaxation and breadth-first search disagree");
  }
  const auto ns = [](Clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
  };
  state.counters["relax_ns"] = benchmark::Counter(ns(relax), benchmark::Counter::kAvgIterations);
  state.counters["bfs_ns"] = benchmark::Counter(ns(bfs), benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = bfs.count() > 0 ? ns(relax) / ns(bfs) : 0.0;
}
BENCHMARK(BM_RelaxAgainstBreadthFirst);

}  // namespace
