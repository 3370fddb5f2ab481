// Speed of Load Maze and Save Maze on one file, and of the headless runner
// over a set of random mazes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/mazes.h"
#include "files/maze_file.h"
#include "tests/support/temp_dir.h"
#include "tools/sim.h"

namespace fs = std::filesystem;

namespace {

// The files of these benchmarks, in one folder made at first use and removed
// at exit.
const fs::path& Scratch() {
  static const test_support::TempDir folder;
  return folder.path();
}

void BM_SaveMaze(benchmark::State& state) {
  const std::string path = (Scratch() / "save.maze").string();
  const core::Grid maze = bench::SerpentineMaze();
  for (auto _ : state) {
    const files::SaveResult saved = files::SaveMazeFile(maze, path);
    if (!saved.ok) {
      state.SkipWithError(saved.error.c_str());
      break;
    }
  }
}
BENCHMARK(BM_SaveMaze);

void BM_LoadMaze(benchmark::State& state) {
  const std::string path = (Scratch() / "load.maze").string();
  const files::SaveResult saved = files::SaveMazeFile(bench::SerpentineMaze(), path);
  if (!saved.ok) {
    state.SkipWithError(saved.error.c_str());
    return;
  }
  core::Grid maze{};
  for (auto _ : state) {
    const files::LoadResult loaded = files::LoadMazeFile(maze, path);
    if (!loaded.opened) {
      state.SkipWithError(loaded.open_error.c_str());
      break;
    }
    benchmark::DoNotOptimize(maze);
  }
}
BENCHMARK(BM_LoadMaze);

// Mazes per second through the runner: load, two passes, the JSON line,
// over random mazes whose goal can be reached.
void BM_RunnerThroughput(benchmark::State& state) {
  const fs::path dir = Scratch() / "random";
  fs::create_directories(dir);
  std::mt19937 random(20261221);
  std::vector<std::string> paths;
  for (int i = 0; i < 200; ++i) {
    paths.push_back((dir / ("maze" + std::to_string(i) + ".maze")).string());
    const files::SaveResult saved =
        files::SaveMazeFile(bench::RandomSolvableMaze(random, 0.25), paths.back());
    if (!saved.ok) {
      state.SkipWithError(saved.error.c_str());
      return;
    }
  }
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string& path = paths[next++ % paths.size()];
    const sim::MazeRun run = sim::RunMaze(path, sim::DEFAULT_MAX_TICKS);
    benchmark::DoNotOptimize(sim::MazeRunJson(path, run));
  }
  state.counters["mazes_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunnerThroughput)->Unit(benchmark::kMicrosecond);

}  // namespace
