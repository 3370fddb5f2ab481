// The replay's cost of showing an arbitrary step of a 10,000-step run, as a
// slider dragged anywhere asks for it: for the state alone, by how often
// states are kept, and in the window, the slider moved and the board painted;
// and the cost of opening such a transcript.
#include <benchmark/benchmark.h>

#include <unistd.h>  // getpid

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/kestrune_dlg.h"
#include "app/replay_window.h"
#include "bench/mazes.h"
#include "core/board.h"
#include "core/built_in_robot.h"
#include "core/run.h"
#include "platform/testing/accessibility.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "platform/testing/paint.h"
#include "render/board_geometry.h"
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

// An arbitrary step shown in the window at a client height of 1080 pixels:
// the Replay window's slider set there, as assistive technology sets it, the
// step's state put on the board and the board painted, up to the screen;
// range(0) 1 with the robot's map shown. The goal is a frame at 60 Hz.
void BM_ReplayShowStepInWindow(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  namespace seams = platform::seams;
  constexpr int kHeight = 1080;
  static const std::string text = BuiltInTranscript();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("kestrune-replay-bench-" + std::to_string(::getpid()) + ".transcript");
  {
    std::ofstream file(path, std::ios::binary);
    file << text;
  }
  CKestruneDlg dlg;
  dlg.SetReplayFile(path.string());
  seams::ScopedDialog shown(dlg);
  const bool opened = seams::ProcessEventsUntil([&] { return dlg.GetReplayWindow() != nullptr; },
                                                std::chrono::seconds(30));
  std::filesystem::remove(path);
  if (!opened) {
    state.SkipWithError("the replay did not open");
    return;
  }
  CReplayDlg& replay = *dlg.GetReplayWindow();
  seams::ResizeClient(dlg, render::PANEL_WIDTH + kHeight, kHeight);
  if (state.range(0) != 0) seams::ClickControl(dlg, IDC_SHOW_MAP);
  seams::PaintPending(dlg);
  const std::uint64_t steps = replay.GetController().Steps();
  std::mt19937 random(1);
  std::uniform_int_distribution<std::uint64_t> pick(0, steps);
  std::vector<double> ms;
  for (auto _ : state) {
    const std::uint64_t step = pick(random);
    const Clock::time_point start = Clock::now();
    seams::SetAccessibleValue(replay, IDC_REPLAY_SLIDER, static_cast<double>(step));
    seams::PaintPending(dlg);
    seams::WaitForScreen(dlg);
    const std::chrono::duration<double> took = Clock::now() - start;
    state.SetIterationTime(took.count());
    ms.push_back(took.count() * 1000.0);
    if (replay.GetController().Step() != step) {
      state.SkipWithError("the slider did not move the replay");
      return;
    }
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms.empty() ? 0 : ms[ms.size() / 2];
  const double worst = ms.empty() ? 0 : ms.back();
  state.counters["median_ms"] = median;
  state.counters["worst_ms"] = worst;
  state.counters["frames_60hz"] = median / (1000.0 / 60.0);
  state.SetLabel(std::to_string(steps) + " steps, " + seams::WindowSystem());
}
BENCHMARK(BM_ReplayShowStepInWindow)
    ->ArgName("map")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
