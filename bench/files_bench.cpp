// Speed of Load Maze and Save Maze on one file, and of the headless runner
// over a set of random mazes.
#include <benchmark/benchmark.h>

#include <unistd.h>  // getpid

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/mazes.h"
#include "files/maze_file.h"
#include "tools/sim.h"

namespace fs = std::filesystem;

namespace {

fs::path ScratchFolder() {
  const fs::path dir = fs::temp_directory_path() / ("kestrune-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

void BM_SaveMaze(benchmark::State& state) {
  const std::string path = (ScratchFolder() / "save.maze").string();
  const core::Grid maze = bench::SerpentineMaze();
  for (auto _ : state) {
    const files::SaveResult saved = files::SaveMazeFile(maze, path);
    if (!saved.ok) state.SkipWithError(saved.error.c_str());
  }
}
BENCHMARK(BM_SaveMaze);

void BM_LoadMaze(benchmark::State& state) {
  const std::string path = (ScratchFolder() / "load.maze").string();
  if (!files::SaveMazeFile(bench::SerpentineMaze(), path).ok) state.SkipWithError("cannot save");
  core::Grid maze{};
  for (auto _ : state) {
    const files::LoadResult loaded = files::LoadMazeFile(maze, path);
    if (!loaded.opened) state.SkipWithError(loaded.open_error.c_str());
    benchmark::DoNotOptimize(maze);
  }
}
BENCHMARK(BM_LoadMaze);

// Mazes per second through the runner: load, two passes, the JSON line,
// over random mazes whose goal can be reached.
void BM_RunnerThroughput(benchmark::State& state) {
  const fs::path dir = ScratchFolder() / "random";
  fs::create_directories(dir);
  std::mt19937 random(20261221);
  std::vector<std::string> paths;
  for (int i = 0; i < 200; ++i) {
    paths.push_back((dir / ("maze" + std::to_string(i) + ".maze")).string());
    files::SaveMazeFile(bench::RandomSolvableMaze(random, 0.25), paths.back());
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
