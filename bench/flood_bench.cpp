// Speed of the flood from the obstacles a tick has just learnt against the
// whole clear and flood, over the obstacles that runs learn one by one.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/mazes.h"
#include "bench/side_by_side.h"
#include "core/flood.h"
#include "core/step.h"

namespace {

// What a run learns: its map after the first tick, which floods whole, and
// the obstacles each later tick that learnt something sensed, in order.
struct LearntObstacles {
  core::Grid first_map{};
  std::vector<core::SensedObstacles> news;
};

// A run of both passes, ticked as the controller ticks it, flooding whole.
LearntObstacles Learn(const core::Grid& maze) {
  constexpr int MAX_TICKS = 10000;
  core::Model model{};
  model.MazeGrid = maze;
  model.WeightGrid.fill(core::CELL_OPEN);
  model.WeightGrid[core::CellIndex(core::GOAL_CELL)] = 0;
  model.RobotCell = core::START_CELL;
  LearntObstacles learnt;
  int passes = 0;
  for (int tick = 0; tick < MAX_TICKS && passes < 2; ++tick) {
    const core::SensedObstacles sensed =
        core::SenseNewObstacles(model.MazeGrid, model.RobotCell, model.WeightGrid);
    core::ClearDistances(model.WeightGrid);
    core::RelaxWeights(model.WeightGrid);
    if (tick == 0) {
      learnt.first_map = model.WeightGrid;
    } else if (sensed.count != 0) {
      learnt.news.push_back(sensed);
    }
    model.RobotCell = core::SelectStep(model.WeightGrid, model.Heading, model.RobotCell);
    if (model.RobotCell == core::GOAL_CELL) {
      ++passes;
      model.RobotCell = core::START_CELL;
      model.Heading = core::Direction::Up;
    }
  }
  return learnt;
}

void LearnWhole(core::Grid& map, const core::SensedObstacles& sensed) {
  for (const core::Cell c : sensed.Cells()) map[core::CellIndex(c)] = core::CELL_OBSTACLE;
  core::ClearDistances(map);
  core::RelaxWeights(map);
}

void LearnAround(core::Grid& map, const core::SensedObstacles& sensed) {
  for (const core::Cell c : sensed.Cells()) map[core::CellIndex(c)] = core::CELL_OBSTACLE;
  core::RelaxAroundNewObstacles(map, sensed.Cells());
}

// One iteration takes the next run and brings its map up to date through
// every obstacle the run learnt, from the obstacles (the time measured) and
// then whole, on two copies of its first map; `whole_ns` is the mean time of
// the whole floods and `per_learning_ns` the time measured for each tick
// that learnt something.
void FloodFromNewObstacles(benchmark::State& state, const std::vector<core::Grid>& mazes) {
  std::vector<LearntObstacles> runs;
  std::size_t news = 0;
  for (const core::Grid& maze : mazes) {
    runs.push_back(Learn(maze));
    news += runs.back().news.size();
    core::Grid around = runs.back().first_map;
    core::Grid whole = around;
    for (const core::SensedObstacles& sensed : runs.back().news) {
      LearnAround(around, sensed);
      LearnWhole(whole, sensed);
      if (around != whole) {
        state.SkipWithError("the flood from the new obstacles and the whole flood disagree");
        return;
      }
    }
  }
  std::size_t learnt = 0;
  const bench::SideBySideTimes total = bench::SideBySide(
      state, "whole_ns",
      [&](std::size_t i) {
        const LearntObstacles& run = runs[i % runs.size()];
        core::Grid map = run.first_map;
        for (const core::SensedObstacles& sensed : run.news) LearnAround(map, sensed);
        benchmark::DoNotOptimize(map);
        learnt += run.news.size();
      },
      [&](std::size_t i) {
        const LearntObstacles& run = runs[i % runs.size()];
        core::Grid map = run.first_map;
        for (const core::SensedObstacles& sensed : run.news) LearnWhole(map, sensed);
        benchmark::DoNotOptimize(map);
      });
  state.counters["per_learning_ns"] =
      learnt > 0 ? bench::Nanoseconds(total.measured) / static_cast<double>(learnt) : 0.0;
  state.counters["learnt_per_run"] = static_cast<double>(news) / static_cast<double>(runs.size());
}

std::vector<core::Grid> RandomMazes() {
  std::mt19937 random(7);
  std::vector<core::Grid> mazes;
  for (int i = 0; i < 200; ++i) mazes.push_back(bench::RandomSolvableMaze(random, 0.25));
  return mazes;
}

BENCHMARK_CAPTURE(FloodFromNewObstacles, serpentine, {bench::SerpentineMaze()})
    ->Name("BM_FloodFromNewObstacles/serpentine")
    ->UseManualTime();
BENCHMARK_CAPTURE(FloodFromNewObstacles, random, RandomMazes())
    ->Name("BM_FloodFromNewObstacles/random")
    ->UseManualTime();

}  // namespace
