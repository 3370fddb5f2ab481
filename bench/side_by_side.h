// Two pieces of work timed in turn in each iteration of a benchmark, so that
// their ratio comes from one run under the same load.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Nanoseconds(Clock::duration d) {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

struct SideBySideTimes {
  Clock::duration measured{};
  Clock::duration floor{};
};

// Times `measured(i)` and then `floor(i)` in iteration i. The benchmark's
// time (manual, so it must be registered with UseManualTime) is that of
// `measured`; the counter `floor_name` is the mean time of `floor` in
// nanoseconds and `ratio` the one over the other. Returns both totals.
template <typename Measured, typename Floor>
SideBySideTimes SideBySide(benchmark::State& state, const std::string& floor_name,
                           Measured measured, Floor floor) {
  SideBySideTimes total;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    measured(i);
    const auto t1 = Clock::now();
    floor(i);
    const auto t2 = Clock::now();
    ++i;
    total.measured += t1 - t0;
    total.floor += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters[floor_name] =
      benchmark::Counter(Nanoseconds(total.floor), benchmark::Counter::kAvgIterations);
  state.counters["ratio"] =
      total.floor.count() > 0 ? Nanoseconds(total.measured) / Nanoseconds(total.floor) : 0.0;
  return total;
}

}  // namespace bench
