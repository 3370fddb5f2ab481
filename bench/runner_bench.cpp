// The headless runner's throughput over a set of 10,000 random solvable
// mazes, on one thread and on every processor the process may use.
#include <benchmark/benchmark.h>

#include <unistd.h>  // getpid

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/maze_generator.h"
#include "tools/batch.h"
#include "tools/generate.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t MAZES = 10000;
constexpr std::uint32_t SET_SEED = 20261221;

// Takes the runner's output and throws it away, so that formatting is
// measured but no terminal or disk is.
class DiscardingBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The set, written once per process in the .maze format and removed at exit.
// Written directly: the safe save syncs every file to disk, which would take
// most of a minute.
class MazeSet {
 public:
  MazeSet()
      : dir_(fs::temp_directory_path() / ("kestrune-runner-bench-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    for (std::uint32_t i = 1; i <= MAZES; ++i) {
      const core::Grid maze = core::GenerateMaze(core::MazeKind::Scatter, sim::MazeSeed(SET_SEED, i),
                                                 core::DEFAULT_SCATTER_DENSITY);
      std::string text;
      for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
        for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
          if (x != 0) text += ',';
          text += maze[core::CellIndex({x, y})] == core::CELL_OBSTACLE ? '1' : '0';
        }
        text += "\r\n";
      }
      paths_.push_back((dir_ / sim::MazeFileName(i, MAZES)).string());
      std::ofstream(paths_.back(), std::ios::binary) << text;
    }
  }
  MazeSet(const MazeSet&) = delete;
  MazeSet& operator=(const MazeSet&) = delete;
  ~MazeSet() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  fs::path dir_;
  std::vector<std::string> paths_;
};

const std::vector<std::string>& MazeFiles() {
  static const MazeSet set;
  return set.paths();
}

double MazesPerSecond(unsigned jobs, bool& all_completed) {
  sim::BatchOptions options;
  options.jobs = jobs;
  options.mazes = MazeFiles();
  DiscardingBuffer discard;
  std::ostream out(&discard);
  const auto start = std::chrono::steady_clock::now();
  all_completed = sim::RunBatch(options, out, out) == sim::EXIT_ALL_COMPLETED;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return MAZES / took.count();
}

// One iteration runs the whole set twice, with --jobs 1 and with --jobs at
// the processors available, each timed on its own.
void BM_RunnerParallelSpeedUp(benchmark::State& state) {
  const unsigned cores = sim::AvailableCores();
  MazeFiles();
  double one = 0.0;
  double all = 0.0;
  for (auto _ : state) {
    bool completed_one = false;
    bool completed_all = false;
    one = MazesPerSecond(1, completed_one);
    all = MazesPerSecond(cores, completed_all);
    if (!completed_one || !completed_all) state.SkipWithError("a maze did not complete");
  }
  state.counters["cores"] = cores;
  state.counters["one_core_mazes_per_s"] = one;
  state.counters["all_cores_mazes_per_s"] = all;
  state.counters["speed_up"] = all / one;
  state.counters["per_core_of_ideal"] = all / one / cores;
}
BENCHMARK(BM_RunnerParallelSpeedUp)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
