// The headless runner's throughput over a set of 10,000 random solvable
// mazes, on one thread and on every processor the process may use; and a
// class's run of program robots against the bare starts and round trips
// that bound it.
#include <benchmark/benchmark.h>

#include <time.h>  // clock_gettime

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <latch>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_child.h"
#include "bench/runner_common.h"
#include "robot/process_tree.h"
#include "runner/batch.h"

namespace {

using bench::MazeFiles;
using bench::Mazes;
using bench::MAZES;
using bench::MedianBy;

// Takes the runner's output and throws it away, so that formatting is
// measured but no terminal or disk is.
class DiscardingBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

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
  runner::BatchOptions options;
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
    if (runner::RunBatch(options, out, out) != runner::EXIT_COMPLETED) pass.completed = false;
    ++rounds;
    took = std::chrono::steady_clock::now() - start;
  } while (took.count() < PASS_SECONDS);
  pass.cpu_s = (ProcessCpuSeconds() - cpu_start) / rounds;
  pass.mazes_per_s = static_cast<double>(MAZES) * rounds / took.count();
  return pass;
}

// The yardstick for the speed-up: `threads` threads that each run the set on
// their own with --jobs 1, sharing nothing but the files, started together
// for PASS_SECONDS. What they reach together against one of them alone is
// what this machine's processors give work of this kind when all are busy
// (processors that share a core, or a lower clock under load, make it less
// than their count); no scheduling of the batch can do much better. Each
// thread runs the set in slices, so that it stops close to the end of the
// pass, and the rate of each is taken over its own time.
double IndependentMazesPerSecond(unsigned threads) {
  constexpr std::size_t SLICE = 250;
  const std::vector<std::string>& files = MazeFiles();
  std::vector<double> rates(threads, 0.0);
  std::vector<std::thread> pool;
  std::latch start(threads);
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      DiscardingBuffer discard;
      std::ostream out(&discard);
      runner::BatchOptions options;
      options.jobs = 1;
      std::size_t next = (files.size() / threads * t) / SLICE * SLICE;
      std::uint64_t mazes = 0;
      start.arrive_and_wait();
      const auto from = std::chrono::steady_clock::now();
      std::chrono::duration<double> took{};
      do {
        const std::size_t end = std::min(files.size(), next + SLICE);
        options.mazes.assign(files.begin() + static_cast<std::ptrdiff_t>(next),
                             files.begin() + static_cast<std::ptrdiff_t>(end));
        runner::RunBatch(options, out, out);
        mazes += end - next;
        next = end == files.size() ? 0 : end;
        took = std::chrono::steady_clock::now() - from;
      } while (took.count() < PASS_SECONDS);
      rates[t] = static_cast<double>(mazes) / took.count();
    });
  }
  for (std::thread& thread : pool) thread.join();
  double total = 0.0;
  for (const double rate : rates) total += rate;
  return total;
}

// Rounds of the three measurements below, in turn: on a shared machine the
// one-job rate, the measure of every ratio, moves with the neighbours' load,
// and the median of rounds spread over time moves less.
constexpr int ROUNDS = 3;

// One iteration runs, ROUNDS times in turn, the whole set with --jobs 1 and
// with --jobs at the processors available, each repeated for PASS_SECONDS
// and timed on its own, and the independent runs above; the counters are the
// medians. The processor time of each shows what the threads cost beyond the
// work itself, and `of_machine_speed_up` how much of what the processors
// give together the batch reaches.
void BM_RunnerParallelSpeedUp(benchmark::State& state) {
  const unsigned cores = runner::AvailableCores();
  if (!Mazes().error().empty()) {
    state.SkipWithError(Mazes().error().c_str());
    return;
  }
  std::vector<Pass> ones;
  std::vector<Pass> alls;
  std::vector<double> independents;
  for (auto _ : state) {
    for (int round = 0; round < ROUNDS; ++round) {
      ones.push_back(RunSet(1));
      alls.push_back(RunSet(cores));
      independents.push_back(IndependentMazesPerSecond(cores));
      if (!ones.back().completed || !alls.back().completed) {
        state.SkipWithError("a maze did not complete");
      }
    }
  }
  const auto rate = [](const Pass& pass) { return pass.mazes_per_s; };
  const Pass one = MedianBy(ones, rate);
  const Pass all = MedianBy(alls, rate);
  const double independent = MedianBy(independents, [](double r) { return r; });
  state.counters["cores"] = cores;
  state.counters["one_core_mazes_per_s"] = one.mazes_per_s;
  state.counters["all_cores_mazes_per_s"] = all.mazes_per_s;
  state.counters["speed_up"] = all.mazes_per_s / one.mazes_per_s;
  state.counters["per_core_of_ideal"] = all.mazes_per_s / one.mazes_per_s / cores;
  state.counters["machine_speed_up"] = independent / one.mazes_per_s;
  state.counters["of_machine_speed_up"] = all.mazes_per_s / independent;
  state.counters["one_core_cpu_s"] = one.cpu_s;
  state.counters["all_cores_cpu_s"] = all.cpu_s;
}
BENCHMARK(BM_RunnerParallelSpeedUp)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The class run's set: ROBOTS robots over CLASS_MAZES empty boards, each run
// a whole one (the robot walks the empty board's way in both passes).
constexpr std::size_t ROBOTS = 4;
constexpr std::size_t CLASS_MAZES = 1000;

// Counts the round trips of a batch's runs: each run's greeting and each
// tick's sense and move.
class RoundTrips final : public runner::MazeSink {
 public:
  std::string Take(const runner::RunRecord& record) override {
    trips += 1 + record.ticks;
    if (!record.Completed()) completed = false;
    return "";
  }
  std::uint64_t trips = 0;
  bool completed = true;
};

// `starts` bare starts and reaps of the child program and `trips` round
// trips of a line to an echoing child, shared among `threads` threads that
// each have an echo child of their own; the seconds it took.
double BareStartsAndRoundTrips(std::size_t starts, std::uint64_t trips, unsigned threads) {
  const std::string path = bench::ChildPath();
  std::vector<std::thread> pool;
  std::atomic<bool> fine{true};
  std::latch start(threads + 1);
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      bench::BareChild echo({path, "echo"}, true);
      const std::size_t my_starts = starts * (t + 1) / threads - starts * t / threads;
      const std::uint64_t my_trips = trips * (t + 1) / threads - trips * t / threads;
      start.arrive_and_wait();
      for (std::size_t i = 0; i < my_starts; ++i) {
        bench::BareChild bare({path, "corner"}, false);
        if (!bare.Started()) fine = false;
      }
      for (std::uint64_t i = 0; i < my_trips; ++i) {
        if (!echo.RoundTrip("sense 0 15 0 0 - -\n")) fine = false;
      }
    });
  }
  const auto from = std::chrono::steady_clock::now();
  start.arrive_and_wait();
  for (std::thread& thread : pool) thread.join();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - from;
  return fine ? took.count() : -1.0;
}

// One iteration runs, ROUNDS times in turn, a class run (ROBOTS program
// robots, the benchmarks' corner walker, over CLASS_MAZES mazes with a job
// per processor) and its bound: as many bare starts of the same program as
// the run has runs, plus as many bare round trips as it has (a greeting and
// a tick each), run a processor's worth at a time. `of_bare` is the class
// run's time over the bound's, the medians of each; the goal is 1.2 at most.
void BM_ClassRunAgainstBareStartsAndRoundTrips(benchmark::State& state) {
  const unsigned cores = runner::AvailableCores();
  test_support::TempDir dir;
  std::string open_board;
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    open_board += "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
  }
  runner::BatchOptions options;
  options.jobs = std::min<unsigned>(cores, static_cast<unsigned>(robot::RaiseDescriptorLimit()));
  options.max_ticks = 1000;
  for (std::size_t i = 1; i <= CLASS_MAZES; ++i) {
    options.mazes.push_back((dir.path() / ("empty-" + std::to_string(i) + ".maze")).string());
    std::ofstream(options.mazes.back(), std::ios::binary) << open_board;
  }
  for (std::size_t r = 0; r < ROBOTS; ++r) {
    options.robots.push_back(
        {.name = "robot-" + std::to_string(r + 1),
         .command = bench::ChildPath() + " corner",
         .program = runner::RobotProgram{{bench::ChildPath(), "corner"}, {}, {}}});
  }
  DiscardingBuffer discard;
  std::ostream out(&discard);
  std::vector<double> class_runs;
  std::vector<double> bares;
  std::uint64_t trips = 0;
  for (auto _ : state) {
    for (int round = 0; round < ROUNDS; ++round) {
      RoundTrips counted;
      runner::BatchOptions counting = options;
      counting.sinks = {&counted};
      const auto from = std::chrono::steady_clock::now();
      const runner::ExitStatus status = runner::RunBatch(counting, out, out);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - from;
      if (status != runner::EXIT_COMPLETED || !counted.completed) {
        state.SkipWithError("a robot's run did not complete");
        return;
      }
      trips = counted.trips;
      class_runs.push_back(took.count());
      const double bare = BareStartsAndRoundTrips(ROBOTS * CLASS_MAZES, trips, options.jobs);
      if (bare < 0) {
        state.SkipWithError("a bare child could not be started or answered");
        return;
      }
      bares.push_back(bare);
    }
  }
  const auto same = [](double seconds) { return seconds; };
  const double class_run = MedianBy(class_runs, same);
  const double bare = MedianBy(bares, same);
  state.counters["jobs"] = options.jobs;
  state.counters["runs"] = static_cast<double>(ROBOTS * CLASS_MAZES);
  state.counters["round_trips"] = static_cast<double>(trips);
  state.counters["class_run_s"] = class_run;
  state.counters["bare_s"] = bare;
  state.counters["of_bare"] = class_run / bare;
}
BENCHMARK(BM_ClassRunAgainstBareStartsAndRoundTrips)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
