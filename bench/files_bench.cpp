// Speed of Load Maze, beside reading the file's bytes, and of Save Maze on
// one file, and of the headless runner over a set of random mazes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/mazes.h"
#include "bench/side_by_side.h"
#include "files/maze_file.h"
#include "runner/sim.h"
#include "tests/support/temp_dir.h"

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

// The floor of a load: the file's bytes read the plainest way, open, read
// until the end and close.
std::size_t ReadBytes(const char* path) {
  std::array<char, 4096> buffer;
  const int fd = ::open(path, O_RDONLY);
  std::size_t total = 0;
  for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
    total += static_cast<std::size_t>(got);
  }
  if (fd >= 0) ::close(fd);
  benchmark::DoNotOptimize(buffer);
  return total;
}

// Load Maze of one saved maze beside reading its bytes.
void BM_LoadMaze(benchmark::State& state) {
  const std::string path = (Scratch() / "load.maze").string();
  const files::SaveResult saved = files::SaveMazeFile(bench::SerpentineMaze(), path);
  if (!saved.ok) {
    state.SkipWithError(saved.error.c_str());
    return;
  }
  core::Grid maze{};
  bool loaded = true;
  std::size_t bytes = 0;
  bench::SideBySide(
      state, "bytes_ns",
      [&](std::size_t) {
        loaded = files::LoadMazeFile(maze, path).opened && loaded;
        benchmark::DoNotOptimize(maze);
      },
      [&](std::size_t) { bytes = ReadBytes(path.c_str()); });
  if (!loaded || maze != bench::SerpentineMaze()) state.SkipWithError("the maze did not load");
  if (bytes != 528) state.SkipWithError("the bytes were not read");
}
BENCHMARK(BM_LoadMaze)->UseManualTime();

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
    const runner::RunRecord run = runner::RunMaze(path, runner::DEFAULT_MAX_TICKS);
    benchmark::DoNotOptimize(runner::RunJson(run));
  }
  state.counters["mazes_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunnerThroughput)->Unit(benchmark::kMicrosecond);

}  // namespace
