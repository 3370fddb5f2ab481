// The headless runner's throughput over a set of 10,000 random solvable
// mazes, on one thread and on every processor the process may use.
#include <benchmark/benchmark.h>

#include <time.h>    // clock_gettime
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
      const core::Grid maze = core::GenerateMaze(
          core::MazeKind::Scatter, sim::MazeSeed(SET_SEED, i), core::DEFAULT_SCATTER_DENSITY);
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

double ProcessCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A pass runs the set again and again until at least this long has passed:
// the whole set takes a fraction of a second on many processors, too short
// a time to tell the threads' cost from the start-up of the pool.
constexpr double PASS_SECONDS = 2.0;

struct Pass {
  double mazes_per_s = 0.0;
  double cpu_s = 0.0;  // processor time of all threads, per run of the set
  bool completed = true;
};

Pass RunSet(unsigned jobs) {
  sim::BatchOptions options;
  options.jobs = jobs;
  options.mazes = MazeFiles();
  DiscardingBuffer discard;
  std::ostream out(&discard);
  Pass pass;
  const double cpu_start = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double> took{};
  std::uint32_t rounds = 0;
  do {
    if (sim::RunBatch(options, out, out) != sim::EXIT_ALL_COMPLETED) pass.completed = false;
    ++rounds;
    took = std::chrono::steady_clock::now() - start;
  } while (took.count() < PASS_SECONDS);
  pass.cpu_s = (ProcessCpuSeconds() - cpu_start) / rounds;
  pass.mazes_per_s = static_cast<double>(MAZES) * rounds / took.count();
  return pass;
}

// One iteration runs the whole set with --jobs 1 and with --jobs at the
// processors available, each repeated for PASS_SECONDS and timed on its own. The processor time of
// each shows what the threads cost beyond the work itself: when it stays the
// same, a speed-up short of the processor count means other work on the
// machine had the processors.
void BM_RunnerParallelSpeedUp(benchmark::State& state) {
  const unsigned cores = sim::AvailableCores();
  MazeFiles();
  Pass one;
  Pass all;
  for (auto _ : state) {
    one = RunSet(1);
    all = RunSet(cores);
    if (!one.completed || !all.completed) state.SkipWithError("a maze did not complete");
  }
  state.counters["cores"] = cores;
  state.counters["one_core_mazes_per_s"] = one.mazes_per_s;
  state.counters["all_cores_mazes_per_s"] = all.mazes_per_s;
  state.counters["speed_up"] = all.mazes_per_s / one.mazes_per_s;
  state.counters["per_core_of_ideal"] = all.mazes_per_s / one.mazes_per_s / cores;
  state.counters["one_core_cpu_s"] = one.cpu_s;
  state.counters["all_cores_cpu_s"] = all.cpu_s;
}
BENCHMARK(BM_RunnerParallelSpeedUp)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
