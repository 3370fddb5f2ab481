// The replay's cost of showing an arbitrary step of a 10,000-step run, as a
// slider dragged anywhere asks for it, for the state alone (the paint is
// measured with the board), by how often states are kept; and the cost of
// opening such a transcript.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/mazes.h"
#include "core/board.h"
#include "core/built_in_robot.h"
#include "core/run.h"
#include "robot/replay.h"
#include "robot/transcript.h"

namespace {

constexpr std::uint64_t STEPS = 10000;

// The built-in robot on a random maze with the goal walled off: it wanders
// for all its ticks, learning obstacles and flooding on the way.
std::string BuiltInTranscript() {
  std::mt19937 random(28);
  core::Model model;
  core::InitialiseModel(model);
  model.MazeGrid = bench::RandomMaze(random, 0.2);
  for (const core::Cell c :
       {core::Cell{11, 3}, core::Cell{13, 3}, core::Cell{12, 2}, core::Cell{12, 4}}) {
    model.MazeGrid[core::CellIndex(c)] = core::CELL_OBSTACLE;
  }
  robot::TranscriptHead head;
  head.maze = model.MazeGrid;
  std::ostringstream out;
  robot::TranscriptWriter writer(out, head);
  core::BuiltInRobot built_in;
  robot::TranscribedRobot robot(built_in, writer);
  core::Run run(model);
  run.Start(robot);
  while (robot.Moves() < STEPS) run.Tick();
  run.Stop();
  writer.End(robot.Moves(), {robot::RunEnding::How::TickLimit, {}});
  return out.str();
}

// A program that walks up and down beside the start, mapping 20 cells a step.
std::string ProgramTranscript() {
  robot::TranscriptHead head;
  head.built_in = false;
  core::Model model;
  core::InitialiseModel(model);
  head.maze = model.MazeGrid;
  std::ostringstream out;
  robot::TranscriptWriter writer(out, head);
  writer.Sent(0, "pass 1");
  for (std::uint64_t step = 0; step < STEPS; ++step) {
    writer.Sent(step, step % 2 == 0 ? "sense 0 15 0 0 - -" : "sense 0 14 0 0 0 -");
    for (std::uint64_t i = 0; i < 20; ++i) {
      writer.Received(step, "map " + std::to_string((step + i) % 16) + " " +
                                std::to_string(i % 16) + " " + std::to_string(step % 200));
    }
    writer.Received(step, step % 2 == 0 ? "up" : "down");
  }
  writer.End(STEPS, {robot::RunEnding::How::Stopped, {}});
  return out.str();
}

robot::Transcript Parsed(const std::string& text) {
  std::istringstream in(text);
  return robot::ReadTranscript(in);
}

void ArbitraryStep(benchmark::State& state, const std::string& text) {
  robot::Replay replay(Parsed(text), static_cast<std::uint64_t>(state.range(0)));
  std::mt19937 random(1);
  std::uniform_int_distribution<std::uint64_t> step(0, replay.Steps());
  for (auto _ : state) {
    benchmark::DoNotOptimize(replay.At(step(random)).model.RobotCell);
  }
}

void BM_ReplayBuiltInArbitraryStep(benchmark::State& state) {
  static const std::string text = BuiltInTranscript();
  ArbitraryStep(state, text);
}
BENCHMARK(BM_ReplayBuiltInArbitraryStep)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_ReplayProgramArbitraryStep(benchmark::State& state) {
  static const std::string text = ProgramTranscript();
  ArbitraryStep(state, text);
}
BENCHMARK(BM_ReplayProgramArbitraryStep)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// Reading the file and replaying it once to keep its states: what opening
// a replay costs before the first step shows.
void BM_ReplayOpen(benchmark::State& state) {
  static const std::string text = BuiltInTranscript();
  for (auto _ : state) {
    robot::Replay replay(Parsed(text));
    benchmark::DoNotOptimize(replay.Steps());
  }
  state.SetLabel(std::to_string(text.size() / 1024) + " KiB");
}
BENCHMARK(BM_ReplayOpen)->Unit(benchmark::kMillisecond);

}  // namespace
