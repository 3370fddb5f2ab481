// A run at the speed of what the robot learns: the built-in robot, which
// floods its map only when a tick senses something new and then only around
// it, against the same rules flooding the whole map on every tick; one tick
// that learns nothing; and the runner against the runner as it was.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench/mazes.h"
#include "bench/side_by_side.h"
#include "core/board.h"
#include "core/built_in_robot.h"
#include "core/drive.h"
#include "core/flood.h"
#include "core/run.h"
#include "files/maze_file.h"
#include "runner/shortest.h"
#include "runner/sim.h"
#include "tests/support/flood_every_tick.h"
#include "tests/support/stream_reading.h"
#include "tests/support/temp_dir.h"

namespace {

using bench::Clock;

using test_support::FloodEveryTick;

// Both passes of the maze in `run.model` with `robot`, as the runner drives
// them, its steps kept in the run.
void Drive(runner::RunRecord& run, core::Robot& robot) {
  run.shortest = runner::ShortestSteps(run.model->MazeGrid);
  run.outcome = runner::Outcome::TickLimit;
  run.max_ticks = runner::DEFAULT_MAX_TICKS;
  core::Run driven(*run.model);
  driven.Start(robot);
  const core::DriveResult result =
      core::DriveToEnd(driven, run.max_ticks,
                       [&](std::int32_t pass, core::Cell cell) { run.steps.Add(pass, cell); });
  if (result.end == core::DriveEnd::Completed) run.outcome = runner::Outcome::Completed;
  run.ticks = result.ticks;
  run.pass1_ticks = result.pass1_ticks;
  run.pass2_ticks = result.pass2_ticks;
}

std::uint64_t WholeRun(const core::Grid& maze, core::Robot& robot) {
  runner::RunRecord run;
  core::InitialiseModel(*run.model);
  run.model->MazeGrid = maze;
  Drive(run, robot);
  benchmark::DoNotOptimize(run);
  return run.ticks;
}

// Iteration i runs maze i of `mazes` (round the list) with the built-in
// robot, the time measured, then with one that floods every tick.
void AgainstFloodEveryTick(benchmark::State& state, const std::vector<core::Grid>& mazes) {
  core::BuiltInRobot built_in;
  FloodEveryTick every_tick;
  std::uint64_t ticks = 0;
  bench::SideBySide(
      state, "every_tick_ns",
      [&](std::size_t i) { ticks += WholeRun(mazes[i % mazes.size()], built_in); },
      [&](std::size_t i) { WholeRun(mazes[i % mazes.size()], every_tick); });
  state.counters["ticks"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
}

std::vector<core::Grid> RandomMazes(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<core::Grid> mazes;
  for (int i = 0; i < 200; ++i) mazes.push_back(bench::RandomSolvableMaze(random, 0.25));
  return mazes;
}

void BM_RunAgainstFloodEveryTick_Serpentine(benchmark::State& state) {
  AgainstFloodEveryTick(state, {bench::SerpentineMaze()});
}
BENCHMARK(BM_RunAgainstFloodEveryTick_Serpentine)
    ->Name("BM_RunAgainstFloodEveryTick/serpentine")
    ->UseManualTime();

void BM_RunAgainstFloodEveryTick_Random(benchmark::State& state) {
  AgainstFloodEveryTick(state, RandomMazes(22));
}
BENCHMARK(BM_RunAgainstFloodEveryTick_Random)
    ->Name("BM_RunAgainstFloodEveryTick/random")
    ->UseManualTime();

// A tick whose sensing learns nothing: the serpentine's second pass on a map
// that holds every obstacle, timed from its second tick (the first of a pass
// always floods) to the goal. One iteration is one pass; the time is per tick.
void BM_TickThatLearnsNothing(benchmark::State& state) {
  const core::Grid maze = bench::SerpentineMaze();
  core::Grid known = maze;
  core::ClearDistances(known);
  core::RelaxWeights(known);
  core::BuiltInRobot robot;
  std::uint64_t ticks = 0;
  for (auto _ : state) {
    core::Model model;
    core::InitialiseModel(model);
    model.MazeGrid = maze;
    core::Run run(model);
    run.Start(robot);
    model.WeightGrid = known;
    run.Tick();
    std::uint64_t pass_ticks = 1;  // the tick that reaches the goal
    const auto t0 = Clock::now();
    while (run.Tick() == core::RunEvent::Moved) ++pass_ticks;
    const auto t1 = Clock::now();
    if (model.WeightGrid != known) {
      state.SkipWithError("the map changed on a pass that learnt nothing");
      return;
    }
    ticks += pass_ticks;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() /
                           static_cast<double>(pass_ticks));
  }
  state.counters["ticks_per_pass"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TickThatLearnsNothing)->UseManualTime();

// One maze through the runner, from its file to its JSON line, on one job,
// beside the runner as it was: every field of the file through a string
// stream, and a whole flood on every tick. Over the 200 random mazes of
// BM_RunnerThroughput; the lines must be the same.
void BM_RunnerAgainstFloodEveryTickAndStreams(benchmark::State& state) {
  const test_support::TempDir scratch;
  std::mt19937 random(20261221);
  std::vector<std::string> paths;
  for (int i = 0; i < 200; ++i) {
    paths.push_back(scratch / ("maze" + std::to_string(i) + ".maze"));
    const files::SaveResult saved =
        files::SaveMazeFile(bench::RandomSolvableMaze(random, 0.25), paths.back());
    if (!saved.ok) {
      state.SkipWithError(saved.error.c_str());
      return;
    }
  }
  FloodEveryTick every_tick;
  std::string line;
  std::string line_as_it_was;
  bool same = true;
  const bench::SideBySideTimes total = bench::SideBySide(
      state, "as_it_was_ns",
      [&](std::size_t i) {
        const std::string& path = paths[i % paths.size()];
        runner::FormatRunJson(line, runner::RunMaze(path, runner::DEFAULT_MAX_TICKS));
      },
      [&](std::size_t i) {
        const std::string& path = paths[i % paths.size()];
        runner::RunRecord run;
        run.file = path;
        core::InitialiseModel(*run.model);
        const files::LoadResult load = test_support::LoadMazeByStream(run.model->MazeGrid, path);
        run.opened = load.opened;
        run.errors = load.errors;
        Drive(run, every_tick);
        runner::FormatRunJson(line_as_it_was, run);
        same = same && line == line_as_it_was;
      });
  if (!same) state.SkipWithError("the lines differ");
  const double iterations = static_cast<double>(state.iterations());
  state.counters["mazes_per_s"] =
      iterations / std::chrono::duration<double>(total.measured).count();
  state.counters["as_it_was_mazes_per_s"] =
      iterations / std::chrono::duration<double>(total.floor).count();
}
BENCHMARK(BM_RunnerAgainstFloodEveryTickAndStreams)->UseManualTime();

}  // namespace
