// The headless runner's throughput over a set of 10,000 random solvable
// mazes, on one thread and on every processor the process may use.
#include <benchmark/benchmark.h>

#include <time.h>  // clock_gettime

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <latch>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "bench/runner_common.h"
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

}  // namespace
