// A program robot's costs against the bare pipes and process under them: one
// step through the session and the child process against a round trip of one
// line to a child that echoes it, and a start to `ready` and back against a
// bare start and reap of the same program.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>  // sched_setaffinity
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bench/bare_child.h"
#include "robot/child_process.h"
#include "robot/ending.h"
#include "robot/protocol.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// This thread, and so every child it starts, on one processor for the
// benchmark's length: both measurements run on the same placement.
class PinnedToOneCpu {
 public:
  PinnedToOneCpu() {
    if (::sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &before_)) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      if (::sched_setaffinity(0, sizeof one, &one) == 0) cpu_ = static_cast<int>(cpu);
      return;
    }
  }
  ~PinnedToOneCpu() {
    if (cpu_ >= 0) ::sched_setaffinity(0, sizeof before_, &before_);
  }
  PinnedToOneCpu(const PinnedToOneCpu&) = delete;
  PinnedToOneCpu& operator=(const PinnedToOneCpu&) = delete;
  std::string Label() const {
    return cpu_ >= 0 ? "pinned with its children to CPU " + std::to_string(cpu_) : "not pinned";
  }

 private:
  cpu_set_t before_{};
  int cpu_ = -1;
};

// Reads until the session gives an event other than a map value.
robot::Event NextEvent(robot::ChildProcess& child, robot::LineSplitter& lines,
                       robot::Session& session) {
  const Clock::time_point deadline = Clock::now() + 10s;
  for (;;) {
    while (std::optional<robot::Line> line = lines.Next()) {
      robot::Event event = session.Take(*line);
      if (!std::holds_alternative<robot::MapValue>(event)) return event;
    }
    if (child.Exit() || Clock::now() >= deadline) return robot::Fault{"the robot stopped"};
    lines.Feed(child.WaitForOutput(deadline));
  }
}

// The iteration time is a program robot's step (its `sense` written, its
// answer read and parsed), the mean of STEPS; the counters are the medians
// of both and their ratio.
void BM_RobotStepAgainstPipeRoundTrip(benchmark::State& state) {
  constexpr int STEPS = 500;
  const PinnedToOneCpu pinned;
  const std::string path = bench::ChildPath();
  robot::ChildProcess child({path, "robot"});
  robot::Session session;
  robot::LineSplitter lines;
  child.Write(session.Hello());
  if (!std::holds_alternative<robot::Ready>(NextEvent(child, lines, session))) {
    state.SkipWithError("the benchmark robot did not answer");
    return;
  }
  child.Write(session.Pass(1));
  bench::BareChild echo({path, "echo"}, true);
  // By direction: up and right free, down and left off the board.
  const core::Surroundings around = {core::Sight::Free, core::Sight::OffBoard, core::Sight::Free,
                                     core::Sight::OffBoard};
  const std::string sense = robot::SenseLine(core::START_CELL, around);

  const auto robot_steps = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      child.Write(session.Sense(core::START_CELL, around));
      if (!std::holds_alternative<robot::Moved>(NextEvent(child, lines, session))) return false;
    }
    return true;
  };
  const auto round_trips = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      if (!echo.RoundTrip(sense)) return false;
    }
    return true;
  };
  if (!echo.Started() || !robot_steps(STEPS) || !round_trips(STEPS)) {
    state.SkipWithError("a benchmark child failed");
    return;
  }

  std::vector<double> robot_us;
  std::vector<double> bare_us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool robot_ok = robot_steps(STEPS);
    const auto t1 = Clock::now();
    const bool bare_ok = round_trips(STEPS);
    const auto t2 = Clock::now();
    if (!robot_ok || !bare_ok) {
      state.SkipWithError("a benchmark child failed");
      return;
    }
    robot_us.push_back(Microseconds(t1 - t0) / STEPS);
    bare_us.push_back(Microseconds(t2 - t1) / STEPS);
    state.SetIterationTime(robot_us.back() / 1e6);
  }
  state.counters["robot_step_us"] = Median(robot_us);
  state.counters["round_trip_us"] = Median(bare_us);
  state.counters["ratio"] = Median(robot_us) / Median(bare_us);
  state.SetLabel(pinned.Label());
}
BENCHMARK(BM_RobotStepAgainstPipeRoundTrip)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

// The iteration time is a program robot's start: started, greeted, `ready`
// read, `end` written, then waited for and reaped with its group; against the
// same program started bare on /dev/null, which ends at once, and reaped.
// Alternately one first; the counters are medians.
void BM_RobotStartAgainstBareStart(benchmark::State& state) {
  const PinnedToOneCpu pinned;
  const std::string path = bench::ChildPath();
  const auto start_robot = [&] {
    robot::ChildProcess child({path, "robot"});
    robot::Session session;
    robot::LineSplitter lines;
    child.Write(session.Hello());
    const bool ready = std::holds_alternative<robot::Ready>(NextEvent(child, lines, session));
    child.Write(session.End());
    child.CloseInput();
    child.WaitForExit(Clock::now() + 10s);
    robot::EndProgram(child, true);
    return ready;
  };
  const auto start_bare = [&] {
    bench::BareChild bare({path, "robot"}, false);
    bare.Reap();
    return true;
  };
  if (!start_robot() || !start_bare()) {
    state.SkipWithError("the benchmark robot did not start");
    return;
  }
  std::vector<double> robot_us;
  std::vector<double> bare_us;
  bool bare_first = false;
  for (auto _ : state) {
    double us[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      const bool bare = (i == 0) == bare_first;
      const auto t0 = Clock::now();
      const bool ok = bare ? start_bare() : start_robot();
      us[bare ? 1 : 0] = Microseconds(Clock::now() - t0);
      if (!ok) {
        state.SkipWithError("the benchmark robot did not start");
        return;
      }
    }
    bare_first = !bare_first;
    robot_us.push_back(us[0]);
    bare_us.push_back(us[1]);
    state.SetIterationTime(us[0] / 1e6);
  }
  state.counters["robot_start_us"] = Median(robot_us);
  state.counters["bare_start_us"] = Median(bare_us);
  state.counters["ratio"] = Median(robot_us) / Median(bare_us);
  state.SetLabel(pinned.Label());
}
BENCHMARK(BM_RobotStartAgainstBareStart)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
